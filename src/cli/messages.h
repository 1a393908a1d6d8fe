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
// The set --targets names cannot be had: why, and the system's reason when there is one.
QString targetsNotReadMessage(const QString &message, const QString &detail);

} // namespace velmorquin
