/*
 * Turns the values of a report page into its Japanese sentences, headings and titles. Each
 * function depends on its arguments alone, so there is no shared state and no order of calls to
 * keep. Where an enum picks the wording, None gives an empty text, which leaves it to the caller
 * to print nothing.
 */
#include "report/messages.h"

namespace velmorquin {

// The lower-limit mark has one wording whatever `higher` says, because a higher-is-better item has
// no lower limit.
QString markNote(ItemMark mark, bool higher)
{
    switch (mark) {
    case ItemMark::BeyondTwice:
        return markSymbol(mark)
            + (higher ? QStringLiteral("：目標数値の2倍を超える、または半分を下回る項目")
                      : QStringLiteral("：目標数値の2倍を超えている項目"));
    case ItemMark::AboveIntervention:
        return markSymbol(mark)
            + (higher ? QStringLiteral("：要注意水準を超える、または下回る項目")
                      : QStringLiteral("：要注意水準を超えている項目"));
    case ItemMark::BelowLower:
        return markSymbol(mark) + QStringLiteral("：下限を下回っている項目");
    case ItemMark::None:
        break;
    }
    return QString();
}

QString targetSetLine(const QString &name)
{
    return QStringLiteral("目標セット：") + name;
}

QString warningHeading(int graph)
{
    return QStringLiteral("グラフ%1の警告").arg(graph);
}

QString periodWarningHeading(bool latest, const QString &period)
{
    // The parentheses make arg() fill whichever text was chosen. Without them it would bind to the
    // second one only, and the heading of the latest period would keep its bare %1.
    return (latest ? QStringLiteral("今期（%1）の警告") : QStringLiteral("前期（%1）の警告")).arg(period);
}

QString changeWord(RoundChange change)
{
    switch (change) {
    case RoundChange::Better:
        return QStringLiteral("良化");
    case RoundChange::Worse:
        return QStringLiteral("悪化");
    case RoundChange::Same:
        return QStringLiteral("変化なし");
    case RoundChange::None:
        break;
    }
    return QString();
}

QString dataFileLine(const QString &fileName)
{
    return QStringLiteral("データファイル：") + fileName;
}

QString creationDateLine(const QString &date)
{
    return QStringLiteral("作成日：") + date;
}

QString fullDate(int year, int month, int day)
{
    return QStringLiteral("%1年%2月%3日").arg(year).arg(month).arg(day);
}

QString reportTitle(const QString &applicationTitle)
{
    return applicationTitle + QStringLiteral(" レポート");
}

QString roundHeading()
{
    return QStringLiteral("巡回レポート");
}

QString herdCountLine(qsizetype herds)
{
    return QStringLiteral("牧場数：%1").arg(herds);
}

QString newestRowLeftOutNotice(const QString &herd, const QString &period, int line, const QString &latest)
{
    // All four places are filled in one pass, so a herd name that holds "%2" stays as it is. This
    // form of arg() takes strings only, hence the conversion of the line number.
    return QStringLiteral("%1：%2 の行（%3行目）が使えないため、%4 を最新の期間としました。")
        .arg(herd, period, QString::number(line), latest);
}

QString noUsableRowNotice(const QString &herd)
{
    return QStringLiteral("%1：使える行がないため載せていません。").arg(herd);
}

QString noteLine(const QString &period, const QString &note)
{
    // One call for both places: with chained calls a period that holds "%2" would be replaced by
    // the note.
    return QStringLiteral("備考（%1）：%2").arg(period, note);
}

QString coverNote(bool higher)
{
    // The longer wording adds the downward readings, below half the goal and below the
    // intervention level, and the rule for higher-is-better items.
    if (higher) {
        return QStringLiteral(
            "印の項目：目標数値の2倍を超える、または半分を下回る、要注意水準を超える、または下回る、"
            "下限を下回る項目の数。"
            "良化・悪化：前期より良くなった・悪くなった項目の数（「低いほど良い」項目は下がれば良化、"
            "ただし下限より下は下限から離れるほど悪い。「目標に近いほど良い」項目は目標に近づけば良化。"
            "「高いほど良い」項目は上がれば良化）。");
    }
    return QStringLiteral(
        "印の項目：目標数値の2倍を超える、要注意水準を超える、下限を下回る項目の数。"
        "良化・悪化：前期より良くなった・悪くなった項目の数（「低いほど良い」項目は下がれば良化、"
        "ただし下限より下は下限から離れるほど悪い。「目標に近いほど良い」項目は目標に近づけば良化）。");
}

QString latestPeriodLine(const QString &period)
{
    return QStringLiteral("今期：") + period;
}

QString previousPeriodPart(const QString &period)
{
    return QStringLiteral("　前期：") + period;
}

QString historyHeading(const QString &herd)
{
    return herd + QStringLiteral("　推移");
}

QString roundTitle(const QString &applicationTitle)
{
    return applicationTitle + QStringLiteral(" 巡回レポート");
}

} // namespace velmorquin
