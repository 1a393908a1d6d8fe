#pragma once

#include "items/itemtable.h"
#include "items/targetset.h"

#include <QStringList>

#include <array>

namespace velmorquin {

// The lines that a set with levels adds to the problem warning, one per item whose value
// lies above its intervention level or below its lower limit, in item order:
//   "[平均乾乳日数] 35 は下限 40 を下回っています。"
//   "[平均空胎日数] 170 は要注意水準 160 を超えています。"
// `values` are one data set's values in single precision, as RadarChart::valuesOf gives
// them; each level is taken to single precision too before it is compared, and both are
// written as the value labels write them, without their blanks. Item 0 at 0 has no
// value and gets no line. `headers` are the bracketed item headers (vntItem).
QStringList levelWarningLines(
    const std::array<float, kItemCount> &values, const TargetSet &set, const QStringList &headers);

// How one value stands against its item's targets, the strongest first: beyond twice
// the goal (the problem warning's rule) outranks above the intervention level.
enum class ItemMark { None, BeyondTwice, AboveIntervention, BelowLower };

// The mark of every item's value, by item, for `values` as levelWarningLines takes them.
// Item 0 at 0 has no value and no mark.
std::array<ItemMark, kItemCount> itemMarks(const std::array<float, kItemCount> &values, const TargetSet &set);

// "▲", "△", "▽", or empty for no mark.
QString markSymbol(ItemMark mark);

} // namespace velmorquin
