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

QString exportProgressText(qsizetype done, qsizetype total, qsizetype written, qsizetype refused)
{
    return QStringLiteral("%1/%2 ファイル  グラフ %3 枚  拒否 %4 件")
        .arg(done)
        .arg(total)
        .arg(written)
        .arg(refused);
}

QString reportProgressText(qsizetype done, qsizetype total, qsizetype pages, qsizetype refused)
{
    return QStringLiteral("%1/%2 ファイル  ページ %3 枚  拒否 %4 件")
        .arg(done)
        .arg(total)
        .arg(pages)
        .arg(refused);
}

} // namespace velmorquin
