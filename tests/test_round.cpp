#include "report/round.h"
#include "report/roundreport.h"
#include "report/roundtable.h"
#include "support/roundherds.h"

#include <QTest>

#include <limits>

using namespace velmorquin;

namespace {

// The same goals with no levels at all.
TargetSet goalsOnly()
{
    TargetSet set = levelSet();
    for (ItemTargets &item : set.items)
        item.intervention = item.lower = QString();
    return set;
}

// One character per item, 0 to 7: + better, - worse, = same, . no change to tell.
QString changesOf(const RoundHerd &herd)
{
    QString text;
    for (const RoundItem &item : herd.items) {
        switch (item.change) {
        case RoundChange::Better:
            text += u'+';
            break;
        case RoundChange::Worse:
            text += u'-';
            break;
        case RoundChange::Same:
            text += u'=';
            break;
        case RoundChange::None:
            text += u'.';
            break;
        }
    }
    return text;
}

// One period's values: every item at the set's goal but `item`, at `value`.
QString atGoalsBut(const TargetSet &set, int item, const QString &value)
{
    QStringList cells;
    for (int i = 0; i < kItemCount; ++i)
        cells.append(i == item ? value : set.items[size_t(i)].goal);
    return cells.join(u',');
}

const RoundHerd *find(const Round &round, const QString &name)
{
    for (const RoundHerd &h : round.herds) {
        if (h.name == name)
            return &h;
    }
    return nullptr;
}

} // namespace

class TestRound : public QObject
{
    Q_OBJECT

private slots:
    void coverOrderAndCounts();
    void tableOrder();
    void changes_data();
    void changes();
    void lowerLimitTurnsLowerWorse();
    void ranks_data();
    void ranks();
    void directionRanks_data();
    void directionRanks();
    void directionChanges_data();
    void directionChanges();
    void peerBand_data();
    void peerBand();
    void bandNeedsFourOthers_data();
    void bandNeedsFourOthers();
    void itemZeroWithoutValue();
    void onePeriodOneHerd();
    void historyKeepsLastFive();
    void historyOfMonths_data();
    void historyOfMonths();
    void percentile_data();
    void percentile();
    void figuresAsTable();
    void referenceRows();
    void rateSetAsTable();
    void rateSetBand();
    void rateSetReference();
};

// In the table's order the herds keep the order of their first rows; their figures and
// ranks are those of the marked order.
void TestRound::tableOrder()
{
    const Round marked = computeRound(sixHerds(), levelSet());
    const Round table = computeRound(sixHerds(), levelSet(), RoundOrder::Table);
    QStringList names;
    for (const RoundHerd &h : table.herds) {
        names.append(h.name);
        const RoundHerd *same = find(marked, h.name);
        QVERIFY(same);
        for (int i = 0; i < kItemCount; ++i)
            QCOMPARE(h.items[size_t(i)].rankText(), same->items[size_t(i)].rankText());
    }
    QStringList given;
    for (const HerdTableHerd &h : sixHerds())
        given.append(h.name);
    QCOMPARE(names, given);
    // Each herd's band is its own, whatever the order.
    for (const RoundHerd &h : table.herds)
        QCOMPARE(h.band.has_value(), find(marked, h.name)->band.has_value());
}

void TestRound::coverOrderAndCounts()
{
    const Round round = computeRound(sixHerds(), levelSet());
    QStringList lines;
    for (const RoundHerd &h : round.herds) {
        lines.append(QStringLiteral("%1 %2 %3 +%4 -%5")
                         .arg(h.name, h.latest().period)
                         .arg(h.marked)
                         .arg(h.better)
                         .arg(h.worse));
    }
    // Ties on marks go by name: kana before kanji, and 牧場2 before 牧場10 as numbers.
    const QStringList expected{
        QStringLiteral("さくら 2026 4 +1 -5"),
        QStringLiteral("かわせ 2026 2 +2 -4"),
        QStringLiteral("たかはし 2026 2 +0 -1"),
        QStringLiteral("牧場2 2026 2 +4 -0"),
        QStringLiteral("牧場10 2026 2 +1 -3"),
        QStringLiteral("あおば 2026 0 +5 -2"),
    };
    QCOMPARE(lines, expected);
    QCOMPARE(round.setName, QStringLiteral("巡回用"));
    QVERIFY(!round.singlePage());

    const RoundHerd *sakura = find(round, QStringLiteral("さくら"));
    QVERIFY(sakura);
    QCOMPARE(sakura->previous()->period, QStringLiteral("2025"));
    QCOMPARE(sakura->items[5].mark, ItemMark::BeyondTwice);
    QCOMPARE(sakura->items[3].mark, ItemMark::AboveIntervention);
    QCOMPARE(sakura->items[4].mark, ItemMark::BelowLower);
}

void TestRound::changes_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expected");
    // Items 1 and 2 by distance from 160 and 60; the rest by value over goal, item 4
    // below its lower limit 22 by 1 + the distance under it, over 24.
    // あおば's days in milk went from 155 to 150, further from 160.
    QTest::newRow("aoba") << QStringLiteral("あおば") << QStringLiteral("+-+=+++-");
    // かわせ's item 4 rose from 22 (at the limit, 22 ÷ 24) to 25.
    QTest::newRow("kawase") << QStringLiteral("かわせ") << QStringLiteral(".--+-=-+");
    QTest::newRow("sakura") << QStringLiteral("さくら") << QStringLiteral("=-+----=");
    // 48 then 72: both 12 from the goal.
    QTest::newRow("takahashi") << QStringLiteral("たかはし") << QStringLiteral("=======-");
    QTest::newRow("farm2") << QStringLiteral("牧場2") << QStringLiteral(".+=+=++=");
    QTest::newRow("farm10") << QStringLiteral("牧場10") << QStringLiteral(".-==--=+");
}

void TestRound::changes()
{
    QFETCH(QString, name);
    QFETCH(QString, expected);
    const Round round = computeRound(sixHerds(), levelSet());
    const RoundHerd *h = find(round, name);
    QVERIFY(h);
    QCOMPARE(changesOf(*h), expected);
}

void TestRound::lowerLimitTurnsLowerWorse()
{
    // さくら's item 4 fell from 23 to 21, under the lower limit 22: worse with the limit,
    // better without it. かわせ's rose from 22 to 25: worse either way.
    const Round withLower = computeRound(sixHerds(), levelSet());
    const Round withoutLower = computeRound(sixHerds(), goalsOnly());
    QCOMPARE(find(withLower, QStringLiteral("かわせ"))->items[4].change, RoundChange::Worse);
    QCOMPARE(find(withoutLower, QStringLiteral("かわせ"))->items[4].change, RoundChange::Worse);
    QCOMPARE(find(withLower, QStringLiteral("さくら"))->items[4].change, RoundChange::Worse);
    QCOMPARE(find(withoutLower, QStringLiteral("さくら"))->items[4].change, RoundChange::Better);
}

void TestRound::ranks_data()
{
    QTest::addColumn<int>("item");
    // In the cover's order: さくら, かわせ, たかはし, 牧場2, 牧場10, あおば.
    QTest::addColumn<QStringList>("expected");
    // Distances from 160: 10 30 0 5 10 10 for 170 190 160 165 170 150: the three at 10
    // share 3, and 4 and 5 are skipped.
    QTest::newRow("item1 tie") << 1
                               << QStringList{ QStringLiteral("3 / 6"), QStringLiteral("6 / 6"),
                                      QStringLiteral("1 / 6"), QStringLiteral("2 / 6"),
                                      QStringLiteral("3 / 6"), QStringLiteral("3 / 6") };
    // Distances from 60: 5 22 12 5 10 0 for 65 38 72 55 50 60; 65 and 55 tie.
    QTest::newRow("item2 distance") << 2
                                    << QStringList{ QStringLiteral("2 / 6"), QStringLiteral("6 / 6"),
                                           QStringLiteral("5 / 6"), QStringLiteral("2 / 6"),
                                           QStringLiteral("4 / 6"), QStringLiteral("1 / 6") };
    // 21 25 24 23 27 24 against 24 with the lower limit 22: 21 is 1 + 1/24, the same
    // double as 25/24, so さくら and かわせ tie behind the two at 24.
    QTest::newRow("item4 lower limit")
        << 4
        << QStringList{ QStringLiteral("4 / 6"), QStringLiteral("4 / 6"), QStringLiteral("2 / 6"),
               QStringLiteral("1 / 6"), QStringLiteral("6 / 6"), QStringLiteral("2 / 6") };
    // かわせ empty and 牧場2 at 0 have no value: four herds are ranked.
    QTest::newRow("item0 without values")
        << 0
        << QStringList{ QStringLiteral("3 / 4"), QString(), QStringLiteral("1 / 4"), QString(),
               QStringLiteral("4 / 4"), QStringLiteral("2 / 4") };
}

void TestRound::ranks()
{
    QFETCH(int, item);
    QFETCH(QStringList, expected);
    const Round round = computeRound(sixHerds(), levelSet());
    QStringList ranks;
    for (const RoundHerd &h : round.herds)
        ranks.append(h.items[size_t(item)].rankText());
    QCOMPARE(ranks, expected);
}

void TestRound::directionRanks_data()
{
    QTest::addColumn<TargetSet>("set");
    QTest::addColumn<int>("item");
    QTest::addColumn<QStringList>("values"); // one herd's latest value each
    QTest::addColumn<QStringList>("expected"); // their ranks, in the same order

    // 平均乾乳日数 is better near its goal of 60.
    QTest::newRow("dry period near its goal")
        << standardSet() << 2 << QStringList{ "60", "46", "74" } << QStringList{ "1 / 3", "2 / 3", "2 / 3" };
    // 平均初産月齢, goal 24, lower limit 22: lower is better down to the limit.
    QTest::newRow("age at first calving") << exampleSet() << 4 << QStringList{ "22.5", "24", "21", "25" }
                                          << QStringList{ "1 / 4", "2 / 4", "3 / 4", "3 / 4" };
    // 22 is 0.917, 21.9 is 1.004: the measure steps up at the limit.
    QTest::newRow("step at the lower limit")
        << exampleSet() << 4 << QStringList{ "22", "21.9", "24" } << QStringList{ "1 / 3", "3 / 3", "2 / 3" };
}

void TestRound::directionRanks()
{
    QFETCH(TargetSet, set);
    QFETCH(int, item);
    QFETCH(QStringList, values);
    QFETCH(QStringList, expected);
    QList<HerdTableHerd> herds;
    for (qsizetype k = 0; k < values.size(); ++k)
        herds.append(herd(QStringLiteral("牧場%1").arg(k + 1), { atGoalsBut(set, item, values[k]) }));
    const Round round = computeRound(herds, set);
    QStringList ranks;
    for (qsizetype k = 0; k < values.size(); ++k)
        ranks.append(find(round, QStringLiteral("牧場%1").arg(k + 1))->items[size_t(item)].rankText());
    QCOMPARE(ranks, expected);
}

void TestRound::directionChanges_data()
{
    QTest::addColumn<TargetSet>("set");
    QTest::addColumn<int>("item");
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");
    QTest::addColumn<RoundChange>("change");

    QTest::newRow("dry period onto its goal") << standardSet() << 2 << "54"
                                              << "60" << RoundChange::Better;
    QTest::newRow("dry period off its goal") << standardSet() << 2 << "60"
                                             << "46" << RoundChange::Worse;
    QTest::newRow("dry period as far the other way") << standardSet() << 2 << "46"
                                                     << "74" << RoundChange::Same;
    QTest::newRow("days open down to the goal") << standardSet() << 5 << "120"
                                                << "110" << RoundChange::Better;
    QTest::newRow("days open below the goal") << standardSet() << 5 << "100"
                                              << "90" << RoundChange::Better;
    QTest::newRow("age at first calving under the limit") << exampleSet() << 4 << "22"
                                                          << "21.9" << RoundChange::Worse;
}

void TestRound::directionChanges()
{
    QFETCH(TargetSet, set);
    QFETCH(int, item);
    QFETCH(QString, before);
    QFETCH(QString, after);
    QFETCH(RoundChange, change);
    const Round round = computeRound(
        { herd(QStringLiteral("あおば"), { atGoalsBut(set, item, before), atGoalsBut(set, item, after) }) },
        set);
    const RoundHerd &h = round.herds.first();
    QCOMPARE(h.items[size_t(item)].change, change);
    QCOMPARE(h.better, change == RoundChange::Better ? 1 : 0);
    QCOMPARE(h.worse, change == RoundChange::Worse ? 1 : 0);
}

void TestRound::peerBand_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("item");
    QTest::addColumn<double>("first"); // 0: no quartiles for the item
    QTest::addColumn<double>("median");
    QTest::addColumn<double>("third");
    // The other five herds' latest values, sorted; h = 1, 2, 3 falls on them exactly. Each
    // is over the goal: the ratio, not the measure, even with a direction or a limit.
    // あおば's own values are 15 150 60 400 24 90 1.5 70.
    // 14 16 17: three other herds have item 0, too few.
    QTest::newRow("aoba item0 three others") << QStringLiteral("あおば") << 0 << 0.0 << 0.0 << 0.0;
    // 160 165 170 170 190
    QTest::newRow("aoba item1") << QStringLiteral("あおば") << 1 << 165.0 / 160 << 170.0 / 160 << 170.0 / 160;
    // 38 50 55 65 72
    QTest::newRow("aoba item2") << QStringLiteral("あおば") << 2 << 50.0 / 60 << 55.0 / 60 << 65.0 / 60;
    // 380 390 420 445 450
    QTest::newRow("aoba item3") << QStringLiteral("あおば") << 3 << 390.0 / 380 << 420.0 / 380 << 445.0 / 380;
    // 21 23 24 25 27
    QTest::newRow("aoba item4") << QStringLiteral("あおば") << 4 << 23.0 / 24 << 24.0 / 24 << 25.0 / 24;
    // 100 110 120 165 210
    QTest::newRow("aoba item5") << QStringLiteral("あおば") << 5 << 1.1 << 1.2 << 1.65;
    // 1.6 1.8 1.9 2.05 2.1
    QTest::newRow("aoba item6") << QStringLiteral("あおば") << 6 << 1.8 / 1.6 << 1.9 / 1.6 << 2.05 / 1.6;
    // 80 85 90 95 105
    QTest::newRow("aoba item7") << QStringLiteral("あおば") << 7 << 85.0 / 80 << 90.0 / 80 << 95.0 / 80;
    // さくら has 170 as 牧場10 does: only its own is left out. 150 160 165 170 190
    QTest::newRow("sakura item1 shares its value")
        << QStringLiteral("さくら") << 1 << 160.0 / 160 << 165.0 / 160 << 170.0 / 160;
}

void TestRound::peerBand()
{
    QFETCH(QString, name);
    QFETCH(int, item);
    QFETCH(double, first);
    QFETCH(double, median);
    QFETCH(double, third);
    const Round round = computeRound(sixHerds(), levelSet());
    const RoundHerd *h = find(round, name);
    QVERIFY(h);
    QVERIFY(h->band);
    const std::optional<PeerQuartiles> q = (*h->band)[size_t(item)];
    if (first == 0) {
        QVERIFY(!q);
        return;
    }
    QVERIFY(q);
    // The values are read in single precision, as the chart reads them.
    QVERIFY2(qAbs(q->first - first) < 1e-6, qPrintable(QString::number(q->first, 'g', 17)));
    QVERIFY2(qAbs(q->median - median) < 1e-6, qPrintable(QString::number(q->median, 'g', 17)));
    QVERIFY2(qAbs(q->third - third) < 1e-6, qPrintable(QString::number(q->third, 'g', 17)));
}

void TestRound::bandNeedsFourOthers_data()
{
    QTest::addColumn<int>("herds");
    QTest::addColumn<bool>("band");
    QTest::newRow("four") << 4 << false;
    QTest::newRow("five") << 5 << true;
}

// Every herd of the first five has item 1; item 0 only four of them.
void TestRound::bandNeedsFourOthers()
{
    QFETCH(int, herds);
    QFETCH(bool, band);
    const Round round = computeRound(sixHerds().mid(0, herds), levelSet());
    QCOMPARE(round.herds.size(), herds);
    for (const RoundHerd &h : round.herds) {
        QCOMPARE(h.band.has_value(), band);
        if (h.band) {
            QVERIFY((*h.band)[1]);
            QVERIFY(!(*h.band)[0]);
        }
    }
}

void TestRound::itemZeroWithoutValue()
{
    // Five herds, none with an item 0 value: empty, 0, or text that reads as 0.
    QList<HerdTableHerd> herds;
    const QStringList zeros{ QString(), QStringLiteral("0"), QStringLiteral("abc"), QString(),
        QStringLiteral("0") };
    for (int k = 0; k < zeros.size(); ++k) {
        herds.append(herd(QStringLiteral("牧場%1").arg(k + 1),
            { QStringLiteral("0.1,160,60,380,24,100,1.6,80"),
                zeros[k] + QStringLiteral(",160,60,380,24,100,1.6,80") }));
    }
    const Round round = computeRound(herds, levelSet());
    for (const RoundHerd &h : round.herds) {
        QVERIFY(h.band);
        QVERIFY(!(*h.band)[0]);
        QVERIFY((*h.band)[1]);
        const RoundItem &item = h.items[0];
        QVERIFY(!item.latest);
        QVERIFY(!item.ratio);
        // 0.1 the year before would have made this better.
        QCOMPARE(item.change, RoundChange::None);
        QCOMPARE(item.mark, ItemMark::None);
        QCOMPARE(item.rank, 0);
        QCOMPARE(item.rankText(), QString());
        QCOMPARE(h.marked, 0);
        QCOMPARE(h.better, 0);
        QCOMPARE(h.worse, 0);
        QCOMPARE(h.items[1].rankText(), QStringLiteral("1 / 5"));
    }
}

void TestRound::onePeriodOneHerd()
{
    const QList<HerdTableHerd> herds{ herd(
        QStringLiteral("あおば"), { QStringLiteral("15,200,60,380,24,100,1.6,80") }, 2026) };
    const Round round = computeRound(herds, levelSet());
    QVERIFY(round.singlePage());
    QVERIFY(!round.herds.first().band);
    const RoundHerd &h = round.herds.first();
    QCOMPARE(h.previous(), nullptr);
    QCOMPARE(h.latest().period, QStringLiteral("2026"));
    QCOMPARE(h.marked, 1); // 200 > 180
    QCOMPARE(h.better, 0);
    QCOMPARE(h.worse, 0);
    for (const RoundItem &item : h.items) {
        QCOMPARE(item.change, RoundChange::None);
        QVERIFY(!item.previous);
        QCOMPARE(item.rankText(), QStringLiteral("1 / 1"));
        QCOMPARE(item.history.size(), 1);
    }
    QVERIFY(!computeRound(sixHerds(), levelSet()).singlePage());
}

void TestRound::historyKeepsLastFive()
{
    QStringList periods;
    for (int k = 0; k < 7; ++k)
        periods.append(QStringLiteral("%1,%2,60,380,24,100,1.6,80").arg(k == 5 ? 0 : 10 + k).arg(150 + k));
    const Round round = computeRound({ herd(QStringLiteral("あおば"), periods, 2020) }, levelSet());
    const RoundHerd &h = round.herds.first();
    QStringList names;
    for (const HerdTableRow &r : h.history)
        names.append(r.period);
    QCOMPARE(names,
        (QStringList{ QStringLiteral("2022"), QStringLiteral("2023"), QStringLiteral("2024"),
            QStringLiteral("2025"), QStringLiteral("2026") }));
    QCOMPARE(h.items[1].history, (QList<std::optional<float>>{ 152.0f, 153.0f, 154.0f, 155.0f, 156.0f }));
    QCOMPARE(h.items[0].history, (QList<std::optional<float>>{ 12.0f, 13.0f, 14.0f, std::nullopt, 16.0f }));
    QCOMPARE(h.previous()->period, QStringLiteral("2025"));
    // 2025's item 0 has no value, so there is nothing to compare 2026's with.
    QCOMPARE(h.items[0].change, RoundChange::None);
    QCOMPARE(h.items[1].change, RoundChange::Better); // 156 is nearer its goal 160 than 155
}

void TestRound::historyOfMonths_data()
{
    QTest::addColumn<QStringList>("periods"); // oldest first
    QTest::addColumn<QStringList>("kept");
    QStringList fifteen;
    for (int k = 0; k < 15; ++k)
        fifteen.append(
            k < 3 ? QStringLiteral("2023年%1月").arg(10 + k) : QStringLiteral("2024/%1").arg(k - 2));
    // A year of months and the same month a year before: 2023年12月 to 2024/12.
    QTest::newRow("fifteen months") << fifteen << fifteen.mid(2);
    QTest::newRow("era months") << QStringList{ QStringLiteral("令和5年12月"), QStringLiteral("令和6年1月") }
                                << QStringList{ QStringLiteral("令和5年12月"), QStringLiteral("令和6年1月") };
    // One period that names no month: the herd's periods are not months, and keep five.
    QStringList mixed = fifteen;
    mixed[0] = QStringLiteral("初回");
    QTest::newRow("months and a text") << mixed << mixed.mid(10);
    QStringList years;
    for (int k = 0; k < 15; ++k)
        years.append(QString::number(2010 + k));
    QTest::newRow("years") << years << years.mid(10);
}

// A herd whose periods are all months keeps the last 13 of them, each with its marks.
void TestRound::historyOfMonths()
{
    QFETCH(QStringList, periods);
    QFETCH(QStringList, kept);
    HerdTableHerd h{ QStringLiteral("あおば"), {}, {} };
    for (qsizetype k = 0; k < periods.size(); ++k) {
        // Item 1 over its intervention level 180 in the last period but one alone.
        const int item1 = k == periods.size() - 2 ? 190 : 160;
        h.periods.append(row(h.name, periods[k], QStringLiteral("10,%1,60,380,24,100,1.6,80").arg(item1)));
    }
    const RoundHerd herd = computeRound({ h }, levelSet()).herds.first();
    QStringList names;
    for (const HerdTableRow &r : herd.history)
        names.append(r.period);
    QCOMPARE(names, kept);
    QList<ItemMark> marks(kept.size(), ItemMark::None);
    marks[marks.size() - 2] = ItemMark::AboveIntervention;
    QCOMPARE(herd.items[1].historyMarks, marks);
    QCOMPARE(herd.items[1].history.size(), kept.size());
}

void TestRound::percentile_data()
{
    QTest::addColumn<QList<double>>("sorted");
    QTest::addColumn<double>("p");
    QTest::addColumn<double>("expected");
    QTest::newRow("one value") << QList<double>{ 3.0 } << 0.75 << 3.0;
    QTest::newRow("lowest") << QList<double>{ 1.0, 2.0, 4.0 } << 0.0 << 1.0;
    QTest::newRow("highest") << QList<double>{ 1.0, 2.0, 4.0 } << 1.0 << 4.0;
    QTest::newRow("median even") << QList<double>{ 1.0, 2.0, 4.0, 8.0 } << 0.5 << 3.0;
    // h = 2.25: 4 + 0.25 * 4.
    QTest::newRow("third quartile") << QList<double>{ 1.0, 2.0, 4.0, 8.0 } << 0.75 << 5.0;
    // h = 1.0 exactly: the second value itself.
    QTest::newRow("on a value") << QList<double>{ 1.0, 2.0, 4.0, 8.0, 16.0 } << 0.25 << 2.0;
    // "1e999" passes the row check and reads as an infinity.
    const double inf = std::numeric_limits<double>::infinity();
    QTest::newRow("between infinities") << QList<double>{ 2.0, inf, inf } << 0.75 << inf;
    QTest::newRow("on an infinity's edge") << QList<double>{ 2.0, 4.0, inf } << 0.5 << 4.0;
}

void TestRound::percentile()
{
    QFETCH(QList<double>, sorted);
    QFETCH(double, p);
    QFETCH(double, expected);
    QCOMPARE(percentileInc(sorted, p), expected);
}

// Three herds against levelSet(), every cell worked out by hand. さくら has one period,
// five marks and no value for item 0; かわせ has no latest value for item 0 and ties
// あおば on item 7; halves of the percentages round away from zero (93.75 to 93.8).
void TestRound::figuresAsTable()
{
    const QList<HerdTableHerd> herds{
        herd(QStringLiteral("あおば"),
            { QStringLiteral("15,160,60,380,24,100,1.6,80"), QStringLiteral("16,150,60,400,24,90,1.9,80") }),
        herd(QStringLiteral("さくら"), { QStringLiteral("0,170,38,450,21,210,2.1,90") }, 2025),
        herd(QStringLiteral("かわせ"),
            { QStringLiteral("14,180,45,390,22,120,1.7,90"), QStringLiteral(",190,45,380,25,120,1.8,80") }),
    };
    // Days in milk is better near its goal: 170 and 150 are both 10 from 160 and share rank
    // 1, and 160 → 150 moves away from it. Age at first calving is better lower, but below
    // its lower limit 22 it counts from there: 21 measures 1 + 1/24, as 25 does.
    const QStringList lines{
        QStringLiteral("牧場名,年度,項目,今期,前期,増減,評価,目標数値,目標比,順位,対象牧場数,印"),
        QStringLiteral("さくら,2025,平均搾乳日数,170,,,,160,106.3,1,3,"),
        QStringLiteral("さくら,2025,平均乾乳日数,38,,,,60,63.3,3,3,▽"),
        QStringLiteral("さくら,2025,平均分娩間隔,450,,,,380,118.4,3,3,△"),
        QStringLiteral("さくら,2025,平均初産月齢,21,,,,24,87.5,2,3,▽"),
        QStringLiteral("さくら,2025,平均空胎日数,210,,,,100,210.0,3,3,▲"),
        QStringLiteral("さくら,2025,受胎までに要した平均受精回数,2.1,,,,1.6,131.3,3,3,△"),
        QStringLiteral("さくら,2025,分娩後初回受精平均日数,90,,,,80,112.5,3,3,"),
        QStringLiteral("さくら,2025,未経産牛初回受精平均月齢,,,,,15,,,,"),
        QStringLiteral("かわせ,2025,平均搾乳日数,190,180,10,悪化,160,118.8,3,3,△"),
        QStringLiteral("かわせ,2025,平均乾乳日数,45,45,0,変化なし,60,75.0,2,3,"),
        QStringLiteral("かわせ,2025,平均分娩間隔,380,390,-10,良化,380,100.0,1,3,"),
        QStringLiteral("かわせ,2025,平均初産月齢,25,22,3,悪化,24,104.2,2,3,"),
        QStringLiteral("かわせ,2025,平均空胎日数,120,120,0,変化なし,100,120.0,2,3,"),
        QStringLiteral("かわせ,2025,受胎までに要した平均受精回数,1.8,1.7,0.1,悪化,1.6,112.5,1,3,"),
        QStringLiteral("かわせ,2025,分娩後初回受精平均日数,80,90,-10,良化,80,100.0,1,3,"),
        QStringLiteral("かわせ,2025,未経産牛初回受精平均月齢,,14,,,15,,,,"),
        QStringLiteral("あおば,2025,平均搾乳日数,150,160,-10,悪化,160,93.8,1,3,"),
        QStringLiteral("あおば,2025,平均乾乳日数,60,60,0,変化なし,60,100.0,1,3,"),
        QStringLiteral("あおば,2025,平均分娩間隔,400,380,20,悪化,380,105.3,2,3,"),
        QStringLiteral("あおば,2025,平均初産月齢,24,24,0,変化なし,24,100.0,1,3,"),
        QStringLiteral("あおば,2025,平均空胎日数,90,100,-10,良化,100,90.0,1,3,"),
        QStringLiteral("あおば,2025,受胎までに要した平均受精回数,1.9,1.6,0.3,悪化,1.6,118.8,2,3,"),
        QStringLiteral("あおば,2025,分娩後初回受精平均日数,80,80,0,変化なし,80,100.0,1,3,"),
        QStringLiteral("あおば,2025,未経産牛初回受精平均月齢,16,15,1,悪化,15,106.7,1,1,"),
    };
    const QByteArray expected = "\xef\xbb\xbf" + lines.join(QStringLiteral("\r\n")).toUtf8() + "\r\n";
    const QByteArray got = encodeRoundTable(computeRound(herds, levelSet()), levelSet());
    QCOMPARE(QString::fromUtf8(got), QString::fromUtf8(expected));
    QCOMPARE(got, expected);
}

// A reference row is no herd: ranks, counts and bands are those of the herds alone. Each
// herd finds the row of its latest period's time, and its history the rows of theirs.
void TestRound::referenceRows()
{
    const QList<HerdTableRow> references{
        row(QStringLiteral("地域平均"), QStringLiteral("2025"),
            QStringLiteral("15,165,55,400,24,110,1.7,85")),
        row(QStringLiteral("地域平均"), QStringLiteral("令和8年度"),
            QStringLiteral(",170,50,418,25,120,1.8,90")),
    };
    const Round alone = computeRound(sixHerds(), levelSet());
    const Round round = computeRound(sixHerds(), levelSet(), RoundOrder::Marked, references);
    QCOMPARE(round.herds.size(), 6);
    QCOMPARE(round.references, references);
    QVERIFY(!round.singlePage());
    for (qsizetype h = 0; h < round.herds.size(); ++h) {
        const RoundHerd &with = round.herds[h];
        QCOMPARE(with.name, alone.herds[h].name);
        QCOMPARE(with.band, alone.herds[h].band);
        for (int i = 0; i < kItemCount; ++i)
            QCOMPARE(with.items[size_t(i)].rankText(), alone.herds[h].items[size_t(i)].rankText());
        QVERIFY(with.reference);
        QCOMPARE(with.reference->period, QStringLiteral("令和8年度"));
    }
    const RoundHerd *aoba = find(round, QStringLiteral("あおば"));
    QVERIFY(aoba);
    QCOMPARE(aoba->items[3].referenceRatio, std::optional<double>(418.0 / 380));
    QCOMPARE(aoba->items[0].referenceRatio, std::nullopt);
    const QList<std::optional<float>> history{ std::nullopt, 400.0F, 418.0F };
    QCOMPARE(aoba->items[3].referenceHistory, history);
    QVERIFY(find(alone, QStringLiteral("あおば"))->items[3].referenceHistory.isEmpty());

    // Only an older period has one: nothing on the chart, a line on the history.
    const Round older = computeRound(sixHerds(), levelSet(), RoundOrder::Marked, references.mid(0, 1));
    const RoundHerd *old = find(older, QStringLiteral("あおば"));
    QVERIFY(old);
    QVERIFY(!old->reference);
    QCOMPARE(old->items[3].referenceRatio, std::nullopt);
    const QList<std::optional<float>> olderHistory{ std::nullopt, 400.0F, std::nullopt };
    QCOMPARE(old->items[3].referenceHistory, olderHistory);

    // The round's table names the herds alone.
    QCOMPARE(encodeRoundTable(round, levelSet()), encodeRoundTable(alone, levelSet()));
}

// The rate set's seven items, four better higher: a rise is better, a value below half
// its goal is ▲, below its level △, and 0 is a value that ranks last. 目標比 is the value
// over its goal; the goal carries the item's unit.
void TestRound::rateSetAsTable()
{
    const QList<HerdTableHerd> herds = threeRateHerds();
    // 35 is half of 70 exactly: below the level 40 but not below half. 28 against 55 is
    // below the level 30 and not below half (27.5); 24 against 50 is below half.
    const QStringList lines{
        QStringLiteral("牧場名,年度,項目,今期,前期,増減,評価,目標数値,目標比,順位,対象牧場数,印"),
        QStringLiteral("さくら,2026,21日妊娠率,0,,,,20 %,0.0,3,3,▲"),
        QStringLiteral("さくら,2026,発情発見率,35,,,,70 %,50.0,3,3,△"),
        QStringLiteral("さくら,2026,受胎率,20,,,,50 %,40.0,3,3,▲"),
        QStringLiteral("さくら,2026,初回受胎率,30,,,,55 %,54.5,2,3,"),
        QStringLiteral("さくら,2026,空胎150日超の牛の割合,25,,,,10 %,250.0,3,3,▲"),
        QStringLiteral("さくら,2026,平均空胎日数,170,,,,115 日,147.8,3,3,△"),
        QStringLiteral("さくら,2026,分娩後初回受精平均日数,105,,,,75 日,140.0,3,3,△"),
        QStringLiteral("かわせ,2026,21日妊娠率,16,20,-4,悪化,20 %,80.0,2,3,"),
        QStringLiteral("かわせ,2026,発情発見率,70,70,0,変化なし,70 %,100.0,1,3,"),
        QStringLiteral("かわせ,2026,受胎率,24,50,-26,悪化,50 %,48.0,2,3,▲"),
        QStringLiteral("かわせ,2026,初回受胎率,28,55,-27,悪化,55 %,50.9,3,3,△"),
        QStringLiteral("かわせ,2026,空胎150日超の牛の割合,10,10,0,変化なし,10 %,100.0,2,3,"),
        QStringLiteral("かわせ,2026,平均空胎日数,130,115,15,悪化,115 日,113.0,2,3,"),
        QStringLiteral("かわせ,2026,分娩後初回受精平均日数,90,75,15,悪化,75 日,120.0,2,3,"),
        QStringLiteral("あおば,2026,21日妊娠率,22,18,4,良化,20 %,110.0,1,3,"),
        QStringLiteral("あおば,2026,発情発見率,65,60,5,良化,70 %,92.9,2,3,"),
        QStringLiteral("あおば,2026,受胎率,45,40,5,良化,50 %,90.0,1,3,"),
        QStringLiteral("あおば,2026,初回受胎率,50,45,5,良化,55 %,90.9,1,3,"),
        QStringLiteral("あおば,2026,空胎150日超の牛の割合,8,12,-4,良化,10 %,80.0,1,3,"),
        QStringLiteral("あおば,2026,平均空胎日数,110,120,-10,良化,115 日,95.7,1,3,"),
        QStringLiteral("あおば,2026,分娩後初回受精平均日数,70,80,-10,良化,75 日,93.3,1,3,"),
    };
    const Round round = computeRound(herds, rateSet());
    const QByteArray expected = "\xef\xbb\xbf" + lines.join(QStringLiteral("\r\n")).toUtf8() + "\r\n";
    QCOMPARE(QString::fromUtf8(encodeRoundTable(round, rateSet())), QString::fromUtf8(expected));
    QStringList counts;
    for (const RoundHerd &h : round.herds)
        counts.append(QStringLiteral("%1 %2 +%3 -%4").arg(h.name).arg(h.marked).arg(h.better).arg(h.worse));
    QCOMPARE(counts,
        (QStringList{ QStringLiteral("さくら 6 +0 -0"), QStringLiteral("かわせ 2 +0 -5"),
            QStringLiteral("あおば 0 +7 -0") }));
}

// The band is of the radii: a rate's quartiles are of goal over value, a rate of 0 at the
// far radius (8 over the scale 2), so that the band lies where the points do.
void TestRound::rateSetBand()
{
    const QStringList rates{ QStringLiteral("25"), QStringLiteral("40"), QStringLiteral("50"),
        QStringLiteral("100"), QStringLiteral("0") };
    QList<HerdTableHerd> herds;
    for (qsizetype k = 0; k < rates.size(); ++k) {
        herds.append(ownHerd(
            QStringLiteral("牧場%1").arg(k + 1), { QStringLiteral("20,70,%1,55,10,115,75").arg(rates[k]) }));
    }
    const Round round = computeRound(herds, rateSet());
    const RoundHerd *h = find(round, QStringLiteral("牧場3"));
    QVERIFY(h && h->band);
    // The others' radii over the scale: 50/25 = 2, 50/40 = 1.25, 50/100 = 0.5 and 4;
    // sorted 0.5, 1.25, 2, 4.
    QCOMPARE((*h->band)[2], (std::optional<PeerQuartiles>{ { 1.0625, 1.625, 2.5 } }));
    // Every herd at 55 for 初回受胎率: radius 1.
    QCOMPARE((*h->band)[3], (std::optional<PeerQuartiles>{ { 1, 1, 1 } }));
    QVERIFY(!(*h->band)[7]);
    QCOMPARE(h->items.size(), size_t(7));
}

// A reference row of a table of rates: its point on each of the set's seven spokes lies
// at its radius over the scale, a rate's at goal over value.
void TestRound::rateSetReference()
{
    HerdTableRow reference;
    reference.herd = QStringLiteral("地域平均");
    reference.period = QStringLiteral("2026");
    reference.reference = true;
    reference.ownValues = { "20", "60", "40", "50", "10", "115", "75" };
    const Round round = computeRound(threeRateHerds(), rateSet(), RoundOrder::Marked, { reference });
    const RoundHerd *aoba = find(round, QStringLiteral("あおば"));
    QVERIFY(aoba && aoba->reference);
    const std::optional<ChartReference> chart = herdChartReference(*aoba);
    QVERIFY(chart);
    QCOMPARE(chart->name, QStringLiteral("地域平均"));
    const std::vector<std::optional<double>> ratios{ 20.0 / 20, 70.0 / 60, 50.0 / 40, 55.0 / 50, 10.0 / 10,
        115.0 / 115, 75.0 / 75 };
    QCOMPARE(chart->ratios, ratios);
}

QTEST_GUILESS_MAIN(TestRound)
#include "test_round.moc"
