#include "radarchart.h"

#include "chart/spokelabels.h"

#include "chart/levelwarning.h"
#include "chart/messages.h"
#include "chart/textfit.h"
#include "items/leadingnumber.h"
#include "items/messages.h"
#include "items/numbertext.h"
#include "items/palette.h"
#include "items/shorttext.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>
#include <tuple>
#include <vector>

namespace velmorquin {

namespace {

// π rounded to single precision (0x40490FDB), as the spoke angles use it.
constexpr float kSinglePi = 3.1415927F;

// The chart's fixed drawing (its scale and target radius are RadarChart::kMaxVar and
// kR, the data sets' colours and line styles kDataSetStyles): the line widths in
// pixels and the font sizes.
constexpr std::int16_t kAxisWidth = 1;
constexpr std::int16_t kGraphWidth = 1;
constexpr int kSmallFontSize = 8; // legend and item labels
constexpr int kValueFontSize = 12; // value labels

// The legend's sample lines run between these x, in chart units.
constexpr float kLegendLineLeft = 1.25F;
constexpr float kLegendLineRight = 1.75F;

// A level's tick is this long across its spoke, in chart units, and one pixel wide.
constexpr double kLevelTick = 0.2;
constexpr int kLevelWidth = 1;
// How far the legend's "要注意" line stands below the scale's top: in graph 2's place,
// or below graph 2 when that has an entry.
constexpr double kLevelLegendDrop = 0.7;
constexpr double kLevelLegendDropBelowGraph2 = 0.95;
// Each level's legend entry after the first stands this much lower.
constexpr double kLevelLegendStep = 0.25;

// The peer band's grey, laid thinly enough over the axes, the target circle and the
// item labels that they show through it; on white it is a light grey.
constexpr quint32 kBandFill = 0x00808080;
constexpr double kBandOpacity = 0.28;
constexpr quint32 kBandMedian = 0x00909090; // and the legend's text
// The swatch of the band's legend entry reaches this far above and below its line.
constexpr double kBandSwatchHalf = 0.06;
// The reference row's line: a grey darker than the band's, so that it reads over it.
constexpr quint32 kReferenceColor = 0x00606060;
// A kept-apart label's box counts as inside the picture this near its edge.
constexpr double kOnEdge = 1e-6;
// The legend's white backing reaches this far beyond its lines and texts.
constexpr double kLegendMargin = 0.05;
// The report's title shrinks by this many points at a time until it fits.
constexpr double kTitleSizeStep = 0.5;

float toSingle(double v)
{
    return float(v);
}

// Each level over its goal, times r, read as the values are: in single precision. A
// higher-is-better item's is its goal over the level, as its values' are.
std::vector<float> levelRadii(const TargetSet &set, QString ItemTargets::*text, int r)
{
    std::vector<float> radii;
    radii.reserve(set.items.size());
    for (const ItemTargets &item : set.items) {
        const float level = toSingle(leadingNumberValue(item.*text));
        const double goal = leadingNumberValue(item.goal);
        const bool higher = item.direction == ItemDirection::HigherIsBetter;
        radii.push_back(
            toSingle(higher ? goal / double(level) * double(r) : double(level) / goal * double(r)));
    }
    return radii;
}

// One entry of the item-label table: the whole text at (x, y), or, with a step, the
// text one character at a time, character k at (x + k·dx, y + k·dy).
struct ItemLabel
{
    const char *text;
    double x;
    double y;
    double dx;
    double dy;
    bool perCharacter;
};

constexpr ItemLabel kItemLabels[] = {
    { "未経産牛初回", 0.5, 0.4, 0, 0, false },
    { "受精月齢", 0.5, 0.2, 0, 0, false },
    { "平", 1.1, 1.4, 0, 0, false },
    { "均", 0.92, 1.25, 0, 0, false },
    { "搾", 0.75, 1.1, 0, 0, false },
    { "乳", 0.59, 0.95, 0, 0, false },
    { "日", 0.43, 0.78, 0, 0, false },
    { "数", 0.25, 0.6, 0, 0, false },
    { "平均乾乳日数", -0.2, 1.8, 0, -0.2, true },
    { "平", -1.25, 1.4, 0, 0, false },
    { "均", -1.07, 1.25, 0, 0, false },
    { "分", -0.9, 1.1, 0, 0, false },
    { "娩", -0.75, 0.95, 0, 0, false },
    { "間", -0.58, 0.78, 0, 0, false },
    { "隔", -0.4, 0.6, 0, 0, false },
    { "平均初産月齢", -1.8, 0.2, 0, 0, false },
    { "平均空胎日数", -0.4, -0.1, -0.2, -0.2, true },
    { "受胎までに要した", -0.2, -0.2, 0, -0.2, true },
    { "平均受精回数", -0.4, -0.6, 0, -0.2, true },
    { "分娩後初回", 0.5, -0.1, 0.2, -0.2, true },
    { "受精平均日数", 0.3, -0.1, 0.2, -0.2, true },
};

// The title no wider than `room`: at the value labels' size when it fits, else as much
// smaller as it needs down to the least title size, and cut there. Leaves the picture's
// font at the size it is drawn in.
QString fittedTitle(Surface &picture, const QString &title, double room)
{
    double size = kValueFontSize;
    picture.setFontSize(size);
    const double width = picture.textSize(title).width();
    if (width <= room)
        return title;
    constexpr double kLeast = RadarChart::kLeastTitleSize;
    size = std::max(kLeast, std::floor(size * room / width / kTitleSizeStep) * kTitleSizeStep);
    picture.setFontSize(size);
    while (size > kLeast && picture.textSize(title).width() > room) {
        size = std::max(kLeast, size - kTitleSizeStep);
        picture.setFontSize(size);
    }
    return cutToWidth(picture, title, room);
}

} // namespace

ChartInputs ChartInputs::of(const HerdInputs &herd, const TargetSet &set)
{
    return ChartInputs{ herd, set, buildItemHeaders() };
}

Assessment ChartInputs::assessment(size_t set) const
{
    if (targetSet.ownItems())
        return assess(ownValues[set], targetSet, itemHeaders);
    return assess(dataSets[set].values, targetSet, itemHeaders);
}

std::vector<QString> ChartInputs::goals() const
{
    std::vector<QString> texts;
    for (const ItemTargets &item : targetSet.items)
        texts.push_back(item.goal);
    return texts;
}

bool chartInputsComplete(const ChartInputs &inputs)
{
    return !firstMissingValue(inputs);
}

std::optional<MissingValue> firstMissingValue(const ChartInputs &inputs)
{
    for (size_t k = 0; k < inputs.dataSets.size(); ++k) {
        if (!inputs.dataSets[k].on)
            continue;
        if (const int item = inputs.assessment(k).firstUnfilled(); item >= 0)
            return MissingValue{ k, item };
    }
    return std::nullopt;
}

float RadarChart::spokeAngle(int item, int count)
{
    // The eight items' spokes are the item table's, i × 45 degrees.
    const double degrees
        = count == kItemCount ? double(itemTable().at(item).spokeDegrees) : double(item) * 360.0 / count;
    const float product = toSingle(degrees * double(kSinglePi));
    return toSingle(double(product) / 180.0);
}

std::pair<float, float> RadarChart::spokePoint(int item, float radius, int count)
{
    const double theta = spokeAngle(item, count);
    return { toSingle(double(radius) * std::cos(theta)), toSingle(double(radius) * std::sin(theta)) };
}

bool LevelKind::inSet(const TargetSet &set) const
{
    return std::any_of(set.items.begin(), set.items.end(),
        [this](const ItemTargets &item) { return !(item.*text).isEmpty(); });
}

const std::array<LevelKind, 2> &levelKinds()
{
    // The lower limit's own pattern tells it from the intervention level in the one orange.
    static const std::array<LevelKind, 2> kinds{ {
        { &ItemTargets::intervention, Surface::Dashed, interventionWord },
        { &ItemTargets::lower, Surface::DashDot, lowerWord },
    } };
    return kinds;
}

void RadarChart::DrawChart(
    Surface &picture, const ChartInputs &inputs, const Warn &warn, const Options &options)
{
    m_options = options;
    m_options.separateLabels = options.separateLabels || inputs.separateLabels;
    m_count = inputs.itemCount();
    sngValue.assign(size_t(m_count), 0);
    sngRadius.assign(size_t(m_count), 0);
    m_obstacles.clear();
    m_titleBox.reset();
    picture.clear();
    picture.setFillStyle(Surface::FillTransparent);
    picture.setLineStyle(Surface::Solid);

    state.intMaxVar = kMaxVar;
    state.intR = kR;
    state.intAxisWidth = kAxisWidth;
    state.intGraphWidth = kGraphWidth;
    state.intLineStyle = Surface::Solid;
    state.lngTitleColor = palette::kBlack;
    state.lngAxisColor = palette::kBlack;
    state.lngCircleColor = palette::kGreen;

    const double maxVar = state.intMaxVar;
    picture.setScale(toSingle(-maxVar), toSingle(maxVar), toSingle(maxVar), toSingle(-maxVar));

    if (m_options.separateLabels)
        FindEdgeArrows(inputs);
    DrawTitle(picture, inputs);
    if (!options.reportFrame)
        DrawLegend(picture, inputs);
    if (inputs.itemLabels) {
        if (m_count == kItemCount)
            DrawItemLabels(picture);
        else
            DrawOwnItemLabels(picture, inputs);
    }
    DrawAxes(picture);
    if (options.band)
        DrawPeerBand(picture, *options.band);
    DrawLevels(picture, inputs);
    if (options.reference)
        DrawReference(picture, *options.reference);
    if (options.reportFrame) {
        // Over the axes, the band, the levels and the reference, so that none of them
        // crosses a text.
        DrawLegend(picture, inputs);
        picture.setFontSize(kValueFontSize);
    }
    DrawDataSets(picture, inputs, warn);
}

void RadarChart::DrawTitle(Surface &picture, const ChartInputs &inputs)
{
    if (inputs.title.isEmpty())
        return;
    const double maxVar = state.intMaxVar;
    const float x = toSingle(0.1 - maxVar);
    const float y = toSingle(maxVar - 0.1);
    QString text = shortText(inputs.title, kLongestNameText);
    if (m_options.reportFrame) {
        const bool legend = !inputs.dataSets[0].legend.isEmpty();
        const double end = legend ? double(kLegendLineLeft) : maxVar;
        text = fittedTitle(picture, text, end - kTitleGap - double(x));
    }
    picture.setCurrentPoint(x, y);
    picture.setFontUnderline(true);
    picture.setTextColor(state.lngTitleColor);
    NoteText(picture, x, y, text);
    if (m_count != kItemCount) {
        const QSizeF size = picture.textSize(text);
        m_titleBox = LabelBox{ double(x), double(y), double(x) + size.width(), double(y) - size.height() };
    }
    picture.print(text);
    picture.setFontUnderline(false);
    if (m_options.reportFrame)
        picture.setFontSize(kValueFontSize);
}

// The target's line, then a line with a dot for each data set that is on and has a
// legend. Without graph 1's legend there is no legend at all.
struct RadarChart::LegendEntry
{
    double height;
    quint32 color;
    QString text;
    bool dot;
    std::optional<int> lineStyle; // set before the entry's line
    bool swatch; // the band's, under the line
};

std::vector<RadarChart::LegendEntry> RadarChart::LegendEntries(const ChartInputs &inputs) const
{
    std::vector<LegendEntry> entries;
    if (inputs.dataSets[0].legend.isEmpty())
        return entries;
    const double maxVar = state.intMaxVar;
    double lastDrop = 0.2;
    // Solid as the goal circle, whatever the levels drawn before a report's legend left.
    entries.push_back({ maxVar - lastDrop, state.lngCircleColor, goalWord(), false, Surface::Solid, false });
    for (size_t k = 0; k < inputs.dataSets.size(); ++k) {
        const DataSetSlot &set = inputs.dataSets[k];
        if (!set.on || set.legend.isEmpty())
            continue;
        const DataSetStyle &style = kDataSetStyles[k];
        entries.push_back({ maxVar - style.legendDrop, style.color, shortText(set.legend, kLongestPeriodText),
            true, style.lineStyle, false });
        lastDrop = style.legendDrop;
    }
    // The first level's entry stands in graph 2's place or below it, the next one step
    // further down, each drawn as its line is.
    const DataSetSlot &graph2 = inputs.dataSets[1];
    const bool graph2Shown = graph2.on && !graph2.legend.isEmpty();
    double levelDrop = graph2Shown ? kLevelLegendDropBelowGraph2 : kLevelLegendDrop;
    for (const LevelKind &kind : levelKinds()) {
        if (!kind.inSet(inputs.targetSet))
            continue;
        lastDrop = levelDrop;
        entries.push_back({ maxVar - lastDrop, palette::kOrange, kind.word(), false, kind.lineStyle, false });
        levelDrop += kLevelLegendStep;
    }
    if (m_options.band != nullptr) {
        lastDrop += kBandLegendStep;
        entries.push_back({ maxVar - lastDrop, kBandMedian, QStringLiteral("他牧場（中央50%）"), false,
            Surface::Solid, true });
    }
    if (m_options.reference) {
        lastDrop += kReferenceLegendStep;
        entries.push_back({ maxVar - lastDrop, kReferenceColor,
            shortText(m_options.reference->name, kLongestReferenceName), false, Surface::DashDot, false });
    }
    return entries;
}

namespace {

// Where a legend entry's text starts: beside its line, a little above it.
constexpr double kLegendTextGap = 0.05;
float legendTextY(double height)
{
    return toSingle(double(toSingle(height)) + kLegendTextGap);
}

} // namespace

RadarChart::LabelBox RadarChart::LegendBox(Surface &picture, std::vector<LegendEntry> &entries) const
{
    // Texts stop at the picture's edge.
    const double maxVar = state.intMaxVar;
    const float textX = toSingle(double(kLegendLineRight) + kLegendTextGap);
    picture.setFontSize(kSmallFontSize);
    double right = kLegendLineRight;
    double bottom = maxVar;
    for (LegendEntry &e : entries) {
        e.text = cutToWidth(picture, e.text, maxVar - double(textX));
        const QSizeF size = picture.textSize(e.text);
        right = std::max(right, double(textX) + size.width());
        bottom
            = std::min({ bottom, double(legendTextY(e.height)) - size.height(), e.height - kBandSwatchHalf });
    }
    const double left = double(kLegendLineLeft) - kLegendMargin;
    const double top = std::min(maxVar, double(legendTextY(entries.front().height)) + kLegendMargin);
    return { left, top, std::min(maxVar, right + kLegendMargin), bottom - kLegendMargin };
}

void RadarChart::DrawLegend(Surface &picture, const ChartInputs &inputs)
{
    std::vector<LegendEntry> entries = LegendEntries(inputs);
    if (entries.empty())
        return;
    picture.setFillStyle(Surface::FillSolid);
    picture.setFontSize(kSmallFontSize);
    const float dotRadius = toSingle(double(state.intR) / 40.0);
    if (m_options.reportFrame) {
        // A white backing under the whole legend.
        const LabelBox box = LegendBox(picture, entries);
        picture.fillPolygon({ { box.left, box.top }, { box.right, box.top }, { box.right, box.bottom },
                                { box.left, box.bottom } },
            palette::kWhite, 1.0);
    }
    for (const LegendEntry &e : entries) {
        const float y = toSingle(e.height);
        if (e.swatch) {
            // A swatch of the band with its median across it.
            picture.fillPolygon({ { kLegendLineLeft, e.height + kBandSwatchHalf },
                                    { kLegendLineRight, e.height + kBandSwatchHalf },
                                    { kLegendLineRight, e.height - kBandSwatchHalf },
                                    { kLegendLineLeft, e.height - kBandSwatchHalf } },
                kBandFill, kBandOpacity);
        }
        if (e.lineStyle)
            picture.setLineStyle(*e.lineStyle);
        picture.line(kLegendLineLeft, y, kLegendLineRight, y, e.color);
        picture.setCurrentPoint(
            toSingle(double(picture.currentX()) + 0.05), toSingle(double(picture.currentY()) + 0.05));
        picture.setTextColor(e.color);
        NoteText(picture, picture.currentX(), picture.currentY(), e.text);
        picture.print(e.text);
        if (e.dot) {
            picture.setFillColor(e.color);
            picture.circle(1.5F, y, dotRadius, e.color);
        }
    }
}

// One polygon from the third quartiles around the spokes and back along the first
// quartiles, the two rings joined at the first spoke, so that the fill has no seams and
// leaves the middle open. Spokes without quartiles are passed over.
void RadarChart::DrawPeerBand(Surface &picture, const PeerBand &band)
{
    QList<QPointF> outer;
    QList<QPointF> inner;
    QList<QPointF> median;
    const double r = state.intR;
    const int count = m_count;
    const auto at = [count](int item, double radius) {
        const auto [x, y] = spokePoint(item, toSingle(radius), count);
        return QPointF(x, y);
    };
    for (int i = 0; i < count; ++i) {
        if (!band[i])
            continue;
        outer.append(at(i, r * band[i]->third));
        inner.append(at(i, r * band[i]->first));
        median.append(at(i, r * band[i]->median));
    }
    if (outer.size() < 3)
        return;
    QList<QPointF> polygon = outer;
    polygon.append(outer.first());
    polygon.append(inner.first());
    for (qsizetype k = inner.size() - 1; k >= 0; --k)
        polygon.append(inner[k]);
    picture.fillPolygon(polygon, kBandFill, kBandOpacity);

    picture.setLineStyle(Surface::Solid);
    picture.setLineWidth(1);
    for (qsizetype k = 0; k < median.size(); ++k) {
        const QPointF &from = median[k];
        const QPointF &to = median[(k + 1) % median.size()];
        picture.line(float(from.x()), float(from.y()), float(to.x()), float(to.y()), kBandMedian);
    }
}

void RadarChart::DrawReference(Surface &picture, const ChartReference &reference)
{
    QList<QPointF> points;
    for (int i = 0; i < m_count && i < int(reference.ratios.size()); ++i) {
        const std::optional<double> &ratio = reference.ratios[size_t(i)];
        if (!ratio || !std::isfinite(*ratio))
            continue;
        const auto [x, y] = spokePoint(i, toSingle(double(state.intR) * *ratio), m_count);
        points.append(QPointF(x, y));
    }
    if (points.size() < 2)
        return;
    picture.setLineStyle(Surface::DashDot);
    picture.setLineWidth(1);
    // A closed ring where it has three spokes or more; two values are one line.
    const qsizetype segments = points.size() < 3 ? 1 : points.size();
    for (qsizetype k = 0; k < segments; ++k) {
        const QPointF &from = points[k];
        const QPointF &to = points[(k + 1) % points.size()];
        picture.line(float(from.x()), float(from.y()), float(to.x()), float(to.y()), kReferenceColor);
    }
    picture.setLineStyle(Surface::Solid);
}

// The target circle, then the axes. The vertical axis stops short of the title; the
// diagonals run from one item's spoke end to the opposite item's.
void RadarChart::DrawAxes(Surface &picture)
{
    const double maxVar = state.intMaxVar;
    picture.setLineStyle(Surface::Solid);
    picture.setFillStyle(Surface::FillTransparent);
    picture.setFontSize(kValueFontSize);
    picture.setLineWidth(state.intAxisWidth);

    picture.circle(0, 0, toSingle(double(state.intR)), state.lngCircleColor);

    if (m_count != kItemCount) {
        // One spoke per item from the centre.
        for (int i = 0; i < m_count; ++i) {
            const auto [x, y] = spokePoint(i, toSingle(kSpokeEnd), m_count);
            picture.line(0, 0, x, y, state.lngAxisColor);
        }
        return;
    }
    picture.line(0, toSingle(maxVar - 0.5), 0, toSingle(-maxVar), state.lngAxisColor);
    picture.line(toSingle(-maxVar), 0, toSingle(maxVar), 0, state.lngAxisColor);
    const auto spokeEnd = [maxVar](int item) {
        const double radians = double(itemTable().at(item).spokeDegrees) * std::numbers::pi / 180.0;
        return std::pair{ toSingle(maxVar * std::cos(radians)), toSingle(maxVar * std::sin(radians)) };
    };
    const auto diagonal = [&](int from, int to) {
        const auto [x1, y1] = spokeEnd(from);
        const auto [x2, y2] = spokeEnd(to);
        picture.line(x1, y1, x2, y2, state.lngAxisColor);
    };
    diagonal(3, 7);
    diagonal(1, 5);
}

// A tick across the spoke at each level, and a line from each level to the same kind
// of level on the next spoke (item 7's next is item 0), so that a band of levels reads
// as a ring around the goals.
void RadarChart::DrawLevels(Surface &picture, const ChartInputs &inputs)
{
    const TargetSet &set = inputs.targetSet;
    if (!set.hasLevels())
        return;
    picture.setLineWidth(kLevelWidth);
    const int count = m_count;
    for (const LevelKind &kind : levelKinds()) {
        picture.setLineStyle(kind.lineStyle);
        const std::vector<float> radii = levelRadii(set, kind.text, state.intR);
        std::vector<std::optional<std::pair<float, float>>> points(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i) {
            if ((set.items[size_t(i)].*kind.text).isEmpty())
                continue;
            const auto [x, y] = spokePoint(i, radii[i], count);
            points[i] = std::pair{ x, y };
            // Across the spoke: along (-sin, cos) of its angle, half the tick each way.
            const double theta = spokeAngle(i, count);
            const double dx = -kLevelTick / 2 * std::sin(theta);
            const double dy = kLevelTick / 2 * std::cos(theta);
            picture.line(toSingle(double(x) - dx), toSingle(double(y) - dy), toSingle(double(x) + dx),
                toSingle(double(y) + dy), palette::kOrange);
        }
        for (int i = 0; i < count; ++i) {
            const auto &from = points[i];
            const auto &to = points[(i + 1) % count];
            if (from && to)
                picture.line(from->first, from->second, to->first, to->second, palette::kOrange);
        }
    }
}

void RadarChart::DrawDataSets(Surface &picture, const ChartInputs &inputs, const Warn &warn)
{
    for (size_t k = 0; k < inputs.dataSets.size(); ++k) {
        const DataSetSlot &set = inputs.dataSets[k];
        if (!set.on)
            continue;
        state.intLineStyle = std::int16_t(kDataSetStyles[k].lineStyle);
        state.lngGraphColor = kDataSetStyles[k].color;
        const Assessment assessment = inputs.assessment(k);
        sngValue = assessment.numbers();
        DrawGraph(picture, inputs, warn, assessment);
    }
}

void RadarChart::DrawItemLabels(Surface &picture)
{
    picture.setTextColor(palette::kBlack);
    picture.setFontSize(kSmallFontSize);
    for (const ItemLabel &label : kItemLabels) {
        const QString text = QString::fromUtf8(label.text);
        if (!label.perCharacter) {
            picture.setCurrentPoint(toSingle(label.x), toSingle(label.y));
            NoteText(picture, picture.currentX(), picture.currentY(), text);
            picture.print(text);
            continue;
        }
        for (qsizetype k = 0; k < text.size(); ++k) {
            picture.setCurrentPoint(
                toSingle(label.x + label.dx * double(k)), toSingle(label.y + label.dy * double(k)));
            NoteText(picture, picture.currentX(), picture.currentY(), text.mid(k, 1));
            picture.print(text.mid(k, 1));
        }
    }
}

void RadarChart::DrawGraph(
    Surface &picture, const ChartInputs &inputs, const Warn &warn, const Assessment &assessment)
{
    const quint32 color = state.lngGraphColor;
    picture.setLineWidth(state.intGraphWidth);
    picture.setLineStyle(state.intLineStyle);
    picture.setFillStyle(Surface::FillSolid);
    picture.setTextColor(color);
    picture.setFillColor(color);

    const double r = state.intR;
    sngRadius = assessment.radii();

    const float markerRadius = toSingle(r / 40.0);
    if (m_count != kItemCount) {
        // Every item of a set's own has a value: one closed line through all the points.
        std::vector<std::pair<float, float>> points;
        points.reserve(size_t(m_count));
        for (int i = 0; i < m_count; ++i)
            points.push_back(spokePoint(i, sngRadius[size_t(i)], m_count));
        picture.setCurrentPoint(points.back().first, points.back().second);
        for (int i = 0; i < m_count; ++i) {
            const auto [px, py] = points[size_t(i)];
            picture.lineTo(px, py, color);
            DrawValueLabel(picture, inputs.valueLabels, i, px, py);
            picture.circle(px, py, markerRadius, color);
        }
        if (const QString text = assessment.warningText(); !text.isEmpty() && warn)
            warn(text);
        return;
    }
    std::array<float, kItemCount> x{};
    std::array<float, kItemCount> y{};
    for (int i = 1; i < kItemCount; ++i)
        std::tie(x[i], y[i]) = spokePoint(i, sngRadius[i]);

    const float r0 = sngRadius[0];
    if (r0 != 0) {
        DrawValueLabel(picture, inputs.valueLabels, 0, r0, 0);
        picture.circle(r0, 0, markerRadius, color);
    } else {
        picture.setCurrentPoint(x[1], y[1]);
    }

    for (int i = 1; i < kItemCount; ++i) {
        picture.lineTo(x[i], y[i], color);
        DrawValueLabel(picture, inputs.valueLabels, i, x[i], y[i]);
        picture.circle(x[i], y[i], markerRadius, color);
    }

    if (r0 != 0)
        picture.lineTo(r0, 0, color);

    // The levels' lines follow the problem warning in the same box, or make one alone.
    if (const QString text = assessment.warningText(); !text.isEmpty() && warn)
        warn(text);
}

namespace {

using LabelBox = RadarChart::LabelBox;

// The arrow of a point beyond the picture: its tip where the spoke, walked outward
// along (c, s), leaves the picture, and its base's two corners.
struct EdgeArrow
{
    QPointF tip;
    QPointF left;
    QPointF right;

    double minX() const { return std::min({ tip.x(), left.x(), right.x() }); }
    double maxX() const { return std::max({ tip.x(), left.x(), right.x() }); }
    double minY() const { return std::min({ tip.y(), left.y(), right.y() }); }
    double maxY() const { return std::max({ tip.y(), left.y(), right.y() }); }
    LabelBox bounds() const { return { minX(), maxY(), maxX(), minY() }; }
};

// Outward along item i's spoke, towards its point (x, y): a value below 0 lies on the
// far side of the centre.
QPointF outwardOf(int item, int count, float x, float y)
{
    const double theta = RadarChart::spokeAngle(item, count);
    const double sign = double(x) * std::cos(theta) + double(y) * std::sin(theta) < 0 ? -1.0 : 1.0;
    return { sign * std::cos(theta), sign * std::sin(theta) };
}

bool beyondPicture(float x, float y, double maxVar)
{
    return std::fabs(x) > maxVar || std::fabs(y) > maxVar;
}

EdgeArrow edgeArrow(double c, double s, double maxVar)
{
    const double edge = maxVar / std::max(std::fabs(c), std::fabs(s));
    const QPointF tip(edge * c, edge * s);
    const QPointF base(tip.x() - RadarChart::kArrowLength * c, tip.y() - RadarChart::kArrowLength * s);
    const QPointF across(-s * RadarChart::kArrowWidth / 2, c * RadarChart::kArrowWidth / 2);
    return { tip, base + across, base - across };
}

// The label of an edge arrow: flush with the edge the tip is on, beside the arrow
// towards the middle of that edge (right of it, or above it, at the middle itself); a
// corner counts as the top or bottom edge. `step` becomes the way along the edge it
// steps on, as its spoke leaves the picture there.
LabelBox edgeLabelBox(const EdgeArrow &arrow, double c, double s, double maxVar, QSizeF size, QPointF &step)
{
    constexpr double kStep = RadarChart::kLabelStep;
    constexpr double kGap = RadarChart::kArrowLabelGap;
    LabelBox box;
    if (std::fabs(s) >= std::fabs(c) - kOnEdge) {
        box.top = s > 0 ? maxVar : -maxVar + size.height();
        const bool toLeft = arrow.tip.x() > kOnEdge;
        box.left = toLeft ? arrow.minX() - kGap - size.width() : arrow.maxX() + kGap;
        step = QPointF(toLeft ? -kStep : kStep, 0);
    } else {
        box.left = c > 0 ? maxVar - size.width() : -maxVar;
        const bool below = arrow.tip.y() > kOnEdge;
        box.top = below ? arrow.minY() - kGap : arrow.maxY() + kGap + size.height();
        step = QPointF(0, below ? -kStep : kStep);
    }
    return box;
}

bool insidePicture(const LabelBox &box, double maxVar)
{
    const double edge = maxVar + kOnEdge;
    return box.left >= -edge && box.right <= edge && box.top <= edge && box.bottom >= -edge;
}

LabelBox shifted(const LabelBox &box, QPointF step, int n)
{
    const double dx = n * step.x();
    const double dy = n * step.y();
    return { box.left + dx, box.top + dy, box.right + dx, box.bottom + dy };
}

// `box` moved by whole steps into the picture, for a text no place along its spoke holds.
LabelBox clampedInto(LabelBox box, double maxVar)
{
    const double dx = std::max(0.0, -maxVar - box.left) - std::max(0.0, box.right - maxVar);
    const double dy = std::max(0.0, -maxVar - box.bottom) - std::max(0.0, box.top - maxVar);
    return { box.left + dx, box.top + dy, box.right + dx, box.bottom + dy };
}

// A label's place: its own, else the first one step after another outward that is
// clear of every obstacle, until it would leave the picture, then inward; where none is
// clear, the one of the least overlap inside the picture.
LabelBox placedLabel(const LabelBox &own, QPointF step, const std::vector<LabelBox> &obstacles, double maxVar)
{
    // Enough steps to cross the picture from corner to corner.
    const int mostSteps = int(std::ceil(4 * maxVar / RadarChart::kLabelStep)) + 1;
    std::optional<LabelBox> best;
    double least = 0;
    const auto clear = [&](const LabelBox &box) {
        double overlap = 0;
        for (const LabelBox &obstacle : obstacles)
            overlap += overlapArea(box, obstacle);
        if (!best || overlap < least) {
            best = box;
            least = overlap;
        }
        return overlap == 0;
    };
    if (insidePicture(own, maxVar) && clear(own))
        return own;
    for (int n = 1; n <= mostSteps; ++n) {
        const LabelBox box = shifted(own, step, n);
        if (!insidePicture(box, maxVar))
            break;
        if (clear(box))
            return box;
    }
    bool entered = insidePicture(own, maxVar);
    for (int n = 1; n <= mostSteps; ++n) {
        const LabelBox box = shifted(own, step, -n);
        if (!insidePicture(box, maxVar)) {
            if (entered)
                break;
            continue;
        }
        entered = true;
        if (clear(box))
            return box;
    }
    return best ? *best : clampedInto(own, maxVar);
}

} // namespace

void RadarChart::NoteText(Surface &picture, float x, float y, const QString &text)
{
    if (!m_options.separateLabels)
        return;
    const QSizeF size = picture.textSize(text);
    m_obstacles.push_back({ double(x), double(y), double(x) + size.width(), double(y) - size.height() });
}

void RadarChart::FindEdgeArrows(const ChartInputs &inputs)
{
    const double maxVar = state.intMaxVar;
    for (size_t k = 0; k < inputs.dataSets.size(); ++k) {
        if (!inputs.dataSets[k].on)
            continue;
        const std::vector<float> radii = inputs.assessment(k).radii();
        const bool eight = m_count == kItemCount;
        for (int i = 0; i < m_count; ++i) {
            if (eight && i == 0 && radii[0] == 0)
                continue; // no point, no arrow
            const auto [x, y]
                = eight && i == 0 ? std::pair{ radii[0], 0.0F } : spokePoint(i, radii[size_t(i)], m_count);
            if (!beyondPicture(x, y, maxVar))
                continue;
            const QPointF out = outwardOf(i, m_count, x, y);
            m_obstacles.push_back(edgeArrow(out.x(), out.y(), maxVar).bounds());
        }
    }
}

void RadarChart::DrawValueLabel(Surface &picture, bool valueLabels, int item, float x, float y)
{
    const auto [offsetX, offsetY] = valueLabelOffset(item);
    if (!m_options.separateLabels) {
        if (valueLabels) {
            picture.setCurrentPoint(toSingle(double(x) + offsetX), toSingle(double(y) + offsetY));
            picture.print(printForm(sngValue[item]));
        }
        return;
    }
    const double maxVar = state.intMaxVar;
    const bool beyond = beyondPicture(x, y, maxVar);
    const QPointF out = outwardOf(item, m_count, x, y);
    const double c = out.x();
    const double s = out.y();
    const EdgeArrow arrow = edgeArrow(c, s, maxVar);
    if (beyond)
        picture.fillPolygon({ arrow.tip, arrow.left, arrow.right }, state.lngGraphColor, 1.0);
    if (!valueLabels)
        return;

    const QString text = printForm(sngValue[item]);
    const QSizeF size = picture.textSize(text);
    QPointF step(kLabelStep * c, kLabelStep * s);
    LabelBox box;
    if (beyond) {
        box = edgeLabelBox(arrow, c, s, maxVar, size, step);
    } else {
        box.left = double(x) + offsetX;
        box.top = double(y) + offsetY;
    }
    box.right = box.left + size.width();
    box.bottom = box.top - size.height();
    box = placedLabel(box, step, m_obstacles, maxVar);
    m_obstacles.push_back(box);
    picture.setCurrentPoint(toSingle(box.left), toSingle(box.top));
    picture.print(text);
}

std::pair<double, double> RadarChart::valueLabelOffset(int item) const
{
    if (m_count == kItemCount)
        return { dblLabelX[size_t(item)], dblLabelY[size_t(item)] };
    // Of other counts, beside the point on the spoke's outer side: a label's box hangs
    // below its top-left corner.
    const double theta = spokeAngle(item, m_count);
    constexpr double kBeside = 0.1;
    constexpr double kLabelWidth = 0.4; // about a value's width at the value labels' size
    constexpr double kLabelHeight = 0.3;
    const double c = std::cos(theta);
    const double s = std::sin(theta);
    return { c < -kOnEdge ? -kBeside - kLabelWidth : kBeside,
        s < -kOnEdge ? -kBeside : kBeside + kLabelHeight };
}

void RadarChart::DrawOwnItemLabels(Surface &picture, const ChartInputs &inputs)
{
    std::vector<LabelBox> avoid;
    if (m_titleBox)
        avoid.push_back(*m_titleBox);
    std::vector<LegendEntry> entries = LegendEntries(inputs);
    if (!entries.empty())
        avoid.push_back(LegendBox(picture, entries));
    QStringList names;
    for (int i = 0; i < m_count; ++i)
        names.append(inputs.targetSet.itemName(i));
    const double maxVar = state.intMaxVar;
    const SpokeLabelFrame frame{ double(state.intR), { -maxVar, maxVar, maxVar, -maxVar }, kSmallFontSize };
    picture.setFontSize(kSmallFontSize);
    const std::vector<SpokeLabel> labels = placeSpokeLabels(picture, names, avoid, frame);
    picture.setTextColor(palette::kBlack);
    for (const SpokeLabel &label : labels) {
        picture.setFontSize(label.fontSize);
        for (qsizetype k = 0; k < label.lines.size(); ++k) {
            const float x = toSingle(label.x);
            const float y = toSingle(label.y - double(k) * label.lineHeight());
            picture.setCurrentPoint(x, y);
            NoteText(picture, x, y, label.lines[k]);
            picture.print(label.lines[k]);
        }
    }
    picture.setFontSize(kSmallFontSize);
}

} // namespace velmorquin
