/*
 * Compares a data set's values with a target set's levels, giving text lines in one function and
 * one mark per item in another. Both take an empty level as not set and compare strictly, so a
 * value equal to its level passes. Only the marks also look at the goals, through the chart's
 * radii.
 */
#include "levelwarning.h"

#include "chart/messages.h"
#include "chart/radarchart.h"
#include "items/leadingnumber.h"
#include "items/numbertext.h"

namespace velmorquin {

namespace {

QString labelText(float value)
{
    return printForm(double(value)).trimmed();
}

} // namespace

QStringList levelWarningLines(
    const std::array<float, kItemCount> &values, const TargetSet &set, const QStringList &headers)
{
    QStringList lines;
    for (int i = 0; i < kItemCount; ++i) {
        const float value = values[size_t(i)];
        if (i == 0 && value == 0)
            continue;
        const ItemTargets &targets = set.items[size_t(i)];
        const QString head = headers.value(i) + QLatin1Char(' ') + labelText(value);
        if (!targets.intervention.isEmpty()) {
            // Narrowed to float like the value: 0.1 as a float is slightly above 0.1 as a double,
            // so a value equal to its level could otherwise count as above it.
            const auto level = float(leadingNumberValue(targets.intervention));
            if (value > level)
                lines.append(aboveInterventionMessage(head, labelText(level)));
        }
        if (!targets.lower.isEmpty()) {
            const auto level = float(leadingNumberValue(targets.lower));
            if (value < level)
                lines.append(belowLowerMessage(head, labelText(level)));
        }
    }
    return lines;
}

std::array<ItemMark, kItemCount> itemMarks(const std::array<float, kItemCount> &values, const TargetSet &set)
{
    std::array<QString, kItemCount> goals;
    for (int i = 0; i < kItemCount; ++i)
        goals[size_t(i)] = set.items[size_t(i)].goal;
    const auto radii = RadarChart::radiiOf(values, goals, RadarChart::kR);
    // Starts as None throughout, which an item keeps when it is skipped or no test matches.
    std::array<ItemMark, kItemCount> marks{};
    for (int i = 0; i < kItemCount; ++i) {
        const float value = values[size_t(i)];
        if (i == 0 && value == 0)
            continue;
        const ItemTargets &targets = set.items[size_t(i)];
        ItemMark &mark = marks[size_t(i)];
        // The first match wins: with an intervention level of 160, a value of 170 gets
        // AboveIntervention only if its radius is not already beyond the scale.
        if (RadarChart::beyondScale(radii[size_t(i)], RadarChart::kMaxVar))
            mark = ItemMark::BeyondTwice;
        else if (!targets.intervention.isEmpty() && value > float(leadingNumberValue(targets.intervention)))
            mark = ItemMark::AboveIntervention;
        else if (!targets.lower.isEmpty() && value < float(leadingNumberValue(targets.lower)))
            mark = ItemMark::BelowLower;
    }
    return marks;
}

QString markSymbol(ItemMark mark)
{
    switch (mark) {
    case ItemMark::BeyondTwice:
        return QStringLiteral("▲");
    case ItemMark::AboveIntervention:
        return QStringLiteral("△");
    case ItemMark::BelowLower:
        return QStringLiteral("▽");
    case ItemMark::None:
        break;
    }
    return QString();
}

} // namespace velmorquin
