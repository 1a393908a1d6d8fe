/*
 * Lays out and paints the pages of the report and renders them to a PDF. Positions are millimetres
 * on the page, and each part that can vary in height returns its bottom, from which the next part
 * starts: table, legend, warnings. The table joins two views of the same ChartInputs, the columns
 * from reportTableLayout and the rows from reportRows, matched by the data set's slot number.
 * TextMeasures stands apart from the painting and keeps fonts and text widths between calls.
 */
#include "report.h"
#include "items/messages.h"
#include "items/shorttext.h"
#include "reportsheet.h"

#include "app/appinfo.h"
#include "chart/chartfont.h"
#include "chart/paintersurface.h"
#include "chart/picturesize.h"
#include "files/pdfdocument.h"
#include "items/leadingnumber.h"
#include "items/numbertext.h"
#include "items/palette.h"
#include "report/messages.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>
#include <optional>

namespace velmorquin {

namespace {

// Without a set line the heading takes 14 to 24 mm and leaves a gap above the file line.
constexpr QRectF kHeading{ kMargin, 14, kContentWidth, 10 };
// A page that names its target set moves the heading up to make room for the name.
constexpr QRectF kHeadingOverSet{ kMargin, 10, kContentWidth, 10 };
// The lines under the heading touch but do not overlap: set 20 to 26, file 26 to 32, date 32 to
// 38, then the chart from 40. Changing one height means moving all that follow.
constexpr QRectF kSetLine{ kMargin, 20, kContentWidth, 6 };
constexpr QRectF kFileLine{ kMargin, 26, kContentWidth, 6 };
constexpr QRectF kDateLine{ kMargin, 32, kContentWidth, 6 };
constexpr double kChartSide = 120;
constexpr QRectF kChart{ (kPageWidth - kChartSide) / 2, 40, kChartSide, kChartSide };
constexpr double kRowHeight = 6.5;
constexpr double kCaptionWidth = 58;
constexpr double kNumberWidth = 22;
// Line height of the warnings at full size; paintReportWarnings scales it down together with the
// text.
constexpr double kWarningLine = 4.2;
constexpr double kWarningColumnGap = 10;

// A table too wide for the text width at the usual size: 項目, 目標数値, both levels and
// two data sets.
constexpr double kCompactRowHeight = 5.5;
constexpr double kCompactCaptionWidth = 44;
constexpr double kCompactNumberWidth = 18;
// The warnings shrink to fit the room above the footer, but no further than this.
constexpr double kLeastWarningPoints = 6;

// The page's own sentences.
QString interventionHeading()
{
    return interventionWord();
}
QString lowerHeading()
{
    return lowerWord();
}
// The order the legend under the table lists the marks in.
constexpr std::array<ItemMark, 3> kLegendOrder{ ItemMark::BeyondTwice, ItemMark::AboveIntervention,
    ItemMark::BelowLower };

// Returns the bottom of the table in millimetres.
double paintTable(Sheet &sheet, const ChartInputs &inputs)
{
    using Kind = ReportColumn::Kind;
    const ReportTableLayout layout = reportTableLayout(inputs);
    const double left = layout.left;
    const double width = layout.width;
    const QColor rule(0x80, 0x80, 0x80);

    // Captions are aligned left and everything else right. As the values of a row share their
    // number of decimals, their digits line up.
    const auto cell
        = [&](const ReportColumn &column, double top, const QString &text, bool bold, quint32 color) {
              const QRectF box(column.left, top, column.width, layout.rowHeight);
              sheet.text(box, text, layout.points, bold, color,
                  column.kind == Kind::Caption ? Qt::AlignLeft : Qt::AlignRight);
          };
    const auto colorFor = [](bool beyond) { return beyond ? palette::kRed : palette::kBlack; };
    // The marks still show where red prints as grey.
    const auto marked = [](ItemMark mark, const QString &text, const QString &gap) {
        // The gap differs by place: a caption has a space after the symbol, a percentage follows
        // it directly.
        return mark == ItemMark::None ? text : markSymbol(mark) + gap + text;
    };

    double top = kReportTableTop;
    for (const ReportColumn &column : layout.columns)
        cell(column, top, column.heading, true, palette::kBlack);
    sheet.hline(left, left + width, top, 0.4, Qt::black);
    top += layout.rowHeight;
    sheet.hline(left, left + width, top, 0.25, Qt::black);

    // Filled while the cells are painted, so that the legend explains only marks that are on the
    // page. The slot of None gets set too, which does no harm because the legend's order leaves
    // None out.
    std::array<bool, 4> shownMarks{}; // by ItemMark
    for (const ReportRow &row : reportRows(inputs)) {
        for (const ReportColumn &column : layout.columns) {
            switch (column.kind) {
            case Kind::Caption:
                // The caption shows the strongest mark of the row's data sets, but only a value
                // beyond twice the goal turns it bold and red; the other marks show by their
                // symbol alone.
                cell(column, top, marked(row.mark(), row.caption, QStringLiteral(" ")), row.beyond(),
                    colorFor(row.beyond()));
                break;
            case Kind::Target:
                cell(column, top, row.target, false, palette::kGreen);
                break;
            case Kind::Intervention:
                cell(column, top, row.intervention, false, palette::kBlack);
                break;
            case Kind::Lower:
                cell(column, top, row.lower, false, palette::kBlack);
                break;
            case Kind::Value:
            case Kind::Percent: {
                // The column's dataSet is the slot number under which reportRows stored the cell,
                // not a count of the data sets shown.
                const ReportCell &c = row.cells[size_t(column.dataSet)];
                shownMarks[size_t(c.mark)] = true;
                // Only the percentage carries the symbol; the plain value beside it shares its
                // weight and colour.
                const QString text
                    = column.kind == Kind::Value ? c.value : marked(c.mark, c.percent, QString());
                cell(column, top, text, c.beyond(), colorFor(c.beyond()));
                break;
            }
            // reportTableLayout makes no columns of these kinds; they are listed to keep the
            // switch complete.
            case Kind::Change:
            case Kind::Judgement:
            case Kind::Rank:
                break;
            }
        }
        top += layout.rowHeight;
        sheet.hline(left, left + width, top, 0.1, rule);
    }
    sheet.hline(left, left + width, top, 0.4, Qt::black);

    // `higher` keeps its default here: the rows are the eight items, and only a set of its own
    // items may have one that is better higher.
    return paintReportMarkLegend(sheet, shownMarks, left, width, top);
}

} // namespace

// Fonts are kept by pixel size, so two point sizes that come to the same number of pixels share an
// entry. Use the returned reference before the next call, which may clear the store.
const TextMeasures::Font &TextMeasures::font(double points, bool bold)
{
    const std::pair<int, bool> key{ pixelSize(points), bold };
    if (const auto found = m_fonts.constFind(key); found != m_fonts.cend())
        return *found;
    // A full store is emptied whole instead of dropping single entries; this bounds its size, and
    // what is still needed is simply made again.
    if (m_fonts.size() >= kFontCapacity)
        m_fonts.clear();
    const QFont font = programFont(points, bold, m_dpi);
    return *m_fonts.insert(key, Font{ font, QFontMetricsF(font) });
}

// Texts longer than kLongestKept are measured afresh on each call and never stored, so that long
// texts do not fill the cache.
double TextMeasures::width(const QString &text, double points, bool bold)
{
    if (text.size() > kLongestKept)
        return font(points, bold).metrics.horizontalAdvance(text);
    const Key key{ text, pixelSize(points), bold };
    if (const auto found = m_widths.constFind(key); found != m_widths.cend())
        return *found;
    const double width = font(points, bold).metrics.horizontalAdvance(text);
    if (m_widths.size() >= kWidthCapacity)
        m_widths.clear();
    m_widths.insert(key, width);
    return width;
}

QString valueHeading(size_t set)
{
    // `set` counts from 0 and the heading from 1: slot 0 has its own name, slot 1 becomes グラフ2.
    return set == 0 ? QStringLiteral("牛群平均値") : QStringLiteral("グラフ%1").arg(set + 1);
}

// The chart is drawn in the pixel coordinates of its picture at the default resolution, and the
// painter's scale stretches that picture over the square. Its proportions therefore do not depend
// on the resolution of the page. Width and height are scaled separately, so a rectangle of another
// shape would distort it.
void paintReportChart(QPainter &painter, const Sheet &sheet, const ChartInputs &inputs,
    const QRectF &squareMm, const PeerBand *band)
{
    const QSize logical = pictureInnerSize(kDefaultDpi);
    const QRectF square = sheet.rect(squareMm);
    painter.save();
    // Set before the translation and scaling, as the square is given in the painter's coordinates
    // from before them.
    painter.setClipRect(square);
    painter.translate(square.topLeft());
    painter.scale(square.width() / logical.width(), square.height() / logical.height());
    DeviceSurface surface(painter, QSizeF(logical), kDefaultDpi);
    RadarChart chart;
    chart.DrawChart(surface, inputs, {},
        RadarChart::Options{ .separateLabels = true, .reportFrame = true, .band = band });
    // Undoes clip, shift and scale; whatever the caller paints next would otherwise land inside
    // the chart's square.
    painter.restore();
}

// Paints one column for each data set that has warnings, all starting at `top`. `linesAfter`
// reserves room for lines the caller adds below, and the returned bottom, line height and point
// size let it continue in the same size.
ReportWarningsSpace paintReportWarnings(Sheet &sheet, const ChartInputs &inputs, double top,
    const std::array<QString, kDataSetCount> &headings, int linesAfter)
{
    const std::array<QString, kDataSetCount> warnings = reportWarnings(inputs);
    const auto heading
        = [&headings](size_t g) { return headings[g].isEmpty() ? warningHeading(int(g) + 1) : headings[g]; };
    const auto shown
        = std::count_if(warnings.begin(), warnings.end(), [](const QString &w) { return !w.isEmpty(); });
    // Nothing is painted, but the size still has to suit the caller's own lines. Five lines need
    // 21 mm; with 10.5 mm of room the fit is 0.5. With no lines to follow the size stays full,
    // which also avoids a division by zero.
    if (shown == 0) {
        const double room = kFooter.top() - top;
        const double fit = linesAfter > 0 ? std::min(1.0, room / (double(linesAfter) * kWarningLine)) : 1.0;
        return { top, kWarningLine * fit, std::max(kLeastWarningPoints, shrunk(kTablePoints, fit)) };
    }
    // Only columns with text share the width, so a single one gets all of it and two get half
    // each, less the gap.
    const double columnWidth
        = shown > 1 ? (kContentWidth - kWarningColumnGap * double(shown - 1)) / double(shown) : kContentWidth;
    // With a target set's levels a column can hold more lines than the room above the
    // footer, and longer ones than its width: then all of it shrinks alike.
    double fit = 1;
    for (size_t g = 0; g < warnings.size(); ++g) {
        if (warnings[g].isEmpty())
            continue;
        const QStringList lines = warnings[g].split(QLatin1Char('\r'));
        const double room = kFooter.top() - top;
        // The 1 is the heading. Eight warnings with two lines after them make 11 lines, or 46.2 mm
        // at full size; with 33 mm of room the fit is about 0.71. The smallest fit over all
        // columns is used for each of them.
        fit = std::min(fit, room / (double(lines.size() + 1 + linesAfter) * kWarningLine));
        fit = std::min(fit, sheet.fitting({ heading(g) }, kTablePoints, true, columnWidth));
        fit = std::min(fit, sheet.fitting(lines, kTablePoints, false, columnWidth));
    }
    // Only the point size has a floor. The line height follows the fit all the way down, because
    // the height of the block was worked out from it.
    const double points = std::max(kLeastWarningPoints, shrunk(kTablePoints, fit));
    const double lineHeight = kWarningLine * fit;

    double left = kMargin;
    double bottom = top;
    for (size_t g = 0; g < warnings.size(); ++g) {
        // A data set without warnings takes no column and does not move `left`, in step with how
        // `shown` counted them.
        if (warnings[g].isEmpty())
            continue;
        double y = top;
        sheet.text(QRectF(left, y, columnWidth, lineHeight), heading(g), points, true);
        y += lineHeight;
        for (const QString &line : warnings[g].split(QLatin1Char('\r'))) {
            sheet.text(QRectF(left, y, columnWidth, lineHeight), line, points);
            y += lineHeight;
        }
        // The columns differ in length; what follows must start below the longest.
        bottom = std::max(bottom, y);
        left += columnWidth + kWarningColumnGap;
    }
    return { bottom, lineHeight, points };
}

bool ReportRow::beyond() const
{
    return mark() == ItemMark::BeyondTwice;
}

ItemMark ReportRow::mark() const
{
    // The marks are declared strongest first, after None.
    ItemMark strongest = ItemMark::None;
    for (const ReportCell &c : cells) {
        // A smaller value is a stronger mark, but None is the smallest of all and has to be kept
        // out of the comparison. With BelowLower in one cell and BeyondTwice in another, the
        // result is BeyondTwice.
        if (c.mark != ItemMark::None && (strongest == ItemMark::None || c.mark < strongest))
            strongest = c.mark;
    }
    return strongest;
}

// Needs a target set of the eight items in item order, since the goals are looked up by item
// number. Cells of a data set that is off stay as constructed, so each cell keeps its slot number.
std::array<ReportRow, kItemCount> reportRows(const ChartInputs &inputs)
{
    std::array<ReportRow, kItemCount> rows;
    for (int r = 0; r < kItemCount; ++r) {
        // Table rows count from 1 and have an order of their own; the item number is kept in the
        // row to find its goal and its assessment.
        const int i = itemInRow(r + 1);
        ReportRow &row = rows[size_t(r)];
        row.item = i;
        row.caption = withoutColon(itemCaption(i));
        row.target = inputs.targetSet.items[i].goal;
        row.intervention = inputs.targetSet.items[i].intervention;
        row.lower = inputs.targetSet.items[i].lower;
    }
    std::array<std::optional<Assessment>, kDataSetCount> assessments;
    for (size_t k = 0; k < inputs.dataSets.size(); ++k) {
        if (inputs.dataSets[k].on)
            assessments[k] = inputs.assessment(k);
    }
    for (ReportRow &row : rows) {
        // The row's values with one number of decimals, so that 2.0 stands beside 1.9.
        QList<double> values;
        for (const auto &a : assessments) {
            // Items without a value are left out, so that their 0 has no say in the number of
            // decimals.
            if (a && a->items[size_t(row.item)].present)
                values.append(double(a->items[size_t(row.item)].number));
        }
        const int decimals = sharedDecimals(row.target, values);
        for (size_t k = 0; k < assessments.size(); ++k) {
            if (!assessments[k])
                continue;
            const ItemAssessment &item = assessments[k]->items[size_t(row.item)];
            // An item without a value keeps its bare 0.
            const QString value
                = item.present ? decimalForm(double(item.number), decimals) : plainForm(double(item.number));
            row.cells[k] = { value, percentOf(item.ratio), item.mark };
        }
    }
    return rows;
}

// The result keeps the slot numbers: an empty text means that the data set is off or has nothing
// to warn of, and the others still match their headings.
std::array<QString, kDataSetCount> reportWarnings(const ChartInputs &inputs)
{
    std::array<QString, kDataSetCount> warnings;
    for (size_t k = 0; k < inputs.dataSets.size(); ++k) {
        const DataSetSlot &set = inputs.dataSets[k];
        if (!set.on)
            continue;
        warnings[k] = inputs.assessment(k).warningText();
    }
    return warnings;
}

ReportTableLayout reportTableLayout(const ChartInputs &inputs)
{
    using Kind = ReportColumn::Kind;
    QList<ReportColumn> columns{ { Kind::Caption, QStringLiteral("項目") },
        { Kind::Target, QStringLiteral("目標数値") } };
    // One level anywhere in the set brings both columns, even if one of them then stays empty in
    // every row.
    if (inputs.targetSet.hasLevels())
        columns << ReportColumn{ Kind::Intervention, interventionHeading() }
                << ReportColumn{ Kind::Lower, lowerHeading() };
    for (size_t k = 0; k < inputs.dataSets.size(); ++k) {
        if (inputs.dataSets[k].on)
            columns << ReportColumn{ Kind::Value, valueHeading(k), int(k) }
                    << ReportColumn{ Kind::Percent, QStringLiteral("目標比"), int(k) };
    }

    const auto numbers = double(columns.size() - 1);
    // With both levels and two data sets there are seven number columns: 58 + 7 × 22 = 212 mm,
    // more than the 210 mm of an A4 page. The compact widths bring this to 44 + 7 × 18 = 170 mm.
    const bool usual = kCaptionWidth + numbers * kNumberWidth <= kContentWidth;
    const double captionWidth = usual ? kCaptionWidth : kCompactCaptionWidth;
    const double numberWidth = usual ? kNumberWidth : kCompactNumberWidth;

    ReportTableLayout layout;
    layout.points = usual ? kTablePoints : kCompactTablePoints;
    layout.rowHeight = usual ? kRowHeight : kCompactRowHeight;
    layout.width = captionWidth + numbers * numberWidth;
    // Centred on the page, so a narrow table sits under the middle of the chart.
    layout.left = (kPageWidth - layout.width) / 2;
    double x = layout.left;
    for (ReportColumn &column : columns) {
        const double w = column.kind == Kind::Caption ? captionWidth : numberWidth;
        // A little room on the side the text is aligned to.
        column.left = x + 1;
        // 1 mm is taken off on both sides, so a 22 mm column has 20 mm for its text, while `x`
        // advances by the full width.
        column.width = w - 2;
        x += w;
    }
    layout.columns = columns;
    return layout;
}

// The parts are written without leading zeros. An invalid date does not fail but gives zeros for
// year, month and day.
QString reportDateText(QDate date)
{
    return fullDate(date.year(), date.month(), date.day());
}

QRectF reportFileLineMm()
{
    return kFileLine;
}

void paintReportTop(QPainter &painter, Sheet &sheet, const ReportPage &page, QDate date, const PeerBand *band)
{
    const QString &setName = page.inputs.targetSet.name;
    const QString title = shortText(page.inputs.title, kLongestNameText);
    // The set is recognised by its name, not by its values.
    if (setName == standardSetName()) {
        sheet.text(kHeading, title, kHeadingPoints, true);
    } else {
        sheet.text(kHeadingOverSet, title, kHeadingPoints, true);
        // A long name shrinks rather than lose its end.
        const QString line = targetSetLine(setName);
        sheet.text(kSetLine, line,
            shrunk(kTextPoints, sheet.fitting({ line }, kTextPoints, false, kSetLine.width())));
    }
    // A page without a file name leaves this line blank; the date keeps its place.
    if (!page.fileName.isEmpty())
        sheet.text(kFileLine, dataFileLine(page.fileName), kTextPoints);
    sheet.text(kDateLine, creationDateLine(reportDateText(date)), kTextPoints);

    paintReportChart(painter, sheet, page.inputs, kChart, band);
    // Drawn after the chart, so that the chart cannot paint over its frame.
    sheet.frame(kChart, 0.2, QColor(0x80, 0x80, 0x80));
}

// Each mark that was shown takes 5 mm, so the legend adds 0 to 15 mm. Without marks `top` comes
// back unchanged.
double paintReportMarkLegend(
    Sheet &sheet, const std::array<bool, 4> &shownMarks, double left, double width, double top, bool higher)
{
    for (const ItemMark mark : kLegendOrder) {
        if (!shownMarks[size_t(mark)])
            continue;
        sheet.text(QRectF(left, top + 0.5, width, 4.5), markNote(mark, higher), kSmallPoints);
        top += 5;
    }
    return top;
}

void paintReportFooter(Sheet &sheet, int number, int count)
{
    sheet.text(kFooter, QStringLiteral("%1 / %2").arg(number).arg(count), kTablePoints, false,
        palette::kBlack, Qt::AlignHCenter);
}

// Runs `paint` with a painter on the writer and ends it before returning. The painter is held by
// pointer so that it can be given up when memory runs out.
void paintPdfPages(QPdfWriter &writer, const std::function<void(QPainter &)> &paint)
{
    auto painter = std::make_unique<QPainter>(&writer);
    try {
        paint(*painter);
        // Ended inside the try block, so that running out of memory while finishing is handled
        // like running out while painting.
        painter->end();
    } catch (const std::bad_alloc &) {
        // release() gives the painter up without deleting it. Its destructor would end the
        // painting, which is work on the writer at a moment when memory has just run out. Other
        // exceptions delete it as usual.
        [[maybe_unused]] QPainter *abandoned = painter.release();
        throw;
    }
}

// The table comes before the warnings because its height, legend included, decides where they
// start and how much room is left above the footer. `number` counts from 1.
void paintReportPage(QPainter &painter, double dpi, const ReportPage &page, int number, int count, QDate date)
{
    Sheet sheet(painter, dpi);
    paintReportTop(painter, sheet, page, date);
    const double tableBottom = paintTable(sheet, page.inputs);
    paintReportWarnings(sheet, page.inputs, tableBottom + kReportNoteGap);
    paintReportFooter(sheet, number, count);
}

// Without pages the result is an empty array, not a PDF with a blank page.
QByteArray renderReport(const QList<ReportPage> &pages, QDate date)
{
    if (pages.isEmpty())
        return {};
    constexpr int kDpi = kReportPdfDpi;
    // No margins, because the layout counts from the edge of the sheet and its rectangles already
    // hold their own.
    const QPageLayout a4(
        QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
    return pdfDocument(reportTitle(applicationTitle()), kDpi, a4, [&](QPdfWriter &writer) {
        paintPdfPages(writer, [&](QPainter &painter) {
            const int count = int(pages.size());
            for (int n = 0; n < count; ++n) {
                // A writer starts on its first page, so a new one is begun only between pages;
                // asking for it each time would put a blank page first.
                if (n > 0)
                    writer.newPage();
                paintReportPage(painter, kDpi, pages[n], n + 1, count, date);
            }
        });
    });
}

} // namespace velmorquin
