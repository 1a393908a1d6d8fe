#include "roundreport.h"
#include "items/messages.h"
#include "items/shorttext.h"
#include "reportsheet.h"

#include "app/appinfo.h"
#include "files/pdfdocument.h"
#include "items/numbertext.h"
#include "report/messages.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPainterPath>
#include <QPdfWriter>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <limits>

namespace velmorquin {

namespace {

using Kind = ReportColumn::Kind;

constexpr QRectF kCoverHeading{ kMargin, 14, kContentWidth, 10 };
constexpr QRectF kCoverDate{ kMargin, 26, kContentWidth, 6 };
constexpr QRectF kCoverSet{ kMargin, 32, kContentWidth, 6 };
constexpr QRectF kCoverCount{ kMargin, 38, kContentWidth, 6 };
constexpr double kCoverTableTop = 48;
constexpr double kCoverRowHeight = 6.5;
// Under the last line: the note on what the marked items are.
constexpr double kCoverTableBottom = 272;
// The note under the cover's table: its line height, and the most lines it may take
// between a full page's table and the footer.
constexpr double kCoverNoteLine = 3.4;
constexpr int kMostCoverNoteLines = 3;
// 牧場名, 最新の年度, then the three counts.
constexpr std::array<double, 5> kCoverWidths{ 66, 38, 22, 22, 22 };

// Under the heading of a herd's first page, in the band that names a data file elsewhere.
QString periodsLine(const RoundHerd &herd)
{
    QString line = latestPeriodLine(shortText(herd.latest().period, kLongestPeriodText));
    if (const HerdTableRow *previous = herd.previous())
        line += previousPeriodPart(shortText(previous->period, kLongestPeriodText));
    return line;
}

// The history page: the title, then 4 rows of 2 small charts, then their table.
constexpr QRectF kHistoryHeading{ kMargin, 12, kContentWidth, 10 };
constexpr double kHistoryTop = 26;
constexpr double kHistoryChartHeight = 45;
constexpr int kHistoryColumns = 2;
// 26 + 4 × 45 + 6 = 212 mm. The 4 is the number of chart lines, so two columns leave room for 8
// items; a ninth chart would be drawn over the table.
constexpr double kHistoryTableTop = kHistoryTop + 4 * kHistoryChartHeight + 6;
constexpr double kHistoryRowHeight = 5.5;
constexpr double kHistoryCaptionWidth = 58;
constexpr double kHistoryGoalWidth = 20;
// A cell's own text shrinks to its box, but no further than this; beyond, it is cut.
constexpr double kLeastCellPoints = 5;

const QColor kRuleColor(0x80, 0x80, 0x80);
// The reference row's line on the history charts, the radar chart's grey.
constexpr quint32 kHistoryReferenceColor = 0x00606060;

// Decimals shown in a value's plain form; -1 for the exponent form.
int decimalsOf(const QString &plain)
{
    // An exponent form has no fixed number of decimals; -1 is below any real count, so the other
    // value's decimals win in changeText.
    if (plain.contains(QLatin1Char('E')))
        return -1;
    const qsizetype point = plain.indexOf(QLatin1Char('.'));
    return point < 0 ? 0 : int(plain.size() - point - 1);
}

// The difference to the decimals the two values are shown with, so that 23.9 after 23.8
// reads +0.1 and not the +0.1000004 of their single-precision values.
QString changeText(float latest, float previous)
{
    // The finer of the two decides: 24 after 23.85 is rounded to two decimals and reads +0.15.
    // When both are in exponent form the difference stays unrounded.
    const int decimals
        = std::max(decimalsOf(plainForm(double(latest))), decimalsOf(plainForm(double(previous))));
    double change = double(latest) - double(previous);
    if (decimals >= 0) {
        const double scale = std::pow(10.0, decimals);
        change = std::round(change * scale) / scale;
    }
    // Rounding a small negative difference can give -0, which compares equal to 0 and is replaced
    // here, so no minus sign can come from it.
    const QString text = plainForm(change == 0 ? 0.0 : change);
    return change > 0 ? QLatin1Char('+') + text : text;
}

QString valueText(const std::optional<float> &value, int decimals)
{
    return value ? decimalForm(double(*value), decimals) : QString();
}

// The decimals one item of a herd is shown with on its pages: its goal's, or those of
// any of its values, whichever are most (at most 2), so that its numbers line up.
int itemDecimals(const RoundItem &item, const QString &goal)
{
    QList<double> values;
    for (const std::optional<float> &value : { item.latest, item.previous })
        if (value)
            values.append(double(*value));
    for (const auto &value : item.history)
        if (value)
            values.append(double(*value));
    return sharedDecimals(goal, values);
}

// The text shrunk to fit the box when it is wider, as far as kLeastCellPoints.
void fittedText(Sheet &sheet, const QRectF &box, const QString &text, double points, bool bold,
    quint32 color = palette::kBlack, Qt::Alignment align = Qt::AlignLeft)
{
    sheet.fittedText(box, text, points, kLeastCellPoints, bold, color, align);
}

double rowHeightFor(double points)
{
    // 6.5 mm at the usual size, 5.5 mm at the smallest, as the data file's page has it.
    return 5.5 + (points - kCompactTablePoints) * 0.5;
}

// The cover.

struct CoverColumn
{
    QString heading;
    double left;
    double width;
    Qt::Alignment align;
};

// Columns follow one another by their widths: the first runs from 20 to 86 mm, so its text box
// starts at 21 and is 64 wide. The widths add up to kContentWidth, so the last column ends where
// paintCover's rules end.
QList<CoverColumn> coverColumns()
{
    const QStringList headings{ QStringLiteral("牧場名"), QStringLiteral("最新の年度"),
        QStringLiteral("印の項目"), QStringLiteral("良化"), QStringLiteral("悪化") };
    QList<CoverColumn> columns;
    double x = kMargin;
    for (qsizetype c = 0; c < headings.size(); ++c) {
        const double w = kCoverWidths[size_t(c)];
        columns.append({ headings[c], x + 1, w - 2, c < 2 ? Qt::AlignLeft : Qt::AlignRight });
        x += w;
    }
    return columns;
}

// The most lines the latest period's note takes under the warnings.
constexpr int kMostNoteLines = 6;

// `text` wrapped to `widthMm` at `points`: at most `most` lines, the last one ending in
// "…" when there is more. Laid out no further than one line past the last.
QStringList wrappedLines(
    const Sheet &sheet, const QString &text, double points, double widthMm, int most = kMostNoteLines)
{
    const QFont font = programFont(points, false, kReportPdfDpi);
    const double perMm = kReportPdfDpi / 25.4;
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    QStringList lines;
    bool more = false;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(widthMm * perMm);
        if (lines.size() == most) {
            more = true;
            break;
        }
        lines.append(text.mid(line.textStart(), line.textLength()).trimmed());
    }
    layout.endLayout();
    if (more) {
        QString &last = lines.last();
        while (!last.isEmpty() && sheet.widthMm(last + QStringLiteral("…"), points, false) > widthMm)
            last.chop(1);
        last += QStringLiteral("…");
    }
    return lines;
}

void paintCover(Sheet &sheet, const Round &round, const TargetSet &set, qsizetype first, QDate date)
{
    const bool higher = set.hasHigherIsBetter();
    sheet.text(kCoverHeading, roundHeading(), kHeadingPoints, true);
    sheet.text(kCoverDate, creationDateLine(reportDateText(date)), kTextPoints);
    const QString setLine = targetSetLine(round.setName);
    fittedText(sheet, kCoverSet, setLine, kTextPoints, false);
    sheet.text(kCoverCount, herdCountLine(round.herds.size()), kTextPoints);

    const QList<CoverColumn> columns = coverColumns();
    const double right = kMargin + kContentWidth;
    double top = kCoverTableTop;
    for (const CoverColumn &column : columns) {
        sheet.text(QRectF(column.left, top, column.width, kCoverRowHeight), column.heading, kTablePoints,
            true, palette::kBlack, column.align);
    }
    sheet.hline(kMargin, right, top, 0.4, Qt::black);
    top += kCoverRowHeight;
    sheet.hline(kMargin, right, top, 0.25, Qt::black);

    // The herds, then the reference rows, marked as such in place of the counts.
    const qsizetype herds = round.herds.size();
    const qsizetype lines = herds + round.references.size();
    const qsizetype last = std::min(lines, first + roundCoverLinesPerPage());
    for (qsizetype h = first; h < last; ++h) {
        QStringList cells;
        if (h < herds) {
            const RoundHerd &herd = round.herds[h];
            cells = QStringList{ shortText(herd.name, kLongestNameText),
                shortText(herd.latest().period, kLongestPeriodText), QString::number(herd.marked),
                QString::number(herd.better), QString::number(herd.worse) };
        } else {
            const HerdTableRow &reference = round.references[h - herds];
            cells = QStringList{ shortText(reference.herd, kLongestNameText),
                shortText(reference.period, kLongestPeriodText), referenceWord(), QString(), QString() };
        }
        for (qsizetype c = 0; c < columns.size(); ++c) {
            const CoverColumn &column = columns[c];
            fittedText(sheet, QRectF(column.left, top, column.width, kCoverRowHeight), cells[c], kTablePoints,
                false, palette::kBlack, column.align);
        }
        top += kCoverRowHeight;
        sheet.hline(kMargin, right, top, 0.1, kRuleColor);
    }
    sheet.hline(kMargin, right, top, 0.4, Qt::black);
    // The note says what the counts mean; it wraps to the table's width.
    const double notePoints = kSmallPoints * 0.9;
    double noteTop = top + 1;
    for (const QString &line :
        wrappedLines(sheet, coverNote(higher), notePoints, kContentWidth, kMostCoverNoteLines)) {
        sheet.text(QRectF(kMargin, noteTop, kContentWidth, kCoverNoteLine), line, notePoints);
        noteTop += kCoverNoteLine;
    }

    // The notices take the lines the table leaves, after its last line.
    const qsizetype firstNotice = std::max<qsizetype>(0, first - lines);
    const qsizetype noticesEnd = std::min(round.notices.size(), first + roundCoverLinesPerPage() - lines);
    top = noteTop + 1;
    for (qsizetype n = firstNotice; n < noticesEnd; ++n) {
        fittedText(sheet, QRectF(kMargin, top, kContentWidth, kCoverRowHeight), round.notices[n],
            kTablePoints, false);
        top += kCoverRowHeight;
    }
}

// A herd's first page.

// Texts every round's table can show, whatever the herd: the widest mark and percentage,
// the widest rank of a large round.
const QStringList &percentSamples()
{
    static const QStringList samples{ QStringLiteral("▲999.9%"), QStringLiteral("△999.9%"),
        QStringLiteral("▽999.9%") };
    return samples;
}
const QStringList &rankSamples()
{
    static const QStringList samples{ QStringLiteral("200 / 200") };
    return samples;
}

QList<ReportColumn> herdColumns(const TargetSet &set)
{
    QList<ReportColumn> columns{ { Kind::Caption, QStringLiteral("項目") },
        { Kind::Target, QStringLiteral("目標数値") } };
    if (set.hasLevels())
        columns << ReportColumn{ Kind::Intervention, interventionWord() }
                << ReportColumn{ Kind::Lower, lowerWord() };
    columns << ReportColumn{ Kind::Value, QStringLiteral("今期"), 0 }
            << ReportColumn{ Kind::Value, QStringLiteral("前期"), 1 }
            << ReportColumn{ Kind::Change, QStringLiteral("増減") }
            << ReportColumn{ Kind::Judgement, QStringLiteral("評価") }
            << ReportColumn{ Kind::Percent, QStringLiteral("目標比"), 0 }
            << ReportColumn{ Kind::Rank, QStringLiteral("順位") };
    return columns;
}

QString captionCell(const ReportRow &row)
{
    const ItemMark mark = row.mark();
    return mark == ItemMark::None ? row.caption : markSymbol(mark) + QLatin1Char(' ') + row.caption;
}

double paintHerdTable(Sheet &sheet, const TargetSet &set, const std::vector<ReportRow> &rows)
{
    const ReportTableLayout layout = herdTableLayout(set, rows);
    const double left = layout.left;
    const double right = layout.left + layout.width;
    double top = kReportTableTop;
    const auto box = [&](const ReportColumn &column) {
        return QRectF(column.left, top, column.width, layout.rowHeight);
    };
    const auto align = [](const ReportColumn &column) {
        return column.kind == Kind::Caption ? Qt::AlignLeft : Qt::AlignRight;
    };

    for (const ReportColumn &column : layout.columns)
        fittedText(sheet, box(column), column.heading, layout.points, true, palette::kBlack, align(column));
    sheet.hline(left, right, top, 0.4, Qt::black);
    top += layout.rowHeight;
    sheet.hline(left, right, top, 0.25, Qt::black);

    std::array<bool, 4> shownMarks{};
    for (const ReportRow &row : rows) {
        shownMarks[size_t(row.mark())] = true;
        for (const ReportColumn &column : layout.columns) {
            // The caption, the latest value and its percentage carry the mark's red.
            const bool red = row.beyond()
                && (column.kind == Kind::Caption || column.kind == Kind::Percent
                    || (column.kind == Kind::Value && column.dataSet == 0));
            const quint32 color = column.kind == Kind::Target ? palette::kGreen
                : red                                         ? palette::kRed
                                                              : palette::kBlack;
            fittedText(
                sheet, box(column), herdTableCell(column, row), layout.points, red, color, align(column));
        }
        top += layout.rowHeight;
        sheet.hline(left, right, top, 0.1, kRuleColor);
    }
    sheet.hline(left, right, top, 0.4, Qt::black);
    return paintReportMarkLegend(sheet, shownMarks, left, layout.width, top, set.hasHigherIsBetter());
}

void paintHerdPage(QPainter &painter, Sheet &sheet, const RoundHerd &herd, const TargetSet &set, QDate date,
    const PeerBand *band)
{
    const ChartInputs inputs = herdChartInputs(herd, set);
    const std::optional<ChartReference> reference = herdChartReference(herd);
    paintReportTop(
        painter, sheet, ReportPage{ inputs, QString() }, date, band, reference ? &*reference : nullptr);
    sheet.text(reportFileLineMm(), periodsLine(herd), kTextPoints);
    const std::vector<ReportRow> rows = herdPageRows(herd, set);
    const double bottom = paintHerdTable(sheet, set, rows);

    // The latest period's note, under the warnings, as wide as the table.
    const QString &note = herd.latest().note;
    QStringList noteLines;
    ReportTableLayout table;
    if (!note.isEmpty()) {
        table = herdTableLayout(set, rows);
        noteLines = wrappedLines(sheet, noteLine(shortText(herd.latest().period, kLongestPeriodText), note),
            kTablePoints, table.width - 2);
    }
    const HerdTableRow *previous = herd.previous();
    const ReportWarningsSpace space = paintReportWarnings(sheet, inputs, bottom + kReportNoteGap,
        { periodWarningHeading(true, herd.latest().period),
            previous ? periodWarningHeading(false, previous->period) : QString() },
        int(noteLines.size()));
    double y = space.bottom;
    for (const QString &line : std::as_const(noteLines)) {
        sheet.text(QRectF(table.left + 1, y, table.width - 2, space.lineHeight), line, space.points);
        y += space.lineHeight;
    }
}

// A herd's history page.

Qt::PenStyle levelPenStyle(HistoryLevel::Kind kind)
{
    // The goal's line is solid, the levels' as the radar chart draws them.
    switch (kind) {
    case HistoryLevel::Kind::Goal:
        return Qt::SolidLine;
    case HistoryLevel::Kind::Intervention:
        return Qt::DashLine;
    case HistoryLevel::Kind::Lower:
        return Qt::DashDotLine;
    }
    return Qt::SolidLine;
}

void drawText(Sheet &sheet, const HistoryText &text)
{
    fittedText(sheet, text.box, text.text, text.points, text.bold, text.color, text.align);
}

// Draws what historyChart laid out, in the order it was laid out.
void paintHistoryChart(QPainter &painter, Sheet &sheet, const HistoryChart &chart, double perMm)
{
    drawText(sheet, chart.title);
    sheet.frame(chart.plot, 0.15, kRuleColor);
    for (const HistoryLevel &level : chart.levels) {
        QPen pen(palette::toQColor(level.label.color));
        pen.setWidthF(0.25 * perMm);
        pen.setStyle(levelPenStyle(level.kind));
        painter.setPen(pen);
        painter.drawLine(QPointF(chart.plot.left() * perMm, level.y * perMm),
            QPointF(chart.plot.right() * perMm, level.y * perMm));
        drawText(sheet, level.label);
    }

    // The reference row's values under the herd's, thin and grey, without labels.
    QPen referencePen(palette::toQColor(kHistoryReferenceColor));
    referencePen.setWidthF(0.25 * perMm);
    painter.setPen(referencePen);
    for (qsizetype k = 1; k < chart.reference.size(); ++k) {
        if (chart.reference[k - 1] && chart.reference[k])
            painter.drawLine(*chart.reference[k - 1] * perMm, *chart.reference[k] * perMm);
    }
    painter.setBrush(palette::toQColor(kHistoryReferenceColor));
    for (const std::optional<QPointF> &point : chart.reference) {
        if (point)
            painter.drawEllipse(*point * perMm, 0.35 * perMm, 0.35 * perMm);
    }

    QPen line(palette::toQColor(palette::kBlue));
    line.setWidthF(0.35 * perMm);
    painter.setPen(line);
    painter.setBrush(palette::toQColor(palette::kBlue));
    std::optional<QPointF> last;
    for (qsizetype k = 0; k < chart.periods.size(); ++k) {
        if (!chart.periods[k].text.isEmpty())
            drawText(sheet, chart.periods[k]);
        const std::optional<HistoryPoint> &point = chart.points[k];
        if (!point) {
            last.reset();
            continue;
        }
        const QPointF at(point->x * perMm, point->y * perMm);
        painter.setPen(line);
        if (last)
            painter.drawLine(*last, at);
        painter.drawEllipse(at, 0.6 * perMm, 0.6 * perMm);
        last = at;
        if (!point->label.text.isEmpty())
            drawText(sheet, point->label);
    }
    painter.setBrush(Qt::NoBrush);
}

// A line across a history chart: the goal, then the set's levels where it has them.
struct Level
{
    HistoryLevel::Kind kind;
    QString name;
    QString text;
    quint32 color;
};

QList<Level> levelsOf(const ItemTargets &targets)
{
    QList<Level> levels{ { HistoryLevel::Kind::Goal, goalWord(), targets.goal, palette::kGreen } };
    if (!targets.intervention.isEmpty())
        levels.append(
            { HistoryLevel::Kind::Intervention, interventionWord(), targets.intervention, palette::kOrange });
    if (!targets.lower.isEmpty())
        levels.append({ HistoryLevel::Kind::Lower, lowerWord(), targets.lower, palette::kOrange });
    return levels;
}

void appendValues(QList<double> &to, const QList<std::optional<float>> &values)
{
    for (const auto &value : values) {
        if (value)
            to.append(double(*value));
    }
}

// The lowest and highest finite value of `values`; infinities when there is none.
std::pair<double, double> finiteRange(const QList<double> &values)
{
    double low = std::numeric_limits<double>::infinity();
    double high = -std::numeric_limits<double>::infinity();
    for (const double v : values) {
        if (std::isfinite(v)) {
            low = std::min(low, v);
            high = std::max(high, v);
        }
    }
    return { low, high };
}

constexpr double kHistoryValuePoints = 6;

// Whether every value's label fits its period's width at its own size, with a little
// room between neighbours so that two labels never read as one number.
bool valueLabelsFit(const HistoryChart &chart, const HistoryTextWidth &widthMm)
{
    constexpr double kGap = 0.5;
    return std::all_of(
        chart.points.begin(), chart.points.end(), [&](const std::optional<HistoryPoint> &point) {
            return !point
                || widthMm(point->label.text, point->label.points) + kGap <= point->label.box.width();
        });
}

// The periods whose values keep a label when not all fit, the first to be placed first:
// the last, the first, then the marked ones from the latest back.
QList<qsizetype> labelledPeriods(const HistoryChart &chart, const QList<ItemMark> &marks)
{
    QList<qsizetype> valued;
    for (qsizetype k = 0; k < chart.points.size(); ++k) {
        if (chart.points[k])
            valued.append(k);
    }
    QList<qsizetype> order;
    if (valued.isEmpty())
        return order;
    order.append(valued.last());
    if (valued.first() != valued.last())
        order.append(valued.first());
    for (qsizetype v = valued.size() - 2; v > 0; --v) {
        if (marks.value(valued[v], ItemMark::None) != ItemMark::None)
            order.append(valued[v]);
    }
    return order;
}

// Labels only the first, the last and the marked values, each as wide as its text and
// kept inside the plot, over its point or else under it; one that would touch a label
// already placed, in both places, is left out.
void thinValueLabels(HistoryChart &chart, const QList<ItemMark> &marks, const HistoryTextWidth &widthMm)
{
    const QRectF &plot = chart.plot;
    QList<QRectF> placed;
    QList<bool> keep(chart.points.size(), false);
    for (const qsizetype k : labelledPeriods(chart, marks)) {
        HistoryPoint &point = *chart.points[k];
        const double width = std::min(plot.width(), widthMm(point.label.text, point.label.points) + 0.2);
        const double left = std::clamp(point.x - width / 2, plot.left(), plot.right() - width);
        const double height = point.label.box.height();
        for (const double top : { point.label.box.top(), point.y + 1 }) {
            const QRectF box(left, top, width, height);
            const bool inside = box.top() >= plot.top() && box.bottom() <= plot.bottom();
            if (inside && std::none_of(placed.begin(), placed.end(), [&](const QRectF &p) {
                    return p.intersects(box);
                })) {
                point.label.box = box;
                placed.append(box);
                keep[k] = true;
                break;
            }
        }
    }
    for (qsizetype k = 0; k < chart.points.size(); ++k) {
        if (chart.points[k] && !keep[k])
            chart.points[k]->label.text.clear();
    }
}

// More periods than a row of their labels holds at their size: the latest period and
// every third one before it keep their label (a year of months: the quarters, the same
// month a year before among them), each as wide as three periods. The table under the
// charts names every period.
constexpr qsizetype kPeriodLabelEvery = 3;

void thinPeriodLabels(HistoryChart &chart, const HistoryTextWidth &widthMm)
{
    if (std::all_of(chart.periods.begin(), chart.periods.end(), [&](const HistoryText &period) {
            return widthMm(period.text, period.points) <= period.box.width();
        }))
        return;
    const qsizetype n = chart.periods.size();
    for (qsizetype k = 0; k < n; ++k) {
        HistoryText &period = chart.periods[k];
        if ((n - 1 - k) % kPeriodLabelEvery != 0) {
            period.text.clear();
            continue;
        }
        const double step = period.box.width();
        period.box = QRectF(period.box.center().x() - step * double(kPeriodLabelEvery) / 2, period.box.top(),
            step * double(kPeriodLabelEvery), period.box.height());
    }
}

} // namespace

HistoryChart historyChart(const QRectF &cellMm, const RoundHerd &herd, const RoundItem &item, int itemIndex,
    const TargetSet &set, double perMm, const HistoryTextWidth &widthMm)
{
    HistoryChart chart;
    const ItemTargets &targets = set.items[size_t(itemIndex)];
    const QString caption = set.itemName(itemIndex);
    const QString title
        = item.mark == ItemMark::None ? caption : markSymbol(item.mark) + QLatin1Char(' ') + caption;
    chart.title = { QRectF(cellMm.left() + 1, cellMm.top() + 0.5, cellMm.width() - 2, 5), title, kSmallPoints,
        true, item.mark == ItemMark::BeyondTwice ? palette::kRed : palette::kBlack, Qt::AlignLeft };

    // The plot, with room on the right for the lines' names and under it for the periods.
    const QRectF plot(cellMm.left() + 5, cellMm.top() + 7, cellMm.width() - 22, cellMm.height() - 15);
    chart.plot = plot;

    const QList<Level> levels = levelsOf(targets);
    QList<double> shown;
    for (const Level &level : levels)
        shown.append(leadingNumberValue(level.text));
    appendValues(shown, item.history);
    appendValues(shown, item.referenceHistory);
    const std::pair<double, double> range = finiteRange(shown);
    double low = range.first;
    double high = range.second;
    if (!std::isfinite(low)) {
        low = 0;
        high = 1;
    }
    const double span = high > low ? high - low : std::max(1.0, std::abs(high));
    low -= span * 0.2;
    high += span * 0.25;
    const auto yOf = [&](double v) { return plot.bottom() - (v - low) / (high - low) * plot.height(); };
    const qsizetype n = item.history.size();
    const double step = plot.width() / double(n);
    const int decimals = itemDecimals(item, targets.goal);
    const auto xOf = [&](qsizetype k) { return plot.left() + step * (double(k) + 0.5); };

    for (const Level &level : levels) {
        const double y = yOf(leadingNumberValue(level.text));
        // A level or value at infinity has no place on the plot; the PDF writer would
        // put a broken number into the page.
        if (!std::isfinite(y))
            continue;
        chart.levels.append({ level.kind, y,
            { QRectF(plot.right() + 0.5, y - 2, 16, 4), level.name + QLatin1Char(' ') + level.text, 6, false,
                level.color, Qt::AlignLeft } });
    }

    for (qsizetype k = 0; k < item.referenceHistory.size(); ++k) {
        const auto &value = item.referenceHistory[k];
        const double y = value ? yOf(double(*value)) : 0.0;
        chart.reference.append(value && std::isfinite(y) ? std::optional(QPointF(xOf(k), y)) : std::nullopt);
    }
    for (qsizetype k = 0; k < n; ++k) {
        const QString period = shortText(shortPeriodText(herd.history[k].period), kLongestPeriodText);
        chart.periods.append({ QRectF(xOf(k) - step / 2, plot.bottom() + 0.5, step, 4), period, 6, false,
            palette::kBlack, Qt::AlignHCenter });
        const auto &value = item.history[k];
        const double y = value ? yOf(double(*value)) : 0.0;
        if (!value || !std::isfinite(y)) {
            chart.points.append(std::nullopt);
            continue;
        }
        // The value's label sits over the point as the page's pixels place it.
        const double top = y * perMm / perMm - 4.5;
        chart.points.append(HistoryPoint{ xOf(k), y,
            { QRectF(xOf(k) - step / 2, top, step, 3.5), decimalForm(double(*value), decimals),
                kHistoryValuePoints, false, palette::kBlue, Qt::AlignHCenter } });
    }
    if (n > kRoundHistory)
        thinPeriodLabels(chart, widthMm);
    if (!valueLabelsFit(chart, widthMm))
        thinValueLabels(chart, item.historyMarks, widthMm);
    return chart;
}

namespace {

// A column of the history table as wide as its bold heading and its texts, but no wider
// than `most`.
double historyColumnWidth(
    const Sheet &sheet, const QString &heading, const QStringList &texts, double points, double most)
{
    double width = sheet.widthMm(heading, points, true);
    for (const QString &text : texts)
        width = std::max(width, sheet.widthMm(text, points, false));
    return std::min(most, width + 2);
}

void paintHistoryTable(Sheet &sheet, const RoundHerd &herd, const TargetSet &set)
{
    const qsizetype n = herd.history.size();
    const int items = int(set.items.size());
    // More items than the eight share the eight's height.
    const double rowHeight = std::min(kHistoryRowHeight, kHistoryRowHeight * (kItemCount + 1) / (items + 1));
    const double points = kCompactTablePoints + 0.5;
    double captionWidth = kHistoryCaptionWidth;
    double goalWidth = kHistoryGoalWidth;
    // More periods than years are kept take the room the caption and goal leave.
    if (n > kRoundHistory) {
        QStringList captions;
        QStringList goals;
        for (int i = 0; i < items; ++i) {
            captions.append(set.itemName(i));
            goals.append(roundGoalText(set.items[size_t(i)]));
        }
        captionWidth = historyColumnWidth(sheet, QStringLiteral("項目"), captions, points, captionWidth);
        goalWidth = historyColumnWidth(sheet, QStringLiteral("目標数値"), goals, points, goalWidth);
    }
    const double periodWidth
        = (kContentWidth - captionWidth - goalWidth) / double(std::max<qsizetype>(n, kRoundHistory));
    const double width = captionWidth + goalWidth + periodWidth * double(n);
    const double left = (kPageWidth - width) / 2;
    double top = kHistoryTableTop;
    const auto cell
        = [&](double x, double w, const QString &text, bool bold, quint32 color, Qt::Alignment align) {
              fittedText(sheet, QRectF(x + 1, top, w - 2, rowHeight), text, points, bold, color, align);
          };
    const auto row = [&](const QString &caption, const QString &goal, const QStringList &values, bool bold,
                         quint32 goalColor) {
        cell(left, captionWidth, caption, bold, palette::kBlack, Qt::AlignLeft);
        cell(left + captionWidth, goalWidth, goal, bold, goalColor, Qt::AlignRight);
        for (qsizetype k = 0; k < values.size(); ++k) {
            cell(left + captionWidth + goalWidth + periodWidth * double(k), periodWidth, values[k], bold,
                palette::kBlack, Qt::AlignRight);
        }
    };

    QStringList periods;
    for (const HerdTableRow &period : herd.history)
        periods.append(shortText(shortPeriodText(period.period), kLongestPeriodText));
    row(QStringLiteral("項目"), QStringLiteral("目標数値"), periods, true, palette::kBlack);
    sheet.hline(left, left + width, top, 0.4, Qt::black);
    top += rowHeight;
    sheet.hline(left, left + width, top, 0.25, Qt::black);
    for (int r = 0; r < items; ++r) {
        const int i = roundRowItem(set, r);
        QStringList values;
        const int decimals = itemDecimals(herd.items[size_t(i)], set.items[size_t(i)].goal);
        for (const auto &value : herd.items[size_t(i)].history)
            values.append(value ? decimalForm(double(*value), decimals) : QStringLiteral("-"));
        row(set.itemName(i), roundGoalText(set.items[size_t(i)]), values, false, palette::kGreen);
        top += rowHeight;
        sheet.hline(left, left + width, top, 0.1, kRuleColor);
    }
    sheet.hline(left, left + width, top, 0.4, Qt::black);
}

void paintHistoryPage(QPainter &painter, Sheet &sheet, const RoundHerd &herd, const TargetSet &set)
{
    fittedText(
        sheet, kHistoryHeading, historyHeading(shortText(herd.name, kLongestNameText)), kHeadingPoints, true);
    // Up to eight in two columns of four rows; more in three columns in the same space.
    const int items = int(set.items.size());
    const int columns = items > kItemCount ? kHistoryColumns + 1 : kHistoryColumns;
    const double chartWidth = kContentWidth / columns;
    for (int r = 0; r < items; ++r) {
        const int i = roundRowItem(set, r);
        const int line = r / columns; // the charts go left to right, then down
        const int column = r % columns;
        const QRectF cell(kMargin + chartWidth * column, kHistoryTop + kHistoryChartHeight * line, chartWidth,
            kHistoryChartHeight);
        const double perMm = sheet.rect(QRectF(0, 0, 1, 1)).width();
        const auto widthMm
            = [&sheet](const QString &text, double points) { return sheet.widthMm(text, points, false); };
        paintHistoryChart(
            painter, sheet, historyChart(cell, herd, herd.items[size_t(i)], i, set, perMm, widthMm), perMm);
    }
    paintHistoryTable(sheet, herd, set);
}

} // namespace

int roundRowItem(const TargetSet &set, int row)
{
    return set.ownItems() ? row : itemInRow(row + 1);
}

QString roundGoalText(const ItemTargets &targets)
{
    return targets.unit.isEmpty() ? targets.goal : targets.goal + QLatin1Char(' ') + targets.unit;
}

std::vector<ReportRow> herdPageRows(const RoundHerd &herd, const TargetSet &set)
{
    std::vector<ReportRow> rows(set.items.size());
    for (int r = 0; r < int(rows.size()); ++r) {
        const int i = roundRowItem(set, r);
        const RoundItem &item = herd.items[size_t(i)];
        const ItemTargets &targets = set.items[size_t(i)];
        ReportRow &row = rows[size_t(r)];
        row.item = i;
        row.caption = set.itemName(i);
        row.target = roundGoalText(targets);
        row.intervention = targets.intervention;
        row.lower = targets.lower;
        const int decimals = itemDecimals(item, targets.goal);
        ReportCell &latest = row.cells[0];
        latest.value = valueText(item.latest, decimals);
        latest.mark = item.mark;
        if (item.latest)
            latest.percent = percentOf(*item.valueOverGoal);
        row.cells[1].value = valueText(item.previous, decimals);
        if (item.latest && item.previous)
            row.change = changeText(*item.latest, *item.previous);
        row.judgement = changeWord(item.change);
        row.rank = item.rankText();
    }
    return rows;
}

std::optional<ChartReference> herdChartReference(const RoundHerd &herd)
{
    if (!herd.reference)
        return std::nullopt;
    ChartReference reference{ herd.reference->herd, {} };
    for (const RoundItem &item : herd.items)
        reference.ratios.push_back(item.referenceRatio);
    return reference;
}

ChartInputs herdChartInputs(const RoundHerd &herd, const TargetSet &set)
{
    HerdInputs in;
    in.title = herd.name;
    in.dataSets[0].legend = herd.latest().period;
    in.dataSets[0].values = herd.latest().values;
    const HerdTableRow *previous = herd.previous();
    if (previous) {
        in.dataSets[1].on = true;
        in.dataSets[1].legend = previous->period;
        in.dataSets[1].values = previous->values;
    }
    ChartInputs inputs = ChartInputs::of(in, set);
    if (set.ownItems()) {
        inputs.itemHeaders = ownItemHeaders(set);
        inputs.ownValues[0] = herd.latest().ownValues;
        if (previous)
            inputs.ownValues[1] = previous->ownValues;
    }
    return inputs;
}

QString herdTableCell(const ReportColumn &column, const ReportRow &row)
{
    switch (column.kind) {
    case Kind::Caption:
        return captionCell(row);
    case Kind::Target:
        return row.target;
    case Kind::Intervention:
        return row.intervention;
    case Kind::Lower:
        return row.lower;
    case Kind::Value:
        return row.cells[size_t(column.dataSet)].value;
    case Kind::Change:
        return row.change;
    case Kind::Judgement:
        return row.judgement;
    case Kind::Percent: {
        // The mark still shows where red prints as grey.
        const ReportCell &cell = row.cells[size_t(column.dataSet)];
        return cell.mark == ItemMark::None ? cell.percent : markSymbol(cell.mark) + cell.percent;
    }
    case Kind::Rank:
        return row.rank;
    }
    return QString();
}

namespace {

// What each column must hold: its heading, its cells, and for the marks and ranks the
// widest any round gives, so that herds' pages differ as little as can be.
QList<QStringList> columnTexts(const QList<ReportColumn> &columns, const std::vector<ReportRow> &rows)
{
    QList<QStringList> texts;
    for (const ReportColumn &column : columns) {
        QStringList t{ column.heading };
        for (const ReportRow &row : rows)
            t.append(herdTableCell(column, row));
        if (column.kind == Kind::Caption) {
            // Every item marked, whatever its mark is on this page.
            for (const ReportRow &row : rows)
                t.append(markSymbol(ItemMark::BeyondTwice) + QLatin1Char(' ') + row.caption);
        }
        if (column.kind == Kind::Percent)
            t += percentSamples();
        if (column.kind == Kind::Rank)
            t += rankSamples();
        texts.append(t);
    }
    return texts;
}

} // namespace

ReportTableLayout herdTableLayout(const TargetSet &set, const std::vector<ReportRow> &rows)
{
    QList<ReportColumn> columns = herdColumns(set);
    const QList<QStringList> texts = columnTexts(columns, rows);

    // A little room on the side the text is aligned to, and a hair for rounding.
    constexpr double kPadding = 2.3;
    QList<double> widths(columns.size());
    double points = kTablePoints;
    for (;; points -= 0.5) {
        const QFontMetricsF bold(programFont(points, true, kReportPdfDpi));
        const double perMm = kReportPdfDpi / 25.4;
        double total = 0;
        for (qsizetype c = 0; c < columns.size(); ++c) {
            double w = 0;
            for (const QString &text : std::as_const(texts[c]))
                w = std::max(w, bold.horizontalAdvance(text) / perMm);
            widths[c] = w + kPadding;
            total += widths[c];
        }
        if (total <= kContentWidth || points <= kCompactTablePoints)
            break;
    }

    // What is left of the text width is shared out, up to the data file page's widths.
    double total = 0;
    for (const double w : std::as_const(widths))
        total += w;
    const double spare = std::max(0.0, kContentWidth - total) / double(columns.size());
    ReportTableLayout layout;
    layout.points = points;
    layout.rowHeight = rowHeightFor(points);
    double x = 0;
    for (qsizetype c = 0; c < columns.size(); ++c) {
        const double cap = columns[c].kind == Kind::Caption ? 58 : 22;
        const double w = std::max(widths[c], std::min(cap, widths[c] + spare));
        columns[c].left = x + 1;
        columns[c].width = w - 2;
        x += w;
    }
    layout.width = x;
    layout.left = (kPageWidth - x) / 2;
    for (ReportColumn &column : columns)
        column.left += layout.left;
    layout.columns = columns;
    return layout;
}

// (272 - 48 - 6.5) / 6.5 is 33.46, cut down to 33 so that the last line stays above
// kCoverTableBottom. The one row height taken off first is the headings'.
int roundCoverLinesPerPage()
{
    return int((kCoverTableBottom - kCoverTableTop - kCoverRowHeight) / kCoverRowHeight);
}

QList<RoundPage> roundPagePlan(const Round &round)
{
    using Page = RoundPage::Kind;
    QList<RoundPage> plan;
    if (round.herds.isEmpty())
        return plan;
    if (round.singlePage()) {
        plan.append({ Page::Single, 0 });
        return plan;
    }
    const qsizetype per = roundCoverLinesPerPage();
    const qsizetype covers
        = (round.herds.size() + round.references.size() + round.notices.size() + per - 1) / per;
    for (qsizetype c = 0; c < covers; ++c)
        plan.append({ Page::Cover, c });
    for (qsizetype h = 0; h < round.herds.size(); ++h)
        plan.append({ { Page::Herd, h }, { Page::History, h } });
    return plan;
}

int roundPageCount(const Round &round)
{
    return int(roundPagePlan(round).size());
}

namespace {

QPageLayout roundPageLayout()
{
    return QPageLayout(
        QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
}

// The round's pages painted with `painter` on `device` at `dpi` device pixels an inch,
// each page after the first begun on `device`. False when `drawn` stopped it.
bool paintRoundReport(QPainter &painter, QPagedPaintDevice &device, double dpi, const Round &round,
    const TargetSet &set, QDate date, const RoundProgress &drawn)
{
    Sheet sheet(painter, dpi);
    const QList<RoundPage> plan = roundPagePlan(round);
    const int count = int(plan.size());
    for (int n = 0; n < count; ++n) {
        const RoundPage &page = plan[n];
        if (n > 0)
            device.newPage();
        switch (page.kind) {
        case RoundPage::Kind::Single:
            paintHerdPage(painter, sheet, round.herds.first(), set, date, nullptr);
            break;
        case RoundPage::Kind::Cover:
            paintCover(sheet, round, set, page.index * roundCoverLinesPerPage(), date);
            break;
        case RoundPage::Kind::Herd: {
            const RoundHerd &herd = round.herds[page.index];
            paintHerdPage(painter, sheet, herd, set, date, herd.band ? &*herd.band : nullptr);
            break;
        }
        case RoundPage::Kind::History:
            paintHistoryPage(painter, sheet, round.herds[page.index], set);
            break;
        }
        paintReportFooter(sheet, n + 1, count);
        // A herd is drawn once its last page is: the progress may ask to stop there.
        const bool herdDone = page.kind == RoundPage::Kind::History || page.kind == RoundPage::Kind::Single;
        if (herdDone && drawn && !drawn(page.index + 1, round.herds.size()))
            return false;
    }
    return true;
}

bool drawRound(
    QPdfWriter &writer, const Round &round, const TargetSet &set, QDate date, const RoundProgress &drawn)
{
    bool whole = true;
    paintPdfPages(writer, [&](QPainter &painter) {
        whole = paintRoundReport(painter, writer, kReportPdfDpi, round, set, date, drawn);
    });
    return whole;
}

} // namespace

QByteArray renderRoundReport(const Round &round, const TargetSet &set, QDate date)
{
    if (round.herds.isEmpty())
        return {};
    return pdfDocument(roundTitle(applicationTitle()), kReportPdfDpi, roundPageLayout(),
        [&](QPdfWriter &writer) { drawRound(writer, round, set, date, {}); });
}

bool writeRoundReport(QIODevice &out, const Round &round, const TargetSet &set, QDate date,
    const RoundProgress &drawn, const QString &title)
{
    if (round.herds.isEmpty())
        return true;
    bool whole = true;
    const bool written = pdfDocument(out, title.isEmpty() ? roundTitle(applicationTitle()) : title,
        kReportPdfDpi, roundPageLayout(),
        [&](QPdfWriter &writer) { whole = drawRound(writer, round, set, date, drawn); });
    return written && whole;
}

} // namespace velmorquin
