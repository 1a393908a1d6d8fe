#pragma once

#include <cmath>

// Layout sizes are kept in twips (1/1440 inch); this is the one place that turns them
// into device-independent pixels.
namespace velmorquin {

inline constexpr double kTwipsPerInch = 1440.0;
inline constexpr double kDefaultDpi = 96.0;

inline int twipsToPx(double twips, double logicalDpi = kDefaultDpi)
{
    return int(std::lround(twips * logicalDpi / kTwipsPerInch));
}

inline double pxToTwips(double px, double logicalDpi = kDefaultDpi)
{
    return px * kTwipsPerInch / logicalDpi;
}

// Picture sizes reported in HIMETRIC (1/100 mm).
inline double himetricToTwips(double himetric)
{
    return himetric * 1440.0 / 2540.0;
}

} // namespace velmorquin
