/*
 * Builds the built-in target sets, answers questions about a set's contents, and checks its levels
 * and the name a user gives it. A set either covers the eight standard items, whose name fields
 * stay empty, or brings named items of its own; ownItems() tells them apart by the first item, and
 * naming and directions depend on its answer. Levels stay texts and are parsed when itemProblem
 * checks them. Both checks stop at the first broken rule: the level check returns a TargetProblem
 * that message() words later, the name check the finished sentence.
 */
#include "targetset.h"

#include "items/leadingnumber.h"
#include "items/messages.h"

#include <algorithm>
#include <array>

namespace velmorquin {

namespace {

// Long enough for any real name.
constexpr qsizetype kLongestName = 64;
// A file name may have 255 bytes; "<name>.csv" keeps a few to spare. 64 characters of
// four bytes each would not fit, so the bytes are bounded on their own.
constexpr qsizetype kLongestFileName = 250;
// sizeof counts the terminating null, so this is 4 and leaves 246 bytes for the name.
constexpr qsizetype kSuffixBytes = sizeof(".csv") - 1;

} // namespace

ItemDirection defaultDirection(int item)
{
    // Items 1 and 2: days in milk and the dry period.
    return item == 1 || item == 2 ? ItemDirection::NearerIsBetter : ItemDirection::LowerIsBetter;
}

// directionNamed recognises a direction by these same words, so rewording one also changes which
// text is accepted for it.
QString directionWord(ItemDirection direction)
{
    switch (direction) {
    case ItemDirection::NearerIsBetter:
        return QStringLiteral("目標に近いほど良い");
    case ItemDirection::HigherIsBetter:
        return QStringLiteral("高いほど良い");
    case ItemDirection::LowerIsBetter:
        break;
    }
    return QStringLiteral("低いほど良い");
}

// The match is exact: blanks around the word or an empty text give nullopt.
std::optional<ItemDirection> directionNamed(const QString &word)
{
    for (const ItemDirection direction :
        { ItemDirection::LowerIsBetter, ItemDirection::NearerIsBetter, ItemDirection::HigherIsBetter }) {
        if (word == directionWord(direction))
            return direction;
    }
    return std::nullopt;
}

bool TargetSet::ownItems() const
{
    // Every item of a set's own has a name; none of the eight has.
    return !items.empty() && !items.front().name.isEmpty();
}

QString TargetSet::itemName(int item) const
{
    // The index is unchecked here, so it must be below items.size(); a set with its own items need
    // not have eight.
    if (ownItems())
        return items[size_t(item)].name;
    return withoutColon(itemCaption(item));
}

bool TargetSet::hasLevels() const
{
    return hasIntervention() || hasLower();
}

bool TargetSet::hasIntervention() const
{
    // Only an empty text means no level; one made of blanks counts as present, and itemProblem
    // then refuses it as no number.
    return std::any_of(
        items.begin(), items.end(), [](const ItemTargets &item) { return !item.intervention.isEmpty(); });
}

bool TargetSet::hasLower() const
{
    return std::any_of(
        items.begin(), items.end(), [](const ItemTargets &item) { return !item.lower.isEmpty(); });
}

bool TargetSet::hasOwnDirections() const
{
    // The default directions belong to positions among the eight standard items, so comparing a
    // set's own items with them would mean nothing.
    if (ownItems())
        return true;
    for (int i = 0; i < int(items.size()); ++i) {
        if (items[size_t(i)].direction != defaultDirection(i))
            return true;
    }
    return false;
}

bool TargetSet::hasHigherIsBetter() const
{
    return std::any_of(items.begin(), items.end(),
        [](const ItemTargets &item) { return item.direction == ItemDirection::HigherIsBetter; });
}

QString TargetProblem::message() const
{
    // itemProblem copies the item's own name into the problem, so the message needs no access to
    // the set; an empty name means a standard item, looked up by index.
    const QString name = ownName.isEmpty() ? withoutColon(itemCaption(item)) : ownName;
    switch (rule) {
    case Rule::GoalNotPositive:
        return goalNotPositiveMessage(name);
    case Rule::GoalTooLarge:
        return goalTooLargeMessage(name);
    case Rule::InterventionNotNumber:
        return interventionNotNumberMessage(name);
    case Rule::InterventionTooLarge:
        return interventionTooLargeMessage(name);
    case Rule::InterventionNotAbove:
        return interventionNotAboveMessage(name);
    case Rule::InterventionNotBelow:
        return interventionNotBelowMessage(name);
    case Rule::LowerNotNumber:
        return lowerNotNumberMessage(name);
    case Rule::LowerTooLarge:
        return lowerTooLargeMessage(name);
    case Rule::LowerNotBelow:
        return lowerNotBelowMessage(name);
    case Rule::LowerOnHigher:
        return lowerOnHigherMessage(name);
    }
    // Reached only by a value outside the rules above. With no default label, a compiler can warn
    // when a new rule has no case.
    return QString();
}

// Checks the goal first, because both other levels are compared with it. The order of the tests
// decides which problem is reported when several rules are broken.
std::optional<TargetProblem> itemProblem(const ItemTargets &targets, int item)
{
    using Rule = TargetProblem::Rule;
    const auto problem = [&](Rule rule) { return TargetProblem{ item, rule, targets.name }; };
    const bool higher = targets.direction == ItemDirection::HigherIsBetter;
    // A goal that is no number reads as 0, as everywhere else, and so is refused here.
    const double goal = leadingNumberValue(targets.goal);
    if (!(goal > 0))
        return problem(Rule::GoalNotPositive);
    // A goal such as "1e400" reads as infinity, passes the test above 0 and is stopped here.
    if (!fitsSingle(goal))
        return problem(Rule::GoalTooLarge);
    if (!targets.intervention.isEmpty()) {
        const std::optional<double> level = leadingNumber(targets.intervention);
        if (!level)
            return problem(Rule::InterventionNotNumber);
        if (!fitsSingle(*level))
            return problem(Rule::InterventionTooLarge);
        // Equality is refused in both directions. With higher better, goal 20 takes 15 but not 20;
        // otherwise goal 160 takes 180 but not 160.
        if (higher && !(*level < goal))
            return problem(Rule::InterventionNotBelow);
        if (!higher && !(*level > goal))
            return problem(Rule::InterventionNotAbove);
    }
    if (!targets.lower.isEmpty()) {
        // Tested before the text is parsed, so an unreadable lower limit on such an item is
        // reported as not allowed, not as no number.
        if (higher)
            return problem(Rule::LowerOnHigher);
        const std::optional<double> level = leadingNumber(targets.lower);
        if (!level)
            return problem(Rule::LowerNotNumber);
        if (!fitsSingle(*level))
            return problem(Rule::LowerTooLarge);
        // Together with the test above, the goal lies strictly between the two levels when both
        // are given, as in 40, 60, 70.
        if (!(*level < goal))
            return problem(Rule::LowerNotBelow);
    }
    return std::nullopt;
}

std::optional<TargetProblem> targetSetProblem(const TargetSet &set)
{
    // Reports the first problem in item order; a set without items has none.
    for (int i = 0; i < int(set.items.size()); ++i) {
        if (std::optional<TargetProblem> problem = itemProblem(set.items[i], i))
            return problem;
    }
    return std::nullopt;
}

QString standardSetName()
{
    return QStringLiteral("標準");
}

QString exampleSetName()
{
    return QStringLiteral("参考例（介入水準つき）");
}

QString rateSetName()
{
    return QStringLiteral("繁殖率（参考）");
}

QStringList builtInSetNames()
{
    return { standardSetName(), exampleSetName(), rateSetName() };
}

bool isBuiltInSetName(const QString &name)
{
    return builtInSetNames().contains(name);
}

TargetSet standardSet()
{
    // The eight items start with empty names and levels, so the set counts as standard and has a
    // goal and a direction per item.
    TargetSet set{ standardSetName(), std::vector<ItemTargets>(kItemCount) };
    for (int i = 0; i < kItemCount; ++i) {
        set.items[i].goal = itemTarget(i);
        set.items[i].direction = defaultDirection(i);
    }
    return set;
}

TargetSet exampleSet()
{
    // Goal, intervention level and lower limit by item; docs/targets-format.md says where
    // each comes from.
    struct Row
    {
        const char *goal;
        const char *intervention;
        const char *lower;
    };
    // Rows are in item order, since one index picks the row and the default direction. The goals
    // equal the item table's targets but are written separately, so a change there does not reach
    // this set.
    constexpr std::array<Row, kItemCount> kRows{ {
        { "15", "", "" },
        { "160", "180", "" },
        { "60", "70", "40" },
        { "380", "440", "" },
        { "24", "26", "22" },
        { "100", "160", "" },
        { "1.6", "2.0", "" },
        { "80", "100", "" },
    } };
    TargetSet set{ exampleSetName(), {} };
    for (int i = 0; i < kItemCount; ++i) {
        // The values follow the member order of ItemTargets. Name and unit are left out, which
        // keeps ownItems() false.
        set.items.push_back({ QString::fromUtf8(kRows[i].goal), QString::fromUtf8(kRows[i].intervention),
            QString::fromUtf8(kRows[i].lower), defaultDirection(i) });
    }
    return set;
}

TargetSet rateSet()
{
    // Name, unit, direction, goal and intervention level; docs/targets-format.md says where
    // each comes from.
    struct Row
    {
        const char *name;
        const char *unit;
        ItemDirection direction;
        const char *goal;
        const char *intervention;
    };
    constexpr auto kHigher = ItemDirection::HigherIsBetter;
    constexpr auto kLower = ItemDirection::LowerIsBetter;
    // The names make ownItems() true. There are seven rows, so code handling this set must go by
    // items.size(), not kItemCount.
    constexpr std::array<Row, 7> kRows{ {
        { "21日妊娠率", "%", kHigher, "20", "15" },
        { "発情発見率", "%", kHigher, "70", "40" },
        { "受胎率", "%", kHigher, "50", "30" },
        { "初回受胎率", "%", kHigher, "55", "30" },
        { "空胎150日超の牛の割合", "%", kLower, "10", "" },
        { "平均空胎日数", "日", kLower, "115", "160" },
        { "分娩後初回受精平均日数", "日", kLower, "75", "100" },
    } };
    TargetSet set{ rateSetName(), {} };
    for (const Row &row : kRows) {
        // The lower limit stays empty: itemProblem would refuse one on the rows where higher is
        // better.
        set.items.push_back({ QString::fromUtf8(row.goal), QString::fromUtf8(row.intervention), QString(),
            row.direction, QString::fromUtf8(row.name), QString::fromUtf8(row.unit) });
    }
    return set;
}

// Must cover the same names as builtInSetNames(); a name listed only there would be barred to
// users yet give no set here.
std::optional<TargetSet> builtInSet(const QString &name)
{
    if (name == standardSetName())
        return standardSet();
    if (name == exampleSetName())
        return exampleSet();
    if (name == rateSetName())
        return rateSet();
    return std::nullopt;
}

// Returns an empty string for a name that may be used, otherwise the sentence for the first rule
// it breaks.
QString userSetNameProblem(const QString &name)
{
    const QList<uint> characters = name.toUcs4();
    if (characters.isEmpty())
        return setNameEmptyMessage();
    if (characters.size() > kLongestName)
        return setNameTooLongMessage(kLongestName);
    // 64 kana of three bytes are 192 bytes, 196 with the suffix, and fit; longer encodings can
    // fail here after passing the character count.
    if (name.toUtf8().size() + kSuffixBytes > kLongestFileName)
        return setNameTooManyBytesMessage(kLongestFileName);
    if (name.contains(u'/'))
        return setNameSlashMessage();
    // Tab and line feed are in this category; format characters have a category of their own and
    // are not matched.
    const bool control = std::any_of(characters.begin(), characters.end(),
        [](uint c) { return QChar::category(char32_t(c)) == QChar::Other_Control; });
    if (control)
        return setNameControlMessage();
    // A lone surrogate cannot be written into a file name.
    if (!name.isValidUtf16())
        return setNameUnwritableMessage();
    if (name.startsWith(u'.'))
        return setNameDotMessage();
    if (isBuiltInSetName(name))
        return setNameBuiltInMessage(name);
    return QString();
}

} // namespace velmorquin
