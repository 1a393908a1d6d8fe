#pragma once

#include <QString>

// Every sentence of the command line: its usage errors and the --help text around the
// options, and what the headless export and report write to standard error, without
// the program's prefix (app/standarderror.h adds it). A new one goes here.
namespace velmorquin {

// A problem with one file: its name as given, a colon and the text.
QString fileProblem(const QString &path, const QString &text);
// Before a level line when both data sets are drawn: 「グラフ1：」.
QString graphLinePrefix(int graph);

// The --help text around the options, whose own lines are in the option table.
QString helpDescription();
QString fileArgumentDescription();

// Usage errors of the command line; `given` is the option as it was typed.
QString unknownOptionMessage(const QString &given);
QString switchWithValueMessage(const QString &given);
QString optionValueMissingMessage(const QString &given, const QString &valueName);
QString reportWithExportOptionsMessage();
QString reportTargetRefusedMessage(const QString &target);
QString tableReportMixedMessage();
QString noPeersWithoutTableMessage();
QString noPeersWithoutReportMessage();
QString tableWithOtherModesMessage();
QString tableTargetRefusedMessage(const QString &target);
QString tableNeedsFilesMessage();
QString reportNeedsFilesMessage();
QString formatNotKnownMessage();
QString threadsNotCountMessage();
QString exportNeedsFilesMessage();
QString exportOptionsWithoutExportMessage();
QString targetsWithoutOutputMessage();
QString windowTakesOneFileMessage();

// Problems of the export and the report.

QString exportNeedsTargetAndFilesMessage();
QString reportNeedsTargetAndFilesMessage();
QString standardOutputTakesOneChartMessage();
QString unknownFormatMessage(const QString &target);
QString folderNotMadeMessage(const QString &folder);
QString chartNotWrittenMessage();
QString targetTakenMessage(const QString &target);
QString outputIsInputMessage(const QString &output);
QString noPagesForReportMessage(const QString &target);
// The set --targets names cannot be had: why, and the system's reason when there is one.
QString targetsNotReadMessage(const QString &message, const QString &detail);

// The herd table made of data files.
QString tableNeedsTargetAndFilesMessage();
QString noHerdNameInFileNameMessage();
QString sameHerdNameMessage(const QString &first, const QString &second, const QString &herd);
QString samePeriodForGraph2Message(const QString &period);
QString noRowsForTableMessage(const QString &target);

QString outOfMemoryMessage();
QString standardOutputClosedMessage();

// The progress line of a long run: files done of all, then the charts or the pages
// written so far, and the files refused.
QString exportProgressText(qsizetype done, qsizetype total, qsizetype written, qsizetype refused);
QString reportProgressText(qsizetype done, qsizetype total, qsizetype pages, qsizetype refused);
QString tableProgressText(qsizetype done, qsizetype total, qsizetype rows, qsizetype refused);

} // namespace velmorquin
