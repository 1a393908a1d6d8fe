/*
 * Shortens text by measuring ever longer starts, each with the ellipsis added, until one is too
 * wide.
 */
#include "textfit.h"

#include <QTextBoundaryFinder>

namespace velmorquin {

QString cutToWidth(Surface &picture, const QString &text, double room)
{
    if (picture.textSize(text).width() <= room)
        return text;
    const QString ellipsis(QChar(0x2026));
    // Returned even when the ellipsis alone is wider than `room`.
    QString best = ellipsis;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    // Stops short of the full text, already found too wide.
    for (qsizetype end = finder.toNextBoundary(); end > 0 && end < text.size();
         end = finder.toNextBoundary()) {
        const QString candidate = text.left(end) + ellipsis;
        if (picture.textSize(candidate).width() > room)
            break;
        best = candidate;
    }
    return best;
}

} // namespace velmorquin
