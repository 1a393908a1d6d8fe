#pragma once

#include <QString>
#include <QStringList>

// Every sentence the files layer shows in a message box or writes to standard error:
// reading and writing files, the data file, the settings file, images and code page
// 932. A new sentence of this layer goes here, under the heading of its kind; the
// code that needs it calls it by name. Names of files are passed in as they are shown.
namespace velmorquin {

// The system's reason for a failed file operation (an errno value), as a short text to
// put after a message's own sentence. Never empty; 0 gives a general reason. Our own
// table rather than strerror(): the C library answers in the locale's language, which
// is English on most systems, and every text the program shows is Japanese.
QString systemReason(int errnum);

// A file's name whose bytes are not UTF-8, as escapedText() (app/outsidetext.h) names
// them; the program cannot yet open or write such a file under its own name.
QString nameNotUtf8Message(const QString &name);

// Reading a file.
QString fileNotOpenedMessage(const QString &name);
QString fileNotReadMessage(const QString &name);
QString notRegularToReadMessage(const QString &name);
QString tooLargeToReadMessage(const QString &name, qint64 largestMegabytes);

// Why a file is not read or written, after the sentence.
QString folderReason();
QString pipeReason();
QString deviceReason();
QString notRegularReason();
QString pipeWithoutReaderReason();
QString blockDeviceReason();
QString fileSizeReason(qint64 bytes);
QString beyondSizeReason(qint64 largestBytes);

// Writing a file. "-", standard output, is named by standardOutputName().
QString standardOutputName();
QString saveRefusedMessage(const QString &name);
QString fileNotSavedMessage(const QString &name);
QString saveIncompleteMessage(const QString &name);
// An image with no bytes: the sentence and, on the next line, why.
QString noChartToSaveMessage(const QString &name);

// The data file's boxes as the user knows them: "タイトル", "グラフ1の説明",
// "グラフ2の「平均乾乳日数」". `graph` is 1 or 2.
QString titleBoxName();
QString legendBoxName(int graph);
QString valueBoxName(int graph, const QString &itemName);

// The data file.
QString dataFileNotWrittenMessage(const QString &name); // `name` may be empty: a bare device
QString dataFileTruncatedMessage(int line);
QString dataFileInvalidBytesMessage(int line);
QString dataFileTextTooLongMessage(int line);
QString dataFileTooLargeMessage(const QString &name);
QString cannotEncodeMessage(const QString &box, const QString &character);
QString lineBreakMessage(const QString &box);
QString quoteAtStartMessage(const QString &box);
QString quoteWithCommaMessage(const QString &box);
QString quoteWithBlankMessage(const QString &box);
QString dataFileIncompleteMessage();
QString dataFileSavedMessage();
// `name` may be empty: bytes that came from no file.
QString markedNotUtf8Message(const QString &name);

// The settings file.
QString noSettingsFallbackMessage();
// Each error names its file; the installed program has only the one.
QString windowPositionNotSavedMessage(const QStringList &errors);

// Target files and the user's target sets. `where` is targetFileName() or
// targetFileLabel().
QString targetFileName();
QString targetFileLabel(const QString &path);
QString targetInvalidBytesMessage(const QString &where, int line);
QString targetUnknownItemMessage(const QString &where, int line, const QString &item);
QString targetDuplicateItemMessage(const QString &where, int line, const QString &item, int earlierLine);
QString targetBadValueMessage(const QString &where, int line, const QString &problem);
QString targetBadDirectionMessage(const QString &where, int line, const QString &text);
// A set of its own items: a direction's word, a missing direction, a lower limit of a
// higher-is-better item, an item's name, a unit, and the number of items (-1: too many).
QString targetBadOwnDirectionMessage(const QString &where, int line, const QString &text);
QString targetNoDirectionMessage(const QString &where, int line, const QString &item);
QString targetLowerOnHigherMessage(const QString &where, int line, const QString &item);
QString targetBadItemNameMessage(const QString &where, int line, const QString &name, qsizetype longest);
QString targetBadUnitMessage(const QString &where, int line, const QString &unit, qsizetype longest);
QString targetItemCountMessage(const QString &where, int fewest, int most, int count);
QString targetMissingItemMessage(const QString &where, const QString &item);
QString targetBadHeaderMessage(const QString &where, int line, const QString &header);
QString targetBadQuotesMessage(const QString &where, int line);
QString targetNoMemoryMessage(const QString &where);
QString targetFileNotReadMessage(const QString &where, const QString &problem);
QString noSuchTargetSetMessage(const QString &name);
QString targetSetTakenMessage(const QString &name);
QString builtInSetUnchangeableMessage(const QString &name);
QString noUserTargetFolderMessage();
QString targetSetNotEncodedMessage(const QString &name);
QString targetFolderNotMadeMessage(const QString &folder);
QString targetSetNotRenamedMessage(const QString &name);
QString targetSetNotRemovedMessage(const QString &name);

// The herd table. `table` is herdTableName(), bare or with the file's name.
QString herdTableName(const QString &fileName);
QString herdTableEmptyMessage(const QString &table);
QString herdTableMissingColumnMessage(const QString &table, const QString &column);
QString herdTableDuplicateColumnMessage(const QString &table, const QString &column);
QString herdTableSameItemMessage(const QString &table, const QString &first, const QString &second);
QString herdTableInvalidHeaderMessage(const QString &table, int line);
QString herdTableBadQuoteMessage(const QString &table, int line);
QString herdTableUnclosedQuoteMessage(const QString &table, int line);
QString herdTableNoRowsMessage(const QString &table);
QString herdTableNoMemoryMessage(const QString &table);
QString herdTableTooManyRowsMessage(const QString &table, int most);
QString herdTableNotEncodedMessage(int line, const QString &column);
// A table the writer keeps back because the reader would refuse it: how many rows or
// bytes it would have, and the most the reader takes.
QString tableTooManyRowsReason(qsizetype rows, int most);
QString tableTooLargeReason(qint64 bytes, qint64 largest);
// A row left out: its line and, after the colon, one of the reasons below it.
QString rowLeftOutMessage(int line, const QString &reason);
QString rowWithoutHerdReason();
QString rowDuplicateReason(int earlierLine);
QString rowInvalidBytesReason();
// A 区分 cell that is neither empty nor 参考: the whole line, naming it.
QString rowBadKindMessage(int line, const QString &kind);
// A second reference row for a period.
QString rowSecondReferenceReason(int earlierLine);
// `value` is the cell as the file has it.
QString rowTooLargeReason(const QString &column, const QString &value);
// `firstItem` is the optional item, the one the other seven are named after.
// A number cell of a table or a target file beyond `longest` characters: `what` is 値, or
// the target file's column.
QString cellTooLongReason(const QString &item, const QString &what, qsizetype longest);
QString rowBlankCellReason(const QString &column);
QString rowNotNumberReason(const QString &column, const QString &text);
QString rowZeroCellReason(const QString &column);

// Code page 932.
QString conversionNotOpenedMessage(const QString &from, const QString &to);

} // namespace velmorquin
