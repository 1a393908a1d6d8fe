#include "files/csvrows.h"

#include <csv.h>

#include <algorithm>

namespace velmorquin {

namespace {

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

} // namespace

CsvRows::Outcome CsvRows::parse(QByteArrayView bytes)
{
    csv_parser parser{};
    if (csv_init(&parser, CSV_STRICT | CSV_STRICT_FINI | CSV_REPALL_NL) != 0)
        return Outcome::Done;
    Outcome outcome = Outcome::Done;
    qsizetype at = 0;
    while (at < bytes.size() && !m_stopped) {
        // libcsv grows a cell's buffer by its block size, 128 bytes unless told: a cell of
        // megabytes would be copied over again thousands of times. A block as large as
        // the buffer already is doubles it instead.
        csv_set_blk_size(&parser, std::max(size_t(kChunk), csv_get_buffer_size(&parser)));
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

void CsvRows::onCell(void *cell, size_t size, void *self)
{
    static_cast<CsvRows *>(self)->cell(QByteArrayView(static_cast<const char *>(cell), qsizetype(size)));
}

void CsvRows::onRowEnd(int end, void *self)
{
    static_cast<CsvRows *>(self)->rowEnd(end);
}

void CsvRows::cell(QByteArrayView bytes)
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

void CsvRows::rowEnd(int end)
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

bool hasCsvExtension(QStringView name)
{
    return name.endsWith(u".csv", Qt::CaseInsensitive);
}

QString csvCell(const QString &text)
{
    QString cell = formulaMarked(text);
    const bool quote = cell.contains(u',') || cell.contains(u'"') || cell.contains(u'\r')
        || cell.contains(u'\n') || cell.startsWith(u' ') || cell.startsWith(u'\t') || cell.endsWith(u' ')
        || cell.endsWith(u'\t');
    if (!quote)
        return cell;
    QString quoted = cell;
    quoted.replace(QStringLiteral("\""), QStringLiteral("\"\""));
    return u'"' + quoted + u'"';
}

namespace {

bool isPlainDecimal(QStringView text)
{
    const auto digits = [&text](qsizetype from) {
        qsizetype end = from;
        while (end < text.size() && text[end] >= u'0' && text[end] <= u'9')
            ++end;
        return end;
    };
    const qsizetype start = text.startsWith(u'-') ? 1 : 0;
    qsizetype end = digits(start);
    if (end == start)
        return false;
    if (end < text.size() && text[end] == u'.') {
        const qsizetype fraction = end + 1;
        end = digits(fraction);
        if (end == fraction)
            return false;
    }
    return end == text.size();
}

// Whether the text after its leading apostrophes is one a spreadsheet would evaluate:
// the rule both directions follow.
bool marksFormula(QStringView text)
{
    qsizetype at = 0;
    while (at < text.size() && text[at] == u'\'')
        ++at;
    const QStringView rest = text.mid(at);
    if (rest.isEmpty() || !QStringView(u"=+-@\t\r").contains(rest.front()))
        return false;
    return !isPlainDecimal(rest);
}

} // namespace

QString formulaMarked(const QString &text)
{
    return marksFormula(text) ? u'\'' + text : text;
}

QString formulaUnmarked(const QString &text)
{
    return text.startsWith(u'\'') && marksFormula(QStringView(text).mid(1)) ? text.mid(1) : text;
}

QByteArray csvLine(const QStringList &cells)
{
    QByteArray line;
    for (qsizetype c = 0; c < cells.size(); ++c) {
        if (c > 0)
            line += ',';
        line += csvCell(cells[c]).toUtf8();
    }
    line += "\r\n";
    return line;
}

} // namespace velmorquin
