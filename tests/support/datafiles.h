#pragma once

#include "files/datafile.h"
#include "testconfig.h"

#include <QByteArray>
#include <QFile>
#include <QList>

namespace velmorquin {

// A fixture's bytes, exactly as committed.
inline QByteArray fixture(const char *name)
{
    QFile file(QStringLiteral(VELMORQUIN_FIXTURES "/") + QLatin1String(name));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", name);
    return file.readAll();
}

// The lines of a CR LF file, without their line ends.
inline QList<QByteArray> linesOf(const QByteArray &file)
{
    QList<QByteArray> lines = file.split('\n');
    lines.removeLast(); // after the last line end
    for (QByteArray &line : lines)
        line.chop(1);
    return lines;
}

inline QByteArray joined(const QList<QByteArray> &lines, const QByteArray &lineEnd = "\r\n")
{
    QByteArray file;
    for (const QByteArray &line : lines)
        file += line + lineEnd;
    return file;
}

// The CR LF file with line `number` (from 1) replaced.
inline QByteArray withLine(const QByteArray &file, int number, const QByteArray &line)
{
    QList<QByteArray> lines = linesOf(file);
    lines[number - 1] = line;
    return joined(lines);
}

// The first `count` lines of a CR LF file, each with its line end.
inline QByteArray firstLines(const QByteArray &file, int count)
{
    return joined(linesOf(file).first(count));
}

} // namespace velmorquin
