#pragma once

#include "items/itemtable.h"

#include <array>
#include <optional>

namespace velmorquin {

// The first and third quartile and the median of one spoke's ratios of value over goal
// among the other herds of a round.
struct PeerQuartiles
{
    double first = 0;
    double median = 0;
    double third = 0;

    friend bool operator==(const PeerQuartiles &, const PeerQuartiles &) = default;
};

// By item; nothing on a spoke where no herd has a value.
using PeerBand = std::array<std::optional<PeerQuartiles>, kItemCount>;

} // namespace velmorquin
