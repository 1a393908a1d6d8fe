#pragma once

#include <QString>

namespace velmorquin {

// How one value stands against its item's targets, the strongest first: beyond twice
// the goal (the problem warning's rule) outranks above the intervention level. An
// Assessment (chart/assessment.h) gives every item's.
enum class ItemMark { None, BeyondTwice, AboveIntervention, BelowLower };

// "▲", "△", "▽", or empty for no mark.
QString markSymbol(ItemMark mark);

} // namespace velmorquin
