#pragma once

#include <QString>

class QProcess;
class QWidget;

namespace velmorquin {

// "velmorquin.txt" beside the program in `programFolder`.
QString helpFilePath(const QString &programFolder);

// The help command: opens the help file beside the program in the desktop's text editor.
QProcess *showHelp(QWidget *parent);

// The same for the program folder `programFolder`. A missing file is reported at once.
// Otherwise "xdg-open", found on PATH, gets the path as its one argument, no shell in
// between; the call returns without waiting. When xdg-open cannot be started or reports
// that no editor could open the file, the user is told so once it has ended.
// Returns the running xdg-open (it deletes itself when it ends), or nullptr.
QProcess *showHelp(QWidget *parent, const QString &programFolder);

} // namespace velmorquin
