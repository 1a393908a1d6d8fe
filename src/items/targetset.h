#pragma once

#include "items/itemtable.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// A set of targets the herd is measured against: for each item a goal, optionally an
// intervention level and a lower limit, and which way is better. Every value is a text as
// typed, read by the leading-number rule wherever it is used. A set is either of the
// eight items, in item order, or of items it names itself (3 to 12 of them), so that a
// round can be made of the rates an advisor acts on.
namespace velmorquin {

// What "better" means for an item: a lower value, a value nearer the goal (a dry period
// far below its goal is as much a problem as one far above it), or a higher value (a
// rate). Only a set of its own items may have a higher-is-better item.
enum class ItemDirection { LowerIsBetter, NearerIsBetter, HigherIsBetter };

// 平均乾乳日数 and 平均搾乳日数 are better near their goals, the other items lower.
ItemDirection defaultDirection(int item);
// "低いほど良い", "目標に近いほど良い" or "高いほど良い".
QString directionWord(ItemDirection direction);
// The direction a word names, or nothing.
std::optional<ItemDirection> directionNamed(const QString &word);

struct ItemTargets
{
    QString goal;
    // Empty: none. Above the goal, or below it for a higher-is-better item.
    QString intervention;
    QString lower; // empty: none; a higher-is-better item has none
    ItemDirection direction = ItemDirection::LowerIsBetter;
    // A set of its own items names each item and may give its unit; both are empty for
    // the eight items, whose names are the item table's.
    QString name{};
    QString unit{};

    friend bool operator==(const ItemTargets &, const ItemTargets &) = default;
};

struct TargetSet
{
    QString name;
    // The eight items in item order, or the set's own items in its order.
    std::vector<ItemTargets> items = std::vector<ItemTargets>(kItemCount);

    // The set names its own items: it is no set of the eight items.
    bool ownItems() const;
    // The item's name as the report's table and the target file write it.
    QString itemName(int item) const;

    // At least one item has an intervention level or a lower limit.
    bool hasLevels() const;
    bool hasIntervention() const;
    bool hasLower() const;
    // Some item's direction is not its default.
    bool hasOwnDirections() const;
    // Some item is better higher: its marks and notes read both ways.
    bool hasHigherIsBetter() const;

    friend bool operator==(const TargetSet &, const TargetSet &) = default;
};

// What is wrong with one item's values.
struct TargetProblem
{
    enum class Rule {
        GoalNotPositive, // the goal does not read as a number above 0
        GoalTooLarge, // the goal lies beyond single precision (fitsSingle)
        InterventionNotNumber, // the level does not start with a number
        InterventionTooLarge,
        InterventionNotAbove, // the level is not strictly above the goal
        InterventionNotBelow, // of a higher-is-better item: not strictly below the goal
        LowerNotNumber,
        LowerTooLarge,
        LowerNotBelow, // the lower limit is not strictly below the goal
        LowerOnHigher, // a higher-is-better item has a lower limit
    };

    int item = -1;
    Rule rule = Rule::GoalNotPositive;
    // The name of an item of a set's own; empty for the eight items.
    QString ownName{};

    friend bool operator==(const TargetProblem &, const TargetProblem &) = default;

    // One Japanese sentence naming the item as the report's table does, and the rule.
    QString message() const;
};

// The first item, in item order, whose values break a rule; nothing for a good set.
std::optional<TargetProblem> itemProblem(const ItemTargets &targets, int item);
std::optional<TargetProblem> targetSetProblem(const TargetSet &set);

// The sets that come with the program. They cannot be changed, renamed or removed.
QString standardSetName(); // 標準
QString exampleSetName(); // 参考例（介入水準つき）
QString rateSetName(); // 繁殖率（参考）
QStringList builtInSetNames();
bool isBuiltInSetName(const QString &name);
// The item table's targets without levels.
TargetSet standardSet();
// Goals with intervention levels and lower limits from advisory guides.
TargetSet exampleSet();
// Seven items of its own: the rates and tails advisors act on.
TargetSet rateSet();
// The built-in set of that name, or nothing.
std::optional<TargetSet> builtInSet(const QString &name);

// Why `name` cannot name a set the user makes (empty when it can): 1 to 64 characters
// and at most 250 bytes of UTF-8 with ".csv" after it, no "/", no control character,
// not starting with ".", not a built-in set's name. A set's name is its file's base
// name, so it must be a file name on every system the program runs on.
QString userSetNameProblem(const QString &name);

} // namespace velmorquin
