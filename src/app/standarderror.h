#pragma once

#include <QString>

class QTextStream;

// Every line the program itself writes to standard error starts with the command's
// name, "velmorquin: ", so that a script's log tells whose line it is. Write such lines
// only through these two functions; Qt's own warnings go out as they are.
namespace velmorquin {

// The line as it appears, without the line end: the text escaped as escapedText()
// (app/outsidetext.h) escapes it, so that it stays one line and the terminal acts on
// none of it.
QString errorLine(const QString &text);

// Writes the line and a line end to `err`; the caller flushes when it is done.
void writeErrorLine(QTextStream &err, const QString &text);

// Writes the line and a line end to the process's standard error at once.
void writeErrorLine(const QString &text);

} // namespace velmorquin
