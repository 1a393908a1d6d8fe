#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

namespace velmorquin {

// A command-line tool's standard output (pdftotext, pdfinfo, ...); a marker when it
// fails, so that no check can pass on it.
inline QString tool(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return QStringLiteral("<%1 failed>").arg(program);
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace velmorquin
