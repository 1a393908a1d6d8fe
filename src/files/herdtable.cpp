#include "herdtable.h"

#include "chart/radarchart.h"
#include "files/datafile.h"
#include "files/filereader.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QLocale>

#include <csv.h>

#include <algorithm>
#include <functional>
#include <utility>

namespace velmorquin {

namespace {

constexpr QByteArrayView kUtf8Bom("\xef\xbb\xbf");
const QString kHerdColumn = QStringLiteral("牧場名");
const QString kPeriodColumn = QStringLiteral("年度");

// The columns the reader takes: the herd, the period, then the items by index.
constexpr int kHerdSlot = 0;
constexpr int kPeriodSlot = 1;
constexpr int kFirstItemSlot = 2;
constexpr int kSlotCount = kFirstItemSlot + kItemCount;

// libcsv hands over this many bytes at a time, so that a caller that wants only the
// first row stops early.
constexpr qsizetype kChunk = qsizetype(64) << 10;

// Line ends in `bytes`: LF, or CR not followed by LF.
int lineEndsIn(QByteArrayView bytes)
{
    int count = 0;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\n' || (bytes[i] == '\r' && (i + 1 == bytes.size() || bytes[i + 1] != '\n')))
            ++count;
    }
    return count;
}

// RFC 4180 rows out of libcsv, each with the line it starts on. Every unquoted line end
// is reported to us, so lines are counted from the row ends and from the line ends held
// inside quoted cells.
class CsvRows
{
public:
    enum class Outcome { Done, Stopped, BadQuote, UnclosedQuote, NoMemory };

    // Called with the row's starting line and its cells (raw bytes; only those `keep`
    // wants, the others empty), and whether any cell holds more than blanks. Returns
    // false to stop the parse.
    using RowSink = std::function<bool(int line, const QList<QByteArray> &cells, bool blank)>;
    // Which cells of a row to keep, by column; all of them when empty.
    using Keep = std::function<bool(int column)>;

    CsvRows(RowSink sink, Keep keep)
        : m_sink(std::move(sink))
        , m_keep(std::move(keep))
    { }

    Outcome parse(QByteArrayView bytes)
    {
        csv_parser parser{};
        if (csv_init(&parser, CSV_STRICT | CSV_STRICT_FINI | CSV_REPALL_NL) != 0)
            return Outcome::Done;
        Outcome outcome = Outcome::Done;
        qsizetype at = 0;
        while (at < bytes.size() && !m_stopped) {
            const qsizetype size = std::min(kChunk, bytes.size() - at);
            const size_t taken = csv_parse(&parser, bytes.data() + at, size_t(size), onCell, onRowEnd, this);
            if (taken != size_t(size)) {
                if (csv_error(&parser) != CSV_EPARSE) {
                    outcome = Outcome::NoMemory;
                    break;
                }
                // The byte libcsv stopped at is the one that broke the rules.
                outcome = Outcome::BadQuote;
                m_errorLine = 1 + lineEndsIn(bytes.first(at + qsizetype(taken)));
                break;
            }
            at += size;
        }
        if (outcome == Outcome::Done && !m_stopped && csv_fini(&parser, onCell, onRowEnd, this) != 0) {
            outcome = Outcome::UnclosedQuote;
            m_errorLine = m_rowOpen ? m_rowStart : m_line;
        }
        csv_free(&parser);
        return m_stopped ? Outcome::Stopped : outcome;
    }

    int errorLine() const { return m_errorLine; }

private:
    static void onCell(void *cell, size_t size, void *self)
    {
        static_cast<CsvRows *>(self)->cell(QByteArrayView(static_cast<const char *>(cell), qsizetype(size)));
    }
    static void onRowEnd(int end, void *self) { static_cast<CsvRows *>(self)->rowEnd(end); }

    void cell(QByteArrayView bytes)
    {
        if (m_stopped)
            return;
        if (!m_rowOpen) {
            m_rowOpen = true;
            m_rowStart = m_line;
        }
        m_afterCr = false;
        // Only a quoted cell can hold line ends; they belong to the rows after this one.
        m_line += lineEndsIn(bytes);
        if (!m_keep || m_keep(m_column)) {
            if (m_cells.size() <= m_column)
                m_cells.resize(m_column + 1);
            m_cells[m_column] = bytes.toByteArray();
        }
        if (std::any_of(bytes.begin(), bytes.end(), [](char b) { return b != ' ' && b != '\t'; }))
            m_blank = false;
        ++m_column;
    }

    void rowEnd(int end)
    {
        if (m_stopped)
            return;
        // CR LF comes as two ends, the second without cells: one line end, one row.
        const bool crLfTail = end == '\n' && m_afterCr && !m_rowOpen;
        if (!crLfTail) {
            if (!m_sink(m_rowOpen ? m_rowStart : m_line, m_cells, m_blank))
                m_stopped = true;
            if (end == '\r' || end == '\n')
                ++m_line;
        }
        m_afterCr = end == '\r';
        m_rowOpen = false;
        m_cells.clear();
        m_column = 0;
        m_blank = true;
    }

    RowSink m_sink;
    Keep m_keep;
    int m_line = 1; // where the next byte stands
    bool m_afterCr = false;
    bool m_rowOpen = false;
    int m_rowStart = 0;
    int m_column = 0;
    bool m_blank = true;
    QList<QByteArray> m_cells;
    bool m_stopped = false;
    int m_errorLine = 0;
};

QByteArrayView withoutBom(QByteArrayView bytes)
{
    return bytes.startsWith(kUtf8Bom) ? bytes.sliced(kUtf8Bom.size()) : bytes;
}

// The name a column goes by in messages and in the header the writer makes.
QString columnName(int slot)
{
    if (slot == kHerdSlot)
        return kHerdColumn;
    if (slot == kPeriodSlot)
        return kPeriodColumn;
    return withoutColon(itemCaption(slot - kFirstItemSlot));
}

// The slot a header cell names, or -1 for a column the reader ignores.
int slotOf(const QString &name)
{
    if (name == kHerdColumn)
        return kHerdSlot;
    if (name == kPeriodColumn)
        return kPeriodSlot;
    for (int i = 0; i < kItemCount; ++i) {
        if (name == withoutColon(itemCaption(i)) || name == itemHeader(i))
            return kFirstItemSlot + i;
    }
    return -1;
}

HerdTableStatus refusal(HerdTableStatus::Code code, QString column = QString(), int line = 0)
{
    HerdTableStatus status;
    status.code = code;
    status.column = std::move(column);
    status.line = line;
    return status;
}

// Works through the data rows once the header has given each column its slot.
class TableBuilder
{
public:
    TableBuilder(bool utf8, const HerdRowCheck &check)
        : m_utf8(utf8)
        , m_check(check)
    { }

    // The header row: the required columns, each once. Returns false when refused.
    bool header(const QList<QByteArray> &cells)
    {
        m_columnSlots.fill(-1, cells.size());
        std::array<bool, kSlotCount> seen{};
        for (qsizetype c = 0; c < cells.size(); ++c) {
            const std::optional<QString> text = decodeFileText(cells[c], m_utf8);
            if (!text) {
                m_status = refusal(HerdTableStatus::Code::InvalidHeader, QString(), 1);
                return false;
            }
            const int slot = slotOf(text->trimmed());
            if (slot < 0)
                continue;
            if (seen[size_t(slot)]) {
                m_status = refusal(HerdTableStatus::Code::DuplicateColumn, columnName(slot));
                return false;
            }
            seen[size_t(slot)] = true;
            m_columnSlots[c] = slot;
        }
        // Named in the order a person reads the header the writer makes.
        for (const QString &name : herdTableHeader()) {
            const int slot = slotOf(name);
            if (slot != kFirstItemSlot && !seen[size_t(slot)]) {
                m_status = refusal(HerdTableStatus::Code::MissingColumn, name);
                return false;
            }
        }
        return true;
    }

    bool wanted(int column) const { return column < m_columnSlots.size() && m_columnSlots[column] >= 0; }

    // One data row. Returns false when the file has more rows than are taken.
    bool row(int line, const QList<QByteArray> &cells)
    {
        if (++m_rowCount > kMostHerdTableRows) {
            m_status = refusal(HerdTableStatus::Code::TooManyRows);
            return false;
        }
        HerdTableRow row;
        row.line = line;
        std::array<QString, kSlotCount> texts;
        for (qsizetype c = 0; c < cells.size() && c < m_columnSlots.size(); ++c) {
            if (m_columnSlots[c] < 0)
                continue;
            const std::optional<QString> text = decodeFileText(cells[c], m_utf8);
            if (!text)
                return leaveOut(line, HerdTableLeftOut::Reason::InvalidBytes);
            texts[size_t(m_columnSlots[c])] = *text;
        }
        row.herd = texts[kHerdSlot].trimmed();
        row.period = texts[kPeriodSlot].trimmed();
        std::copy(texts.begin() + kFirstItemSlot, texts.end(), row.values.begin());

        if (row.herd.isEmpty())
            return leaveOut(line, HerdTableLeftOut::Reason::NoHerd);
        const QString unusable = m_check ? m_check(row.values) : QString();
        if (!unusable.isEmpty())
            return leaveOut(line, HerdTableLeftOut::Reason::Unusable, 0, unusable);
        const auto key = std::make_pair(row.herd, row.period);
        const auto earlier = m_kept.constFind(key);
        if (earlier != m_kept.constEnd())
            return leaveOut(line, HerdTableLeftOut::Reason::Duplicate, *earlier);
        m_kept.insert(key, line);

        const qsizetype herd = m_herdIndex.value(row.herd, m_read.herds.size());
        if (herd == m_read.herds.size()) {
            m_herdIndex.insert(row.herd, herd);
            m_read.herds.append(HerdTableHerd{ row.herd, {} });
        }
        m_read.herds[herd].periods.append(std::move(row));
        return true;
    }

    HerdTableRead finish()
    {
        if (m_status.ok() && m_rowCount == 0)
            m_status = refusal(HerdTableStatus::Code::NoRows);
        if (!m_status.ok())
            return HerdTableRead{ m_status, {}, {} };
        const PeriodOrder order;
        for (HerdTableHerd &herd : m_read.herds) {
            std::stable_sort(herd.periods.begin(), herd.periods.end(),
                [&order](const HerdTableRow &a, const HerdTableRow &b) { return order(a.period, b.period); });
        }
        return std::move(m_read);
    }

    HerdTableStatus status() const { return m_status; }
    void refuse(HerdTableStatus status) { m_status = std::move(status); }

private:
    bool leaveOut(int line, HerdTableLeftOut::Reason reason, int earlierLine = 0, const QString &detail = {})
    {
        m_read.leftOut.append(HerdTableLeftOut{ line, reason, earlierLine, detail });
        return true;
    }

    bool m_utf8;
    const HerdRowCheck &m_check;
    QList<int> m_columnSlots; // by column: its slot, or -1
    int m_rowCount = 0;
    QHash<std::pair<QString, QString>, int> m_kept; // herd and period: the row's line
    QHash<QString, qsizetype> m_herdIndex;
    HerdTableRead m_read;
    HerdTableStatus m_status;
};

// A cell as CSV needs it: quoted when it holds a comma, a quote or a line end, or when
// blanks at its ends would be dropped on reading; quotes inside doubled.
QString csvCell(const QString &text)
{
    const bool quote = text.contains(u',') || text.contains(u'"') || text.contains(u'\r')
        || text.contains(u'\n') || text.startsWith(u' ') || text.startsWith(u'\t') || text.endsWith(u' ')
        || text.endsWith(u'\t');
    if (!quote)
        return text;
    QString quoted = text;
    quoted.replace(QStringLiteral("\""), QStringLiteral("\"\""));
    return u'"' + quoted + u'"';
}

} // namespace

QString HerdTableLeftOut::message() const
{
    QString why;
    switch (reason) {
    case Reason::NoHerd:
        why = QStringLiteral("牧場名がありません。");
        break;
    case Reason::Unusable:
        why = detail;
        break;
    case Reason::Duplicate:
        why = QStringLiteral("%1行目と同じ牧場名と年度です。").arg(earlierLine);
        break;
    case Reason::InvalidBytes:
        why = QStringLiteral("読めない文字があります。");
        break;
    }
    return QStringLiteral("%1行目は使いません：%2").arg(line).arg(why);
}

QString HerdTableStatus::message() const
{
    const QString table
        = fileName.isEmpty() ? QStringLiteral("牛群一覧") : QStringLiteral("牛群一覧「%1」").arg(fileName);
    switch (code) {
    case Code::Ok:
        return QString();
    case Code::ReadFailed:
        return detail;
    case Code::Empty:
        return QStringLiteral("%1は空です。").arg(table);
    case Code::MissingColumn:
        return QStringLiteral("%1に「%2」の列がないため読み込めません。").arg(table, column);
    case Code::DuplicateColumn:
        return QStringLiteral("%1に「%2」の列が2つあるため読み込めません。").arg(table, column);
    case Code::InvalidHeader:
        return QStringLiteral("%1の1行目に読めない文字があるため読み込めません。").arg(table);
    case Code::BadQuote:
        return QStringLiteral("%1の%2行目の「\"」の使い方が正しくないため読み込めません。")
            .arg(table)
            .arg(line);
    case Code::UnclosedQuote:
        return QStringLiteral("%1の%2行目から始まる「\"」が閉じられていないため読み込めません。")
            .arg(table)
            .arg(line);
    case Code::NoRows:
        return QStringLiteral("%1には見出しの行しかありません。").arg(table);
    case Code::NoMemory:
        return QStringLiteral("メモリが足りないため%1を読み込めません。").arg(table);
    case Code::TooManyRows:
        return QStringLiteral("%1は行が多すぎるため読み込めません（%2行まで）。")
            .arg(table)
            .arg(kMostHerdTableRows);
    }
    return QString();
}

HerdRowCheck drawCheckAgainst(const TargetSet &set)
{
    return [set](const std::array<QString, kItemCount> &values) {
        ChartInputs inputs = ChartInputs::of(HerdInputs{}, set);
        inputs.dataSets[0].values = values;
        inputs.dataSets[1].on = false;
        if (chartInputsComplete(inputs))
            return QString();
        return QStringLiteral("「%1」のほかの7項目に0以外の値が必要です。").arg(withoutColon(itemCaption(0)));
    };
}

QString drawCheck(const std::array<QString, kItemCount> &values)
{
    static const HerdRowCheck standard = drawCheckAgainst(standardSet());
    return standard(values);
}

PeriodOrder::PeriodOrder()
    : m_collator(QLocale(QLocale::Japanese, QLocale::Japan))
{
    m_collator.setNumericMode(true);
}

bool PeriodOrder::operator()(const QString &a, const QString &b) const
{
    return m_collator.compare(a, b) < 0;
}

HerdTableRead readHerdTable(QByteArrayView bytes, const HerdRowCheck &check)
{
    const QByteArrayView body = withoutBom(bytes);
    const bool utf8 = isUtf8File(bytes);
    TableBuilder builder(utf8, check);
    bool headerSeen = false;

    CsvRows rows(
        [&](int line, const QList<QByteArray> &cells, bool blank) {
            if (!headerSeen) {
                headerSeen = true;
                if (blank) {
                    const bool empty = std::all_of(body.begin(), body.end(),
                        [](char b) { return b == ' ' || b == '\t' || b == '\r' || b == '\n'; });
                    builder.refuse(empty ? refusal(HerdTableStatus::Code::Empty)
                                         : refusal(HerdTableStatus::Code::MissingColumn, kHerdColumn));
                    return false;
                }
                return builder.header(cells);
            }
            // A line without text, or a spreadsheet row with every cell empty.
            if (blank)
                return true;
            return builder.row(line, cells);
        },
        [&](int column) { return !headerSeen || builder.wanted(column); });

    switch (rows.parse(body)) {
    case CsvRows::Outcome::BadQuote:
        builder.refuse(refusal(HerdTableStatus::Code::BadQuote, QString(), rows.errorLine()));
        break;
    case CsvRows::Outcome::UnclosedQuote:
        builder.refuse(refusal(HerdTableStatus::Code::UnclosedQuote, QString(), rows.errorLine()));
        break;
    case CsvRows::Outcome::NoMemory:
        builder.refuse(refusal(HerdTableStatus::Code::NoMemory));
        break;
    case CsvRows::Outcome::Done:
        if (!headerSeen)
            builder.refuse(refusal(HerdTableStatus::Code::Empty));
        break;
    case CsvRows::Outcome::Stopped:
        break;
    }
    return builder.finish();
}

HerdTableRead loadHerdTable(const QString &path, const HerdRowCheck &check)
{
    const ReadResult file = readWholeFile(path);
    HerdTableRead read;
    if (file.ok()) {
        read = readHerdTable(file.bytes, check);
    } else {
        read.status = refusal(HerdTableStatus::Code::ReadFailed);
        read.status.detail
            = file.reason.isEmpty() ? file.sentence() : file.sentence() + QLatin1Char(' ') + file.reason;
    }
    read.status.fileName = QDir::toNativeSeparators(path);
    return read;
}

bool isHerdTable(const QString &fileName, QByteArrayView bytes)
{
    if (!fileName.endsWith(QStringLiteral(".csv"), Qt::CaseInsensitive))
        return false;
    const bool utf8 = isUtf8File(bytes);
    bool herd = false;
    bool period = false;
    CsvRows rows(
        [&](int, const QList<QByteArray> &cells, bool) {
            for (const QByteArray &cell : cells) {
                const QString name = decodeFileText(cell, utf8).value_or(QString()).trimmed();
                herd = herd || name == kHerdColumn;
                period = period || name == kPeriodColumn;
            }
            return false;
        },
        {});
    rows.parse(withoutBom(bytes));
    return herd && period;
}

bool isHerdTableFile(const QString &path)
{
    if (!path.endsWith(QStringLiteral(".csv"), Qt::CaseInsensitive))
        return false;
    const ReadResult file = readWholeFile(path);
    return file.ok() && isHerdTable(QFileInfo(path).fileName(), file.bytes);
}

QStringList herdTableHeader()
{
    QStringList header{ kHerdColumn, kPeriodColumn };
    for (int row = 1; row <= kItemCount; ++row)
        header.append(columnName(kFirstItemSlot + itemInRow(row)));
    return header;
}

HerdTableBytes encodeHerdTable(const QList<HerdTableRow> &rows)
{
    HerdTableBytes file;
    const auto line = [&file](const QStringList &cells) {
        QStringList quoted;
        quoted.reserve(cells.size());
        for (const QString &cell : cells)
            quoted.append(csvCell(cell));
        file.bytes += quoted.join(u',').toUtf8();
        file.bytes += "\r\n";
    };

    const QStringList header = herdTableHeader();
    file.bytes = kUtf8Bom.toByteArray();
    line(header);
    for (qsizetype r = 0; r < rows.size(); ++r) {
        const HerdTableRow &row = rows[r];
        QStringList cells{ row.herd, row.period };
        for (int screenRow = 1; screenRow <= kItemCount; ++screenRow)
            cells.append(row.values[size_t(itemInRow(screenRow))]);
        // UTF-8 would write a lone surrogate as a question mark.
        for (qsizetype c = 0; c < cells.size(); ++c) {
            if (!cells[c].isValidUtf16()) {
                file.bytes.clear();
                file.refusal = QStringLiteral("%1行目の「%2」に保存できない文字があります。")
                                   .arg(r + 2)
                                   .arg(header[c]);
                return file;
            }
        }
        line(cells);
    }
    return file;
}

WriteResult saveHerdTable(const QString &path, const QList<HerdTableRow> &rows)
{
    const HerdTableBytes file = encodeHerdTable(rows);
    if (!file.refusal.isEmpty())
        return WriteResult{ WriteResult::Failure::NotWritten, path, file.refusal };
    return writeFile(path, file.bytes);
}

} // namespace velmorquin
