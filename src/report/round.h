#pragma once

#include "chart/levelwarning.h"
#include "chart/peerband.h"
#include "files/herdtable.h"
#include "items/itemtable.h"
#include "items/targetset.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>
#include <vector>

// A month's round over a herd table: for every herd its latest period against the one
// before, how it ranks among all herds' latest periods, and the band the middle half of
// the other herds spans. Plain values only; the report pages draw from them.
namespace velmorquin {

// The most periods a herd's history keeps, the latest last; a herd whose periods are all
// months keeps a year of them and the same month a year before.
constexpr int kRoundHistory = 5;
constexpr int kRoundMonthHistory = 13;

// How an item moved from the previous period to the latest.
enum class RoundChange { None, Better, Worse, Same };

// One item of one herd. A value is in single precision, as the chart reads the text;
// item 0 at 0 (or empty) has no value and takes part in nothing. An item of a set's own
// has a value whenever its text starts with a number, 0 included.
struct RoundItem
{
    std::optional<float> latest;
    std::optional<float> previous;
    // The latest value's radius over the chart's scale (ItemAssessment::ratio): the value
    // over the goal, a higher-is-better item's goal over the value. What the chart and
    // the peer band draw, so that the band lies where the herds' points lie.
    std::optional<double> ratio;
    // The latest value over its goal, what 目標比 prints: a rate of 40 against 50 is 80 %,
    // though its radius is goal over value.
    std::optional<double> valueOverGoal;
    // The latest value's distance from good (ItemAssessment::measure): what ranks it.
    std::optional<double> measure;
    ItemMark mark = ItemMark::None;
    // None when either period has no value, or when there is no previous period.
    RoundChange change = RoundChange::None;
    // Competition rank among the herds that have a latest value here, 1 the best; 0
    // when this herd has none.
    int rank = 0;
    int ranked = 0; // how many herds have a latest value here
    // The values of the herd's history periods, oldest first (RoundHerd::history).
    QList<std::optional<float>> history;
    // Each history period's mark, as history has them.
    QList<ItemMark> historyMarks;
    // The reference row's value for each history period, where one names its time; empty
    // when none of them has a reference row.
    QList<std::optional<float>> referenceHistory;
    // The latest period's reference value over the goal, drawn beside the herd's.
    std::optional<double> referenceRatio;

    // "3 / 40", or empty without a rank.
    QString rankText() const;
};

struct RoundHerd
{
    QString name;
    // Up to the last kRoundHistory periods' rows (kRoundMonthHistory of months), oldest first: the latest is
    // the last, the previous the one before it.
    QList<HerdTableRow> history;
    // By item of the set: the eight, or the set's own items in its order.
    std::vector<RoundItem> items;
    int marked = 0; // items with a mark in the latest period
    int better = 0;
    int worse = 0;
    // The middle half of the other herds' latest periods, the herd itself left out; an
    // item has quartiles when at least kPeerBandOthers other herds have its value.
    // Nothing when no item has them.
    std::optional<PeerBand> band;
    // The reference row of the latest period's time (区分 参考), when the table has one.
    std::optional<HerdTableRow> reference;

    const HerdTableRow &latest() const { return history.last(); }
    // Nothing for a herd with one period.
    const HerdTableRow *previous() const;
};

// The fewest other herds with an item's value that give a herd quartiles there.
constexpr int kPeerBandOthers = 4;

struct Round
{
    QString setName;
    // In the cover's order: most marked items first, then by name as periods are ordered;
    // or, by RoundOrder::Table, as the table has them.
    QList<RoundHerd> herds;
    // The table's reference rows, listed on the cover after the herds; no herd of the round.
    QList<HerdTableRow> references;

    // Every herd's peer band left out, for a report without them.
    void dropBands();
    // Lines under the cover's table, in the order of the table's rows they name: a herd
    // whose newest row was left out, so that an older period stands as its latest, and
    // a herd with no row that could be used.
    QStringList notices;

    // One herd with one period and nothing to say of the table: its first page alone,
    // with no cover, history or band.
    bool singlePage() const
    {
        return herds.size() == 1 && herds.first().history.size() == 1 && notices.isEmpty()
            && references.isEmpty();
    }
};

// The order of the herds on the cover and in the pages: most marked items first, or the
// table's own order (the order of the visits).
enum class RoundOrder { Marked, Table };

// PERCENTILE.INC over `sorted` (ascending, not empty): linear between the order
// statistics around (n-1)p.
double percentileInc(const QList<double> &sorted, double p);
// The same over `sorted` with its element at `skip` left out (at least two elements).
double percentileIncWithout(const QList<double> &sorted, qsizetype skip, double p);

// The round over `herds` (each with its periods oldest first, as the herd table reader
// gives them) against `set`, whose goals must all be above 0, each herd's periods beside
// the reference rows of their times.
Round computeRound(const QList<HerdTableHerd> &herds, const TargetSet &set,
    RoundOrder order = RoundOrder::Marked, const QList<HerdTableRow> &referenceRows = {});
// The same over a table as read, with its herds that have no usable row among the notices.
Round computeRound(const HerdTableRead &read, const TargetSet &set, RoundOrder order = RoundOrder::Marked);

} // namespace velmorquin
