/*
 * Shortens an overlong text, reserving one unit for the ellipsis, which remains even when the
 * limit is zero.
 */
#include "shorttext.h"

#include <algorithm>

namespace velmorquin {

QString shortText(const QString &text, qsizetype longest)
{
    if (text.size() <= longest)
        return text;
    qsizetype kept = std::max<qsizetype>(0, longest - 1);
    if (kept > 0 && text[kept - 1].isHighSurrogate())
        --kept;
    return text.left(kept) + QChar(0x2026);
}

} // namespace velmorquin
