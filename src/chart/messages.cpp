/*
 * Builds the chart's Japanese sentences; the level messages append to the caller's head a clause
 * quoting the shortened level or goal.
 */
#include "chart/messages.h"
#include "items/shorttext.h"

namespace velmorquin {

QString missingValueMessage()
{
    return QStringLiteral("すべての項目を入力してください。");
}

QString seriousProblemEnding(QChar lineBreak)
{
    return QStringLiteral("が深刻な問題となっています。") + lineBreak
        + QStringLiteral("早急な改善が必要です。");
}

QString aboveInterventionMessage(const QString &head, const QString &level)
{
    // arg() runs on the clause alone, before head is joined, so a %1 inside head stays untouched.
    return head
        + QStringLiteral(" は要注意水準 %1 を超えています。").arg(shortText(level, kLongestMessageText));
}

QString belowInterventionMessage(const QString &head, const QString &level)
{
    return head
        + QStringLiteral(" は要注意水準 %1 を下回っています。").arg(shortText(level, kLongestMessageText));
}

QString belowHalfGoalMessage(const QString &head, const QString &goal)
{
    // The text quotes the whole goal: 40 is named when the value is under 20.
    return head
        + QStringLiteral(" は目標 %1 の半分を下回っています。").arg(shortText(goal, kLongestMessageText));
}

QString belowLowerMessage(const QString &head, const QString &level)
{
    return head + QStringLiteral(" は下限 %1 を下回っています。").arg(shortText(level, kLongestMessageText));
}

} // namespace velmorquin
