#pragma once

#include "chart/levelwarning.h"
#include "chart/radarchart.h"
#include "files/chartexport.h"
#include "files/datafile.h"

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QRectF>
#include <QString>

#include <array>

class QPainter;

namespace velmorquin {

// One herd's page of a report.
struct ReportPage
{
    ChartInputs inputs;
    QString fileName; // shown under the heading; empty for inputs that have no file
};

// One data set's cells in a line of the page's table; all empty for a set that is off.
struct ReportCell
{
    QString value;
    QString percent; // of the target, to one decimal: "104.2%"
    ItemMark mark = ItemMark::None; // against the page's target set

    // More than twice the target.
    bool beyond() const { return mark == ItemMark::BeyondTwice; }

    friend bool operator==(const ReportCell &, const ReportCell &) = default;
};

// One line of a page's table, for the item shown in one screen row: a data file's page,
// or a herd's first page in a round.
struct ReportRow
{
    int item = 0;
    QString caption; // the row label without its colon
    QString target;
    QString intervention; // the set's texts; empty for none
    QString lower;
    // By data set; in a round, the latest period and then the previous one, whose
    // percentage and mark are left empty. A period missing or without a value has none.
    std::array<ReportCell, kDataSetCount> cells;
    // A round's alone: the latest value less the previous with its sign ("+15", "-0.3",
    // "0"), 良化, 悪化 or 変化なし (empty without a previous value), and the rank ("3 / 40").
    QString change;
    QString judgement;
    QString rank;

    // Beyond twice the target in some data set.
    bool beyond() const;
    // The strongest mark of the data sets, which the caption carries.
    ItemMark mark() const;
};

// The table in the input view's row order, item 0 last.
std::array<ReportRow, kItemCount> reportRows(const ChartInputs &inputs);

// The heading over a data set's value column ("牛群平均値", "グラフ2"), and what names a set
// whose legend is empty elsewhere; its percentages are headed "目標比".
QString valueHeading(size_t set);

// The warnings the window shows for these inputs, by data set, lines joined by "\r": the
// problem warning, then the lines of the target set's levels. Empty for a set that is off
// or has nothing to warn of.
std::array<QString, kDataSetCount> reportWarnings(const ChartInputs &inputs);

// One column of the page's table: its heading, what its cells hold, and the box its text
// is drawn in, in millimetres from the sheet's left edge.
struct ReportColumn
{
    // Change and Rank are a round's: the latest period against the previous one, and
    // against the other herds.
    enum class Kind { Caption, Target, Intervention, Lower, Value, Percent, Change, Judgement, Rank };

    Kind kind = Kind::Caption;
    QString heading;
    int dataSet = -1; // whose value or percentage
    double left = 0;
    double width = 0;
};

// How the page lays out its table: the columns left to right and the font of every cell,
// bold for headings and for values beyond twice the target. A table too wide for the
// page's text width at the usual size is drawn in a smaller font and narrower columns.
struct ReportTableLayout
{
    QList<ReportColumn> columns;
    double points = 0;
    double rowHeight = 0; // millimetres
    double left = 0; // the rules' extent
    double width = 0;
};
ReportTableLayout reportTableLayout(const ChartInputs &inputs);

// The dots per inch a report's PDF is drawn at.
inline constexpr int kReportPdfDpi = 1200;

// "2026年12月20日".
QString reportDateText(QDate date);

// The band of the page, in millimetres from its top-left corner, that holds the data
// file's name; nothing else is drawn in it.
QRectF reportFileLineMm();

// Draws page `number` of `count` onto a painter whose origin is the top-left corner of
// an A4 portrait sheet and whose unit is one device pixel at `dpi`.
void paintReportPage(
    QPainter &painter, double dpi, const ReportPage &page, int number, int count, QDate date);

// The whole report as a PDF: one A4 portrait page per herd, in order, drawn as
// vectors with the fonts embedded. Empty when there are no pages. Throws std::bad_alloc
// when memory runs out, the document given up.
QByteArray renderReport(const QList<ReportPage> &pages, QDate date);

} // namespace velmorquin
