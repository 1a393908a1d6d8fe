#pragma once

#include "childrun.h"

#include <QString>
#include <QStringList>

namespace velmorquin {

// A command-line tool's standard output (pdftotext, pdfinfo, ...); a marker when it
// fails, so that no check can pass on it.
inline QString tool(const QString &program, const QStringList &args, int timeLimitMs = kChildTimeLimitMs)
{
    const ProgramRun run = runProgram(program, args, {}, timeLimitMs);
    if (!run.succeeded())
        return QStringLiteral("<%1 failed>").arg(program);
    return run.out;
}

} // namespace velmorquin
