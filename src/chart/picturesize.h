#pragma once

#include "items/twips.h"

#include <QSize>

namespace velmorquin {

// The chart picture is a square of 7140 twips outside with a two-pixel sunken border;
// its persistent image is the inner area.
inline constexpr int kPictureTwips = 7140;
inline constexpr int kPictureBorderPx = 2;

inline QSize pictureInnerSize(double logicalDpi = kDefaultDpi)
{
    const int side = twipsToPx(kPictureTwips, logicalDpi) - 2 * kPictureBorderPx;
    return { side, side };
}

} // namespace velmorquin
