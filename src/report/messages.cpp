#include "report/messages.h"

namespace velmorquin {

QString beyondTwiceNote(const QString &mark)
{
    return mark + QStringLiteral("：目標数値の2倍を超えている項目");
}

QString warningHeading(int graph)
{
    return QStringLiteral("グラフ%1の警告").arg(graph);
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

} // namespace velmorquin
