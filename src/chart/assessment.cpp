#include "assessment.h"

#include "chart/messages.h"
#include "chart/radarchart.h"
#include "items/leadingnumber.h"
#include "items/numbertext.h"

#include <cmath>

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

std::array<float, kItemCount> Assessment::numbers() const
{
    std::array<float, kItemCount> out{};
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = items[i].number;
    return out;
}

std::array<float, kItemCount> Assessment::radii() const
{
    std::array<float, kItemCount> out{};
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = items[i].radius;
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
    for (int i = 0; i < kItemCount; ++i) {
        if (!itemTable()[size_t(i)].optional && !items[size_t(i)].filled)
            return i;
    }
    return -1;
}

Assessment assess(
    const std::array<QString, kItemCount> &texts, const TargetSet &set, const QStringList &headers)
{
    Assessment out;
    QString problem;
    for (int i = 0; i < kItemCount; ++i) {
        const ItemTargets &targets = set.items[size_t(i)];
        ItemAssessment &item = out.items[size_t(i)];
        const double read = readValue(texts[size_t(i)]).number.value_or(0);
        const double goal = leadingNumberValue(targets.goal);
        // Every coordinate the chart draws is in single precision, and so is the value.
        item.number = float(read);
        item.filled = read != 0;
        item.present = !itemTable()[size_t(i)].optional || item.number != 0;
        item.radius = float(double(item.number) / goal * double(RadarChart::kR));
        item.ratio = double(item.number) / goal;
        item.measure = measureOf(item.number, goal, targets);

        if (RadarChart::beyondScale(item.radius, RadarChart::kMaxVar))
            problem += headers.value(i) + QLatin1Char('\r');
        if (!item.present)
            continue;

        const QString head = headers.value(i) + QLatin1Char(' ') + labelText(item.number);
        // Each level in single precision too, before it is compared.
        const bool above = !targets.intervention.isEmpty()
            && item.number > float(leadingNumberValue(targets.intervention));
        const bool below = !targets.lower.isEmpty() && item.number < float(leadingNumberValue(targets.lower));
        if (above)
            out.levelLines.append(
                aboveInterventionMessage(head, labelText(float(leadingNumberValue(targets.intervention)))));
        if (below)
            out.levelLines.append(
                belowLowerMessage(head, labelText(float(leadingNumberValue(targets.lower)))));

        // Beyond twice the goal (the problem warning's rule) outranks the levels.
        if (RadarChart::beyondScale(item.radius, RadarChart::kMaxVar))
            item.mark = ItemMark::BeyondTwice;
        else if (above)
            item.mark = ItemMark::AboveIntervention;
        else if (below)
            item.mark = ItemMark::BelowLower;
    }
    if (!problem.isEmpty())
        out.problemWarning = problem + seriousProblemEnding(QLatin1Char('\r'));
    return out;
}

} // namespace velmorquin
