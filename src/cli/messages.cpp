/*
 * Builds the Japanese texts of the command line, one function to a message, and returns each as a
 * QString without writing it or keeping any state of its own. Several messages about one file pass
 * their finished text through fileProblem(), which puts the name in front. Format names, size
 * limits and the length limit for quoted names come from the included headers, so those messages
 * follow a change made there. The progress functions share the parameter list of
 * ProgressLine::Text, so that a progress line can call whichever one it was given.
 */
#include "messages.h"
#include "items/shorttext.h"

#include "files/chartformats.h"

namespace velmorquin {

// The path is joined on and never goes through arg(), so a file called "a%1.dat" is shown as it
// is. Callers fill the placeholders of `text` first; calling arg() on the result would also
// replace a "%1" in the path.
QString fileProblem(const QString &path, const QString &text)
{
    return path + QStringLiteral(": ") + text;
}

QString graphLinePrefix(int graph)
{
    return QStringLiteral("グラフ%1：").arg(graph);
}

QString helpDescription()
{
    return QStringLiteral("牛群検定の年間平均値を目標値と比べ、レーダーチャートに描きます。");
}

QString fileArgumentDescription()
{
    return QStringLiteral("読み込む牛群平均値のデータファイル。--report では牛群一覧 (CSV) も。");
}

QString unknownOptionMessage(const QString &given)
{
    return QStringLiteral("%1: そのようなオプションはありません (一覧は --help で表示します)").arg(given);
}

QString switchWithValueMessage(const QString &given)
{
    return QStringLiteral("%1: 値は付けられません").arg(given);
}

QString optionValueMissingMessage(const QString &given, const QString &valueName)
{
    // Both values go into one arg() call, which replaces the placeholders in a single pass. With
    // chained calls, a "%2" typed by the user within `given` would be filled by the second call.
    return QStringLiteral("%1: %2 を指定してください").arg(given, valueName);
}

QString optionNotInModeMessage(const QString &option, const QString &mode, const QStringList &takenBy)
{
    // A mode gives "--size は --report と一緒に使えません". With an empty mode, `takenBy` is joined instead,
    // as in "--size は --export か --report と一緒に使います", so it must then hold at least one option or
    // the sentence has a gap.
    if (!mode.isEmpty())
        return QStringLiteral("%1 は %2 と一緒に使えません").arg(option, mode);
    return QStringLiteral("%1 は %2 と一緒に使います").arg(option, takenBy.join(QStringLiteral(" か ")));
}

QString tableReportMixedMessage()
{
    return QStringLiteral("--report: 牛群一覧は1つだけ、データファイルと混ぜずに指定してください");
}

QString noPeersWithoutTableMessage()
{
    return QStringLiteral("--no-peers は牛群一覧のレポートで使います");
}

QString orderValueMessage()
{
    return QStringLiteral("--order には table か marked を指定してください。");
}

QString orderWithoutTableMessage()
{
    return QStringLiteral("--order は牛群一覧のレポートで使います");
}

QString csvTargetRefusedMessage(const QString &option, const QString &target)
{
    return QStringLiteral("%1: 「%2」には書き出しません。出力先は .csv で終わる名前か、"
                          "標準出力なら - にしてください")
        .arg(option, target);
}

QString tableNeedsFilesMessage()
{
    return QStringLiteral("--table: データファイルを指定してください");
}

QString roundTableNeedsOneTableMessage()
{
    return QStringLiteral("--round-table: 牛群一覧 (CSV) を1つ指定してください");
}

QString reportTargetRefusedMessage(const QString &target)
{
    return QStringLiteral("--report: 「%1」には書き出しません。出力先は .pdf で終わる名前か、"
                          "標準出力なら - にしてください")
        .arg(target);
}

QString reportNeedsFilesMessage()
{
    return QStringLiteral("--report: データファイルを指定してください");
}

QString formatNotKnownMessage()
{
    return QStringLiteral("--format: %1 のいずれかを指定してください")
        .arg(chartFormatNames(QStringLiteral(", ")));
}

QString threadsNotCountMessage()
{
    return QStringLiteral("--threads: 1 以上の整数を指定してください");
}

QString sizeNotInRangeMessage()
{
    // Chaining is harmless here, since the numbers put in contain no "%": the first call fills %1
    // with the least side, the second %2 with the greatest.
    return QStringLiteral("--size には %1 から %2 までの整数を指定してください。")
        .arg(kLeastChartSide)
        .arg(kGreatestChartSide);
}

QString sizeNotForBmpMessage()
{
    // The BMP size is written out in the sentence, unlike the limits in sizeNotInRangeMessage(),
    // so it has to be changed by hand if that size ever changes.
    return QStringLiteral("--size は BMP には使えません（BMP は 472 × 472 です）。");
}

QString exportNeedsFilesMessage()
{
    return QStringLiteral("--export: データファイルを指定してください");
}

QString windowTakesOneFileMessage()
{
    return QStringLiteral("開けるデータファイルは1つです");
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
    // Only the exact text "-" counts as standard output; "./-" is quoted like other file names.
    if (output == QLatin1String("-"))
        return QStringLiteral("標準出力が入力ファイルと同じファイルを指しているため書き込みません。");
    return QStringLiteral("「%1」は入力ファイルと同じファイルなので書き込みません。").arg(output);
}

QString herdTableNotForExportMessage(const QString &table)
{
    return QStringLiteral("牛群一覧はグラフにできません。牧場ごとのレポートにするには "
                          "--report OUT.pdf %1 としてください。")
        .arg(table);
}

QString tableNotWrittenMessage(const QString &output, const QString &reason)
{
    return QStringLiteral("「%1」には書き込みません：%2").arg(output, reason);
}

QString noPagesForReportMessage(const QString &target)
{
    return fileProblem(target, QStringLiteral("レポートに載せられるデータファイルがありません"));
}

QString ownSetForDataFilesMessage(const QString &set)
{
    return QStringLiteral("--targets: 「%1」は8項目の目標セットではないため、データファイルには使えません。")
        .arg(shortText(set, kLongestMessageText));
}

QString targetsNotReadMessage(const QString &message, const QString &detail)
{
    QString line = QStringLiteral("--targets: ") + message;
    if (!detail.isEmpty())
        line += QLatin1Char(' ') + detail;
    // One line on standard error, whatever the reason holds.
    line.replace(QLatin1Char('\r'), QLatin1Char(' '));
    // Both replacements run after `detail` is appended, so breaks in either part are covered. Each
    // character is replaced by itself: "\r\n" becomes two spaces.
    line.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return line;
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
    // `second` is the file being turned down and leads the line; `first` is the one it clashes
    // with. For a.dat and b.dat with herd X: "b.dat: a.dat と同じ牧場名「X」になるため使いません".
    return fileProblem(second,
        QStringLiteral("%1 と同じ牧場名「%2」になるため使いません")
            .arg(first, shortText(herd, kLongestMessageText)));
}

QString samePeriodForGraph2Message(const QString &period)
{
    return QStringLiteral("グラフ2の年度「%1」がグラフ1と同じため、グラフ2は使いません")
        .arg(shortText(period, kLongestMessageText));
}

QString noRowsForTableMessage(const QString &target)
{
    return fileProblem(target, QStringLiteral("牛群一覧に載せられるデータファイルがありません"));
}

QString outOfMemoryMessage()
{
    return QStringLiteral("メモリが足りません。");
}

QString standardOutputClosedMessage()
{
    return QStringLiteral("標準出力が開いていません。");
}

// Each arg() fills the lowest placeholder left, so the calls must keep the order of the numbers:
// 3, 10, 2, 1 gives "3/10 ファイル  グラフ 2 枚  拒否 1 件".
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

QString tableProgressText(qsizetype done, qsizetype total, qsizetype rows, qsizetype refused)
{
    return QStringLiteral("%1/%2 ファイル  行 %3 件  拒否 %4 件").arg(done).arg(total).arg(rows).arg(refused);
}

// The last two counts are unnamed because the line doesn't show them; they stay so that the
// function still fits ProgressLine::Text. 2 of 5 gives "巡回レポート：2 / 5 牧場".
QString roundProgressText(qsizetype done, qsizetype total, qsizetype, qsizetype)
{
    return QStringLiteral("巡回レポート：%1 / %2 牧場").arg(done).arg(total);
}

} // namespace velmorquin
