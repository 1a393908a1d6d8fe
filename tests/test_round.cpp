#include "report/round.h"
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
    void lowerLimitJudgesByDistance();
    void ranks_data();
    void ranks();
    void peerBand_data();
    void peerBand();
    void bandNeedsFiveHerds_data();
    void bandNeedsFiveHerds();
    void itemZeroWithoutValue();
    void onePeriodOneHerd();
    void historyKeepsLastFive();
    void percentile_data();
    void percentile();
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
    QVERIFY(table.band.has_value());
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
        QStringLiteral("かわせ 2026 2 +3 -3"),
        QStringLiteral("たかはし 2026 2 +0 -1"),
        QStringLiteral("牧場2 2026 2 +4 -0"),
        QStringLiteral("牧場10 2026 2 +1 -3"),
        QStringLiteral("あおば 2026 0 +6 -1"),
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
    // Items 2 and 4 by distance from 60 and 24; the rest by value over goal.
    QTest::newRow("aoba") << QStringLiteral("あおば") << QStringLiteral("+++=+++-");
    QTest::newRow("kawase") << QStringLiteral("かわせ") << QStringLiteral(".--++=-+");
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

void TestRound::lowerLimitJudgesByDistance()
{
    // かわせ's item 4 rose from 22 to 25 (nearer 24), さくら's fell from 23 to 21 (farther).
    const Round withLower = computeRound(sixHerds(), levelSet());
    const Round withoutLower = computeRound(sixHerds(), goalsOnly());
    QCOMPARE(find(withLower, QStringLiteral("かわせ"))->items[4].change, RoundChange::Better);
    QCOMPARE(find(withoutLower, QStringLiteral("かわせ"))->items[4].change, RoundChange::Worse);
    QCOMPARE(find(withLower, QStringLiteral("さくら"))->items[4].change, RoundChange::Worse);
    QCOMPARE(find(withoutLower, QStringLiteral("さくら"))->items[4].change, RoundChange::Better);
}

void TestRound::ranks_data()
{
    QTest::addColumn<int>("item");
    // In the cover's order: さくら, かわせ, たかはし, 牧場2, 牧場10, あおば.
    QTest::addColumn<QStringList>("expected");
    // 150 160 165 170 170 190: the two at 170 share 4, and 5 is skipped.
    QTest::newRow("item1 tie") << 1
                               << QStringList{ QStringLiteral("4 / 6"), QStringLiteral("6 / 6"),
                                      QStringLiteral("2 / 6"), QStringLiteral("3 / 6"),
                                      QStringLiteral("4 / 6"), QStringLiteral("1 / 6") };
    // Distances from 60: 5 5 22 12 5 10 0 for 65 38 72 55 50 60; 65 and 55 tie.
    QTest::newRow("item2 distance") << 2
                                    << QStringList{ QStringLiteral("2 / 6"), QStringLiteral("6 / 6"),
                                           QStringLiteral("5 / 6"), QStringLiteral("2 / 6"),
                                           QStringLiteral("4 / 6"), QStringLiteral("1 / 6") };
    // Distances from 24: 3 1 0 1 3 0, three pairs.
    QTest::newRow("item4 pairs") << 4
                                 << QStringList{ QStringLiteral("5 / 6"), QStringLiteral("3 / 6"),
                                        QStringLiteral("1 / 6"), QStringLiteral("3 / 6"),
                                        QStringLiteral("5 / 6"), QStringLiteral("1 / 6") };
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

void TestRound::peerBand_data()
{
    QTest::addColumn<int>("item");
    QTest::addColumn<double>("first");
    QTest::addColumn<double>("median");
    QTest::addColumn<double>("third");
    // Sorted latest values, then h = 1.25, 2.5, 3.75 for six herds (0.75, 1.5, 2.25 for
    // four), each over the goal. The ratio, not the distance, even with a lower limit.
    // 14 15 16 17
    QTest::newRow("item0 four") << 0 << 14.75 / 15 << 15.5 / 15 << 16.25 / 15;
    // 150 160 165 170 170 190
    QTest::newRow("item1") << 1 << 161.25 / 160 << 167.5 / 160 << 170.0 / 160;
    // 38 50 55 60 65 72
    QTest::newRow("item2") << 2 << 51.25 / 60 << 57.5 / 60 << 63.75 / 60;
    // 380 390 400 420 445 450
    QTest::newRow("item3") << 3 << 392.5 / 380 << 410.0 / 380 << 438.75 / 380;
    // 21 23 24 24 25 27
    QTest::newRow("item4") << 4 << 23.25 / 24 << 24.0 / 24 << 24.75 / 24;
    // 90 100 110 120 165 210
    QTest::newRow("item5") << 5 << 1.025 << 1.15 << 1.5375;
    // 1.5 1.6 1.8 1.9 2.05 2.1
    QTest::newRow("item6") << 6 << 1.65 / 1.6 << 1.85 / 1.6 << 2.0125 / 1.6;
    // 70 80 85 90 95 105
    QTest::newRow("item7") << 7 << 81.25 / 80 << 87.5 / 80 << 93.75 / 80;
}

void TestRound::peerBand()
{
    QFETCH(int, item);
    QFETCH(double, first);
    QFETCH(double, median);
    QFETCH(double, third);
    const Round round = computeRound(sixHerds(), levelSet());
    QVERIFY(round.band);
    const std::optional<PeerQuartiles> q = (*round.band)[size_t(item)];
    QVERIFY(q);
    // The values are read in single precision, as the chart reads them.
    QVERIFY2(qAbs(q->first - first) < 1e-6, qPrintable(QString::number(q->first, 'g', 17)));
    QVERIFY2(qAbs(q->median - median) < 1e-6, qPrintable(QString::number(q->median, 'g', 17)));
    QVERIFY2(qAbs(q->third - third) < 1e-6, qPrintable(QString::number(q->third, 'g', 17)));
}

void TestRound::bandNeedsFiveHerds_data()
{
    QTest::addColumn<int>("herds");
    QTest::addColumn<bool>("band");
    QTest::newRow("four") << 4 << false;
    QTest::newRow("five") << 5 << true;
}

void TestRound::bandNeedsFiveHerds()
{
    QFETCH(int, herds);
    QFETCH(bool, band);
    const Round round = computeRound(sixHerds().mid(0, herds), levelSet());
    QCOMPARE(round.herds.size(), herds);
    QCOMPARE(round.band.has_value(), band);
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
    QVERIFY(round.band);
    QVERIFY(!(*round.band)[0]);
    QVERIFY((*round.band)[1]);
    for (const RoundHerd &h : round.herds) {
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
    QVERIFY(!round.band);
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
    QCOMPARE(h.items[1].change, RoundChange::Worse);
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

QTEST_GUILESS_MAIN(TestRound)
#include "test_round.moc"
