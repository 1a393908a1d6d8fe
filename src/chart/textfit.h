#pragma once

#include "surface.h"

#include <QString>

namespace velmorquin {

// The longest start of `text`, whole characters and "…", that is no wider than `room`
// in the surface's current font; the text itself when it fits.
QString cutToWidth(Surface &picture, const QString &text, double room);

} // namespace velmorquin
