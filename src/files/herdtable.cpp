#include "herdtable.h"

#include "chart/assessment.h"
#include "files/csvrows.h"
#include "files/filereader.h"
#include "files/messages.h"
#include "files/textencoding.h"
#include "items/asciinumber.h"
#include "items/shorttext.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QRegularExpression>

#include <algorithm>
#include <functional>
#include <numeric>
#include <optional>
#include <utility>

namespace velmorquin {

namespace {

const QString kHerdColumn = QStringLiteral("牧場名");
const QString kPeriodColumn = QStringLiteral("年度");

// The columns the reader takes: the herd, the period, then the items by index, then the
// note (after the eight items, or after a set's own items) and the 区分.
constexpr int kHerdSlot = 0;
constexpr int kPeriodSlot = 1;
constexpr int kFirstItemSlot = 2;

// The optional column that marks a reference row, and the one word it takes.
const QString kKindColumn = QStringLiteral("区分");
const QString kReferenceKind = QStringLiteral("参考");

// The name a column goes by in messages and in the header the writer makes.
QString columnName(int slot)
{
    if (slot == kHerdSlot)
        return kHerdColumn;
    if (slot == kPeriodSlot)
        return kPeriodColumn;
    return withoutColon(itemCaption(slot - kFirstItemSlot));
}

// The names a spreadsheet heads the herd and the period with, the program's own first. A
// later name counts only when none before it is in the header.
const QStringList &herdColumnNames()
{
    static const QStringList names{ kHerdColumn, QStringLiteral("牧場"), QStringLiteral("農場名"),
        QStringLiteral("農家名") };
    return names;
}
const QStringList &periodColumnNames()
{
    static const QStringList names{ kPeriodColumn, QStringLiteral("年"), QStringLiteral("期間"),
        QStringLiteral("検定年度") };
    return names;
}

// The optional column of notes on a herd's period.
const QStringList &noteColumnNames()
{
    static const QStringList names{ QStringLiteral("備考"), QStringLiteral("所見"), QStringLiteral("メモ") };
    return names;
}

// A note as the pages print it: plain text on one run of lines. A line break or a tab
// is a blank; any other control character is dropped.
QString noteText(const QString &cell)
{
    QString text;
    text.reserve(cell.size());
    for (const QChar c : cell) {
        const char16_t u = c.unicode();
        if (u == u'\n' || u == u'\r' || u == u'\t')
            text.append(u' ');
        else if (c.category() != QChar::Other_Control && u != 0x2028 && u != 0x2029)
            text.append(c);
    }
    return text.simplified();
}

// Whether a header cell names the herd or the period, in any of their names: what tells
// the header row, and a herd table from a data file.
bool namesHerd(const QString &cell)
{
    return herdColumnNames().contains(cell);
}
bool namesHerdOrPeriod(const QString &cell)
{
    return namesHerd(cell) || periodColumnNames().contains(cell);
}

// Of `names`, the first that is one of `cells`; empty when none is.
QString chosenName(const QStringList &names, const QStringList &cells)
{
    for (const QString &name : names) {
        if (cells.contains(name))
            return name;
    }
    return QString();
}

// The slot a header cell names, or -1 for a column the reader ignores; `herd` and
// `period` are the names chosen for those two columns. A set's own items are named
// exactly as the set names them; the other names of the eight items are theirs alone.
int slotOf(const QString &name, const QString &herd, const QString &period, const QStringList &ownItems)
{
    if (!herd.isEmpty() && name == herd)
        return kHerdSlot;
    if (!period.isEmpty() && name == period)
        return kPeriodSlot;
    const int item = ownItems.isEmpty() ? itemNamedBy(name) : int(ownItems.indexOf(name));
    return item < 0 ? -1 : kFirstItemSlot + item;
}

HerdTableStatus refusal(HerdTableStatus::Code code, QString column = QString(), int line = 0)
{
    HerdTableStatus status;
    status.code = code;
    status.column = std::move(column);
    status.line = line;
    return status;
}

constexpr int kMonthsInYear = 12;

// The western year an era's year names, or 0 for an era that is not known.
int eraBase(const QString &era)
{
    if (era == QStringLiteral("令和") || era == QStringLiteral("R"))
        return 2018;
    if (era == QStringLiteral("平成") || era == QStringLiteral("H"))
        return 1988;
    if (era == QStringLiteral("昭和") || era == QStringLiteral("S"))
        return 1925;
    return 0;
}

// The letter an era is written with in short: 令和 R, 平成 H, 昭和 S.
QString eraLetter(const QString &era)
{
    if (era == QStringLiteral("令和"))
        return QStringLiteral("R");
    return era == QStringLiteral("平成") ? QStringLiteral("H") : QStringLiteral("S");
}

// The year `era` and `year` name: a western year when `era` is empty; 0 when none.
int yearOf(const QString &era, const QString &year)
{
    const int number = year == QStringLiteral("元") ? 1 : year.toInt();
    if (era.isEmpty())
        return number;
    return number > 0 ? eraBase(era) + number : 0;
}

// Whether period `a` comes before `b`: by time when both name one of the same form,
// else by `order`.
bool periodBefore(const QString &a, const QString &b, const PeriodOrder &order)
{
    const std::optional<PeriodTime> ta = periodTime(a);
    const std::optional<PeriodTime> tb = periodTime(b);
    if (ta && tb && ta->month == tb->month)
        return ta->value < tb->value;
    return order(a, b);
}

// Works through the data rows once the header has given each column its slot.
class TableBuilder
{
public:
    TableBuilder(bool utf8, const HerdRowCheck &check, const QStringList &ownItems)
        : m_utf8(utf8)
        , m_check(check)
        , m_ownItems(ownItems)
        , m_itemCount(ownItems.isEmpty() ? kItemCount : int(ownItems.size()))
        , m_noteSlot(kFirstItemSlot + m_itemCount)
        , m_kindSlot(m_noteSlot + 1)
    {
        for (int i = 0; i < m_itemCount; ++i)
            m_itemColumns.push_back(m_ownItems.isEmpty() ? columnName(kFirstItemSlot + i) : m_ownItems[i]);
    }

    // The header row, on `line`: the required columns, each once. Returns false when
    // refused.
    bool header(int line, const QList<QByteArray> &cells)
    {
        QStringList names;
        for (const QByteArray &cell : cells) {
            const std::optional<QString> text = decodeFileText(cell, m_utf8);
            if (!text) {
                m_status = refusal(HerdTableStatus::Code::InvalidHeader, QString(), line);
                return false;
            }
            names.append(text->trimmed());
        }
        const QString herd = chosenName(herdColumnNames(), names);
        const QString period = chosenName(periodColumnNames(), names);
        const QString note = chosenName(noteColumnNames(), names);

        m_columnSlots.fill(-1, cells.size());
        std::vector<QString> seen(size_t(m_kindSlot + 1));
        for (qsizetype c = 0; c < names.size(); ++c) {
            const int slot = !note.isEmpty() && names[c] == note ? m_noteSlot
                : names[c] == kKindColumn                        ? m_kindSlot
                                                                 : slotOf(names[c], herd, period, m_ownItems);
            if (slot < 0)
                continue;
            if (!seen[size_t(slot)].isNull()) {
                m_status = refusal(HerdTableStatus::Code::DuplicateColumn, seen[size_t(slot)]);
                m_status.detail = names[c];
                return false;
            }
            seen[size_t(slot)] = names[c];
            m_columnSlots[c] = slot;
            if (slot >= kFirstItemSlot && slot < m_noteSlot)
                m_itemColumns[size_t(slot - kFirstItemSlot)] = names[c];
        }
        const QString missing = missingColumn(seen);
        if (!missing.isEmpty()) {
            m_status = refusal(HerdTableStatus::Code::MissingColumn, missing);
            return false;
        }
        return true;
    }

    // The first required column `seen` (by slot, the header's name) lacks; empty when none.
    QString missingColumn(const std::vector<QString> &seen) const
    {
        if (!m_ownItems.isEmpty()) {
            // Every item of a set's own is required, named in the set's order.
            for (int slot = 0; slot < m_noteSlot; ++slot) {
                if (seen[size_t(slot)].isNull())
                    return slot < kFirstItemSlot ? columnName(slot) : m_ownItems[slot - kFirstItemSlot];
            }
            return QString();
        }
        // Named in the order a person reads the header the writer makes.
        const QStringList required = herdTableHeader();
        for (qsizetype k = 0; k < required.size(); ++k) {
            const int slot = k < 2 ? int(k) : kFirstItemSlot + itemNamedBy(required[k]);
            if (slot != kFirstItemSlot && seen[size_t(slot)].isNull())
                return required[k];
        }
        return QString();
    }

    // False for ignored columns and for cells beyond the header's width, the same cells that row()
    // passes over.
    bool wanted(int column) const { return column < m_columnSlots.size() && m_columnSlots[column] >= 0; }

    // The row's cells by slot, decoded; nothing when a cell is not valid in the file's
    // encoding.
    std::optional<std::vector<QString>> slotTexts(const QList<QByteArray> &cells) const
    {
        std::vector<QString> texts(size_t(m_kindSlot + 1));
        for (qsizetype c = 0; c < cells.size() && c < m_columnSlots.size(); ++c) {
            if (m_columnSlots[c] < 0)
                continue;
            const std::optional<QString> text = decodeFileText(cells[c], m_utf8);
            if (!text)
                return std::nullopt;
            texts[size_t(m_columnSlots[c])] = formulaUnmarked(*text);
        }
        return texts;
    }

    // One data row. Returns false when the file has more rows than are taken.
    bool row(int line, const QList<QByteArray> &cells)
    {
        if (++m_rowCount > kMostHerdTableRows) {
            m_status = refusal(HerdTableStatus::Code::TooManyRows);
            return false;
        }
        HerdTableRow row;
        row.line = line;
        std::optional<std::vector<QString>> decoded = slotTexts(cells);
        if (!decoded)
            return leaveOut(line, HerdTableLeftOut::Reason::InvalidBytes);
        std::vector<QString> &texts = *decoded;
        // A spreadsheet keeps a number typed through an input method as full-width text.
        // A herd's name is a name: ハーモニー牧場 keeps its long vowel marks.
        for (int slot = kFirstItemSlot; slot < m_noteSlot; ++slot)
            texts[size_t(slot)] = asciiNumberText(texts[size_t(slot)]);
        row.herd = shortText(texts[kHerdSlot].trimmed(), kLongestCell);
        row.period = shortText(asciiDigits(texts[kPeriodSlot]).trimmed(), kLongestCell);
        for (int slot = kFirstItemSlot; slot < m_noteSlot; ++slot) {
            if (texts[size_t(slot)].size() > kLongestCell) {
                return leaveOut(row, HerdTableLeftOut::Reason::Unusable, 0,
                    cellTooLongReason(
                        m_itemColumns[size_t(slot - kFirstItemSlot)], QStringLiteral("値"), kLongestCell));
            }
        }
        if (m_ownItems.isEmpty())
            std::copy(texts.begin() + kFirstItemSlot, texts.begin() + m_noteSlot, row.values.begin());
        else
            row.ownValues.assign(texts.begin() + kFirstItemSlot, texts.begin() + m_noteSlot);
        row.note = noteText(shortText(texts[size_t(m_noteSlot)], kLongestCell));
        const QString kind = texts[size_t(m_kindSlot)].trimmed();
        row.reference = kind == kReferenceKind;

        if (row.herd.isEmpty())
            return leaveOut(line, HerdTableLeftOut::Reason::NoHerd);
        if (!kind.isEmpty() && !row.reference)
            return leaveOut(row, HerdTableLeftOut::Reason::BadKind, 0, shortText(kind, kLongestMessageText));
        const std::span<const QString> values = row.itemValues();
        for (size_t i = 0; i < values.size(); ++i) {
            if (readValue(values[i]).tooLarge())
                return leaveOut(row, HerdTableLeftOut::Reason::TooLarge, 0,
                    rowTooLargeReason(m_itemColumns[i], values[i]));
        }
        const QString unusable = m_check ? m_check(values, m_itemColumns) : QString();
        if (!unusable.isEmpty())
            return leaveOut(row, HerdTableLeftOut::Reason::Unusable, 0, unusable);
        // Two periods that name the same time are one: 令和6年度 and 2024年度.
        const QString when = periodKey(row.period);
        if (row.reference) {
            // One reference a period, whatever its name: a herd is drawn beside one.
            const auto earlier = m_referenceKept.constFind(when);
            if (earlier != m_referenceKept.constEnd())
                return leaveOut(row, HerdTableLeftOut::Reason::SecondReference, *earlier);
            m_referenceKept.insert(when, line);
            m_read.references.append(std::move(row));
            return true;
        }
        const auto key = std::make_pair(row.herd, when);
        const auto earlier = m_kept.constFind(key);
        if (earlier != m_kept.constEnd())
            return leaveOut(row, HerdTableLeftOut::Reason::Duplicate, *earlier);
        m_kept.insert(key, line);

        const qsizetype herd = m_herdIndex.value(row.herd, m_read.herds.size());
        if (herd == m_read.herds.size()) {
            m_herdIndex.insert(row.herd, herd);
            m_read.herds.append(HerdTableHerd{ row.herd, {}, {} });
        }
        m_read.herds[herd].periods.append(std::move(row));
        return true;
    }

    HerdTableRead finish()
    {
        if (m_status.ok() && m_rowCount == 0)
            m_status = refusal(HerdTableStatus::Code::NoRows);
        if (!m_status.ok())
            return HerdTableRead{ m_status, {}, {}, {}, {} };
        for (HerdTableHerd &herd : m_read.herds)
            orderPeriods(herd.periods);
        orderPeriods(m_read.references);
        noteHerdsLeftOut(PeriodOrder());
        return std::move(m_read);
    }

    HerdTableStatus status() const { return m_status; }
    void refuse(HerdTableStatus status) { m_status = std::move(status); }

private:
    bool leaveOut(int line, HerdTableLeftOut::Reason reason, int earlierLine = 0, const QString &detail = {})
    {
        m_read.leftOut.append(HerdTableLeftOut{ line, reason, earlierLine, detail, {}, {}, false });
        return true;
    }
    // A row whose herd and period were read.
    bool leaveOut(const HerdTableRow &row, HerdTableLeftOut::Reason reason, int earlierLine = 0,
        const QString &detail = {})
    {
        m_read.leftOut.append(
            HerdTableLeftOut{ row.line, reason, earlierLine, detail, row.herd, row.period, row.reference });
        return true;
    }

    // Which herds lost their newest row, or every row, to their cells. A duplicate names
    // a period that is kept.
    void noteHerdsLeftOut(const PeriodOrder &order)
    {
        QHash<QString, bool> named;
        for (const HerdTableLeftOut &left : std::as_const(m_read.leftOut)) {
            // A reference row is no herd, and a bad 区分 leaves unsaid which it meant.
            if (left.herd.isEmpty() || left.reference || left.reason == HerdTableLeftOut::Reason::Duplicate
                || left.reason == HerdTableLeftOut::Reason::BadKind)
                continue;
            const auto index = m_herdIndex.constFind(left.herd);
            if (index == m_herdIndex.constEnd()) {
                if (!named.contains(left.herd)) {
                    named.insert(left.herd, true);
                    m_read.herdsWithoutRows.append(left);
                }
                continue;
            }
            HerdTableHerd &herd = m_read.herds[*index];
            const QString &latest = herd.periods.last().period;
            if (!periodBefore(latest, left.period, order))
                continue;
            if (!herd.newerLeftOut || periodBefore(herd.newerLeftOut->period, left.period, order))
                herd.newerLeftOut = left;
        }
    }

    bool m_utf8;
    const HerdRowCheck &m_check;
    QStringList m_ownItems; // empty for the eight items
    int m_itemCount;
    int m_noteSlot;
    int m_kindSlot; // the 区分, the last slot
    QList<int> m_columnSlots; // by column: its slot, or -1
    std::vector<QString> m_itemColumns; // as the header has them
    int m_rowCount = 0;
    QHash<std::pair<QString, QString>, int> m_kept; // herd and period: the row's line
    QHash<QString, int> m_referenceKept; // period: the reference row's line
    // Herd name to its position in m_read.herds, so that a herd's rows need not stand together in
    // the file.
    QHash<QString, qsizetype> m_herdIndex;
    HerdTableRead m_read;
    HerdTableStatus m_status;
};

// A title, a date or blank rows may stand above the header: it is the first of the first
// rows that names the herd column.
class HeaderSearch
{
public:
    enum class Step { Header, Above, GiveUp };

    explicit HeaderSearch(bool utf8)
        : m_utf8(utf8)
    { }

    Step row(int line, const QList<QByteArray> &cells)
    {
        bool header = false;
        for (const QByteArray &cell : cells) {
            const std::optional<QString> text = decodeFileText(cell, m_utf8);
            if (!text && m_unreadable == 0)
                m_unreadable = line;
            header = header || (text && namesHerd(text->trimmed()));
        }
        if (header)
            return Step::Header;
        return ++m_rowsAbove < kRowsLookedAtForHeader ? Step::Above : Step::GiveUp;
    }

    // Why no header was found in `body`. A row above that could not be read may be the
    // header: it is named rather than the column.
    HerdTableStatus missing(QByteArrayView body) const
    {
        const bool empty = std::all_of(
            body.begin(), body.end(), [](char b) { return b == ' ' || b == '\t' || b == '\r' || b == '\n'; });
        if (empty)
            return refusal(HerdTableStatus::Code::Empty);
        if (m_unreadable > 0)
            return refusal(HerdTableStatus::Code::InvalidHeader, QString(), m_unreadable);
        return refusal(HerdTableStatus::Code::MissingColumn, kHerdColumn);
    }

private:
    bool m_utf8;
    int m_rowsAbove = 0;
    int m_unreadable = 0;
};

// Whether one of the first rows has a cell 牧場名 or 年度: true when the first found is
// in UTF-8, false in code page 932, nullopt when there is none.
std::optional<bool> headerEncoding(QByteArrayView body)
{
    std::optional<bool> found;
    int rowsSeen = 0;
    const auto names = [](const QByteArray &cell, bool utf8) {
        return namesHerdOrPeriod(decodeFileText(cell, utf8).value_or(QString()).trimmed());
    };
    CsvRows rows(
        [&](int, const QList<QByteArray> &cells, bool) {
            for (const QByteArray &cell : cells) {
                for (const bool utf8 : { true, false }) {
                    if (names(cell, utf8)) {
                        found = utf8;
                        return false;
                    }
                }
            }
            return ++rowsSeen < kRowsLookedAtForHeader;
        },
        {});
    rows.parse(body);
    return found;
}

} // namespace

QString HerdTableLeftOut::message() const
{
    QString why;
    switch (reason) {
    case Reason::NoHerd:
        why = rowWithoutHerdReason();
        break;
    case Reason::TooLarge:
    case Reason::Unusable:
        why = detail;
        break;
    case Reason::Duplicate:
        why = rowDuplicateReason(earlierLine);
        break;
    case Reason::InvalidBytes:
        why = rowInvalidBytesReason();
        break;
    case Reason::BadKind:
        return rowBadKindMessage(line, detail);
    case Reason::SecondReference:
        why = rowSecondReferenceReason(earlierLine);
        break;
    }
    return rowLeftOutMessage(line, why);
}

QString HerdTableStatus::message() const
{
    const QString table = herdTableName(fileName);
    switch (code) {
    case Code::Ok:
        return QString();
    case Code::ReadFailed:
        return detail;
    case Code::Empty:
        return herdTableEmptyMessage(table);
    case Code::MissingColumn:
        return herdTableMissingColumnMessage(table, column);
    case Code::DuplicateColumn:
        if (!detail.isEmpty() && detail != column)
            return herdTableSameItemMessage(table, column, detail);
        return herdTableDuplicateColumnMessage(table, column);
    case Code::InvalidHeader:
        return herdTableInvalidHeaderMessage(table, line);
    case Code::BadQuote:
        return herdTableBadQuoteMessage(table, line);
    case Code::UnclosedQuote:
        return herdTableUnclosedQuoteMessage(table, line);
    case Code::NoRows:
        return herdTableNoRowsMessage(table);
    case Code::NoMemory:
        return herdTableNoMemoryMessage(table);
    case Code::TooManyRows:
        return herdTableTooManyRowsMessage(table, kMostHerdTableRows);
    }
    return QString();
}

HerdRowCheck drawCheckAgainst(const TargetSet &set)
{
    const QStringList headers = set.ownItems() ? ownItemHeaders(set) : buildItemHeaders();
    return [set, headers](std::span<const QString> values, std::span<const QString> columns) {
        const int refused = assess(values, set, headers).firstUnfilled();
        if (refused < 0)
            return QString();
        const QString &column = columns[size_t(refused)];
        const QString &text = values[size_t(refused)];
        if (text.trimmed().isEmpty())
            return rowBlankCellReason(column);
        // Only which of the two sentences: the assessment has refused the cell.
        if (!readValue(text).number)
            return rowNotNumberReason(column, shortText(text, kLongestMessageText));
        return rowZeroCellReason(column);
    };
}

QString drawCheck(std::span<const QString> values, std::span<const QString> columns)
{
    static const HerdRowCheck standard = drawCheckAgainst(standardSet());
    return standard(values, columns);
}

PeriodOrder::PeriodOrder()
    : m_collator(QLocale(QLocale::Japanese, QLocale::Japan))
{
    // Compared digit by digit, "第11期" would come before "第9期".
    m_collator.setNumericMode(true);
}

bool PeriodOrder::operator()(const QString &a, const QString &b) const
{
    return m_collator.compare(a, b) < 0;
}

std::optional<PeriodTime> periodTime(const QString &period)
{
    // A year: western or in an era, then nothing, 年 or 年度. A month: a year, then 年 and
    // the month and 月, or a western year, / or - and the month.
    static const QRegularExpression year(
        QStringLiteral("^(?:(令和|平成|昭和)(元|[0-9]{1,2})|([RHS])([0-9]{1,2})|()([0-9]{4}))(?:年|年度)?$"));
    static const QRegularExpression month(QStringLiteral("^(?:(?:(令和|平成|昭和)(元|[0-9]{1,2})|()([0-9]{4})"
                                                         ")年([0-9]{1,2})月|()([0-9]{4})[/-]([0-9]{1,2}))$"));
    const auto captured = [](const QRegularExpressionMatch &m, int first, int count) {
        for (int g = first; g < first + count * 2; g += 2) {
            if (m.capturedStart(g + 1) >= 0)
                return std::make_pair(m.captured(g), m.captured(g + 1));
        }
        return std::make_pair(QString(), QString());
    };
    if (const QRegularExpressionMatch m = year.match(period); m.hasMatch()) {
        const auto [era, number] = captured(m, 1, 3);
        const int y = yearOf(era, number);
        if (y > 0)
            return PeriodTime{ false, y };
        return std::nullopt;
    }
    if (const QRegularExpressionMatch m = month.match(period); m.hasMatch()) {
        const bool slashed = m.capturedStart(8) >= 0;
        const auto [era, number] = slashed ? std::make_pair(QString(), m.captured(7)) : captured(m, 1, 2);
        const int y = yearOf(era, number);
        const int mo = (slashed ? m.captured(8) : m.captured(5)).toInt();
        if (y > 0 && mo >= 1 && mo <= kMonthsInYear)
            return PeriodTime{ true, y * kMonthsInYear + mo - 1 };
    }
    return std::nullopt;
}

QString shortPeriodText(const QString &period)
{
    const std::optional<PeriodTime> time = periodTime(period);
    if (!time || !time->month)
        return period;
    const int year = time->value / kMonthsInYear;
    const int month = time->value % kMonthsInYear + 1;
    // An era month keeps its era, by its letter; a western one its last two digits.
    static const QRegularExpression era(QStringLiteral("^(令和|平成|昭和)"));
    const QRegularExpressionMatch m = era.match(period);
    const QString shownYear = m.hasMatch()
        ? eraLetter(m.captured(1)) + QString::number(year - eraBase(m.captured(1)))
        : QStringLiteral("%1").arg(year % 100, 2, 10, QLatin1Char('0'));
    return QStringLiteral("%1/%2").arg(shownYear).arg(month, 2, 10, QLatin1Char('0'));
}

QString periodKey(const QString &period)
{
    const std::optional<PeriodTime> time = periodTime(period);
    return time ? QStringLiteral("%1:%2").arg(time->month ? u'm' : u'y').arg(time->value)
                : QLatin1Char('t') + period;
}

void orderPeriods(QList<HerdTableRow> &periods)
{
    QList<std::optional<PeriodTime>> times;
    times.reserve(periods.size());
    for (const HerdTableRow &row : std::as_const(periods))
        times.append(periodTime(row.period));
    const bool timed = std::all_of(times.begin(), times.end(),
        [&times](const std::optional<PeriodTime> &t) { return t && t->month == times.first()->month; });
    if (timed) {
        QList<qsizetype> order(periods.size());
        std::iota(order.begin(), order.end(), 0);
        std::stable_sort(order.begin(), order.end(),
            [&times](qsizetype a, qsizetype b) { return times[a]->value < times[b]->value; });
        QList<HerdTableRow> sorted;
        sorted.reserve(periods.size());
        for (const qsizetype k : std::as_const(order))
            sorted.append(std::move(periods[k]));
        periods = std::move(sorted);
        return;
    }
    const PeriodOrder byText;
    std::stable_sort(periods.begin(), periods.end(),
        [&byText](const HerdTableRow &a, const HerdTableRow &b) { return byText(a.period, b.period); });
}

QStringList herdTableOwnItems(const TargetSet &set)
{
    QStringList names;
    if (set.ownItems()) {
        for (const ItemTargets &item : set.items)
            names.append(item.name);
    }
    return names;
}

HerdTableRead readHerdTableFor(QByteArrayView bytes, const TargetSet &set)
{
    return readHerdTable(bytes, drawCheckAgainst(set), herdTableOwnItems(set));
}

HerdTableRead readHerdTable(QByteArrayView bytes, const HerdRowCheck &check, const QStringList &ownItems)
{
    const QByteArrayView body = withoutUtf8Bom(bytes);
    // One stray cell in the other encoding leaves that row out, not the whole table.
    const bool utf8 = bytes.startsWith(kUtf8Bom) || headerEncoding(body).value_or(isUtf8File(bytes));
    TableBuilder builder(utf8, check, ownItems);
    bool headerSeen = false;
    HeaderSearch search(utf8);

    CsvRows rows(
        [&](int line, const QList<QByteArray> &cells, bool blank) {
            if (!headerSeen) {
                switch (search.row(line, cells)) {
                case HeaderSearch::Step::Header:
                    headerSeen = true;
                    return builder.header(line, cells);
                case HeaderSearch::Step::Above:
                    return true;
                case HeaderSearch::Step::GiveUp:
                    builder.refuse(search.missing(body));
                    return false;
                }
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
            builder.refuse(search.missing(body));
        break;
    case CsvRows::Outcome::Stopped:
        break;
    }
    return builder.finish();
}

HerdTableRead loadHerdTableFor(const ReadResult &file, const TargetSet &set)
{
    return loadHerdTable(file, drawCheckAgainst(set), herdTableOwnItems(set));
}

HerdTableRead loadHerdTable(const ReadResult &file, const HerdRowCheck &check, const QStringList &ownItems)
{
    HerdTableRead read;
    if (file.ok()) {
        read = readHerdTable(file.bytes, check, ownItems);
    } else {
        read.status = refusal(HerdTableStatus::Code::ReadFailed);
        read.status.detail
            = file.reason.isEmpty() ? file.sentence() : file.sentence() + QLatin1Char(' ') + file.reason;
    }
    read.status.fileName = QDir::toNativeSeparators(file.path);
    return read;
}

HerdTableRead loadHerdTable(const QString &path, const HerdRowCheck &check)
{
    return loadHerdTable(readWholeFile(path), check);
}

bool isHerdTable(const QString &fileName, QByteArrayView bytes)
{
    return hasCsvExtension(fileName) && headerEncoding(withoutUtf8Bom(bytes)).has_value();
}

HerdTableProbe probeHerdTable(const QString &path)
{
    HerdTableProbe probe;
    if (!hasCsvExtension(path))
        return probe;
    probe.file = readWholeFile(path);
    if (!probe.file.ok())
        probe.kind = HerdTableProbe::Kind::Unreadable;
    else if (isHerdTable(QFileInfo(path).fileName(), probe.file.bytes))
        probe.kind = HerdTableProbe::Kind::Table;
    return probe;
}

QStringList herdTableHeader()
{
    QStringList header{ kHerdColumn, kPeriodColumn };
    // itemInRow() takes a screen row counted from 1 and gives the item's index, which the slots
    // are based on.
    for (int row = 1; row <= kItemCount; ++row)
        header.append(columnName(kFirstItemSlot + itemInRow(row)));
    return header;
}

HerdTableBytes encodeHerdTable(const QList<HerdTableRow> &rows)
{
    HerdTableBytes file;
    if (rows.size() > kMostHerdTableRows) {
        file.refusal = tableTooManyRowsReason(rows.size(), kMostHerdTableRows);
        file.beyondReader = true;
        return file;
    }
    // Past the limit the lines are only counted, for the message.
    qint64 total = kUtf8Bom.size();
    const auto line = [&file, &total](const QStringList &cells) {
        QStringList quoted;
        quoted.reserve(cells.size());
        for (const QString &cell : cells)
            quoted.append(csvCell(cell));
        const QByteArray bytes = quoted.join(u',').toUtf8() + "\r\n";
        total += bytes.size();
        if (total <= kLargestReadFile)
            file.bytes += bytes;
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
                file.refusal = herdTableNotEncodedMessage(int(r) + 2, header[c]);
                return file;
            }
        }
        line(cells);
    }
    if (total > kLargestReadFile) {
        file.bytes.clear();
        file.refusal = tableTooLargeReason(total, kLargestReadFile);
        file.beyondReader = true;
    }
    return file;
}

WriteResult saveHerdTable(const QString &path, const QList<HerdTableRow> &rows)
{
    // The whole table is encoded in memory before anything is written.
    const HerdTableBytes file = encodeHerdTable(rows);
    if (!file.refusal.isEmpty())
        return WriteResult{ WriteResult::Failure::NotWritten, path, file.refusal };
    return writeFile(path, file.bytes);
}

} // namespace velmorquin
