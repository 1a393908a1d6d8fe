#include "chart/assessment.h"
#include "items/targetset.h"

#include <QTest>

#include <limits>
#include <vector>

using namespace velmorquin;

namespace {

using Numbers = QList<double>;

// Marks by item, "-" for none.
QString marksOf(const Assessment &assessment)
{
    QString out;
    for (const ItemAssessment &item : assessment.items) {
        const QString symbol = markSymbol(item.mark);
        out += symbol.isEmpty() ? QStringLiteral("-") : symbol;
    }
    return out;
}

// "1" for an item that has a value, "0" for one that has none.
QString presentOf(const Assessment &assessment)
{
    QString out;
    for (const ItemAssessment &item : assessment.items)
        out += item.present ? QLatin1Char('1') : QLatin1Char('0');
    return out;
}

} // namespace

class TestAssessment : public QObject
{
    Q_OBJECT

private slots:
    void assessment_data();
    void assessment();
    void rateNearZero();
};

// Every figure below is worked out by hand from the item's goal: the number in single
// precision, the radius as number ÷ goal × 2 in single precision, the measure in double
// precision: number ÷ goal for an item where lower is better (1 + (lower limit − number)
// ÷ goal below its lower limit), |number − goal| ÷ goal for one better near its goal. In
// both built-in sets items 1 and 2 are better near their goals.
void TestAssessment::assessment_data()
{
    QTest::addColumn<TargetSet>("set");
    QTest::addColumn<QStringList>("texts"); // by item, item 0 first
    QTest::addColumn<Numbers>("numbers");
    QTest::addColumn<Numbers>("radii");
    QTest::addColumn<Numbers>("measures");
    QTest::addColumn<QString>("marks");
    QTest::addColumn<QString>("present");
    QTest::addColumn<int>("firstUnfilled");
    QTest::addColumn<QString>("warning");

    QTest::newRow("at every goal") << standardSet()
                                   << QStringList{ "15", "160", "60", "380", "24", "100", "1.5", "80" }
                                   << Numbers{ 15, 160, 60, 380, 24, 100, 1.5, 80 }
                                   << Numbers{ 2, 2, 2, 2, 2, 2, 1.875, 2 }
                                   << Numbers{ 1, 0, 0, 1, 1, 1, 0.9375, 1 } << "--------"
                                   << "11111111" << -1 << "";

    // 760 is exactly twice 380: not beyond. 3.3 in single precision is 3.2999999523,
    // over 1.6 times 2 is 4.125 in single precision.
    QTest::newRow("beyond twice") << standardSet()
                                  << QStringList{ "15", "160", "60", "760", "24", "201", "3.3", "80" }
                                  << Numbers{ 15, 160, 60, 760, 24, 201, 3.2999999523162842, 80 }
                                  << Numbers{ 2, 2, 2, 4, 2, 4.02, 4.125, 2 }
                                  << Numbers{ 1, 0, 0, 2, 1, 2.01, 2.0624999701976776, 1 } << "-----▲▲-"
                                  << "11111111" << -1
                                  << "[平均空胎日数]\r[受胎までに要した平均受精回数]"
                                     "\rが深刻な問題となっています。\r早急な改善が必要です。";

    // 35 is below item 2's lower limit, but item 2 is better near its goal: 25 ÷ 60 away.
    QTest::newRow("levels") << exampleSet()
                            << QStringList{ "15", "190", "35", "380", "25", "170", "1.5", "80" }
                            << Numbers{ 15, 190, 35, 380, 25, 170, 1.5, 80 }
                            << Numbers{ 2, 2.375, 1.1666666269302368, 2, 2.0833332538604736, 3.4, 1.875, 2 }
                            << Numbers{ 1, 0.1875, 25.0 / 60, 1, 25.0 / 24, 1.7, 0.9375, 1 } << "-△▽--△--"
                            << "11111111" << -1
                            << "[平均搾乳日数] 190 は要注意水準 180 を超えています。\r"
                               "[平均乾乳日数] 35 は下限 40 を下回っています。\r"
                               "[平均空胎日数] 170 は要注意水準 160 を超えています。";

    // Item 0 may be left empty: no value. A text without a number reads 0, which the draw
    // check refuses; 1e-50 is not 0 to the check but is 0 in single precision.
    QTest::newRow("empty and unreadable")
        << exampleSet() << QStringList{ "", "1e-50", "60", "abc", "24", "100", "1.5", "80日" }
        << Numbers{ 0, 0, 60, 0, 24, 100, 1.5, 80 } << Numbers{ 0, 0, 2, 0, 2, 2, 1.875, 2 }
        << Numbers{ 0, 1, 0, 0, 1, 1, 0.9375, 1 } << "--------"
        << "01111111" << 3 << "";

    // Item 4's lower limit is 22: at it 22 ÷ 24; below it the measure steps up to 1 and
    // grows from there. 21.9 in single precision is 21.899999618530273.
    QTest::newRow("at and below the lower limit")
        << exampleSet() << QStringList{ "15", "160", "60", "380", "21.9", "100", "1.6", "80" }
        << Numbers{ 15, 160, 60, 380, 21.899999618530273, 100, 1.6000000238418579, 80 }
        << Numbers{ 2, 2, 2, 2, 1.8249999682108562, 2, 2, 2 }
        << Numbers{ 1, 0, 0, 1, 1 + (22 - 21.899999618530273) / 24, 1, 1.6000000238418579 / 1.6, 1 }
        << "----▽---"
        << "11111111" << -1 << "[平均初産月齢] 21.9 は下限 22 を下回っています。";
    QTest::newRow("at the lower limit")
        << exampleSet() << QStringList{ "15", "160", "60", "380", "22", "100", "1.6", "80" }
        << Numbers{ 15, 160, 60, 380, 22, 100, 1.6000000238418579, 80 }
        << Numbers{ 2, 2, 2, 2, 22.0 / 24 * 2, 2, 2, 2 }
        << Numbers{ 1, 0, 0, 1, 22.0 / 24, 1, 1.6000000238418579 / 1.6, 1 } << "--------"
        << "11111111" << -1 << "";

    // A set of the user's turns the defaults round: days in milk lower is better, days
    // open nearest its goal.
    TargetSet turned = standardSet();
    turned.items[1].direction = ItemDirection::LowerIsBetter;
    turned.items[5].direction = ItemDirection::NearerIsBetter;
    QTest::newRow("directions of the user's")
        << turned << QStringList{ "15", "170", "50", "380", "24", "90", "1.6", "80" }
        << Numbers{ 15, 170, 50, 380, 24, 90, 1.6000000238418579, 80 }
        << Numbers{ 2, 2.125, 50.0 / 60 * 2, 2, 2, 1.8, 2, 2 }
        << Numbers{ 1, 1.0625, 10.0 / 60, 1, 1, 0.1, 1.6000000238418579 / 1.6, 1 } << "--------"
        << "11111111" << -1 << "";

    // The rate set's items, in its order: 21日妊娠率 (higher is better, goal 20, level 15),
    // 発情発見率 (70, 40), 受胎率 (50, 30), 初回受胎率 (55, 30), 空胎150日超の牛の割合 (lower,
    // 10), 平均空胎日数 (lower, 115, 160), 分娩後初回受精平均日数 (lower, 75, 100). A
    // higher-is-better radius is goal ÷ number × 2 and its measure goal ÷ number; at 0 the
    // point is far (radius 8) and ranks last.
    const double last = std::numeric_limits<double>::infinity();
    QTest::newRow("rates at their goals")
        << rateSet() << QStringList{ "20", "70", "50", "55", "10", "115", "75" }
        << Numbers{ 20, 70, 50, 55, 10, 115, 75 } << Numbers{ 2, 2, 2, 2, 2, 2, 2 }
        << Numbers{ 1, 1, 1, 1, 1, 1, 1 } << "-------"
        << "1111111" << -1 << "";
    QTest::newRow("rates below their levels, below half their goals and at 0")
        << rateSet() << QStringList{ "10", "35", "20", "0", "0", "170", "50" }
        << Numbers{ 10, 35, 20, 0, 0, 170, 50 } << Numbers{ 4, 4, 5, 8, 0, 170.0 / 115 * 2, 50.0 / 75 * 2 }
        << Numbers{ 2, 2, 2.5, last, 0, 170.0 / 115, 50.0 / 75 } << "△△▲▲-△-"
        << "1111111" << -1
        << "[21日妊娠率] 10 は要注意水準 15 を下回っています。\r"
           "[発情発見率] 35 は要注意水準 40 を下回っています。\r"
           "[受胎率] 20 は目標 50 の半分を下回っています。\r"
           "[受胎率] 20 は要注意水準 30 を下回っています。\r"
           "[初回受胎率] 0 は目標 55 の半分を下回っています。\r"
           "[初回受胎率] 0 は要注意水準 30 を下回っています。\r"
           "[平均空胎日数] 170 は要注意水準 160 を超えています。";
    // Only an empty cell or one with no number is missing; no item is optional.
    QTest::newRow("rates missing") << rateSet() << QStringList{ "20", "", "50", "55", "10", "115", "なし" }
                                   << Numbers{ 20, 0, 50, 55, 10, 115, 0 } << Numbers{ 2, 8, 2, 2, 2, 2, 0 }
                                   << Numbers{ 1, last, 1, 1, 1, 1, 0 } << "-------"
                                   << "1011110" << 1 << "";
}

void TestAssessment::assessment()
{
    QFETCH(TargetSet, set);
    QFETCH(QStringList, texts);
    QFETCH(Numbers, numbers);
    QFETCH(Numbers, radii);
    QFETCH(Numbers, measures);
    QFETCH(QString, marks);
    QFETCH(QString, present);
    QFETCH(int, firstUnfilled);
    QFETCH(QString, warning);

    const std::vector<QString> values(texts.begin(), texts.end());
    const Assessment assessment
        = assess(values, set, set.ownItems() ? ownItemHeaders(set) : buildItemHeaders());
    QCOMPARE(assessment.items.size(), set.items.size());
    for (int i = 0; i < int(set.items.size()); ++i) {
        const ItemAssessment &item = assessment.items[size_t(i)];
        QCOMPARE(double(item.number), numbers.at(i));
        QCOMPARE(double(item.radius), double(float(radii.at(i))));
        QCOMPARE(item.measure, measures.at(i));
    }
    QCOMPARE(marksOf(assessment), marks);
    QCOMPARE(presentOf(assessment), present);
    QCOMPARE(assessment.firstUnfilled(), firstUnfilled);
    QCOMPARE(assessment.warningText(), warning);
}

// A rate so near 0 that goal ÷ value × 2 lies beyond single precision: the point is as
// far as single precision reaches, and marked.
void TestAssessment::rateNearZero()
{
    const std::vector<QString> texts{ "1e-40", "70", "50", "55", "10", "115", "75" };
    const Assessment assessment = assess(texts, rateSet(), ownItemHeaders(rateSet()));
    QCOMPARE(assessment.items[0].radius, std::numeric_limits<float>::max());
    QCOMPARE(assessment.items[0].mark, ItemMark::BeyondTwice);
    QCOMPARE(assessment.items[0].measure, 20 / double(float(1e-40)));
}

QTEST_GUILESS_MAIN(TestAssessment)
#include "test_assessment.moc"
