/*
 * Turns a herd table and a target set into the plain figures a month's round prints. Herds are
 * first worked out one by one from their own periods: values, marks, and the change since the
 * period before. They are then put in the cover's order, and after that compared with each other
 * for the ranks and the band of quartiles. Change and rank go through the same measure, so a lower
 * measure means both a better rank and a better period. A missing value stays an empty optional
 * and is left out of each comparison.
 */
#include "round.h"

#include "chart/radarchart.h"
#include "items/leadingnumber.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace velmorquin {

namespace {

// The row's values as the chart reads them; item 0 at 0 has none.
std::array<std::optional<float>, kItemCount> valuesOf(const HerdTableRow &row)
{
    const std::array<float, kItemCount> read = RadarChart::valuesOf(row.values);
    std::array<std::optional<float>, kItemCount> values;
    for (int i = 0; i < kItemCount; ++i) {
        if (i != 0 || read[size_t(i)] != 0)
            values[size_t(i)] = read[size_t(i)];
    }
    return values;
}

// Compares measures, not values, so two different values can count as Same: with a lower limit set
// and a goal of 24, going from 23 to 25 is a distance of 1 both times.
RoundChange changeOf(std::optional<float> latest, std::optional<float> previous, const ItemTargets &targets)
{
    if (!latest || !previous)
        return RoundChange::None;
    const double now = roundMeasure(*latest, targets);
    const double before = roundMeasure(*previous, targets);
    if (now < before)
        return RoundChange::Better;
    if (now > before)
        return RoundChange::Worse;
    return RoundChange::Same;
}

// The herd must have at least one period, as values.last() and out.latest() read the last row
// unchecked.
RoundHerd herdOf(const HerdTableHerd &herd, const TargetSet &set)
{
    RoundHerd out;
    out.name = herd.name;
    // With 7 periods this is index 2, which keeps the last 5; with fewer than 5 the difference is
    // negative and is brought back to 0.
    const qsizetype first = std::max<qsizetype>(0, herd.periods.size() - kRoundHistory);
    out.history = herd.periods.mid(first);

    QList<std::array<std::optional<float>, kItemCount>> values;
    values.reserve(out.history.size());
    for (const HerdTableRow &row : std::as_const(out.history))
        values.append(valuesOf(row));
    const auto &latest = values.last();
    const auto *previous = values.size() > 1 ? &values[values.size() - 2] : nullptr;

    // itemMarks takes item 0 at 0 as no value, as valuesOf gives it here.
    const std::array<ItemMark, kItemCount> marks = itemMarks(RadarChart::valuesOf(out.latest().values), set);
    for (int i = 0; i < kItemCount; ++i) {
        const ItemTargets &targets = set.items[size_t(i)];
        RoundItem &item = out.items[size_t(i)];
        item.latest = latest[size_t(i)];
        if (previous)
            item.previous = (*previous)[size_t(i)];
        if (item.latest)
            item.ratio = double(*item.latest) / leadingNumberValue(targets.goal);
        item.mark = marks[size_t(i)];
        item.change = changeOf(item.latest, item.previous, targets);
        item.history.reserve(values.size());
        for (const auto &period : std::as_const(values))
            item.history.append(period[size_t(i)]);

        out.marked += item.mark != ItemMark::None ? 1 : 0;
        out.better += item.change == RoundChange::Better ? 1 : 0;
        out.worse += item.change == RoundChange::Worse ? 1 : 0;
    }
    return out;
}

// Competition ranking per item: equal measures share a rank and the next rank skips.
void rank(QList<RoundHerd> &herds, const TargetSet &set)
{
    QList<std::pair<double, qsizetype>> order;
    order.reserve(herds.size());
    for (int i = 0; i < kItemCount; ++i) {
        order.clear();
        for (qsizetype h = 0; h < herds.size(); ++h) {
            if (const auto value = herds[h].items[size_t(i)].latest)
                order.append({ roundMeasure(*value, set.items[size_t(i)]), h });
        }
        // Pairs sort by measure, then by herd index, so equal measures stand side by side and one
        // look back finds a tie: 0.8, 0.9, 0.9 and 1.1 get ranks 1, 2, 2 and 4.
        std::sort(order.begin(), order.end());
        const int ranked = int(order.size());
        for (qsizetype k = 0; k < order.size(); ++k) {
            const bool tied = k > 0 && order[k].first == order[k - 1].first;
            RoundItem &item = herds[order[k].second].items[size_t(i)];
            item.rank = tied ? herds[order[k - 1].second].items[size_t(i)].rank : int(k + 1);
            item.ranked = ranked;
        }
    }
}

PeerBand bandOf(const QList<RoundHerd> &herds)
{
    PeerBand band;
    QList<double> ratios;
    ratios.reserve(herds.size());
    for (int i = 0; i < kItemCount; ++i) {
        ratios.clear();
        for (const RoundHerd &herd : herds) {
            if (const auto ratio = herd.items[size_t(i)].ratio)
                ratios.append(*ratio);
        }
        // percentileInc cannot take an empty list, so an item without a single ratio keeps its
        // default entry in the band.
        if (ratios.isEmpty())
            continue;
        std::sort(ratios.begin(), ratios.end());
        band[size_t(i)] = PeerQuartiles{ percentileInc(ratios, 0.25), percentileInc(ratios, 0.5),
            percentileInc(ratios, 0.75) };
    }
    return band;
}

} // namespace

QString RoundItem::rankText() const
{
    if (rank == 0)
        return QString();
    return QStringLiteral("%1 / %2").arg(rank).arg(ranked);
}

const HerdTableRow *RoundHerd::previous() const
{
    return history.size() > 1 ? &history[history.size() - 2] : nullptr;
}

double roundMeasure(float value, const ItemTargets &targets)
{
    const double goal = leadingNumberValue(targets.goal);
    if (!targets.lower.isEmpty())
        return std::abs(double(value) - goal);
    return double(value) / goal;
}

// With six values and p = 0.25, h is 1.25 and the result lies a quarter of the way from sorted[1]
// to sorted[2]; with five values h is exactly 1 and sorted[1] is returned as it is.
double percentileInc(const QList<double> &sorted, double p)
{
    const double h = double(sorted.size() - 1) * p;
    const double below = std::floor(h);
    const auto k = qsizetype(below);
    // A value past the double range reads as an infinity; stepping between two of them
    // (or none at all) must not give "not a number".
    if (k + 1 >= sorted.size() || h == below || sorted[k + 1] == sorted[k])
        return sorted[k];
    return sorted[k] + (h - below) * (sorted[k + 1] - sorted[k]);
}

Round computeRound(const QList<HerdTableHerd> &herds, const TargetSet &set)
{
    Round round;
    round.setName = set.name;
    round.herds.reserve(herds.size());
    for (const HerdTableHerd &herd : herds) {
        if (!herd.periods.isEmpty())
            round.herds.append(herdOf(herd, set));
    }

    const PeriodOrder byName;
    // Stable, so herds with equal counts and names that compare equal keep the table's order.
    std::stable_sort(
        round.herds.begin(), round.herds.end(), [&byName](const RoundHerd &a, const RoundHerd &b) {
            if (a.marked != b.marked)
                return a.marked > b.marked;
            return byName(a.name, b.name);
        });
    rank(round.herds, set);
    // Counts herds, not values: an item that some herds lack may still get its quartiles from
    // fewer ratios than kPeerBandHerds.
    if (round.herds.size() >= kPeerBandHerds)
        round.band = bandOf(round.herds);
    return round;
}

} // namespace velmorquin
