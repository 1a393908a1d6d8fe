#include "messages.h"

#include "files/chartformats.h"

namespace velmorquin {

QString fileProblem(const QString &path, const QString &text)
{
    return path + QStringLiteral(": ") + text;
}

QString exportNeedsTargetAndFilesMessage()
{
    return QStringLiteral("--export: 出力先とデータファイルを指定してください");
}

QString reportNeedsTargetAndFilesMessage()
{
    return QStringLiteral("--report: 出力先とデータファイルを指定してください");
}

QString standardOutputTakesOneChartMessage()
{
    return QStringLiteral("--export -: 標準出力には1つのグラフだけを書き出せます");
}

QString unknownFormatMessage(const QString &target)
{
    return fileProblem(
        target, QStringLiteral("出力形式が分かりません (%1)").arg(chartFormatNames(QStringLiteral(", "))));
}

QString folderNotMadeMessage(const QString &folder)
{
    return fileProblem(folder, QStringLiteral("出力フォルダを作成できません"));
}

QString chartNotWrittenMessage()
{
    return QStringLiteral("グラフを書き出せませんでした。");
}

QString targetTakenMessage(const QString &target)
{
    return target + QStringLiteral(" は別のデータファイルの出力と重なるため書きません");
}

QString outputIsInputMessage(const QString &output)
{
    return QStringLiteral("「%1」は入力ファイルと同じファイルなので書き込みません。").arg(output);
}

QString noPagesForReportMessage(const QString &target)
{
    return fileProblem(target, QStringLiteral("レポートに載せられるデータファイルがありません"));
}

QString targetsNotReadMessage(const QString &message, const QString &detail)
{
    QString line = QStringLiteral("--targets: ") + message;
    if (!detail.isEmpty())
        line += QLatin1Char(' ') + detail;
    // One line on standard error, whatever the reason holds.
    line.replace(QLatin1Char('\r'), QLatin1Char(' '));
    line.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return line;
}

} // namespace velmorquin
