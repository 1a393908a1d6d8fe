#include "assessment.h"

#include "chart/messages.h"
#include "chart/radarchart.h"
#include "items/leadingnumber.h"
#include "items/numbertext.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace velmorquin {

namespace {

// A value or a level as the value labels write it, without their blanks.
QString labelText(float value)
{
    return printForm(double(value)).trimmed();
}

// What ranks an item and says whether it got better, relative to its goal. Below a lower
// limit a lower value is worse the further it is from the limit; the step up at the
// limit is meant: a value just under it is already a problem.
double measureOf(float value, double goal, const ItemTargets &targets)
{
    const double v = value;
    if (targets.direction == ItemDirection::NearerIsBetter)
        return std::abs(v - goal) / goal;
    if (targets.direction == ItemDirection::HigherIsBetter) {
        // No rate is worse than none: 0 or below ranks last.
        return v > 0 ? goal / v : std::numeric_limits<double>::infinity();
    }
    if (!targets.lower.isEmpty()) {
        const double lower = leadingNumberValue(targets.lower);
        if (v < lower)
            return 1 + (lower - v) / goal;
    }
    return v / goal;
}

} // namespace

ValueReading readValue(const QString &text)
{
    return { leadingNumber(text) };
}

bool ValueReading::tooLarge() const
{
    return number && !fitsSingle(*number);
}

QString Assessment::warningText() const
{
    QStringList lines = levelLines;
    if (!problemWarning.isEmpty())
        lines.prepend(problemWarning);
    return lines.join(QLatin1Char('\r'));
}

std::vector<float> Assessment::numbers() const
{
    std::vector<float> out;
    out.reserve(items.size());
    for (const ItemAssessment &item : items)
        out.push_back(item.number);
    return out;
}

std::vector<float> Assessment::radii() const
{
    std::vector<float> out;
    out.reserve(items.size());
    for (const ItemAssessment &item : items)
        out.push_back(item.radius);
    return out;
}

int Assessment::markedCount() const
{
    int count = 0;
    for (const ItemAssessment &item : items)
        count += item.mark != ItemMark::None ? 1 : 0;
    return count;
}

int Assessment::firstUnfilled() const
{
    for (int i = 0; i < int(items.size()); ++i) {
        if (!items[size_t(i)].optional && !items[size_t(i)].filled)
            return i;
    }
    return -1;
}

QStringList ownItemHeaders(const TargetSet &set)
{
    QStringList headers;
    for (const ItemTargets &item : set.items)
        headers.append(QLatin1Char('[') + item.name + QLatin1Char(']'));
    return headers;
}

namespace {

// An item's number, radius, ratio and measure, and whether it has a value; no mark yet.
ItemAssessment itemFigures(const ValueReading &reading, const ItemTargets &targets, bool own, bool optional)
{
    ItemAssessment item;
    const bool has = reading.number.has_value();
    const double read = has ? *reading.number : 0;
    const double goal = leadingNumberValue(targets.goal);
    // Every coordinate the chart draws is in single precision, and so is the value.
    item.number = float(read);
    // In a set of its own items a rate of 0 is real: only a missing number is missing.
    item.optional = optional;
    item.filled = own ? has : read != 0;
    item.present = own ? has : !item.optional || item.number != 0;
    if (targets.direction == ItemDirection::HigherIsBetter) {
        // A value near 0 puts the point as far as single precision reaches, no further.
        const double far = std::numeric_limits<float>::max();
        item.radius = item.number > 0
            ? float(std::min(goal / double(item.number) * double(RadarChart::kR), far))
            : kFarRadius;
        item.ratio = item.number > 0 ? goal / double(item.number) : double(kFarRadius) / RadarChart::kR;
    } else {
        item.radius = float(double(item.number) / goal * double(RadarChart::kR));
        item.ratio = double(item.number) / goal;
    }
    item.measure = measureOf(item.number, goal, targets);
    return item;
}

// The mark of an item that has a value, its level lines appended to `lines`. A
// higher-is-better item below half its goal is told in words of its own.
ItemMark markOf(
    const ItemAssessment &item, const ItemTargets &targets, const QString &header, QStringList &lines)
{
    const bool higher = targets.direction == ItemDirection::HigherIsBetter;
    const bool beyond = RadarChart::beyondScale(item.radius, RadarChart::kMaxVar);
    const QString head = header + QLatin1Char(' ') + labelText(item.number);
    // Each level in single precision too, before it is compared.
    const float intervention = float(leadingNumberValue(targets.intervention));
    const bool crossed = !targets.intervention.isEmpty()
        && (higher ? item.number < intervention : item.number > intervention);
    const bool below = !targets.lower.isEmpty() && item.number < float(leadingNumberValue(targets.lower));
    if (beyond && higher)
        lines.append(belowHalfGoalMessage(head, labelText(float(leadingNumberValue(targets.goal)))));
    if (crossed) {
        const QString level = labelText(intervention);
        lines.append(higher ? belowInterventionMessage(head, level) : aboveInterventionMessage(head, level));
    }
    if (below)
        lines.append(belowLowerMessage(head, labelText(float(leadingNumberValue(targets.lower)))));

    // Beyond twice the goal (the problem warning's rule) outranks the levels.
    if (beyond)
        return ItemMark::BeyondTwice;
    if (crossed)
        return ItemMark::AboveIntervention;
    if (below)
        return ItemMark::BelowLower;
    return ItemMark::None;
}

} // namespace

Assessment assess(std::span<const QString> texts, const TargetSet &set, const QStringList &headers)
{
    Assessment out;
    const bool own = set.ownItems();
    QString problem;
    out.items.reserve(set.items.size());
    for (int i = 0; i < int(set.items.size()); ++i) {
        const ItemTargets &targets = set.items[size_t(i)];
        const ValueReading reading = size_t(i) < texts.size() ? readValue(texts[size_t(i)]) : ValueReading{};
        ItemAssessment item = itemFigures(reading, targets, own, !own && itemTable()[size_t(i)].optional);
        if (RadarChart::beyondScale(item.radius, RadarChart::kMaxVar)
            && targets.direction != ItemDirection::HigherIsBetter)
            problem += headers.value(i) + QLatin1Char('\r');
        if (item.present)
            item.mark = markOf(item, targets, headers.value(i), out.levelLines);
        out.items.push_back(item);
    }
    if (!problem.isEmpty())
        out.problemWarning = problem + seriousProblemEnding(QLatin1Char('\r'));
    return out;
}

} // namespace velmorquin
