/*
 * Maps a mark to its display symbol through one switch.
 */
#include "levelwarning.h"

namespace velmorquin {

QString markSymbol(ItemMark mark)
{
    switch (mark) {
    case ItemMark::BeyondTwice:
        return QStringLiteral("▲");
    case ItemMark::AboveIntervention:
        return QStringLiteral("△");
    case ItemMark::BelowLower:
        return QStringLiteral("▽");
    // Leaves the switch for the empty string, which unlisted values also reach.
    case ItemMark::None:
        break;
    }
    return QString();
}

} // namespace velmorquin
