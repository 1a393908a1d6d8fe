#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <functional>
#include <utility>

// The CSV files the program reads and writes, the target files and the herd table.
namespace velmorquin {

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

    Outcome parse(QByteArrayView bytes);

    // The line of a bad or unclosed quote.
    int errorLine() const { return m_errorLine; }

private:
    static void onCell(void *cell, size_t size, void *self);
    static void onRowEnd(int end, void *self);

    void cell(QByteArrayView bytes);
    void rowEnd(int end);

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

// The most characters a cell of the herd table or a target file may hold. A longer text
// cell (a name, a period) is cut to this; a longer number cell is refused, naming it.
constexpr qsizetype kLongestCell = 1000;

// Whether a file name ends in ".csv", in any case: the one rule for a herd table's name
// and for a target file's.
bool hasCsvExtension(QStringView name);

// A cell as CSV needs it: marked as text where a spreadsheet would take it for a formula
// (formulaMarked()), quoted when it holds a comma, a quote or a line end, or when blanks
// at its ends would be dropped on reading; quotes inside doubled.
QString csvCell(const QString &text);

// A spreadsheet evaluates a cell that begins with =, +, -, @, a tab or a carriage return,
// so every table the program writes puts an apostrophe before such a text, unless it is
// a plain decimal number (-?[0-9]+(\.[0-9]+)?); a text that already begins with
// apostrophes before one gets one more, so that reading takes back exactly what writing
// added. The readers of the herd table and the target files take the one apostrophe away.
QString formulaMarked(const QString &text);
QString formulaUnmarked(const QString &text);

// One row of cells, each through csvCell(), in UTF-8 and ended by CR LF.
QByteArray csvLine(const QStringList &cells);

} // namespace velmorquin
