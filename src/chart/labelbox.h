#pragma once

#include <algorithm>

namespace velmorquin {

// A label's line box in chart units, the y axis up.
struct LabelBox
{
    double left = 0;
    double top = 0;
    double right = 0;
    double bottom = 0;
};

// The area two boxes share; 0 for boxes that only touch.
inline double overlapArea(const LabelBox &a, const LabelBox &b)
{
    const double width = std::min(a.right, b.right) - std::max(a.left, b.left);
    const double height = std::min(a.top, b.top) - std::max(a.bottom, b.bottom);
    return width > 0 && height > 0 ? width * height : 0;
}

} // namespace velmorquin
