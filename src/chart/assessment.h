#pragma once

#include "chart/levelwarning.h"
#include "items/itemtable.h"
#include "items/targetset.h"

#include <QString>
#include <QStringList>
#include <array>
#include <optional>
#include <span>
#include <vector>

// How one data set stands against a target set, worked out once: the chart draws from it
// and warns with its text, the report's table and warnings, the clipboard, the screen
// reader's text, the level lines on standard error and the round read it. Nothing else
// reads a value text as a number.
namespace velmorquin {

// How a value text reads, before any target set applies: the one reading of a value text
// as a number, which the assessment and the herd table's row checks share.
struct ValueReading
{
    std::optional<double> number; // the leading number; nothing when the text starts with none
    // The value in single precision, as the chart and the assessment take it; 0 for none.
    float single() const { return float(number.value_or(0)); }
    // A number beyond the single-precision range (an infinity there) cannot be drawn.
    bool tooLarge() const;
};
ValueReading readValue(const QString &text);

struct ItemAssessment
{
    // The text's leading-number value in single precision, what the chart plots; 0 when
    // the text starts with no number.
    float number = 0;
    // False for an optional item left at 0: it has no value, no mark, no rank. An item of
    // a set's own is present when its text starts with a number, 0 included.
    bool present = false;
    // The draw check's rule, in double precision: the text's number is not 0; for an item
    // of a set's own, that the text starts with a number.
    bool filled = false;
    // The item may be left out (item 0 of the eight); no item of a set's own may.
    bool optional = false;
    // The number over its goal times the chart's scale factor, in single precision: the
    // radius its point is drawn at. A higher-is-better item's is its goal over the number
    // times the scale factor, so that outside the circle is worse on every spoke; at 0 or
    // below it is kFarRadius.
    float radius = 0;
    // The radius over the scale factor in double precision, as the peer band takes it.
    double ratio = 0;
    // How far the value is from good, relative to its goal; lower is better. The round
    // ranks and compares periods by it.
    double measure = 0;
    ItemMark mark = ItemMark::None;

    std::optional<float> value() const { return present ? std::optional<float>(number) : std::nullopt; }
    friend bool operator==(const ItemAssessment &, const ItemAssessment &) = default;
};

// Where a higher-is-better value of 0 or below is drawn: beyond the picture on any spoke,
// so that it is a far point with its edge arrow.
inline constexpr float kFarRadius = 8;

struct Assessment
{
    // By item of the set: eight for a set of the eight items.
    std::vector<ItemAssessment> items;
    // The problem warning: every item beyond twice its goal, and its ending, lines joined
    // by "\r"; empty when there is none.
    QString problemWarning;
    // One line per value above its intervention level or below its lower limit.
    QStringList levelLines;

    // The warning box's text: the problem warning, then the level lines, joined by "\r";
    // empty when there is nothing to warn of.
    QString warningText() const;
    // The numbers and the radii by item, as the chart draws them.
    std::vector<float> numbers() const;
    std::vector<float> radii() const;
    // Items with a mark.
    int markedCount() const;
    // The first item (in item order) whose value the draw check refuses, or -1.
    int firstUnfilled() const;
    friend bool operator==(const Assessment &, const Assessment &) = default;
};

// `texts` (one data set's values, by item of the set) against `set`; `headers` are the
// bracketed item headers (vntItem, or ownItemHeaders()) the warnings name.
Assessment assess(std::span<const QString> texts, const TargetSet &set, const QStringList &headers);

// The headers a set of its own items is warned of with: each name in brackets.
QStringList ownItemHeaders(const TargetSet &set);

} // namespace velmorquin
