#pragma once

#include <QString>

// Every sentence the headless export and report write to standard error, without the
// program's prefix (app/standarderror.h adds it). A new one goes here.
namespace velmorquin {

// A problem with one file: its name as given, a colon and the text.
QString fileProblem(const QString &path, const QString &text);

QString exportNeedsTargetAndFilesMessage();
QString reportNeedsTargetAndFilesMessage();
QString standardOutputTakesOneChartMessage();
QString unknownFormatMessage(const QString &target);
QString folderNotMadeMessage(const QString &folder);
QString chartNotWrittenMessage();
QString targetTakenMessage(const QString &target);
QString outputIsInputMessage(const QString &output);
QString noPagesForReportMessage(const QString &target);

// The progress line of a long run: files done of all, then the charts or the pages
// written so far, and the files refused.
QString exportProgressText(qsizetype done, qsizetype total, qsizetype written, qsizetype refused);
QString reportProgressText(qsizetype done, qsizetype total, qsizetype pages, qsizetype refused);

} // namespace velmorquin
