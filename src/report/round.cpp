/*
 * Turns each herd's periods into one row of a round: the latest values, their change since the
 * period before, a history, a rank and a band of the other herds' quartiles. The longer
 * computeRound assesses the reference rows once, builds each herd with herdOf, sorts the herds if
 * asked, and then runs rank and giveBands over the finished list, since both need the herds
 * together. Items are matched by index throughout: item i of the target set is item i of an
 * assessment, a RoundHerd and a band. A smaller measure counts as better, both for the change and
 * for the rank.
 */
#include "round.h"

#include "chart/assessment.h"
#include "items/leadingnumber.h"
#include "items/shorttext.h"
#include "report/messages.h"

#include <QHash>

#include <algorithm>
#include <cmath>
#include <utility>

namespace velmorquin {

namespace {

RoundChange changeOf(const ItemAssessment &latest, const ItemAssessment *previous)
{
    // A change needs a value on both sides; a gap in either period gives None rather than Same, so
    // it adds to neither the better nor the worse count.
    if (!latest.present || !previous || !previous->present)
        return RoundChange::None;
    if (latest.measure < previous->measure)
        return RoundChange::Better;
    if (latest.measure > previous->measure)
        return RoundChange::Worse;
    return RoundChange::Same;
}

// The reference rows by period key, each assessed once.
struct References
{
    // The hash holds positions, not rows: one position serves both the reference rows and their
    // assessments, so the two lists must keep the same order and length.
    QHash<QString, qsizetype> byPeriod;
    QList<Assessment> assessed;
};

// By period of `history`: the reference row of its time, or -1.
QList<qsizetype> referencesOf(const QList<HerdTableRow> &history, const References &references)
{
    QList<qsizetype> found;
    found.reserve(history.size());
    // The result has one entry per history period, gaps included, so that it can be walked side by
    // side with the history. Without references the period keys are not built at all.
    for (const HerdTableRow &row : history)
        found.append(
            references.byPeriod.isEmpty() ? -1 : references.byPeriod.value(periodKey(row.period), -1));
    return found;
}

// Item `i`'s reference values by history period, when any period has one, and the
// latest's ratio.
void giveReference(RoundItem &item, int i, const QList<qsizetype> &referenceOf, const References &references)
{
    // With no reference in any period the reference history stays empty, instead of being a list
    // of empty values. An empty list passes this test too, which keeps last() below from being
    // called on one.
    if (std::all_of(referenceOf.begin(), referenceOf.end(), [](qsizetype r) { return r < 0; }))
        return;
    item.referenceHistory.reserve(referenceOf.size());
    for (const qsizetype r : referenceOf)
        item.referenceHistory.append(r < 0 ? std::nullopt : references.assessed[r].items[size_t(i)].value());
    // Earlier periods may have a reference while the latest has none; the history is then filled
    // but the ratio stays unset.
    if (referenceOf.last() < 0)
        return;
    const ItemAssessment &reference = references.assessed[referenceOf.last()].items[size_t(i)];
    if (reference.present)
        item.referenceRatio = reference.ratio;
}

// How many of a herd's last periods its history keeps: a year's more of months.
int historyLength(const QList<HerdTableRow> &periods)
{
    // One period that does not parse, or that has no month, is enough to choose the other length.
    // The herd's full list is looked at here, before it is cut.
    const bool months = std::all_of(periods.begin(), periods.end(), [](const HerdTableRow &row) {
        const std::optional<PeriodTime> time = periodTime(row.period);
        return time && time->month;
    });
    return months ? kRoundMonthHistory : kRoundHistory;
}

// The herd must have at least one period: last() is called on the assessments and on the reference
// positions. computeRound leaves out herds without periods for this reason.
RoundHerd herdOf(const HerdTableHerd &herd, const TargetSet &set, const QStringList &headers,
    const QList<HerdTableRow> &referenceRows, const References &references)
{
    RoundHerd out;
    out.name = herd.name;
    // Keeps the end of the list, the last period being the latest: 8 periods with a length of 5
    // start at index 3, and 3 periods start at 0.
    const qsizetype first = std::max<qsizetype>(0, herd.periods.size() - historyLength(herd.periods));
    out.history = herd.periods.mid(first);

    QList<Assessment> periods;
    periods.reserve(out.history.size());
    for (const HerdTableRow &row : std::as_const(out.history))
        periods.append(assess(row.itemValues(), set, headers));
    // This reference and the pointer below point into the list of assessments, which must not grow
    // or be changed while they are in use.
    const Assessment &latest = periods.last();
    const Assessment *previous = periods.size() > 1 ? &periods[periods.size() - 2] : nullptr;
    const QList<qsizetype> referenceOf = referencesOf(out.history, references);
    const qsizetype latestReference = referenceOf.last();
    if (latestReference >= 0)
        out.reference = referenceRows[latestReference];

    out.items.resize(set.items.size());
    for (int i = 0; i < int(set.items.size()); ++i) {
        const ItemAssessment &now = latest.items[size_t(i)];
        const ItemAssessment *before = previous ? &previous->items[size_t(i)] : nullptr;
        RoundItem &item = out.items[size_t(i)];
        item.latest = now.value();
        if (before)
            item.previous = before->value();
        // Without a latest value the ratio and measure stay unset, and rank and giveBands then
        // pass the herd over for this item.
        if (now.present) {
            item.ratio = now.ratio;
            item.valueOverGoal = double(now.number) / leadingNumberValue(set.items[size_t(i)].goal);
            item.measure = now.measure;
        }
        item.mark = now.mark;
        item.change = changeOf(now, before);
        item.history.reserve(periods.size());
        item.historyMarks.reserve(periods.size());
        for (const Assessment &period : std::as_const(periods)) {
            item.history.append(period.items[size_t(i)].value());
            item.historyMarks.append(period.items[size_t(i)].mark);
        }
        giveReference(item, i, referenceOf, references);

        out.better += item.change == RoundChange::Better ? 1 : 0;
        out.worse += item.change == RoundChange::Worse ? 1 : 0;
    }
    // Counts the latest period's marks alone; this number is what RoundOrder::Marked sorts by.
    out.marked = latest.markedCount();
    return out;
}

// Competition ranking per item: equal measures share a rank and the next rank skips.
void rank(QList<RoundHerd> &herds, int items)
{
    QList<std::pair<double, qsizetype>> order;
    order.reserve(herds.size());
    for (int i = 0; i < items; ++i) {
        order.clear();
        for (qsizetype h = 0; h < herds.size(); ++h) {
            if (const auto measure = herds[h].items[size_t(i)].measure)
                order.append({ *measure, h });
        }
        // Lowest measure first; equal measures fall in herd order, which does not affect their
        // shared rank.
        std::sort(order.begin(), order.end());
        const int ranked = int(order.size());
        for (qsizetype k = 0; k < order.size(); ++k) {
            const bool tied = k > 0 && order[k].first == order[k - 1].first;
            RoundItem &item = herds[order[k].second].items[size_t(i)];
            // Measures 1, 2, 2, 5 get ranks 1, 2, 2, 4. A tied herd copies the rank of the one
            // before it, already set in this pass, so longer runs of ties share the first one's
            // rank.
            item.rank = tied ? herds[order[k - 1].second].items[size_t(i)].rank : int(k + 1);
            item.ranked = ranked;
        }
    }
}

// One sorted list of ratios per item; each herd's quartiles are read from it with its own
// value passed over by its place, so that a round of any size stays one sort per item.
void giveBands(QList<RoundHerd> &herds, int items)
{
    QList<std::pair<double, qsizetype>> order;
    QList<double> ratios;
    for (int i = 0; i < items; ++i) {
        order.clear();
        for (qsizetype h = 0; h < herds.size(); ++h) {
            if (const auto ratio = herds[h].items[size_t(i)].ratio)
                order.append({ *ratio, h });
        }
        // A herd is not its own peer, so more than kPeerBandOthers ratios are needed to leave that
        // many others. An item below this gets no quartiles, and a herd with no such item at all
        // keeps no band.
        if (order.size() <= kPeerBandOthers)
            continue;
        std::sort(order.begin(), order.end());
        ratios.clear();
        for (const auto &[ratio, h] : std::as_const(order))
            ratios.append(ratio);
        for (qsizetype k = 0; k < order.size(); ++k) {
            RoundHerd &herd = herds[order[k].second];
            if (!herd.band)
                herd.band.emplace();
            (*herd.band)[size_t(i)] = PeerQuartiles{ percentileIncWithout(ratios, k, 0.25),
                percentileIncWithout(ratios, k, 0.5), percentileIncWithout(ratios, k, 0.75) };
        }
    }
}

} // namespace

QString RoundItem::rankText() const
{
    // Rank 0 stands for a herd that was not ranked on this item; real ranks start at 1.
    if (rank == 0)
        return QString();
    return QStringLiteral("%1 / %2").arg(rank).arg(ranked);
}

const HerdTableRow *RoundHerd::previous() const
{
    // The pointer goes into the herd's own history and lasts only as long as that list is
    // unchanged.
    return history.size() > 1 ? &history[history.size() - 2] : nullptr;
}

namespace {

// PERCENTILE.INC over the n values at(0) ... at(n - 1), ascending.
template <typename At> double percentileOf(qsizetype n, const At &at, double p)
{
    // The position between the sorted values, counted from 0; n must be at least 1. For 10, 20,
    // 30, 40 and p = 0.25 it is 0.75, so the result lies three quarters of the way from 10 to 20:
    // 17.5.
    const double h = double(n - 1) * p;
    const double below = std::floor(h);
    const auto k = qsizetype(below);
    // A value past the double range reads as an infinity; stepping between two of them
    // (or none at all) must not give "not a number".
    if (k + 1 >= n || h == below || at(k + 1) == at(k))
        return at(k);
    return at(k) + (h - below) * (at(k + 1) - at(k));
}

} // namespace

double percentileInc(const QList<double> &sorted, double p)
{
    return percentileOf(
        sorted.size(), [&sorted](qsizetype k) { return sorted[k]; }, p);
}

double percentileIncWithout(const QList<double> &sorted, qsizetype skip, double p)
{
    // Indexes from `skip` on move up by one, so the list is read as if that value were gone,
    // without a copy. Skipping index 1 of 10, 20, 30, 40, 50 leaves 10, 30, 40, 50, whose median
    // is 35. The list needs at least two values.
    return percentileOf(
        sorted.size() - 1, [&](qsizetype k) { return sorted[k < skip ? k : k + 1]; }, p);
}

void Round::dropBands()
{
    for (RoundHerd &herd : herds)
        herd.band.reset();
}

namespace {

// The notices of `herds` and of the herds without rows, by the line each one names.
QStringList noticesOf(const QList<HerdTableHerd> &herds, const QList<HerdTableLeftOut> &withoutRows)
{
    QList<std::pair<int, QString>> lines;
    for (const HerdTableHerd &herd : herds) {
        if (herd.periods.isEmpty() || !herd.newerLeftOut)
            continue;
        const HerdTableLeftOut &left = *herd.newerLeftOut;
        lines.append({ left.line,
            newestRowLeftOutNotice(shortText(herd.name, kLongestNameText),
                shortText(left.period, kLongestPeriodText), left.line,
                shortText(herd.periods.last().period, kLongestPeriodText)) });
    }
    for (const HerdTableLeftOut &left : withoutRows)
        lines.append({ left.line, noUsableRowNotice(shortText(left.herd, kLongestNameText)) });
    // The two sources were appended one after the other; sorting by line puts their notices in the
    // table's order, and the stable sort keeps herds' notices first where lines are equal.
    std::stable_sort(
        lines.begin(), lines.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    QStringList notices;
    for (const auto &line : std::as_const(lines))
        notices.append(line.second);
    return notices;
}

} // namespace

Round computeRound(const HerdTableRead &read, const TargetSet &set, RoundOrder order)
{
    Round round = computeRound(read.herds, set, order, read.references);
    // The inner call has already set notices from the herds alone; this replaces them with the
    // list that also names the herds without rows.
    round.notices = noticesOf(read.herds, read.herdsWithoutRows);
    return round;
}

Round computeRound(const QList<HerdTableHerd> &herds, const TargetSet &set, RoundOrder order,
    const QList<HerdTableRow> &referenceRows)
{
    Round round;
    round.notices = noticesOf(herds, {});
    round.setName = set.name;
    round.references = referenceRows;
    round.herds.reserve(herds.size());
    const QStringList headers = set.ownItems() ? ownItemHeaders(set) : buildItemHeaders();
    References references;
    references.assessed.reserve(referenceRows.size());
    for (qsizetype r = 0; r < referenceRows.size(); ++r) {
        // The position is stored before the assessment is appended, so r is the index of both.
        // When two reference rows share a period key, the later one replaces the earlier in the
        // lookup.
        references.byPeriod.insert(periodKey(referenceRows[r].period), r);
        references.assessed.append(assess(referenceRows[r].itemValues(), set, headers));
    }
    for (const HerdTableHerd &herd : herds) {
        if (!herd.periods.isEmpty())
            round.herds.append(herdOf(herd, set, headers, referenceRows, references));
    }

    const PeriodOrder byName;
    if (order == RoundOrder::Marked) {
        // Most marks first, then by name. Herds equal in both keep their input order, as does the
        // whole list for any other RoundOrder.
        std::stable_sort(
            round.herds.begin(), round.herds.end(), [&byName](const RoundHerd &a, const RoundHerd &b) {
                if (a.marked != b.marked)
                    return a.marked > b.marked;
                return byName(a.name, b.name);
            });
    }
    rank(round.herds, int(set.items.size()));
    giveBands(round.herds, int(set.items.size()));
    return round;
}

} // namespace velmorquin
