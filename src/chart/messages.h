#pragma once

#include <QString>

// Every sentence the chart layer puts before the user: the draw command's refusal and
// the warnings beside the chart. A new one goes here.
namespace velmorquin {

// The draw command's refusal.
QString missingValueMessage();

// The warning box: the items beyond twice their target, one a line, then this ending,
// whose two lines are split by `lineBreak`.
QString seriousProblemEnding(QChar lineBreak);

// A value against a target set's levels; `head` is the item's header and its value.
QString aboveInterventionMessage(const QString &head, const QString &level);
QString belowLowerMessage(const QString &head, const QString &level);
// A higher-is-better value below its intervention level, and below half its goal.
QString belowInterventionMessage(const QString &head, const QString &level);
QString belowHalfGoalMessage(const QString &head, const QString &goal);

} // namespace velmorquin
