#include "standarderror.h"

#include "app/outsidetext.h"
#include "app/qtsetup.h"

#include <QTextStream>

namespace velmorquin {

QString errorLine(const QString &text)
{
    // File names and file contents in the line may hold a terminal's controls. The whole
    // text is escaped, so that no message can let one through; the program's own
    // sentences hold none of the characters escaped.
    return QStringLiteral("velmorquin: ") + escapedText(text);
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
