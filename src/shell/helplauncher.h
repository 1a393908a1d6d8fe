#pragma once

#include <QString>

class QProcess;
class QWidget;

namespace velmorquin {

// "velmorquin.txt" beside the program in `programFolder`.
QString helpFilePath(const QString &programFolder);

// Where an installed program keeps its help: "share/velmorquin/velmorquin.txt" beside
// the folder `programFolder` (its "bin").
QString installedHelpFilePath(const QString &programFolder);

// The help file the command opens: the one beside the program, else the installed one;
// empty when neither exists.
QString helpFileToOpen(const QString &programFolder);

// The help command: opens the help file in the desktop's text editor.
QProcess *showHelp(QWidget *parent);

// The same for the program folder `programFolder`, opening helpFileToOpen(). When there
// is no help file, that is reported at once.
// Otherwise "xdg-open", found on PATH, gets the path as its one argument, no shell in
// between; the call returns without waiting. When xdg-open cannot be started or reports
// that no editor could open the file, the user is told so once it has ended.
// Returns the running xdg-open (it deletes itself when it ends), or nullptr.
QProcess *showHelp(QWidget *parent, const QString &programFolder);

} // namespace velmorquin
