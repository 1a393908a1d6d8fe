/*
 * Lays out the report as A4 pages in a PDF and works out the figures it shows. renderReport opens
 * one painter on the PDF writer, and paintReportPage fills each page from top to bottom: title,
 * file and date lines, chart, table, warnings, page number. Positions are in millimetres, and
 * Sheet turns them into device pixels. The table's texts and marks come from reportRows and the
 * warnings from reportWarnings, both measuring values by the same radii. The table hands back
 * where it ended, so the warnings follow it, while everything else has a fixed place.
 */
#include "report.h"

#include "chart/chartfont.h"
#include "chart/paintersurface.h"
#include "chart/picturesize.h"
#include "files/pdfdocument.h"
#include "items/appinfo.h"
#include "items/leadingnumber.h"
#include "items/numbertext.h"
#include "items/palette.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <cmath>

namespace velmorquin {

namespace {

// The page, in millimetres of an A4 portrait sheet (210 × 297).
constexpr double kPageWidth = 210;
constexpr double kMargin = 20;
constexpr double kContentWidth = kPageWidth - 2 * kMargin;
constexpr QRectF kHeading{ kMargin, 14, kContentWidth, 10 };
constexpr QRectF kFileLine{ kMargin, 26, kContentWidth, 6 };
constexpr QRectF kDateLine{ kMargin, 32, kContentWidth, 6 };
constexpr double kChartSide = 120;
constexpr QRectF kChart{ (kPageWidth - kChartSide) / 2, 40, kChartSide, kChartSide };
constexpr double kTableTop = 166;
constexpr double kRowHeight = 6.5;
// The widest table, with five number columns, takes 58 + 5 × 22 = 168 mm, just inside the 170 mm
// content width; widening either kind of column needs that sum checked again.
constexpr double kCaptionWidth = 58;
constexpr double kNumberWidth = 22;
constexpr double kNoteGap = 2;
constexpr double kWarningLine = 4.2;
constexpr double kWarningColumnGap = 10;
constexpr QRectF kFooter{ kMargin, 283, kContentWidth, 6 };

constexpr double kHeadingPoints = 16;
constexpr double kTextPoints = 10;
constexpr double kTablePoints = 9.5;
constexpr double kSmallPoints = 8.5;

// A mark that still shows where red prints as grey.
const QString kMark = QStringLiteral("▲");

// To one decimal, halves rounded away from zero. The quotient is first taken to the 7
// significant digits the values are shown with, so that 1.9 of 1.6 reads 118.8%, not
// the 118.7% its binary fraction would round to.
QString percentOf(float value, const QString &target)
{
    // A target that reads as 0 makes this infinite, or not a number when the value is 0 too; the
    // test below turns both into "-".
    const double percent = double(value) / leadingNumberValue(target) * 100.0;
    if (!std::isfinite(percent))
        return QStringLiteral("-");
    // For 1.9 of 1.6 the single-precision 1.9 gives slightly under 118.75; seven digits bring it
    // back to 118.75, then 1187.5 rounds up to 1188 and prints as 118.8.
    const double shown = QString::number(percent, 'g', 7).toDouble();
    return QString::number(std::round(shown * 10.0) / 10.0, 'f', 1) + QLatin1Char('%');
}

// Millimetres on the sheet to device pixels.
class Sheet
{
public:
    // An inch is 25.4 mm, so at 1200 dpi a millimetre is about 47.24 pixels.
    Sheet(QPainter &painter, double dpi)
        : m_painter(painter)
        , m_perMm(dpi / 25.4)
        , m_dpi(dpi)
    { }

    QRectF rect(const QRectF &mm) const
    {
        return { mm.x() * m_perMm, mm.y() * m_perMm, mm.width() * m_perMm, mm.height() * m_perMm };
    }

    // One line of text in the box, cut off at its edges rather than wrapped.
    void text(const QRectF &mm, const QString &text, double points, bool bold = false,
        quint32 color = palette::kBlack, Qt::Alignment align = Qt::AlignLeft)
    {
        // Only left-aligned text is shortened before drawing: centred and right-aligned text is
        // placed by its full width, so cutting its end would shift it.
        const QRectF box = rect(mm);
        const QFont font = programFont(points, bold, m_dpi);
        // Laid out only as far as the box reaches, as the chart lays out its title: a
        // long title is cut off at the right margin anyway.
        const QString shown = (align & Qt::AlignLeft)
            ? reachingPart(text, font, box.width() + 4 * QFontMetricsF(font).height())
            : text;
        // The clip holds for this one box; without the save and restore it would also cut whatever
        // is drawn next.
        m_painter.save();
        m_painter.setClipRect(box);
        m_painter.setFont(font);
        m_painter.setPen(palette::toQColor(color));
        m_painter.drawText(box, int(align | Qt::AlignVCenter | Qt::TextSingleLine), shown);
        m_painter.restore();
    }

    // The pen stays set on the painter afterwards, which is harmless here because text, hline and
    // frame each set their own before drawing.
    void hline(double x1, double x2, double y, double widthMm, QColor color)
    {
        QPen pen(color);
        pen.setWidthF(widthMm * m_perMm);
        m_painter.setPen(pen);
        m_painter.drawLine(QPointF(x1 * m_perMm, y * m_perMm), QPointF(x2 * m_perMm, y * m_perMm));
    }

    void frame(const QRectF &mm, double widthMm, QColor color)
    {
        QPen pen(color);
        pen.setWidthF(widthMm * m_perMm);
        m_painter.setPen(pen);
        m_painter.setBrush(Qt::NoBrush);
        m_painter.drawRect(rect(mm));
    }

private:
    QPainter &m_painter;
    double m_perMm;
    double m_dpi;
};

// The chart at the picture's own logical size, scaled onto its square on the page and
// cut off at the square's edges as the picture cuts it off.
void paintChart(QPainter &painter, const Sheet &sheet, const ChartInputs &inputs)
{
    const QSize logical = pictureInnerSize(kDefaultDpi);
    const QRectF square = sheet.rect(kChart);
    painter.save();
    // The clip is set while the painter still works in page pixels, as the square is measured in
    // them; after the scaling the same rectangle would mean another area.
    painter.setClipRect(square);
    // Moving comes before scaling, so the chart's origin lands on the square's corner; the other
    // way round the offset would be scaled as well.
    painter.translate(square.topLeft());
    // Each axis has its own factor, so the logical size fills the square exactly.
    painter.scale(square.width() / logical.width(), square.height() / logical.height());
    DeviceSurface surface(painter, QSizeF(logical), kDefaultDpi);
    RadarChart chart;
    chart.DrawChart(surface, inputs, {});
    painter.restore();
}

// Returns the bottom of the table in millimetres.
double paintTable(Sheet &sheet, const ChartInputs &inputs)
{
    // Three number columns make the table 58 + 66 = 124 mm wide, starting 43 mm from the left;
    // five make it 168 mm, starting at 21 mm.
    const int numberColumns = inputs.graph2 ? 5 : 3;
    const double width = kCaptionWidth + numberColumns * kNumberWidth;
    const double left = (kPageWidth - width) / 2;
    const QColor rule(0x80, 0x80, 0x80);

    // Column 0 is the caption, and number columns count from 1: column 3 starts 58 + 2 × 22 = 102
    // mm from the table's left edge.
    const auto cell = [&](int column, double top, const QString &text, bool bold, quint32 color) {
        const bool caption = column == 0;
        const double x = caption ? left : left + kCaptionWidth + (column - 1) * kNumberWidth;
        const double w = caption ? kCaptionWidth : kNumberWidth;
        // A little room on the side the text is aligned to.
        const QRectF box(x + 1, top, w - 2, kRowHeight);
        sheet.text(box, text, kTablePoints, bold, color, caption ? Qt::AlignLeft : Qt::AlignRight);
    };

    double top = kTableTop;
    QStringList headings{ QStringLiteral("項目"), QStringLiteral("目標数値"), QStringLiteral("牛群平均値"),
        QStringLiteral("目標比") };
    if (inputs.graph2)
        headings << QStringLiteral("グラフ2") << QStringLiteral("目標比");
    for (int c = 0; c < headings.size(); ++c)
        cell(c, top, headings[c], true, palette::kBlack);
    sheet.hline(left, left + width, top, 0.4, Qt::black);
    top += kRowHeight;
    sheet.hline(left, left + width, top, 0.25, Qt::black);

    bool anyBeyond = false;
    // The caption is marked when either graph is beyond the scale, but the value and percentage
    // cells go by their own graph's flag, so the reader can tell which one it was.
    for (const ReportRow &row : reportRows(inputs)) {
        const bool beyond = row.beyond1 || row.beyond2;
        anyBeyond = anyBeyond || beyond;
        const auto colorFor = [](bool on) { return on ? palette::kRed : palette::kBlack; };
        cell(0, top, beyond ? kMark + QLatin1Char(' ') + row.caption : row.caption, beyond, colorFor(beyond));
        cell(1, top, row.target, false, palette::kGreen);
        cell(2, top, row.value1, row.beyond1, colorFor(row.beyond1));
        cell(3, top, row.beyond1 ? kMark + row.percent1 : row.percent1, row.beyond1, colorFor(row.beyond1));
        if (inputs.graph2) {
            cell(4, top, row.value2, row.beyond2, colorFor(row.beyond2));
            cell(5, top, row.beyond2 ? kMark + row.percent2 : row.percent2, row.beyond2,
                colorFor(row.beyond2));
        }
        top += kRowHeight;
        sheet.hline(left, left + width, top, 0.1, rule);
    }
    // Drawn over the last row's thin grey rule at the same height, closing the table with a heavy
    // line like the one at its top.
    sheet.hline(left, left + width, top, 0.4, Qt::black);

    if (anyBeyond) {
        sheet.text(QRectF(left, top + 0.5, width, 4.5),
            kMark + QStringLiteral("：目標数値の2倍を超えている項目"), kSmallPoints);
        // Covers the note's 0.5 mm gap and 4.5 mm height, so the warnings start below it.
        top += 5;
    }
    return top;
}

// The warnings side by side when there are two, each under the name of its graph.
void paintWarnings(Sheet &sheet, const ChartInputs &inputs, double top)
{
    const std::array<QString, 2> warnings = reportWarnings(inputs);
    const int shown = int(!warnings[0].isEmpty()) + int(!warnings[1].isEmpty());
    if (shown == 0)
        return;
    // Two warnings get (170 - 10) / 2 = 80 mm each, at 20 mm and 110 mm from the left; a single
    // one gets the full 170 mm.
    const double columnWidth = shown == 2 ? (kContentWidth - kWarningColumnGap) / 2 : kContentWidth;
    double left = kMargin;
    for (int g = 0; g < 2; ++g) {
        if (warnings[g].isEmpty())
            continue;
        double y = top;
        sheet.text(QRectF(left, y, columnWidth, kWarningLine), QStringLiteral("グラフ%1の警告").arg(g + 1),
            kTablePoints, true);
        y += kWarningLine;
        // Each line is drawn on its own because Sheet::text sets a single line and does not break
        // at a CR.
        for (const QString &line : warnings[g].split(QLatin1Char('\r'))) {
            sheet.text(QRectF(left, y, columnWidth, kWarningLine), line, kTablePoints);
            y += kWarningLine;
        }
        // Moves on only after a warning has been drawn, so a warning for graph 2 alone starts at
        // the left margin.
        left += columnWidth + kWarningColumnGap;
    }
}

} // namespace

// The rows come in the table's order, not by item index: itemInRow counts rows from 1 while the
// array counts from 0, and `item` keeps the index each row came from.
std::array<ReportRow, kItemCount> reportRows(const ChartInputs &inputs)
{
    const auto values1 = RadarChart::valuesOf(inputs.values1);
    const auto values2 = RadarChart::valuesOf(inputs.values2);
    const auto radii1 = RadarChart::radiiOf(values1, inputs.targets, RadarChart::kR);
    const auto radii2 = RadarChart::radiiOf(values2, inputs.targets, RadarChart::kR);

    std::array<ReportRow, kItemCount> rows;
    for (int r = 0; r < kItemCount; ++r) {
        const int i = itemInRow(r + 1);
        ReportRow &row = rows[size_t(r)];
        row.item = i;
        row.caption = withoutColon(itemCaption(i));
        row.target = inputs.targets[i];
        row.value1 = plainForm(double(values1[i]));
        row.percent1 = percentOf(values1[i], inputs.targets[i]);
        // The mark goes by the radius and limit that reportWarnings also uses, not by the rounded
        // percentage, so table and warnings agree.
        row.beyond1 = RadarChart::beyondScale(radii1[i], RadarChart::kMaxVar);
        // Without a second graph these three fields stay as ReportRow initialises them.
        if (inputs.graph2) {
            row.value2 = plainForm(double(values2[i]));
            row.percent2 = percentOf(values2[i], inputs.targets[i]);
            row.beyond2 = RadarChart::beyondScale(radii2[i], RadarChart::kMaxVar);
        }
    }
    return rows;
}

// The second text is empty when there is no second graph, even if values2 holds numbers;
// paintWarnings skips empty texts.
std::array<QString, 2> reportWarnings(const ChartInputs &inputs)
{
    const auto warningFor = [&inputs](const std::array<QString, kItemCount> &texts) {
        const auto radii = RadarChart::radiiOf(RadarChart::valuesOf(texts), inputs.targets, RadarChart::kR);
        return RadarChart::problemWarning(radii, RadarChart::kMaxVar, inputs.itemHeaders);
    };
    return { warningFor(inputs.values1), inputs.graph2 ? warningFor(inputs.values2) : QString() };
}

// Month and day get no leading zero: month 3 and day 5 read 3月5日.
QString reportDateText(QDate date)
{
    return QStringLiteral("%1年%2月%3日").arg(date.year()).arg(date.month()).arg(date.day());
}

QRectF reportFileLineMm()
{
    return kFileLine;
}

// `dpi` must be the resolution of the painter's device, since every position is scaled by it;
// `number` counts from 1.
void paintReportPage(QPainter &painter, double dpi, const ReportPage &page, int number, int count, QDate date)
{
    Sheet sheet(painter, dpi);
    sheet.text(kHeading, page.inputs.title, kHeadingPoints, true);
    // Without a file name the line stays blank and the date keeps its place below.
    if (!page.fileName.isEmpty())
        sheet.text(kFileLine, QStringLiteral("データファイル：") + page.fileName, kTextPoints);
    sheet.text(kDateLine, QStringLiteral("作成日：") + reportDateText(date), kTextPoints);

    paintChart(painter, sheet, page.inputs);
    // Drawn after the chart, whose clip has been lifted by then, so the chart cannot paint over
    // the frame and the line keeps its full width.
    sheet.frame(kChart, 0.2, QColor(0x80, 0x80, 0x80));

    const double tableBottom = paintTable(sheet, page.inputs);
    paintWarnings(sheet, page.inputs, tableBottom + kNoteGap);

    sheet.text(kFooter, QStringLiteral("%1 / %2").arg(number).arg(count), kTablePoints, false,
        palette::kBlack, Qt::AlignHCenter);
}

QByteArray renderReport(const QList<ReportPage> &pages, QDate date)
{
    if (pages.isEmpty())
        return {};
    // The writer's resolution and the page's scale both come from this one value; if they
    // differed, the layout would no longer fit the sheet.
    constexpr int kDpi = 1200;
    // With no page margins the painter's origin is the corner of the sheet, which the millimetre
    // positions are measured from; kMargin alone keeps the text off the edge.
    const QPageLayout a4(
        QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
    return pdfDocument(applicationTitle() + QStringLiteral(" レポート"), kDpi, a4, [&](QPdfWriter &writer) {
        // The painter ends with this function, before pdfDocument destroys the writer it paints
        // on.
        QPainter painter(&writer);
        const int count = int(pages.size());
        for (int n = 0; n < count; ++n) {
            // The writer already starts on its first page; a new page before page 1 would leave a
            // blank sheet in front.
            if (n > 0)
                writer.newPage();
            paintReportPage(painter, kDpi, pages[n], n + 1, count, date);
        }
    });
}

} // namespace velmorquin
