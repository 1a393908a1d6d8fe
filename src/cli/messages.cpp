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

QString tableNeedsTargetAndFilesMessage()
{
    return QStringLiteral("--table: 出力先とデータファイルを指定してください");
}

QString noHerdNameInFileNameMessage()
{
    return QStringLiteral("ファイル名に牧場名にする部分がないため使いません");
}

QString sameHerdNameMessage(const QString &first, const QString &second, const QString &herd)
{
    return fileProblem(second, QStringLiteral("%1 と同じ牧場名「%2」になるため使いません").arg(first, herd));
}

QString samePeriodForGraph2Message(const QString &period)
{
    return QStringLiteral("グラフ2の年度「%1」がグラフ1と同じため、グラフ2は使いません").arg(period);
}

QString noRowsForTableMessage(const QString &target)
{
    return fileProblem(target, QStringLiteral("牛群一覧に載せられるデータファイルがありません"));
}

} // namespace velmorquin
