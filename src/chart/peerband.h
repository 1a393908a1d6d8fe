#pragma once

#include "items/itemtable.h"

#include <array>
#include <optional>

namespace velmorquin {

// The first and third quartile and the median of one spoke's radii over the chart's
// scale (value over goal, or goal over value for a higher-is-better item) among the
// other herds of a round.
struct PeerQuartiles
{
    double first = 0;
    double median = 0;
    double third = 0;

    friend bool operator==(const PeerQuartiles &, const PeerQuartiles &) = default;
};

// The most items a target set has: eight, or up to twelve of its own.
inline constexpr int kMostBandSpokes = 12;

// By item of the set, the eight items' in their first eight; nothing on a spoke where
// no herd has a value.
using PeerBand = std::array<std::optional<PeerQuartiles>, kMostBandSpokes>;

} // namespace velmorquin
