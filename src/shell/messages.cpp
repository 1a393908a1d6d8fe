/*
 * Composes the Japanese texts for the window's message boxes, file dialogs and round progress. The
 * functions keep no state and show nothing themselves; callers choose the icon and open the box. A
 * carriage return separates lines within a message, and file paths are given the platform's
 * separators before they are inserted.
 */
#include "messages.h"
#include "items/shorttext.h"

#include <QDir>

namespace velmorquin {

QString unnamedPrinter()
{
    return QStringLiteral("プリンター");
}

QString quotedPrinterName(const QString &name)
{
    return QStringLiteral("「%1」").arg(name);
}

// The printer text goes in as it is, so a real name must already have its brackets from
// quotedPrinterName(), while unnamedPrinter() can stand without them.
QString printNotStartedMessage(const QString &printer)
{
    return QStringLiteral("%1で印刷を始められませんでした。").arg(printer);
}

QString pageNotPrintedMessage(const QString &printer)
{
    return QStringLiteral("%1でページを印刷できませんでした。").arg(printer);
}

QString printFailedOnMessage(const QString &printer)
{
    return QStringLiteral("%1での印刷に失敗しました。").arg(printer);
}

QString chartPrintFailedMessage(const QString &reason)
{
    return QStringLiteral("グラフを印刷できませんでした。\r%1").arg(reason);
}

// Unlike printNotStartedMessage(), this adds the brackets itself. A name already passed through
// quotedPrinterName() would come out with two pairs.
QString reportPrintNotStartedMessage(const QString &printer)
{
    return QStringLiteral("「%1」で印刷を始められません。").arg(printer);
}

QString reportPrintFailedOnMessage(const QString &printer)
{
    return QStringLiteral("「%1」への印刷が失敗しました。").arg(printer);
}

QString reportPrintFailedMessage(const QString &reason)
{
    return QStringLiteral("レポートを印刷できませんでした。\r%1").arg(reason);
}

QString helpMissingMessage()
{
    return QStringLiteral("ヘルプファイルが見つかりません。");
}

QString helpNotOpenedMessage(const QString &path)
{
    return QStringLiteral("ヘルプファイルを開けませんでした。\r%1\r\r"
                          "テキストファイルを開くプログラムが見つからないか、起動できませんでした。")
        .arg(QDir::toNativeSeparators(path));
}

QString herdTableFilter()
{
    // Label and pattern alternate between the bars, so these four fields make two filters.
    return QStringLiteral("牛群一覧 (*.csv)|*.csv|すべてのファイル (*.*)|*.*");
}

QString lastHerdMessage()
{
    return QStringLiteral("最後の牧場です。");
}

QString firstHerdMessage()
{
    return QStringLiteral("最初の牧場です。");
}

QString unsavedTypingQuestion()
{
    return QStringLiteral("入力中の値は保存されていません。読み込みますか？");
}

QString herdTextTooLongMessage(int line)
{
    return QStringLiteral("牛群一覧の%1行目の文字が長すぎるため読み込めません。").arg(line);
}

// Unlike the next two texts, this one does not say "this time": restoreTargetSet() forgets a
// missing set but keeps the choice in the other cases.
QString targetSetMissingMessage(const QString &name)
{
    return QStringLiteral("前回使った目標セット「%1」が見つからないため、「標準」を使います。")
        .arg(shortText(name, kLongestMessageText));
}

QString ownSetInWindowMessage(const QString &name)
{
    return QStringLiteral(
        "前回使った目標セット「%1」は項目を独自に決めたセットのため、今回は「標準」を使います"
        "（コマンドラインで使えます）。")
        .arg(shortText(name, kLongestMessageText));
}

QString targetSetUnreadableMessage(const QString &name, const QString &reason)
{
    // Both values are filled in by one arg() call, so a set name that itself contains "%2" is not
    // mistaken for the place of the reason.
    return QStringLiteral("前回使った目標セット「%1」を読み込めないため、今回は「標準」を使います。\r%2")
        .arg(shortText(name, kLongestMessageText), reason);
}

QString choiceFileNotRegularMessage()
{
    return QStringLiteral("「velmorquin.conf」は通常のファイルではないため、既定の設定を使います。");
}

QString settingNotKeptMessage(const QString &path)
{
    // The path is empty when the system offers no configuration folder, and the text then names no
    // file.
    if (path.isEmpty())
        return QStringLiteral("数値ラベルの配置の設定を次回のために保存できませんでした。");
    return QStringLiteral("数値ラベルの配置の設定を次回のために「%1」に保存できませんでした。")
        .arg(QDir::toNativeSeparators(path));
}

QString targetChoiceNotKeptMessage(const QString &path)
{
    if (path.isEmpty())
        return QStringLiteral("選んだ目標セットを次回のために保存できませんでした。");
    return QStringLiteral("選んだ目標セットを次回のために「%1」に保存できませんでした。")
        .arg(QDir::toNativeSeparators(path));
}

QString herdRowsLeftOutMessage(const QStringList &lines)
{
    // A box stays on the screen: past a few lines the rest are counted, not listed.
    constexpr qsizetype kShown = 10;
    QStringList shown = lines.mid(0, kShown);
    // With 13 lines, ten are listed and the last entry counts the other 3; with exactly ten, no
    // count is added.
    if (lines.size() > kShown)
        shown.append(QStringLiteral("ほか %1 行").arg(lines.size() - kShown));
    return QStringLiteral("次の行はレポートに載せません。") + QLatin1Char('\r')
        + shown.join(QLatin1Char('\r'));
}

QString noHerdsForRoundMessage()
{
    return QStringLiteral("牛群一覧にレポートに載せられる牧場がありません。");
}

QString roundChoiceQuestion()
{
    return QStringLiteral("巡回レポートをどうしますか？");
}

QStringList roundChoiceButtons()
{
    // A button's position is the answer mnuRoundReport_Click() switches on. Swapping the first two
    // would print when a PDF was asked for.
    return { QStringLiteral("PDFとして保存(&S)"), QStringLiteral("印刷(&P)"),
        QStringLiteral("表として保存(&C)"), QStringLiteral("キャンセル") };
}

QString roundTableFilter()
{
    return QStringLiteral("CSV Files(*.csv)|*.csv|All Files(*.*)|*.*");
}

QString roundProgressLabel(qsizetype drawn, qsizetype herds)
{
    // Chained arg() calls fill the lowest-numbered place first, so 3 drawn of 12 reads "3 / 12".
    return QStringLiteral("巡回レポート：%1 / %2 牧場").arg(drawn).arg(herds);
}

} // namespace velmorquin
