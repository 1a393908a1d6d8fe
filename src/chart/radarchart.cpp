#include "radarchart.h"

#include "items/leadingnumber.h"
#include "items/numbertext.h"
#include "items/palette.h"

#include <cmath>
#include <numbers>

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

float toSingle(double v)
{
    return float(v);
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

} // namespace

ChartInputs ChartInputs::of(const HerdInputs &herd, const TargetSet &set)
{
    return ChartInputs{ herd, set, buildItemHeaders() };
}

std::array<QString, kItemCount> ChartInputs::goals() const
{
    std::array<QString, kItemCount> texts;
    for (int i = 0; i < kItemCount; ++i)
        texts[i] = targetSet.items[i].goal;
    return texts;
}

bool chartInputsComplete(const ChartInputs &inputs)
{
    return !firstMissingValue(inputs);
}

std::optional<MissingValue> firstMissingValue(const ChartInputs &inputs)
{
    for (size_t k = 0; k < inputs.dataSets.size(); ++k) {
        const DataSetSlot &set = inputs.dataSets[k];
        if (!set.on)
            continue;
        for (int i = 1; i < kItemCount; ++i) {
            if (leadingNumberValue(set.values[i]) == 0)
                return MissingValue{ k, i };
        }
    }
    return std::nullopt;
}

QString missingValueMessage()
{
    return QStringLiteral("すべての項目を入力してください。");
}

float RadarChart::spokeAngle(int item)
{
    const float product = toSingle(double(itemTable().at(item).spokeDegrees) * double(kSinglePi));
    return toSingle(double(product) / 180.0);
}

std::array<float, kItemCount> RadarChart::valuesOf(const std::array<QString, kItemCount> &texts)
{
    std::array<float, kItemCount> values{};
    for (int i = 0; i < kItemCount; ++i)
        values[i] = toSingle(leadingNumberValue(texts[i]));
    return values;
}

std::array<float, kItemCount> RadarChart::radiiOf(
    const std::array<float, kItemCount> &values, const std::array<QString, kItemCount> &targets, int r)
{
    std::array<float, kItemCount> radii{};
    for (int i = 0; i < kItemCount; ++i)
        radii[i] = toSingle(double(values[i]) / leadingNumberValue(targets[i]) * double(r));
    return radii;
}

QString RadarChart::problemWarning(
    const std::array<float, kItemCount> &radii, int maxVar, const QStringList &headers)
{
    QString text;
    for (int i = 0; i < kItemCount; ++i) {
        if (beyondScale(radii[i], maxVar))
            text += headers.value(i) + QLatin1Char('\r');
    }
    if (text.isEmpty())
        return text;
    text += QStringLiteral("が深刻な問題となっています。") + QLatin1Char('\r')
        + QStringLiteral("早急な改善が必要です。");
    return text;
}

void RadarChart::DrawChart(Surface &picture, const ChartInputs &inputs, const Warn &warn)
{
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

    DrawTitle(picture, inputs);
    DrawLegend(picture, inputs);
    if (inputs.itemLabels)
        DrawItemLabels(picture);
    DrawAxes(picture);
    DrawDataSets(picture, inputs, warn);
}

void RadarChart::DrawTitle(Surface &picture, const ChartInputs &inputs)
{
    if (inputs.title.isEmpty())
        return;
    const double maxVar = state.intMaxVar;
    picture.setCurrentPoint(toSingle(0.1 - maxVar), toSingle(maxVar - 0.1));
    picture.setFontUnderline(true);
    picture.setTextColor(state.lngTitleColor);
    picture.print(inputs.title);
    picture.setFontUnderline(false);
}

// The target's line, then a line with a dot for each data set that is on and has a
// legend. Without graph 1's legend there is no legend at all.
void RadarChart::DrawLegend(Surface &picture, const ChartInputs &inputs)
{
    if (inputs.dataSets[0].legend.isEmpty())
        return;
    const double maxVar = state.intMaxVar;
    picture.setFillStyle(Surface::FillSolid);
    picture.setFontSize(kSmallFontSize);
    const float dotRadius = toSingle(double(state.intR) / 40.0);
    const auto entry = [&](double height, quint32 color, const QString &text, bool dot) {
        const float y = toSingle(height);
        picture.line(1.25F, y, 1.75F, y, color);
        picture.setCurrentPoint(
            toSingle(double(picture.currentX()) + 0.05), toSingle(double(picture.currentY()) + 0.05));
        picture.setTextColor(color);
        picture.print(text);
        if (dot) {
            picture.setFillColor(color);
            picture.circle(1.5F, y, dotRadius, color);
        }
    };
    entry(maxVar - 0.2, state.lngCircleColor, QStringLiteral("目標"), false);
    for (size_t k = 0; k < inputs.dataSets.size(); ++k) {
        const DataSetSlot &set = inputs.dataSets[k];
        if (!set.on || set.legend.isEmpty())
            continue;
        const DataSetStyle &style = kDataSetStyles[k];
        picture.setLineStyle(style.lineStyle);
        entry(maxVar - style.legendDrop, style.color, set.legend, true);
    }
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

void RadarChart::DrawDataSets(Surface &picture, const ChartInputs &inputs, const Warn &warn)
{
    for (size_t k = 0; k < inputs.dataSets.size(); ++k) {
        const DataSetSlot &set = inputs.dataSets[k];
        if (!set.on)
            continue;
        state.intLineStyle = std::int16_t(kDataSetStyles[k].lineStyle);
        state.lngGraphColor = kDataSetStyles[k].color;
        sngValue = valuesOf(set.values);
        DrawGraph(picture, inputs, warn);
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
            picture.print(text);
            continue;
        }
        for (qsizetype k = 0; k < text.size(); ++k) {
            picture.setCurrentPoint(
                toSingle(label.x + label.dx * double(k)), toSingle(label.y + label.dy * double(k)));
            picture.print(text.mid(k, 1));
        }
    }
}

void RadarChart::DrawGraph(Surface &picture, const ChartInputs &inputs, const Warn &warn)
{
    const quint32 color = state.lngGraphColor;
    picture.setLineWidth(state.intGraphWidth);
    picture.setLineStyle(state.intLineStyle);
    picture.setFillStyle(Surface::FillSolid);
    picture.setTextColor(color);
    picture.setFillColor(color);

    const double r = state.intR;
    sngRadius = radiiOf(sngValue, inputs.goals(), state.intR);

    const float markerRadius = toSingle(r / 40.0);
    std::array<float, kItemCount> x{};
    std::array<float, kItemCount> y{};
    for (int i = 1; i < kItemCount; ++i) {
        const double theta = spokeAngle(i);
        x[i] = toSingle(double(sngRadius[i]) * std::cos(theta));
        y[i] = toSingle(double(sngRadius[i]) * std::sin(theta));
    }

    const float r0 = sngRadius[0];
    if (r0 != 0) {
        if (inputs.valueLabels) {
            picture.setCurrentPoint(toSingle(double(r0) + dblLabelX[0]), toSingle(dblLabelY[0]));
            picture.print(printForm(sngValue[0]));
        }
        picture.circle(r0, 0, markerRadius, color);
    } else {
        picture.setCurrentPoint(x[1], y[1]);
    }

    for (int i = 1; i < kItemCount; ++i) {
        picture.lineTo(x[i], y[i], color);
        if (inputs.valueLabels) {
            picture.setCurrentPoint(
                toSingle(double(x[i]) + dblLabelX[i]), toSingle(double(y[i]) + dblLabelY[i]));
            picture.print(printForm(sngValue[i]));
        }
        picture.circle(x[i], y[i], markerRadius, color);
    }

    if (r0 != 0)
        picture.lineTo(r0, 0, color);

    const QString warning = problemWarning(sngRadius, state.intMaxVar, inputs.itemHeaders);
    if (!warning.isEmpty() && warn)
        warn(warning);
}

} // namespace velmorquin
