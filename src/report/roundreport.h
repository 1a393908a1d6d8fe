#pragma once

#include "report/report.h"
#include "report/round.h"

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QRectF>
#include <QString>

#include <array>
#include <functional>
#include <optional>
#include <vector>

class QIODevice;

// A month's round as one PDF: cover pages ranking the herds, then two pages a herd in the
// cover's order, its latest period against the one before and its history. Reference
// rows (区分 参考) stand on the cover after the herds and beside each herd's charts.
namespace velmorquin {

// A herd's first-page table in the input view's row order, item 0 last; for a set of its
// own items, in the set's order, each goal followed by the item's unit (「20 %」).
std::vector<ReportRow> herdPageRows(const RoundHerd &herd, const TargetSet &set);

// The item at row `row` (from 0) of a round's tables and history charts: the input
// view's order of the eight items, or the set's own order.
int roundRowItem(const TargetSet &set, int row);
// The goal as the round's tables show it: the item's unit after it, when it has one.
QString roundGoalText(const ItemTargets &targets);

// What the herd's chart draws: the latest period as graph 1 and the one before as graph
// 2, their 年度 as legends, the herd's name as title.
ChartInputs herdChartInputs(const RoundHerd &herd, const TargetSet &set);
// The reference row the herd's chart draws beside it: its name and latest ratios; none
// without one of the latest period's time.
std::optional<ChartReference> herdChartReference(const RoundHerd &herd);

// The first page's columns: 項目, 目標数値, the levels' columns when the set has them, 今期,
// 前期, 増減, 評価, 目標比, 順位. Each column is as wide as its widest heading or cell (and the
// widest mark, percentage and rank a round can give) in the bold the page uses, at the
// largest size from the usual one down to 7.5 pt at which the table fits the text width.
ReportTableLayout herdTableLayout(const TargetSet &set, const std::vector<ReportRow> &rows);

// The cell of `row` that `column` shows.
QString herdTableCell(const ReportColumn &column, const ReportRow &row);

// One text of a herd's small history chart: its box in millimetres on the sheet, shrunk
// to fit the box as far as the page's least cell size.
struct HistoryText
{
    QRectF box;
    QString text;
    double points = 0;
    bool bold = false;
    quint32 color = 0;
    Qt::Alignment align = Qt::AlignLeft;
};

// A level line across the plot, at `y` millimetres, and its name and number on the right.
struct HistoryLevel
{
    enum class Kind { Goal, Intervention, Lower };
    Kind kind = Kind::Goal;
    double y = 0;
    HistoryText label; // in the line's colour
};

// A period's value on the plot, joined to the one before when that has a value too.
struct HistoryPoint
{
    double x = 0;
    double y = 0;
    HistoryText label; // the value, over the point; no text when it has no room
};

// One item's small chart on a herd's history page: its values over the periods, oldest
// left, with the goal and the set's levels as level lines, every period named under
// its point. A level or value with no place on the plot (at infinity) is left out.
struct HistoryChart
{
    HistoryText title; // the item, marked
    QRectF plot;
    QList<HistoryLevel> levels;
    QList<HistoryText> periods; // by period, oldest first; an empty text is not drawn
    QList<std::optional<HistoryPoint>> points; // by period; none without a value
    // The reference row's value by period, in millimetres, a grey line without labels;
    // empty when the herd's history has no reference row.
    QList<std::optional<QPointF>> reference;
};

// The width in millimetres of one line of `text` at `points`, as the page draws it.
using HistoryTextWidth = std::function<double(const QString &text, double points)>;

// The small chart of `item` (item number `itemIndex` of `set`) of `herd` in `cellMm`.
// `perMm` is the device's pixels a millimetre, whose rounding the value labels' places
// follow. Every value is labelled when each label fits its period's width; otherwise only
// the first, the last and the marked ones are, each over its point or else under it, as
// far as they keep off each other and inside the plot (a point with no room keeps no
// label).
HistoryChart historyChart(const QRectF &cellMm, const RoundHerd &herd, const RoundItem &item, int itemIndex,
    const TargetSet &set, double perMm, const HistoryTextWidth &widthMm);

// How many herds' lines one cover page holds.
int roundCoverLinesPerPage();

// What one page of a round's PDF shows.
struct RoundPage
{
    enum class Kind {
        Cover, // the herds' lines from the index'th page of the cover on
        Herd, // the first page of herd `index`
        History, // the history page of herd `index`
        Single, // a round of one herd and one period: that herd's first page alone
    };
    Kind kind = Kind::Cover;
    qsizetype index = 0;

    friend bool operator==(const RoundPage &, const RoundPage &) = default;
};

// The pages renderRoundReport makes of `round`, in order: the cover's pages, then each
// herd's first and history pages; the single page alone; none without a herd. The
// footer's "n / N" counts from this list, so the count and the pages cannot part.
QList<RoundPage> roundPagePlan(const Round &round);

// How many pages renderRoundReport makes of `round`.
int roundPageCount(const Round &round);

// The whole round against `set`, the one it was worked out with, as a PDF; empty when
// there is no herd. One herd with one period gives its first page alone. Throws
// std::bad_alloc when memory runs out, the document given up.
QByteArray renderRoundReport(const Round &round, const TargetSet &set, QDate date);

// How far the drawing has come: the herds whose pages are drawn, of all the round's.
// Returns false to stop the drawing there.
using RoundProgress = std::function<bool(qsizetype drawn, qsizetype herds)>;

// The same PDF written into `out` as its pages are drawn, so that a large round never
// lies whole in memory; `drawn` hears of every herd done. False when `out` refused a
// write or `drawn` stopped it. Throws std::bad_alloc as renderRoundReport does. The
// document's title is `title`, or the saved round's when it is empty.
bool writeRoundReport(QIODevice &out, const Round &round, const TargetSet &set, QDate date,
    const RoundProgress &drawn = {}, const QString &title = {});

} // namespace velmorquin
