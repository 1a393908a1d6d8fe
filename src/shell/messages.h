#pragma once

#include <QString>
#include <QStringList>

// Every sentence the windows show in a message box; the files layer's own are in
// files/messages.h. A new one goes here.
namespace velmorquin {

// A printer without a name.
QString unnamedPrinter();
// A printer's or print file's name as the chart's print messages show it.
QString quotedPrinterName(const QString &name);

// The chart's print command; `printer` is unnamedPrinter() or quotedPrinterName().
QString printNotStartedMessage(const QString &printer);
QString pageNotPrintedMessage(const QString &printer);
QString printFailedOnMessage(const QString &printer);
// The box: the sentence and, on the next line, the reason above.
QString chartPrintFailedMessage(const QString &reason);

// The report's print command; `printer` is the bare name or unnamedPrinter().
QString reportPrintNotStartedMessage(const QString &printer);
QString reportPrintFailedOnMessage(const QString &printer);
QString reportPrintFailedMessage(const QString &reason);

// The round's report of a herd table: the rows it left out, one a line, and a table
// with no herd to report.
QString herdRowsLeftOutMessage(const QStringList &lines);
QString noHerdsForRoundMessage();
// What the round's command asks once the table is read, and its answers in order, the
// last the cancel.
QString roundChoiceQuestion();
QStringList roundChoiceButtons();
// The round's figures as a table: the save dialog's filter.
QString roundTableFilter();
// The progress dialog's text while the herds' pages are drawn.
QString roundProgressLabel(qsizetype drawn, qsizetype herds);

// The help command.
QString helpMissingMessage();
QString helpNotOpenedMessage(const QString &path);

// The herd table and a load over unsaved typing.
QString herdTableFilter();
QString unsavedTypingQuestion();
// Page Down at the table's last herd, Page Up at its first.
QString lastHerdMessage();
QString firstHerdMessage();
QString herdTextTooLongMessage(int line);
// The target set remembered from the last run; `reason` is the loader's message.
QString targetSetMissingMessage(const QString &name);
// The remembered set names items of its own, which the window does not draw.
QString ownSetInWindowMessage(const QString &name);
QString targetSetUnreadableMessage(const QString &name, const QString &reason);
// The choice of a set could not be remembered for the next run.
QString choiceFileNotRegularMessage();
QString targetChoiceNotKeptMessage(const QString &path);
// The option to keep value labels apart could not be written for the next run.
QString settingNotKeptMessage(const QString &path);

} // namespace velmorquin
