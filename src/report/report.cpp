#include "report.h"

#include "app/appinfo.h"
#include "chart/chartfont.h"
#include "chart/paintersurface.h"
#include "chart/picturesize.h"
#include "files/pdfdocument.h"
#include "items/leadingnumber.h"
#include "items/numbertext.h"
#include "items/palette.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>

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
    const double percent = double(value) / leadingNumberValue(target) * 100.0;
    if (!std::isfinite(percent))
        return QStringLiteral("-");
    const double shown = QString::number(percent, 'g', 7).toDouble();
    return QString::number(std::round(shown * 10.0) / 10.0, 'f', 1) + QLatin1Char('%');
}

// Millimetres on the sheet to device pixels.
class Sheet
{
public:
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
        const QRectF box = rect(mm);
        const QFont font = programFont(points, bold, m_dpi);
        // Laid out only as far as the box reaches, as the chart lays out its title: a
        // long title is cut off at the right margin anyway.
        const QString shown = (align & Qt::AlignLeft)
            ? reachingPart(text, font, box.width() + 4 * QFontMetricsF(font).height())
            : text;
        m_painter.save();
        m_painter.setClipRect(box);
        m_painter.setFont(font);
        m_painter.setPen(palette::toQColor(color));
        m_painter.drawText(box, int(align | Qt::AlignVCenter | Qt::TextSingleLine), shown);
        m_painter.restore();
    }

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
    painter.setClipRect(square);
    painter.translate(square.topLeft());
    painter.scale(square.width() / logical.width(), square.height() / logical.height());
    DeviceSurface surface(painter, QSizeF(logical), kDefaultDpi);
    RadarChart chart;
    chart.DrawChart(surface, inputs, {});
    painter.restore();
}

// The table's heading over a data set's value column; its percentages are headed "目標比".
QString valueHeading(size_t set)
{
    return set == 0 ? QStringLiteral("牛群平均値") : QStringLiteral("グラフ%1").arg(set + 1);
}

// Returns the bottom of the table in millimetres.
double paintTable(Sheet &sheet, const ChartInputs &inputs)
{
    // The data sets that are on, each a column of values and one of percentages.
    QList<size_t> shown;
    for (size_t k = 0; k < inputs.dataSets.size(); ++k) {
        if (inputs.dataSets[k].on)
            shown.append(k);
    }
    const int numberColumns = 1 + 2 * int(shown.size());
    const double width = kCaptionWidth + numberColumns * kNumberWidth;
    const double left = (kPageWidth - width) / 2;
    const QColor rule(0x80, 0x80, 0x80);

    const auto cell = [&](int column, double top, const QString &text, bool bold, quint32 color) {
        const bool caption = column == 0;
        const double x = caption ? left : left + kCaptionWidth + (column - 1) * kNumberWidth;
        const double w = caption ? kCaptionWidth : kNumberWidth;
        // A little room on the side the text is aligned to.
        const QRectF box(x + 1, top, w - 2, kRowHeight);
        sheet.text(box, text, kTablePoints, bold, color, caption ? Qt::AlignLeft : Qt::AlignRight);
    };

    double top = kTableTop;
    QStringList headings{ QStringLiteral("項目"), QStringLiteral("目標数値") };
    for (const size_t k : shown)
        headings << valueHeading(k) << QStringLiteral("目標比");
    for (int c = 0; c < headings.size(); ++c)
        cell(c, top, headings[c], true, palette::kBlack);
    sheet.hline(left, left + width, top, 0.4, Qt::black);
    top += kRowHeight;
    sheet.hline(left, left + width, top, 0.25, Qt::black);

    bool anyBeyond = false;
    for (const ReportRow &row : reportRows(inputs)) {
        const bool beyond = row.beyond();
        anyBeyond = anyBeyond || beyond;
        const auto colorFor = [](bool on) { return on ? palette::kRed : palette::kBlack; };
        cell(0, top, beyond ? kMark + QLatin1Char(' ') + row.caption : row.caption, beyond, colorFor(beyond));
        cell(1, top, row.target, false, palette::kGreen);
        int column = 2;
        for (const size_t k : shown) {
            const ReportCell &c = row.cells[k];
            cell(column++, top, c.value, c.beyond, colorFor(c.beyond));
            cell(column++, top, c.beyond ? kMark + c.percent : c.percent, c.beyond, colorFor(c.beyond));
        }
        top += kRowHeight;
        sheet.hline(left, left + width, top, 0.1, rule);
    }
    sheet.hline(left, left + width, top, 0.4, Qt::black);

    if (anyBeyond) {
        sheet.text(QRectF(left, top + 0.5, width, 4.5),
            kMark + QStringLiteral("：目標数値の2倍を超えている項目"), kSmallPoints);
        top += 5;
    }
    return top;
}

// The warnings side by side when there are two, each under the name of its graph.
void paintWarnings(Sheet &sheet, const ChartInputs &inputs, double top)
{
    const std::array<QString, kDataSetCount> warnings = reportWarnings(inputs);
    const auto shown
        = std::count_if(warnings.begin(), warnings.end(), [](const QString &w) { return !w.isEmpty(); });
    if (shown == 0)
        return;
    const double columnWidth
        = shown > 1 ? (kContentWidth - kWarningColumnGap * double(shown - 1)) / double(shown) : kContentWidth;
    double left = kMargin;
    for (size_t g = 0; g < warnings.size(); ++g) {
        if (warnings[g].isEmpty())
            continue;
        double y = top;
        sheet.text(QRectF(left, y, columnWidth, kWarningLine), QStringLiteral("グラフ%1の警告").arg(g + 1),
            kTablePoints, true);
        y += kWarningLine;
        for (const QString &line : warnings[g].split(QLatin1Char('\r'))) {
            sheet.text(QRectF(left, y, columnWidth, kWarningLine), line, kTablePoints);
            y += kWarningLine;
        }
        left += columnWidth + kWarningColumnGap;
    }
}

} // namespace

bool ReportRow::beyond() const
{
    return std::any_of(cells.begin(), cells.end(), [](const ReportCell &c) { return c.beyond; });
}

std::array<ReportRow, kItemCount> reportRows(const ChartInputs &inputs)
{
    std::array<ReportRow, kItemCount> rows;
    for (int r = 0; r < kItemCount; ++r) {
        const int i = itemInRow(r + 1);
        ReportRow &row = rows[size_t(r)];
        row.item = i;
        row.caption = withoutColon(itemCaption(i));
        row.target = inputs.targetSet.items[i].goal;
    }
    for (size_t k = 0; k < inputs.dataSets.size(); ++k) {
        const DataSetSlot &set = inputs.dataSets[k];
        if (!set.on)
            continue;
        const auto values = RadarChart::valuesOf(set.values);
        const auto radii = RadarChart::radiiOf(values, inputs.goals(), RadarChart::kR);
        for (ReportRow &row : rows) {
            const int i = row.item;
            row.cells[k]
                = { plainForm(double(values[i])), percentOf(values[i], inputs.targetSet.items[i].goal),
                      RadarChart::beyondScale(radii[i], RadarChart::kMaxVar) };
        }
    }
    return rows;
}

std::array<QString, kDataSetCount> reportWarnings(const ChartInputs &inputs)
{
    std::array<QString, kDataSetCount> warnings;
    for (size_t k = 0; k < inputs.dataSets.size(); ++k) {
        const DataSetSlot &set = inputs.dataSets[k];
        if (!set.on)
            continue;
        const auto radii
            = RadarChart::radiiOf(RadarChart::valuesOf(set.values), inputs.goals(), RadarChart::kR);
        warnings[k] = RadarChart::problemWarning(radii, RadarChart::kMaxVar, inputs.itemHeaders);
    }
    return warnings;
}

QString reportDateText(QDate date)
{
    return QStringLiteral("%1年%2月%3日").arg(date.year()).arg(date.month()).arg(date.day());
}

QRectF reportFileLineMm()
{
    return kFileLine;
}

void paintReportPage(QPainter &painter, double dpi, const ReportPage &page, int number, int count, QDate date)
{
    Sheet sheet(painter, dpi);
    sheet.text(kHeading, page.inputs.title, kHeadingPoints, true);
    if (!page.fileName.isEmpty())
        sheet.text(kFileLine, QStringLiteral("データファイル：") + page.fileName, kTextPoints);
    sheet.text(kDateLine, QStringLiteral("作成日：") + reportDateText(date), kTextPoints);

    paintChart(painter, sheet, page.inputs);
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
    constexpr int kDpi = 1200;
    const QPageLayout a4(
        QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
    return pdfDocument(applicationTitle() + QStringLiteral(" レポート"), kDpi, a4, [&](QPdfWriter &writer) {
        // Qt's painter finishes the document as it is destroyed, where a failed allocation
        // would end the process. When memory runs out, the document is given up and the
        // painter left as it is: the process has only to tell why and end.
        auto painter = std::make_unique<QPainter>(&writer);
        try {
            const int count = int(pages.size());
            for (int n = 0; n < count; ++n) {
                if (n > 0)
                    writer.newPage();
                paintReportPage(*painter, kDpi, pages[n], n + 1, count, date);
            }
            painter->end();
        } catch (const std::bad_alloc &) {
            [[maybe_unused]] QPainter *abandoned = painter.release();
            throw;
        }
    });
}

} // namespace velmorquin
