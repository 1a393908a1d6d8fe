#pragma once

#include "chart/labelbox.h"
#include "surface.h"

#include <QStringList>

#include <vector>

namespace velmorquin {

// Where the item labels of a chart of any number of spokes may go: outside the goal
// circle of `goalRadius` about the centre, inside `picture`, drawn at `fontSize` points
// unless they must shrink. All in chart units, the y axis up.
struct SpokeLabelFrame
{
    double goalRadius = 2;
    LabelBox picture{ -4, 4, 4, -4 };
    double fontSize = 8;
};

// One item's label: its lines, the top-left corner (x, y) of the first one, the box
// of them all and the size they are drawn at. Line k's top-left corner is
// (x, y - k × lineHeight()); the lines are left-aligned.
struct SpokeLabel
{
    QStringList lines;
    double x = 0;
    double y = 0;
    LabelBox box;
    double fontSize = 0;

    double lineHeight() const { return lines.isEmpty() ? 0 : (box.top - box.bottom) / double(lines.size()); }
};

// A label shrinks by this many points at a time, down to the least size.
inline constexpr double kSpokeLabelSizeStep = 0.5;
inline constexpr double kLeastSpokeLabelSize = 6;
// A label's anchor starts this far outside the goal circle on its spoke and moves
// outward this far at a time; at each anchor the label slides along its edge in finer
// steps, as a label's height leaves little room to slide.
inline constexpr double kSpokeLabelGap = 0.1;
inline constexpr double kSpokeLabelStep = 0.05;
inline constexpr double kSpokeLabelSlide = 0.01;

// Item i's spoke of `count`, in degrees counter-clockwise from the right.
double spokeLabelDegrees(int item, int count);

// The labels of `names`, item i's beside spoke i of names.size(), placed in item order
// by one rule:
// - Room: no line is wider than the room beside a horizontal spoke, from the goal
//   circle plus the gap to the picture's nearer side.
// - Lines: a name that does not fit the room on one line is broken onto two at the
//   character boundary that leaves the wider line narrowest (of two such, the one with
//   the shorter first line). Where that is still too wide, the size is too large; at
//   the least size the first line is the longest start that fits and the rest is cut
//   with "…".
// - Place: the anchor is on the spoke, the gap outside the goal circle, then a step
//   further out at a time. A spoke pointing right has the label's left edge at the
//   anchor, one pointing left its right edge, both standing off the spoke as it leans
//   (the label's middle is sin × half its height above the anchor); a vertical spoke
//   has the label centred on it, its bottom edge at the anchor above the centre, its top
//   edge below. At each anchor the label then slides along that edge a slide at a time,
//   either way in turn, as far as the spoke still meets the edge. The first place
//   wholly inside the picture and outside the goal circle, clear of every earlier label
//   and every box in `avoid`, is taken.
// - Size: the frame's size first; where no place is clear, a size step smaller, down to
//   the least size (or the frame's, when that is smaller). Where none is clear even
//   there, the place of least overlap; where nothing fits between the circle and the
//   picture's edge, the label's first place, pushed into the picture.
// Leaves `measure`'s font size at the last one tried.
std::vector<SpokeLabel> placeSpokeLabels(Surface &measure, const QStringList &names,
    const std::vector<LabelBox> &avoid, const SpokeLabelFrame &frame);

} // namespace velmorquin
