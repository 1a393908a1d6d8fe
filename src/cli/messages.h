#pragma once

#include <QString>
#include <QStringList>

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
// `option` given where it does not belong: beside the mode's own option `mode`, or, for
// the window (`mode` empty), without any of the options in `takenBy`.
QString optionNotInModeMessage(const QString &option, const QString &mode, const QStringList &takenBy);
QString reportTargetRefusedMessage(const QString &target);
QString tableReportMixedMessage();
QString noPeersWithoutTableMessage();
QString orderValueMessage();
QString orderWithoutTableMessage();
// The output of --table or --round-table ("--table") is no CSV name and no "-".
QString csvTargetRefusedMessage(const QString &option, const QString &target);
QString tableNeedsFilesMessage();
QString roundTableNeedsOneTableMessage();
QString reportNeedsFilesMessage();
QString formatNotKnownMessage();
QString threadsNotCountMessage();
QString sizeNotInRangeMessage();
QString sizeNotForBmpMessage();
QString exportNeedsFilesMessage();
QString windowTakesOneFileMessage();

// Problems of the export and the report.

QString exportNeedsTargetAndFilesMessage();
QString reportNeedsTargetAndFilesMessage();
QString standardOutputTakesOneChartMessage();
QString unknownFormatMessage(const QString &target);
QString folderNotMadeMessage(const QString &folder);
QString chartNotWrittenMessage();
QString targetTakenMessage(const QString &target);
// "-" is standard output, open on an input (`>> a.dat`).
QString outputIsInputMessage(const QString &output);
// `reason` says why, with the counts (tableTooManyRowsReason()).
QString tableNotWrittenMessage(const QString &output, const QString &reason);
QString noPagesForReportMessage(const QString &target);
// A herd table given to the export: what it is and how to make its report.
QString herdTableNotForExportMessage(const QString &table);
// The set --targets names holds items of its own: not for data files, which hold the
// eight.
QString ownSetForDataFilesMessage(const QString &set);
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
// The round's: the herds whose pages are drawn, of all.
QString roundProgressText(qsizetype done, qsizetype total, qsizetype, qsizetype);

} // namespace velmorquin
