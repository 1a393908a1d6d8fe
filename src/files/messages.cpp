/*
 * Turns failures and outcomes of file work into the Japanese text shown to the user. The functions
 * keep no state, so a text follows from the arguments alone. Texts are built in layers: one
 * function names a box, a target file or a herd table, a second puts that name into a sentence,
 * and a third gives a reason that follows it. Such names bring their own 「」 and such reasons their
 * own 。, so the sentence around them adds neither. Numbered markers are filled by QString::arg(),
 * which takes the lowest number left, so the order of the arguments has to follow the numbers and
 * not the word order.
 */
#include "messages.h"
#include "items/shorttext.h"

#include <QLocale>

#include "items/targetset.h"

#include <cerrno>

namespace velmorquin {

// The error number is an argument and errno is not read here, so a caller can store it right after
// the failed call, before later calls overwrite it. Numbers that lead the user to the same remedy
// share one text.
QString systemReason(int errnum)
{
    switch (errnum) {
    // With 0 there is no system error to name, and the default text would show a meaningless
    // number 0.
    case 0:
        return QStringLiteral("原因は分かりません。");
    case ENOENT:
        return QStringLiteral("ファイルまたはフォルダがありません。");
    case EACCES:
    case EPERM:
        return QStringLiteral("アクセスが許可されていません。");
    case EROFS:
        return QStringLiteral("読み取り専用のファイルシステムです。");
    case ENOSPC:
    // A used-up quota is told as a full disk: in both cases space has to be freed.
    case EDQUOT:
        return QStringLiteral("ディスクに空き領域がありません。");
    case EISDIR:
        return QStringLiteral("フォルダです。");
    case ENOTDIR:
        return QStringLiteral("パスの途中にフォルダでないものがあります。");
    case ENAMETOOLONG:
        return QStringLiteral("ファイル名が長すぎます。");
    case ELOOP:
        return QStringLiteral("シンボリックリンクが多すぎます。");
    case EFBIG:
        return QStringLiteral("ファイルが大きすぎます。");
    case EPIPE:
        return QStringLiteral("読み出す側がパイプを閉じました。");
    case EIO:
        return QStringLiteral("入出力エラーが発生しました。");
    default:
        // The number is kept in the text because it is the only clue to the cause here: 24, which
        // has no case above, ends in （エラー番号 24）.
        return QStringLiteral("システムエラーが発生しました（エラー番号 %1）。").arg(errnum);
    }
}

QString fileNotOpenedMessage(const QString &name)
{
    return QStringLiteral("ファイル「%1」を開けませんでした。").arg(name);
}

QString fileNotReadMessage(const QString &name)
{
    return QStringLiteral("ファイル「%1」を読み込めませんでした。").arg(name);
}

QString notRegularToReadMessage(const QString &name)
{
    return QStringLiteral("「%1」は通常のファイルではないため読み込めません。").arg(name);
}

QString tooLargeToReadMessage(const QString &name, qint64 largestMegabytes)
{
    return QStringLiteral("ファイル「%1」は大きすぎるため読み込めません（%2 MB まで）。")
        .arg(name)
        .arg(largestMegabytes);
}

QString folderReason()
{
    return QStringLiteral("フォルダーです。");
}

QString pipeReason()
{
    return QStringLiteral("パイプです。");
}

QString deviceReason()
{
    return QStringLiteral("デバイスです。");
}

QString notRegularReason()
{
    return QStringLiteral("通常のファイルではありません。");
}

// Another case than EPIPE in systemReason(): that text says the reader closed the pipe, this one
// that the pipe has no reader.
QString pipeWithoutReaderReason()
{
    return QStringLiteral("読み出す側のいないパイプです。");
}

QString blockDeviceReason()
{
    return QStringLiteral("ブロックデバイスです。");
}

// The exact size in plain digits, without the thousands separators of tableTooLargeReason():
// 1048576 gives "1048576 バイトあります。"
QString fileSizeReason(qint64 bytes)
{
    return QStringLiteral("%1 バイトあります。").arg(bytes);
}

// Names the limit and not the size, so it also fits where no more is known than that the limit was
// passed.
QString beyondSizeReason(qint64 largestBytes)
{
    return QStringLiteral("%1 バイトを超えています。").arg(largestBytes);
}

QString standardOutputName()
{
    return QStringLiteral("標準出力");
}

// Says that the file cannot be saved to, a refusal; fileNotSavedMessage() says that saving was
// tried and did not succeed.
QString saveRefusedMessage(const QString &name)
{
    return QStringLiteral("ファイル「%1」には保存できません。").arg(name);
}

QString fileNotSavedMessage(const QString &name)
{
    return QStringLiteral("ファイル「%1」に保存できませんでした。").arg(name);
}

// Unlike fileNotSavedMessage(), this warns that the file itself may now be incomplete, so it
// belongs to failures after writing to the target has begun.
QString saveIncompleteMessage(const QString &name)
{
    return QStringLiteral(
        "ファイル「%1」への保存が途中で失敗したため、このファイルは不完全になっているかもしれません。")
        .arg(name);
}

// Begins with the whole text of fileNotSavedMessage(), so a change of wording there shows here
// too.
QString noChartToSaveMessage(const QString &name)
{
    return fileNotSavedMessage(name) + QStringLiteral("\r保存するグラフがありません。");
}

QString titleBoxName()
{
    return QStringLiteral("タイトル");
}

QString legendBoxName(int graph)
{
    return QStringLiteral("グラフ%1の説明").arg(graph);
}

QString valueBoxName(int graph, const QString &itemName)
{
    // The number goes in first and the item's name last: digits cannot form a marker, and nothing
    // is filled in after the name, so a "%1" inside the name stays as it is.
    return QStringLiteral("グラフ%1の「%2」").arg(graph).arg(itemName);
}

QString dataFileNotWrittenMessage(const QString &name)
{
    // Without a name the sentence drops the brackets too; otherwise it would show an empty 「」.
    return name.isEmpty() ? QStringLiteral("ファイルに書き込めませんでした。")
                          : QStringLiteral("ファイル「%1」に書き込めませんでした。").arg(name);
}

// `line` is the number of the line that is not there, not of the last one read: 12 gives
// "12行目がありません".
QString dataFileTruncatedMessage(int line)
{
    return QStringLiteral("ファイルが途中で終わっています（%1行目がありません）。").arg(line);
}

QString dataFileInvalidBytesMessage(int line)
{
    return QStringLiteral("ファイルの%1行目に読めない文字があります。").arg(line);
}

QString dataFileTextTooLongMessage(int line)
{
    return QStringLiteral("ファイルの%1行目の文字列が長すぎるため読み込めません。").arg(line);
}

QString dataFileTooLargeMessage(const QString &name)
{
    return QStringLiteral("ファイル「%1」はデータファイルとしては大きすぎるため読み込めません。").arg(name);
}

// The box goes in without brackets because valueBoxName() brings its own: グラフ2の「平均乾乳日数」に保存できない文字….
// Both texts are filled in by one call, so a "%2" within the box's name is not taken for the
// character's place.
QString cannotEncodeMessage(const QString &box, const QString &character)
{
    return QStringLiteral("%1に保存できない文字「%2」があります。").arg(box, character);
}

QString lineBreakMessage(const QString &box)
{
    return QStringLiteral("%1に改行があるため保存できません。").arg(box);
}

QString quoteAtStartMessage(const QString &box)
{
    return QStringLiteral("%1は「\"」で始まるため保存できません。読み込むときに引用符と見なされます。")
        .arg(box);
}

QString quoteWithCommaMessage(const QString &box)
{
    return QStringLiteral("%1はカンマと「\"」を両方含むため保存できません。").arg(box);
}

QString quoteWithBlankMessage(const QString &box)
{
    return QStringLiteral("%1は前後に空白があり「\"」も含むため保存できません。").arg(box);
}

QString dataFileIncompleteMessage()
{
    return QStringLiteral("データが正しく入力されていません。");
}

QString dataFileSavedMessage()
{
    return QStringLiteral("牛群平均値を保存しました。");
}

QString nameNotUtf8Message(const QString &name)
{
    return QStringLiteral("ファイル名「%1」は UTF-8 ではないため使えません。").arg(name);
}

QString markedNotUtf8Message(const QString &name)
{
    return name.isEmpty()
        ? QStringLiteral("ファイルは UTF-8 の印で始まっていますが、UTF-8 として読めません。")
        : QStringLiteral("「%1」は UTF-8 の印で始まっていますが、UTF-8 として読めません。").arg(name);
}

QString noSettingsFallbackMessage()
{
    return QStringLiteral("保存先がありません");
}

QString windowPositionNotSavedMessage(const QStringList &errors)
{
    // The errors are appended and not passed through arg(), so percent signs in file names stay
    // untouched. The list should hold at least one error: an empty one leaves the text ending at
    // the colon.
    return QStringLiteral("ウィンドウの位置を保存できませんでした: ") + errors.join(QStringLiteral(" / "));
}

QString targetFileName()
{
    return QStringLiteral("目標ファイル");
}

QString targetFileLabel(const QString &path)
{
    return QStringLiteral("目標ファイル「%1」").arg(path);
}

QString targetInvalidBytesMessage(const QString &where, int line)
{
    return QStringLiteral("%1の%2行目に読めない文字があります。").arg(where).arg(line);
}

QString targetUnknownItemMessage(const QString &where, int line, const QString &item)
{
    return QStringLiteral("%1の%2行目の「%3」は項目の名前ではありません。")
        .arg(where)
        .arg(line)
        .arg(shortText(item, kLongestMessageText));
}

QString targetDuplicateItemMessage(const QString &where, int line, const QString &item, int earlierLine)
{
    return QStringLiteral("%1の%2行目の「%3」は%4行目にもあります。")
        .arg(where)
        .arg(line)
        .arg(shortText(item, kLongestMessageText))
        .arg(earlierLine);
}

// `problem` has to be a whole sentence with its own 。, as cellTooLongReason() gives, since nothing
// is added after it.
QString targetBadValueMessage(const QString &where, int line, const QString &problem)
{
    return QStringLiteral("%1の%2行目：%3").arg(where).arg(line).arg(problem);
}

QString targetBadDirectionMessage(const QString &where, int line, const QString &text)
{
    // The first two calls use up %1 and %2, so the last one fills %3 to %5 in order. The words
    // offered come from directionWord(), so a wording changed there changes here as well.
    return QStringLiteral("%1の%2行目の向き「%3」は「%4」か「%5」にしてください。")
        .arg(where)
        .arg(line)
        .arg(text, directionWord(ItemDirection::LowerIsBetter), directionWord(ItemDirection::NearerIsBetter));
}

QString targetBadOwnDirectionMessage(const QString &where, int line, const QString &text)
{
    // Three directions are offered here against two in targetBadDirectionMessage(), so the last
    // call fills four markers, %3 to %6.
    return QStringLiteral("%1の%2行目の向き「%3」は「%4」「%5」か「%6」にしてください。")
        .arg(where)
        .arg(line)
        .arg(shortText(text, kLongestMessageText), directionWord(ItemDirection::LowerIsBetter),
            directionWord(ItemDirection::HigherIsBetter), directionWord(ItemDirection::NearerIsBetter));
}

QString targetNoDirectionMessage(const QString &where, int line, const QString &item)
{
    return QStringLiteral("%1の%2行目の「%3」に向きがありません。")
        .arg(where)
        .arg(line)
        .arg(shortText(item, kLongestMessageText));
}

QString targetLowerOnHigherMessage(const QString &where, int line, const QString &item)
{
    return QStringLiteral("%1の%2行目の「%3」は高いほど良い項目なので下限は決められません。")
        .arg(where)
        .arg(line)
        .arg(shortText(item, kLongestMessageText));
}

QString targetBadItemNameMessage(const QString &where, int line, const QString &name, qsizetype longest)
{
    return QStringLiteral("%1の%2行目の項目名「%3」は1から%4文字までの、制御文字のない名前にしてください。")
        .arg(where)
        .arg(line)
        .arg(shortText(name, kLongestMessageText))
        .arg(longest);
}

// The wording gives an upper limit only, where targetBadItemNameMessage() asks for at least one
// character: a unit may be empty, a name may not.
QString targetBadUnitMessage(const QString &where, int line, const QString &unit, qsizetype longest)
{
    return QStringLiteral("%1の%2行目の単位「%3」は%4文字までの、制御文字のないものにしてください。")
        .arg(where)
        .arg(line)
        .arg(shortText(unit, kLongestMessageText))
        .arg(longest);
}

QString targetItemCountMessage(const QString &where, int fewest, int most, int count)
{
    // A negative count means that the exact number is not known, only that it is above `most`.
    // With 2 to 12 allowed, 14 gives （14 項目です） and -1 gives （12 項目を超えています）.
    const QString counted = count < 0 ? QStringLiteral("%1 項目を超えています").arg(most)
                                      : QStringLiteral("%1 項目です").arg(count);
    return QStringLiteral("%1の項目は%2から%3までにしてください（%4）。")
        .arg(where)
        .arg(fewest)
        .arg(most)
        .arg(counted);
}

QString targetMissingItemMessage(const QString &where, const QString &item)
{
    return QStringLiteral("%1に「%2」の行がありません。").arg(where, item);
}

QString targetBadHeaderMessage(const QString &where, int line, const QString &header)
{
    return QStringLiteral("%1の%2行目が見出し「%3」ではありません。").arg(where).arg(line).arg(header);
}

QString targetBadQuotesMessage(const QString &where, int line)
{
    return QStringLiteral("%1の%2行目の「\"」の使い方が正しくありません。").arg(where).arg(line);
}

QString targetNoMemoryMessage(const QString &where)
{
    return QStringLiteral("%1を読み込むためのメモリが足りません。").arg(where);
}

QString targetFileNotReadMessage(const QString &where, const QString &problem)
{
    return QStringLiteral("%1は読み込めません。%2").arg(where, problem);
}

QString noSuchTargetSetMessage(const QString &name)
{
    return QStringLiteral("目標セット「%1」はありません。").arg(name);
}

QString targetSetTakenMessage(const QString &name)
{
    return QStringLiteral("目標セット「%1」はすでにあります。").arg(name);
}

QString builtInSetUnchangeableMessage(const QString &name)
{
    return QStringLiteral("「%1」は組み込みの目標セットのため、変更も削除もできません。").arg(name);
}

QString noUserTargetFolderMessage()
{
    return QStringLiteral("目標セットを置く利用者のデータフォルダーがわかりません。");
}

QString targetSetNotEncodedMessage(const QString &name)
{
    return QStringLiteral("目標セット「%1」に保存できない文字があります。").arg(name);
}

QString targetFolderNotMadeMessage(const QString &folder)
{
    return QStringLiteral("フォルダー「%1」を作れませんでした。").arg(folder);
}

QString targetSetNotRenamedMessage(const QString &name)
{
    return QStringLiteral("目標セット「%1」の名前を変えられませんでした。").arg(name);
}

QString targetSetNotRemovedMessage(const QString &name)
{
    return QStringLiteral("目標セット「%1」を削除できませんでした。").arg(name);
}

// The result is used as the subject of the herd table sentences below, brackets included, so those
// put none around it.
QString herdTableName(const QString &fileName)
{
    return fileName.isEmpty() ? QStringLiteral("牛群一覧") : QStringLiteral("牛群一覧「%1」").arg(fileName);
}

QString herdTableEmptyMessage(const QString &table)
{
    return QStringLiteral("%1は空です。").arg(table);
}

QString herdTableMissingColumnMessage(const QString &table, const QString &column)
{
    return QStringLiteral("%1に「%2」の列がないため読み込めません。").arg(table, column);
}

QString herdTableDuplicateColumnMessage(const QString &table, const QString &column)
{
    return QStringLiteral("%1に「%2」の列が2つあるため読み込めません。").arg(table, column);
}

// For two columns whose headings differ but mean one item. Both are named, since either alone
// would not show the clash; herdTableDuplicateColumnMessage() needs only the one heading.
QString herdTableSameItemMessage(const QString &table, const QString &first, const QString &second)
{
    return QStringLiteral("%1の「%2」と「%3」が同じ項目を指しているため読み込めません。")
        .arg(table, first, second);
}

QString herdTableInvalidHeaderMessage(const QString &table, int line)
{
    // The line is made a string first so that both values go in with one call; a "%2" in the
    // table's file name is then left alone.
    return QStringLiteral("%1の%2行目に読めない文字があるため読み込めません。")
        .arg(table, QString::number(line));
}

QString herdTableBadQuoteMessage(const QString &table, int line)
{
    return QStringLiteral("%1の%2行目の「\"」の使い方が正しくないため読み込めません。").arg(table).arg(line);
}

QString herdTableUnclosedQuoteMessage(const QString &table, int line)
{
    return QStringLiteral("%1の%2行目から始まる「\"」が閉じられていないため読み込めません。")
        .arg(table)
        .arg(line);
}

QString herdTableNoRowsMessage(const QString &table)
{
    return QStringLiteral("%1には見出しの行しかありません。").arg(table);
}

QString herdTableNoMemoryMessage(const QString &table)
{
    return QStringLiteral("メモリが足りないため%1を読み込めません。").arg(table);
}

QString herdTableTooManyRowsMessage(const QString &table, int most)
{
    return QStringLiteral("%1は行が多すぎるため読み込めません（%2行まで）。").arg(table).arg(most);
}

QString herdTableNotEncodedMessage(int line, const QString &column)
{
    return QStringLiteral("%1行目の「%2」に保存できない文字があります。").arg(line).arg(column);
}

namespace {

// Counts as a person reads them at a glance: 50,002.
QString grouped(qint64 count)
{
    // The locale is fixed and not the system's default, whose separator could be a point or a
    // blank. A plain arg() of the number would not group the digits at all.
    return QLocale(QLocale::Japanese, QLocale::Japan).toString(count);
}

} // namespace

// 50002 rows against a limit of 50000 give "行が多すぎます（50,002 行。50,000 行まで）。"
QString tableTooManyRowsReason(qsizetype rows, int most)
{
    return QStringLiteral("行が多すぎます（%1 行。%2 行まで）。").arg(grouped(rows), grouped(most));
}

QString tableTooLargeReason(qint64 bytes, qint64 largest)
{
    return QStringLiteral("大きすぎます（%1 バイト。%2 バイトまで）。").arg(grouped(bytes), grouped(largest));
}

QString rowLeftOutMessage(int line, const QString &reason)
{
    return QStringLiteral("%1行目は使いません：%2").arg(line).arg(reason);
}

QString rowWithoutHerdReason()
{
    return QStringLiteral("牧場名がありません。");
}

QString rowDuplicateReason(int earlierLine)
{
    return QStringLiteral("%1行目と同じ牧場名と年度です。").arg(earlierLine);
}

QString rowInvalidBytesReason()
{
    return QStringLiteral("読めない文字があります。");
}

// Already names its line, so it is shown as it is; put through rowLeftOutMessage() it would name
// the line twice.
QString rowBadKindMessage(int line, const QString &kind)
{
    return QStringLiteral("%1行目の区分「%2」は空欄か「参考」にしてください。").arg(line).arg(kind);
}

// Speaks of the period alone, where rowDuplicateReason() speaks of herd and period: a second
// reference row clashes even under another name.
QString rowSecondReferenceReason(int earlierLine)
{
    return QStringLiteral("%1行目と同じ年度の参考の行です。").arg(earlierLine);
}

QString cellTooLongReason(const QString &item, const QString &what, qsizetype longest)
{
    return QStringLiteral("「%1」の%2が長すぎます（%3 文字まで）。").arg(item, what).arg(longest);
}

QString rowTooLargeReason(const QString &column, const QString &value)
{
    return QStringLiteral("「%1」の「%2」は大きすぎて扱えません。").arg(column, value);
}

QString rowBlankCellReason(const QString &column)
{
    return QStringLiteral("「%1」が空欄です。").arg(column);
}

QString rowNotNumberReason(const QString &column, const QString &text)
{
    return QStringLiteral("「%1」の「%2」は数として読めません。").arg(column, text);
}

// Kept apart from rowNotNumberReason() because 0 is readable as a number; what is refused is its
// value.
QString rowZeroCellReason(const QString &column)
{
    return QStringLiteral("「%1」が0です。").arg(column);
}

// The order is from, then to. iconv_open() takes the target encoding first, so its arguments
// cannot be passed on in the same order.
QString conversionNotOpenedMessage(const QString &from, const QString &to)
{
    return QStringLiteral("iconv が %1 から %2 への変換を開けません").arg(from, to);
}

} // namespace velmorquin
