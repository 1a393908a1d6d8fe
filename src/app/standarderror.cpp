/*
 * Puts one shared prefix on error lines and sends them to the caller's stream or straight to
 * standard error.
 */
#include "standarderror.h"

#include "app/qtsetup.h"

#include <QTextStream>

namespace velmorquin {

QString errorLine(const QString &text)
{
    return QStringLiteral("velmorquin: ") + text;
}

void writeErrorLine(QTextStream &err, const QString &text)
{
    err << errorLine(text) << '\n';
}

void writeErrorLine(const QString &text)
{
    writeToStandardError(errorLine(text));
}

} // namespace velmorquin
