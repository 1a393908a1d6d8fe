#pragma once

#include "files/filereader.h"
#include "files/filewriter.h"
#include "items/itemtable.h"
#include "items/targetset.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QCollator>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <optional>
#include <span>
#include <vector>

// The herd table: many herds' averages for many periods in one CSV file, one row a herd
// and period, as an advisor keeps them in a spreadsheet. docs/herdtable-format.md
// describes it.
namespace velmorquin {

// Far beyond a real table (a few hundred herds times a few dozen years), and small
// enough that a table held in memory stays a few tens of megabytes.
constexpr int kMostHerdTableRows = 50000;

// One data row: the herd, the period and the cell texts by item, as the file has them
// (blanks around a cell outside quotes dropped). The herd and the period are
// trimmed. `line` is where the row starts in the file, 1-based.
struct HerdTableRow
{
    int line = 0;
    QString herd; // 牧場名
    QString period; // 年度
    std::array<QString, kItemCount> values; // by item; empty where the file has no cell
    // The 備考 (or 所見, メモ) cell as plain text: line breaks and tabs made blanks, other
    // control characters dropped, blanks run together; empty without the column.
    QString note;
    // The 区分 cell says 参考: a regional or association average kept beside the herds,
    // not a herd of its own.
    bool reference = false;

    // A table read for a set of its own items: its cells in the set's item order, and
    // `values` all empty. Empty for a table of the eight items.
    std::vector<QString> ownValues{};

    // The cell texts by item of the set the table was read for.
    std::span<const QString> itemValues() const
    {
        return ownValues.empty() ? std::span<const QString>(values) : std::span<const QString>(ownValues);
    }

    friend bool operator==(const HerdTableRow &, const HerdTableRow &) = default;
};

// A data row that was left out, and why.
struct HerdTableLeftOut
{
    enum class Reason {
        NoHerd, // 牧場名 is empty after trimming
        TooLarge, // a value lies beyond single precision (fitsSingle); `detail` names it
        Unusable, // the row check refused the values; `detail` says why
        Duplicate, // same herd and period as the row on `earlierLine`
        InvalidBytes, // a cell is not valid in the file's encoding
        BadKind, // the 区分 cell is neither empty nor 参考; `detail` is its text
        SecondReference, // a reference row for the same period as the one on `earlierLine`
    };

    int line = 0;
    Reason reason = Reason::NoHerd;
    int earlierLine = 0; // Duplicate
    QString detail; // Unusable, TooLarge
    // The row's herd and period, trimmed, when its cells could be read (not NoHerd,
    // InvalidBytes).
    QString herd;
    QString period;
    bool reference = false; // the row is a reference row (区分 参考)

    // One Japanese line naming the row by its line number.
    QString message() const;
};

// One herd and its periods, oldest first: the latest period is the last.
struct HerdTableHerd
{
    QString name;
    QList<HerdTableRow> periods;
    // The newest of the herd's rows left out for their cells whose period comes after
    // the latest one kept: the latest period is then not the one the table meant.
    std::optional<HerdTableLeftOut> newerLeftOut;
};

struct HerdTableStatus
{
    enum class Code {
        Ok,
        ReadFailed, // the bounded reader refused or failed; `detail` is its sentence
        Empty, // no header row
        MissingColumn, // a required column is not in the header; `column` names it
        DuplicateColumn, // two header cells name the same column; `column` names it
        InvalidHeader, // the header row is not valid in the file's encoding
        BadQuote, // a double quote on `line` breaks the CSV rules
        UnclosedQuote, // the quoted cell of the row starting on `line` never ends
        NoRows, // a header and nothing else
        TooManyRows, // more than kMostHerdTableRows data rows
        NoMemory, // a cell grew beyond the memory the parser could get
    };

    Code code = Code::Ok;
    QString column;
    int line = 0;
    QString fileName; // set by loadHerdTable
    QString detail;

    bool ok() const { return code == Code::Ok; }
    // One Japanese sentence; empty when ok().
    QString message() const;
};

struct HerdTableRead
{
    HerdTableStatus status;
    // In the order of each herd's first row that was kept; empty unless status.ok().
    QList<HerdTableHerd> herds;
    // The reference rows (区分 参考), at most one a period, ordered as a herd's periods are.
    QList<HerdTableRow> references;
    // By line; a row is named once, for the first reason found.
    QList<HerdTableLeftOut> leftOut;
    // For every herd none of whose rows could be used, its first row left out; by line.
    QList<HerdTableLeftOut> herdsWithoutRows;

    // Every row was used: a command line exits 0 only then.
    bool complete() const { return status.ok() && leftOut.isEmpty(); }
};

// Whether a row's values (by item of the set the table is read for) may be used: an empty
// text when they may, else one Japanese sentence saying why, naming the cell by its
// column. `columns` are the item columns' headers by item, as the file writes them (a
// column the file lacks goes by its caption without the colon). Passed in so that a
// stricter check can take its place.
using HerdRowCheck
    = std::function<QString(std::span<const QString> values, std::span<const QString> columns)>;

// The draw command's check on graph 1 (items 1 to 7 need a non-zero leading number;
// item 0 is optional), with its refusal as the reason: the first refused cell, blank,
// not a number or 0.
QString drawCheck(std::span<const QString> values, std::span<const QString> columns);
// The same check with graph 1 measured against `set`, as the window draws it. For a set
// of its own items every cell needs a leading number, 0 included.
HerdRowCheck drawCheckAgainst(const TargetSet &set);

// Orders 年度 texts as a person reads them: Japanese collation with digit runs compared
// as numbers, so "2025" < "2026", "R6" < "R7" and "第9期" < "第11期".
class PeriodOrder
{
public:
    PeriodOrder();
    bool operator()(const QString &a, const QString &b) const;

private:
    QCollator m_collator;
};

// The time a 年度 text names, when it is wholly a year or wholly a month: a western year
// (2024, 2024年, 2024年度) or an era year (令和6年度, 令和元年, 平成31年, R6, H31), or a
// month (2024年4月, 令和6年10月, 2024/04, 2024-10; month 1 to 12). 令和6年度 and 2024年度
// name the same year.
struct PeriodTime
{
    bool month = false;
    int value = 0; // the year, or for a month the year times 12 plus the month less 1

    friend bool operator==(const PeriodTime &, const PeriodTime &) = default;
};
std::optional<PeriodTime> periodTime(const QString &period);

// A month as the history page labels it, short: 2024年10月 and 2024/10 as 24/10, 令和6年10月
// as R6/10. Any other period is its text.
QString shortPeriodText(const QString &period);

// What tells one period from another: its time when it names one, else its text. Two
// periods with the same key are the same period.
QString periodKey(const QString &period);

// Orders one herd's periods, oldest first: by time when every period is of one form (all
// years, or all months), else by PeriodOrder. Rows of equal rank keep their order.
void orderPeriods(QList<HerdTableRow> &periods);

// How many rows from the top are looked at for 牧場名 and 年度 when a file is told from
// a data file: a title or a note above the header still leaves it a table.
constexpr int kRowsLookedAtForHeader = 10;

// Parses a whole file's bytes. UTF-8 (with or without the byte-order mark) or code page
// 932: the encoding the header's 牧場名 or 年度 is found in, else decided as for the data
// file. A row whose cells are not valid in that encoding is left out, named.
// `ownItems` are the item columns of a table for a set of its own items, each headed
// exactly as the set names it; empty for the eight items and their headers.
HerdTableRead readHerdTable(
    QByteArrayView bytes, const HerdRowCheck &check = drawCheck, const QStringList &ownItems = {});
// The table for `set`: its item columns, and its draw check.
HerdTableRead readHerdTableFor(QByteArrayView bytes, const TargetSet &set);
// The item names a table for `set` is headed with: empty for a set of the eight items.
QStringList herdTableOwnItems(const TargetSet &set);

// Parses a file already read through the bounded reader (files/filereader.h); a read
// that failed is ReadFailed, with its sentence and the system's reason.
HerdTableRead loadHerdTable(
    const ReadResult &file, const HerdRowCheck &check = drawCheck, const QStringList &ownItems = {});
HerdTableRead loadHerdTableFor(const ReadResult &file, const TargetSet &set);
// Reads all of `path`, then parses it.
HerdTableRead loadHerdTable(const QString &path, const HerdRowCheck &check = drawCheck);

// Whether a file named `fileName` with these bytes is a herd table rather than a data
// file: its name ends in ".csv" (any case) and one of its first kRowsLookedAtForHeader
// rows, read as CSV, has a cell 牧場名 or 年度, in UTF-8 or in code page 932.
bool isHerdTable(const QString &fileName, QByteArrayView bytes);

// One read of a file given to the program (a drop, --report's file), and what it is.
// Only a name ending in ".csv" is read; the bytes are kept, so that a table is parsed
// from them and not read again.
struct HerdTableProbe
{
    enum class Kind {
        NotTable, // another name, or bytes that are no herd table
        Table,
        Unreadable, // a ".csv" that could not be read: `file` says why
    };

    Kind kind = Kind::NotTable;
    ReadResult file;
};
HerdTableProbe probeHerdTable(const QString &path);

// The header the writer uses: 牧場名, 年度, then the eight captions without their colons
// in the input view's row order.
QStringList herdTableHeader();

struct HerdTableBytes
{
    QByteArray bytes;
    // Why the rows cannot be written (a text UTF-8 cannot hold, or a table the reader
    // would refuse); empty when they can.
    QString refusal;
    // The refusal is the reader's limits: more than kMostHerdTableRows rows, or more than
    // kLargestReadFile bytes. `refusal` then says how many of them, after a colon.
    bool beyondReader = false;
};

// The whole file: UTF-8 with the byte-order mark, CR LF, the header, then one line a
// row (its `line` is not used), cells quoted where CSV needs it. Rows are counted before
// any is encoded, and bytes as they are: past the reader's limits nothing is kept, so
// that the program never writes a table it refuses to read.
HerdTableBytes encodeHerdTable(const QList<HerdTableRow> &rows);

// Writes `path` through the program's file writer; a refused text is NotWritten, with
// the refusal as the reason, before the target is looked at.
WriteResult saveHerdTable(const QString &path, const QList<HerdTableRow> &rows);

} // namespace velmorquin
