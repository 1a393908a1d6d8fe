#include "report/round.h"

#include <QTest>

using namespace velmorquin;

namespace {

// A month's round as large as an advisor's: 200 herds with five years each, their
// values spread so that ranks tie and some items are marked.
QList<HerdTableHerd> largeTable(int herds, int years)
{
    QList<HerdTableHerd> table;
    table.reserve(herds);
    for (int h = 0; h < herds; ++h) {
        HerdTableHerd herd{ QStringLiteral("牧場%1").arg(h + 1), {}, {} };
        for (int y = 0; y < years; ++y) {
            HerdTableRow row;
            row.herd = herd.name;
            row.period = QString::number(2022 + y);
            const int spread = (h * 7 + y * 3) % 40;
            row.values
                = { h % 9 == 0 ? QString() : QString::number(14 + spread % 4), QString::number(150 + spread),
                      QString::number(40 + spread), QString::number(360 + spread * 2),
                      QString::number(22 + spread % 6), QString::number(90 + spread * 3),
                      QString::number(1.4 + spread * 0.02), QString::number(70 + spread) };
            herd.periods.append(row);
        }
        table.append(herd);
    }
    return table;
}

} // namespace

class BenchRound : public QObject
{
    Q_OBJECT

private slots:
    void round_data();
    void round();
};

void BenchRound::round_data()
{
    QTest::addColumn<int>("herds");
    QTest::addColumn<int>("years");
    QTest::newRow("40x3") << 40 << 3;
    QTest::newRow("200x5") << 200 << 5;
    // Past the history's five years: the older periods cost nothing more.
    QTest::newRow("200x20") << 200 << 20;
}

void BenchRound::round()
{
    QFETCH(int, herds);
    QFETCH(int, years);
    const QList<HerdTableHerd> table = largeTable(herds, years);
    const TargetSet set = exampleSet();
    qsizetype count = 0;
    QBENCHMARK
    {
        count += computeRound(table, set).herds.size();
    }
    QVERIFY(count > 0);
}

QTEST_GUILESS_MAIN(BenchRound)
#include "bench_round.moc"
