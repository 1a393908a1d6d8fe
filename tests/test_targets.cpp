/*
 * Exercises target sets from plain values to files on disk: the rules for values and names, the
 * CSV text written and read, the user's set folder, the warning lines and marks, and the plan for
 * saving a list of edits. Qt Test runs each "_data" slot first, then calls the slot of the same
 * stem once for each row with that row's columns fetched. Most cases start from the example set,
 * or from its rows as text, and change one thing, so that a failure points to that change. The
 * user folder is redirected before any test runs, as one test saves, renames and removes sets
 * there.
 */
#include "chart/levelwarning.h"
#include "chart/radarchart.h"
#include "files/targetfile.h"
#include "files/targetsave.h"
#include "items/targetset.h"
#include "support/datafiles.h"
#include "support/testfiles.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

using namespace velmorquin;

// QTest::addColumn and QFETCH pass values through QVariant, so these types must be known to the
// meta-type system. The macro has to stand outside every namespace. Declaring TargetSetEntry also
// serves the QList of entries that savePlan fetches.
Q_DECLARE_METATYPE(velmorquin::TargetSet)
Q_DECLARE_METATYPE(velmorquin::TargetFileStatus::Code)
Q_DECLARE_METATYPE(velmorquin::TargetSetEntry)

namespace {

using Code = TargetFileStatus::Code;

// A UTF-8 target file of `lines`, each ended with `eol`, with the byte-order mark first.
QByteArray csv(const QStringList &lines, const char *eol = "\r\n", bool bom = true)
{
    // The defaults, a byte-order mark and CR LF, match what encodeTargetFile gives. Tests of other
    // accepted forms override one of the two.
    QByteArray bytes = bom ? QByteArray("\xef\xbb\xbf") : QByteArray();
    // The last line gets its line end as well. A test of a file that stops without one has to cut
    // it off.
    for (const QString &line : lines)
        bytes += line.toUtf8() + eol;
    return bytes;
}

// The rows of the example set in the order the program writes them.
QStringList exampleRows()
{
    // An empty last cell means no lower limit. Item 0 stands last here, and items 1 to 7 come
    // first in their order. Behind the header, list index k is therefore item k for 1 to 7, and
    // index 8 is item 0. Many tests below rely on that when they replace a row.
    return {
        "平均搾乳日数,160,180,",
        "平均乾乳日数,60,70,40",
        "平均分娩間隔,380,440,",
        "平均初産月齢,24,26,22",
        "平均空胎日数,100,160,",
        "受胎までに要した平均受精回数,1.6,2.0,",
        "分娩後初回受精平均日数,80,100,",
        "未経産牛初回受精平均月齢,15,,",
    };
}

QStringList withHeader(const QStringList &rows)
{
    // With the header at index 0, list index k is line k + 1 of the file, as long as no earlier
    // cell holds a line break. The expected line numbers of the refusals follow from this.
    return QStringList{ "項目,目標,要注意,下限" } + rows;
}

// A set of its own items as the program writes it: each direction once.
QStringList ownRows()
{
    // Three items are the fewest that a set of its own items may have in a file, so dropping one
    // row is enough to make it refused. The values must stay in step with ownSet(), which is
    // compared with this text in both directions.
    return {
        "項目,目標,要注意,下限,向き,単位",
        "受胎率,50,30,,高いほど良い,%",
        "空胎150日超の牛の割合,10,,,低いほど良い,%",
        "乾乳日数,60,70,40,目標に近いほど良い,日",
    };
}

TargetSet ownSet(const QString &name)
{
    // The fields are goal, intervention level, lower limit, direction, name and unit. An item of
    // the eight leaves out the last two and goes by its position instead.
    return { name,
        { { "50", "30", "", ItemDirection::HigherIsBetter, "受胎率", "%" },
            { "10", "", "", ItemDirection::LowerIsBetter, "空胎150日超の牛の割合", "%" },
            { "60", "70", "40", ItemDirection::NearerIsBetter, "乾乳日数", "日" } } };
}

TargetSet named(TargetSet set, const QString &name)
{
    // The set comes in by value, so the caller's copy keeps its name. A file's text does not hold
    // the set's name. The reader is given it or takes it from the file name, so an expected set
    // has to be renamed before the comparison.
    set.name = name;
    return set;
}

// Values that lie inside every level of the example set.
QStringList calmValues()
{
    // Listed by item index. For example 170 lies under the level 180, 55 between the limits 40 and
    // 70, and 1.8 under 2.0. None is beyond twice its goal either, so after one value is changed,
    // a line or mark can only come from that change.
    return { "15", "170", "55", "400", "24", "120", "1.8", "90" };
}

// Runs texts through assess() just as typed, together with the headers it needs for the lines.
// Both the warning and the mark tests go through here.
Assessment assessed(const QStringList &texts, const TargetSet &set)
{
    std::array<QString, kItemCount> array;
    // value() gives an empty string past the end of the list, where operator[] would assert, so a
    // short list leaves its last items empty.
    for (int i = 0; i < kItemCount; ++i)
        array[size_t(i)] = texts.value(i);
    return assess(array, set, buildItemHeaders());
}

} // namespace

// Qt Test finds the tests among the private slots and runs them in the order declared, with
// initTestCase() ahead of them. A "_data" slot is not run as a test of its own. It has to bear the
// name of its test exactly, or the test finds no rows.
class TestTargets : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void itemRules_data();
    void itemRules();
    void firstBadItem();
    void higherRules_data();
    void higherRules();
    void builtInSets();
    void hasLevels();
    void names_data();
    void names();
    void encodedBytes();
    void roundTrip_data();
    void roundTrip();
    void reads_data();
    void reads();
    void refusals_data();
    void refusals();
    void loadFromFile();
    void userSets();
    void warnings_data();
    void warnings();
    void marks_data();
    void marks();
    void savePlan_data();
    void savePlan();

private:
    // Deletes its folder when it is destroyed. As a member it lives as long as the test object, so
    // the folder is there for every test and gone after the run.
    QTemporaryDir m_dataHome;
};

void TestTargets::initTestCase()
{
    // The user's sets go to a data folder of this run's own: the two locales' runs may
    // go on at the same time.
    QVERIFY(m_dataHome.isValid());
    // Has to happen before the first use of the user's folder. Without it userSets() would write,
    // rename and remove sets in the real data folder of whoever runs the tests.
    qputenv("XDG_DATA_HOME", QFile::encodeName(m_dataHome.path()));
    // Proves that the redirection took effect. The "/" keeps a neighbouring folder whose name
    // merely starts the same from passing. When a check fails in initTestCase(), Qt Test runs none
    // of the tests, so nothing is written elsewhere.
    QVERIFY(userTargetFolder().startsWith(m_dataHome.path() + "/"));
}

void TestTargets::itemRules_data()
{
    // The index tells which of the eight items the values are for, and so which name the message
    // must carry. Most rows use item 2, whose messages share the prefix below.
    QTest::addColumn<int>("item");
    QTest::addColumn<QString>("goal");
    QTest::addColumn<QString>("intervention");
    QTest::addColumn<QString>("lower");
    QTest::addColumn<QString>("message"); // empty: the values are good

    const QString dry = "「平均乾乳日数」の";
    QTest::newRow("goal only") << 2 << "60"
                               << ""
                               << ""
                               << "";
    QTest::newRow("both levels") << 2 << "60"
                                 << "70"
                                 << "40"
                                 << "";
    // The number at the start of a text counts and what follows it is passed over, so these read
    // as 60, 70 and 40.
    QTest::newRow("goal with a unit") << 2 << "60日"
                                      << "70日"
                                      << "40日"
                                      << "";
    // The order is strict but asks for no least distance: a level 0.0000001 from the goal is still
    // on its right side.
    QTest::newRow("levels close by") << 6 << "1.6"
                                     << "1.6000001"
                                     << "1.5999999"
                                     << "";
    QTest::newRow("goal 0") << 0 << "0"
                            << ""
                            << ""
                            << "「未経産牛初回受精平均月齢」の目標は0より大きい数にしてください。";
    // A goal that is no number, one that is missing and one that is negative all get the message
    // that zero gets. Only the two levels have a message of their own for text that cannot be
    // read.
    QTest::newRow("goal no number") << 2 << "abc"
                                    << ""
                                    << "" << dry + "目標は0より大きい数にしてください。";
    QTest::newRow("goal empty") << 2 << ""
                                << ""
                                << "" << dry + "目標は0より大きい数にしてください。";
    QTest::newRow("goal negative") << 2 << "-60"
                                   << ""
                                   << "" << dry + "目標は0より大きい数にしてください。";
    // Too large even for double precision. It must still be told apart from text that is no
    // number, hence the other message.
    QTest::newRow("goal infinite") << 2 << "1e999"
                                   << ""
                                   << "" << dry + "目標は大きすぎて扱えません。";
    // Values are drawn in single precision: its largest number is the last one taken.
    QTest::newRow("goal the largest single") << 2 << "3.4028234e38"
                                             << ""
                                             << ""
                                             << "";
    // 1e39 fits a double but not a single, whose largest value is about 3.4e38. A check for
    // infinity in double precision alone would let it through.
    QTest::newRow("goal beyond single precision") << 2 << "1e39"
                                                  << ""
                                                  << "" << dry + "目標は大きすぎて扱えません。";
    QTest::newRow("intervention beyond single precision") << 2 << "60"
                                                          << "1e39"
                                                          << "" << dry + "要注意水準は大きすぎて扱えません。";
    // As a number this lies below the goal 60, so the order of the values is fine. The bound on
    // size holds for negative values too.
    QTest::newRow("lower beyond single precision") << 2 << "60"
                                                   << ""
                                                   << "-1e39" << dry + "下限は大きすぎて扱えません。";
    // Equal values are refused: the intervention level must be strictly above the goal, and the
    // lower limit strictly below it.
    QTest::newRow("intervention at goal") << 2 << "60"
                                          << "60"
                                          << "" << dry + "要注意水準は目標より大きい値にしてください。";
    QTest::newRow("intervention below goal") << 2 << "60"
                                             << "50"
                                             << "" << dry + "要注意水準は目標より大きい値にしてください。";
    QTest::newRow("intervention no number") << 2 << "60"
                                            << "高い"
                                            << "" << dry + "要注意水準が数として読めません。";
    QTest::newRow("intervention infinite") << 2 << "60"
                                           << "1e999"
                                           << "" << dry + "要注意水準は大きすぎて扱えません。";
    QTest::newRow("lower at goal") << 2 << "60"
                                   << ""
                                   << "60" << dry + "下限は目標より小さい値にしてください。";
    // 65 is below the intervention level 70 but not below the goal 60. The lower limit is measured
    // against the goal.
    QTest::newRow("lower above goal") << 2 << "60"
                                      << "70"
                                      << "65" << dry + "下限は目標より小さい値にしてください。";
    QTest::newRow("lower no number") << 2 << "60"
                                     << ""
                                     << "-" << dry + "下限が数として読めません。";
    // A blank alone is a value that is no number, not a missing level.
    QTest::newRow("lower a blank") << 2 << "60"
                                   << ""
                                   << " " << dry + "下限が数として読めません。";
}

void TestTargets::itemRules()
{
    QFETCH(int, item);
    QFETCH(QString, goal);
    QFETCH(QString, intervention);
    QFETCH(QString, lower);
    QFETCH(QString, message);

    const std::optional<TargetProblem> problem = itemProblem({ goal, intervention, lower }, item);
    // A missing problem becomes an empty string, so good and bad rows share one comparison. A null
    // and an empty QString compare equal.
    QCOMPARE(problem ? problem->message() : QString(), message);
    if (problem)
        QCOMPARE(problem->item, item);

    // The check of a whole set must agree with the check of one item. The standard set has no
    // problems, so one found here comes from the item put in.
    TargetSet set = standardSet();
    // The whole item is replaced, so its direction falls back to the default of the type and not
    // to the one the standard set gives this item.
    set.items[size_t(item)] = { goal, intervention, lower };
    QCOMPARE(targetSetProblem(set).has_value(), !message.isEmpty());
}

void TestTargets::firstBadItem()
{
    // Two faults are planted, the later item's first: item 5 gets a lower limit of 200 against a
    // goal of 100, and item 3 a goal of 0. The problem reported must be the one with the lower
    // index, whatever the order of the changes.
    TargetSet set = exampleSet();
    set.items[5].lower = "200";
    set.items[3].goal = "0";
    const std::optional<TargetProblem> problem = targetSetProblem(set);
    QVERIFY(problem);
    QCOMPARE(problem->item, 3);
    QCOMPARE(problem->rule, TargetProblem::Rule::GoalNotPositive);
}

// A higher-is-better item of a set's own: its level lies below the goal, and it has no
// lower limit. The messages name the item as the set names it.
void TestTargets::higherRules_data()
{
    // The goal is 50 in every row, so a level of 30 is on the right side, while 50 and 60 are not.
    QTest::addColumn<QString>("intervention");
    QTest::addColumn<QString>("lower");
    QTest::addColumn<QString>("message");
    const QString levelBelow
        = "「受胎率」は高いほど良い項目なので、要注意水準は目標より小さい値にしてください。";
    QTest::newRow("level below the goal") << "30"
                                          << ""
                                          << "";
    QTest::newRow("no level") << ""
                              << ""
                              << "";
    QTest::newRow("level at the goal") << "50"
                                       << "" << levelBelow;
    QTest::newRow("level above the goal") << "60"
                                          << "" << levelBelow;
    // 20 is below the goal and would do as a limit of another item. It is refused because of the
    // direction alone.
    QTest::newRow("a lower limit") << ""
                                   << "20"
                                   << "「受胎率」は高いほど良い項目なので下限は決められません。";
}

void TestTargets::higherRules()
{
    QFETCH(QString, intervention);
    QFETCH(QString, lower);
    QFETCH(QString, message);
    // The index 2 belongs to another name among the eight. The message must use the name that the
    // item itself carries.
    const ItemTargets rate{ "50", intervention, lower, ItemDirection::HigherIsBetter, "受胎率", "%" };
    const std::optional<TargetProblem> problem = itemProblem(rate, 2);
    QCOMPARE(problem ? problem->message() : QString(), message);

    // The item goes in third, so that its index here is the 2 used above. The two items before it
    // are good, so a problem of the set can only be the third one's.
    TargetSet set{ "率",
        { { "20", "", "", ItemDirection::LowerIsBetter, "空胎150日超", "%" },
            { "70", "", "", ItemDirection::HigherIsBetter, "発情発見率", "%" }, rate } };
    QVERIFY(set.ownItems());
    QCOMPARE(set.itemName(2), QStringLiteral("受胎率"));
    QCOMPARE(targetSetProblem(set).has_value(), !message.isEmpty());
}

void TestTargets::builtInSets()
{
    // The standard set is exactly today's targets, the texts of the read-only boxes.
    // Days in milk and the dry period are better near their goals, the rest lower.
    constexpr auto lower = ItemDirection::LowerIsBetter;
    constexpr auto nearer = ItemDirection::NearerIsBetter;
    // Goals and directions are both listed by item index and have to be kept in the same order.
    const QStringList goals{ "15", "160", "60", "380", "24", "100", "1.6", "80" };
    const std::array<ItemDirection, kItemCount> directions{ lower, nearer, nearer, lower, lower, lower, lower,
        lower };
    const TargetSet standard = standardSet();
    QCOMPARE(standard.name, QStringLiteral("標準"));
    // The whole item is compared, so a level, name or unit that slipped into the standard set
    // would fail as well as a changed goal.
    for (int i = 0; i < kItemCount; ++i)
        QCOMPARE(standard.items[size_t(i)], (ItemTargets{ goals[i], {}, {}, directions[size_t(i)] }));

    const std::vector<ItemTargets> example{ {
        { "15", "", "", lower },
        { "160", "180", "", nearer },
        { "60", "70", "40", nearer },
        { "380", "440", "", lower },
        { "24", "26", "22", lower },
        { "100", "160", "", lower },
        { "1.6", "2.0", "", lower },
        { "80", "100", "", lower },
    } };
    QCOMPARE(exampleSet().name, QStringLiteral("参考例（介入水準つき）"));
    QCOMPARE(exampleSet().items, example);

    // What is built in has to pass the rules that a user's set must pass, and looking it up by
    // name must give back the same set.
    for (const TargetSet &set : { standardSet(), exampleSet() }) {
        QVERIFY(!targetSetProblem(set));
        QVERIFY(isBuiltInSetName(set.name));
        QCOMPARE(builtInSet(set.name), set);
    }
    // The lookup takes the name exactly: a trailing blank makes it another name.
    QVERIFY(!builtInSet("標準 "));
    QCOMPARE(builtInSetNames(), (QStringList{ "標準", "参考例（介入水準つき）", "繁殖率（参考）" }));

    const auto higher = ItemDirection::HigherIsBetter;
    // These items carry their own names and units and mix two directions. The fifth has a goal
    // without a level, which is allowed.
    const std::vector<ItemTargets> rates{
        { "20", "15", "", higher, "21日妊娠率", "%" },
        { "70", "40", "", higher, "発情発見率", "%" },
        { "50", "30", "", higher, "受胎率", "%" },
        { "55", "30", "", higher, "初回受胎率", "%" },
        { "10", "", "", lower, "空胎150日超の牛の割合", "%" },
        { "115", "160", "", lower, "平均空胎日数", "日" },
        { "75", "100", "", lower, "分娩後初回受精平均日数", "日" },
    };
    QCOMPARE(*builtInSet("繁殖率（参考）"), (TargetSet{ "繁殖率（参考）", rates }));
    QVERIFY(rateSet().ownItems());
    QVERIFY(rateSet().hasHigherIsBetter());
    QVERIFY(!exampleSet().hasHigherIsBetter());
    QVERIFY(!targetSetProblem(rateSet()));
    QVERIFY(!standardSet().ownItems());
    // An item without a name of its own gets the one that belongs to its position among the eight.
    QCOMPARE(exampleSet().itemName(5), QStringLiteral("平均空胎日数"));
}

// One level of either kind on one item is enough. The standard set has none, so each copy below
// gets a single level, once at the last item and once at the first, which a loop that misses an
// end would not see.
void TestTargets::hasLevels()
{
    QVERIFY(!standardSet().hasLevels());
    QVERIFY(exampleSet().hasLevels());
    TargetSet onlyLower = standardSet();
    onlyLower.items[7].lower = "60";
    QVERIFY(onlyLower.hasLevels());
    TargetSet onlyIntervention = standardSet();
    onlyIntervention.items[0].intervention = "18";
    QVERIFY(onlyIntervention.hasLevels());
}

void TestTargets::names_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("message"); // empty: a good name

    QTest::newRow("plain") << "高橋牧場 2024"
                           << "";
    QTest::newRow("dot inside") << "a.b"
                                << "";
    // The longest name allowed. At three bytes a character it takes 192 bytes, far from the bound
    // on the file name, so only the count of characters matters here.
    QTest::newRow("64 characters") << QString(64, u'あ') << "";
    // Characters, not UTF-16 units: 61 emoji are 122 units. The file name's bytes are
    // bounded too: 64 emoji would be 256 bytes before ".csv".
    const QString emoji = QString::fromUcs4(std::u32string(61, U'🐄').c_str());
    const QString tooManyBytes
        = QStringLiteral("目標セットの名前が長すぎます（ファイル名が 250 バイトを超えます）。");
    QTest::newRow("61 emoji") << emoji << "";
    // 61 emoji of four bytes make 244, the two letters 246 and ".csv" 250, which is the last
    // length taken. The next row adds one more letter.
    QTest::newRow("250 bytes with .csv") << emoji + "ab"
                                         << "";
    QTest::newRow("251 bytes with .csv") << emoji + "abc" << tooManyBytes;
    // 64 characters are within the first limit, but 256 bytes are not within the second. The two
    // limits are checked separately.
    QTest::newRow("64 emoji") << QString::fromUcs4(std::u32string(64, U'🐄').c_str()) << tooManyBytes;
    QTest::newRow("65 characters") << QString(65, u'あ') << "目標セットの名前は64文字以内にしてください。";
    QTest::newRow("empty") << ""
                           << "目標セットの名前を入力してください。";
    // The name becomes the name of a file in the user's folder. A slash would make it a path to
    // somewhere else.
    QTest::newRow("slash") << "a/b"
                           << "目標セットの名前に「/」は使えません。";
    QTest::newRow("tab") << "a\tb"
                         << "目標セットの名前に制御文字は使えません。";
    QTest::newRow("line feed") << "a\nb"
                               << "目標セットの名前に制御文字は使えません。";
    QTest::newRow("delete") << "a\x7f"
                            << "目標セットの名前に制御文字は使えません。";
    QTest::newRow("C1 control") << QString("a") + QChar(0x85) << "目標セットの名前に制御文字は使えません。";
    // Half of a surrogate pair has no form in UTF-8, so it could not be written in a file name.
    QTest::newRow("lone surrogate") << QString(QChar(0xd800)) + "a"
                                    << "目標セットの名前に使えない文字があります。";
    // Files that start with a dot are hidden and are left out of the list of the user's sets, so a
    // set with such a name would vanish from it.
    QTest::newRow("leading dot") << ".hidden"
                                 << "目標セットの名前を「.」で始めることはできません。";
    // loadTargetSet() gives the built-in set for this name, so a user's set of the same name could
    // not be reached by it.
    QTest::newRow("standard") << "標準"
                              << "「標準」は組み込みの目標セットの名前のため使えません。";
    QTest::newRow("rates") << "繁殖率（参考）"
                           << "「繁殖率（参考）」は組み込みの目標セットの名前のため使えません。";
    QTest::newRow("example") << "参考例（介入水準つき）"
                             << "「参考例（介入水準つき）」は組み込みの目標セットの名前のため使えません。";
}

void TestTargets::names()
{
    QFETCH(QString, name);
    QFETCH(QString, message);
    QCOMPARE(userSetNameProblem(name), message);
}

void TestTargets::encodedBytes()
{
    const std::optional<QByteArray> bytes = encodeTargetFile(exampleSet());
    QVERIFY(bytes);
    // Compares every byte: the mark, the order of the rows, the CR LF line ends and the absence of
    // a direction column when each item has its usual direction.
    QCOMPARE(*bytes, csv(withHeader(exampleRows())));

    TargetSet awkward = standardSet();
    // A comma and a quote need quoting, with the quote doubled. A leading blank needs it as well,
    // because the reader trims cells that are not quoted. This lower limit lies above the goal:
    // encoding does not check the rules, saving does.
    awkward.items[1] = { "160,5", "\"180\"", " 190", ItemDirection::NearerIsBetter };
    awkward.items[0] = { "15\r\n", "", "\t1" };
    const QByteArray quoted = *encodeTargetFile(awkward);
    QVERIFY(quoted.contains("\r\n平均搾乳日数,\"160,5\",\"\"\"180\"\"\",\" 190\"\r\n"));
    // A tab at the start would make a spreadsheet evaluate the cell: marked as text,
    // the tab no longer stands at an end.
    QVERIFY(quoted.endsWith("\r\n未経産牛初回受精平均月齢,\"15\r\n\",,'\t1\r\n"));

    // One direction unlike its item's: every row says its direction.
    TargetSet turned = exampleSet();
    // The column is for the whole file and not for the row: one unusual direction makes the other
    // seven rows spell out theirs too.
    turned.items[5].direction = ItemDirection::NearerIsBetter;
    QCOMPARE(*encodeTargetFile(turned),
        csv({ "項目,目標,要注意,下限,向き", "平均搾乳日数,160,180,,目標に近いほど良い",
            "平均乾乳日数,60,70,40,目標に近いほど良い", "平均分娩間隔,380,440,,低いほど良い",
            "平均初産月齢,24,26,22,低いほど良い", "平均空胎日数,100,160,,目標に近いほど良い",
            "受胎までに要した平均受精回数,1.6,2.0,,低いほど良い",
            "分娩後初回受精平均日数,80,100,,低いほど良い", "未経産牛初回受精平均月齢,15,,,低いほど良い" }));

    // A set of its own items in its order, with both columns.
    QCOMPARE(*encodeTargetFile(ownSet("率")), csv(ownRows()));

    TargetSet surrogate = standardSet();
    // Encoding must give no bytes at all here. A replacement character in its place would change
    // the user's text without a word.
    surrogate.items[3].goal = QString("380") + QChar(0xdc00);
    QVERIFY(!encodeTargetFile(surrogate));
    // Names are written only for a set of its own items, so the check on characters has to reach
    // them too and not just the values.
    TargetSet surrogateName = ownSet("率");
    surrogateName.items[1].name += QChar(0xdc00);
    QVERIFY(!encodeTargetFile(surrogateName));
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // The refusal must come before the file is created, or an empty or half-written one would be
    // left behind.
    const TargetFileStatus refused = saveTargetFile(dir.filePath("never-written.csv"), surrogate);
    QCOMPARE(refused.code, Code::CannotEncode);
    QVERIFY(!QFile::exists(dir.filePath("never-written.csv")));
}

void TestTargets::roundTrip_data()
{
    QTest::addColumn<TargetSet>("set");

    QTest::newRow("standard") << standardSet();
    QTest::newRow("example") << exampleSet();
    // The texts are odd to write but still obey the rules, because the reader checks them. Item 2
    // reads as 60, 70 and 40: the unit, the text after the line break and the tab in front do not
    // count.
    TargetSet awkward = named(exampleSet(), "変わった値");
    awkward.items[1] = { "160,5", "180\"", " 150 " };
    awkward.items[2] = { "60日", "70\r\n5", "\t40" };
    awkward.items[6] = { "1.6", "2,0", "" };
    QTest::newRow("quoted texts") << awkward;
    // Texts a spreadsheet would take for formulas; a plain negative number is none.
    TargetSet formulas = named(exampleSet(), "式に見える値");
    // A leading plus is enough to be marked as text in the file. The mark must be gone again after
    // reading, as the set has to come back character by character.
    formulas.items[2] = { "+60", "+70日", "-2+3" };
    formulas.items[5] = { "+100", "+160", "" };
    formulas.items[0] = { "15", "", "-1" };
    QTest::newRow("formula texts") << formulas;
    TargetSet turned = named(standardSet(), "向きを変えた");
    // Item 1 is nearer-is-better by default and item 7 lower-is-better. Each gets the other
    // direction, so both have to survive by way of the direction column.
    turned.items[1].direction = ItemDirection::LowerIsBetter;
    turned.items[7].direction = ItemDirection::NearerIsBetter;
    QTest::newRow("directions of its own") << turned;
    QTest::newRow("items of its own") << ownSet("率");
    QTest::newRow("the built-in rates") << rateSet();
    // An empty unit has to come back empty, and the set must still be taken as one of its own
    // items.
    TargetSet noUnits = ownSet("単位なし");
    for (ItemTargets &item : noUnits.items)
        item.unit.clear();
    QTest::newRow("items of its own without units") << noUnits;
}

void TestTargets::roundTrip()
{
    QFETCH(TargetSet, set);
    // The name is handed to the reader, since the encoded text does not carry it. The first check
    // shows the reader's message when the file is refused, and it keeps the set from being used
    // when there is none.
    const TargetFileRead read = readTargetFile(*encodeTargetFile(set), set.name);
    QVERIFY2(read.status.ok(), qPrintable(read.status.message));
    QCOMPARE(*read.set, set);
}

void TestTargets::reads_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<TargetSet>("set");

    const TargetSet example = named(exampleSet(), "読込");
    QTest::newRow("as written") << csv(withHeader(exampleRows())) << example;
    // Without the mark, the bytes have to be recognised as UTF-8 from their content.
    QTest::newRow("no byte-order mark") << csv(withHeader(exampleRows()), "\r\n", false) << example;
    QTest::newRow("LF") << csv(withHeader(exampleRows()), "\n") << example;
    QTest::newRow("CR") << csv(withHeader(exampleRows()), "\r") << example;
    QByteArray lastLine = csv(withHeader(exampleRows()));
    // Two bytes, the CR and the LF behind the last row.
    lastLine.chop(2);
    QTest::newRow("no last line end") << lastLine << example;

    // Rows are matched by name, so their order is free. An empty line, a line of commas alone and
    // a line of blanks are each passed over and not taken for an item without a name.
    QStringList reordered = exampleRows();
    std::reverse(reordered.begin(), reordered.end());
    reordered.insert(3, "");
    reordered.insert(5, ",,,");
    reordered.insert(6, "  ");
    QTest::newRow("any order, empty rows") << csv(withHeader(reordered)) << example;

    // The 向き and 単位 columns are found by their headers, in either order.
    QTest::newRow("items of its own")
        << csv({ "項目,目標,要注意,下限,単位,メモ,向き", "受胎率,50,30,,%,x,高いほど良い",
               "空胎150日超の牛の割合,10,,,%,,低いほど良い", "", "乾乳日数,60,70,40,日,,目標に近いほど良い" })
        << ownSet("読込");
    // Of the eight items a unit is not the set's to say: the column is passed over.
    QStringList eightWithUnits{ "項目,目標,要注意,下限,単位" };
    // The example's rows end with the lower cell, empty or not, so one more comma starts the fifth
    // cell.
    for (const QString &row : exampleRows())
        eightWithUnits.append(row + ",日");
    QTest::newRow("eight items with a unit column") << csv(eightWithUnits) << example;

    // The second extra heading holds a comma inside quotes. Splitting the line at every comma
    // would count one column too many.
    QStringList extra{ "項目,目標,要注意,下限,メモ,\"a,b\"" };
    for (const QString &row : exampleRows())
        extra.append(row + ",\"コメント, \"\"引用\"\"\",x");
    // This row stops at its fourth cell although the header has six. Columns that the reader does
    // not use may be missing from a row.
    extra[2] = "平均乾乳日数,60,70,40";
    QTest::newRow("extra columns") << csv(extra) << example;

    QStringList shortRows = withHeader(exampleRows());
    // Cells missing at the end count as empty, here the lower limit, and in the last row the
    // intervention level too.
    shortRows[1] = "平均搾乳日数,160,180"; // no lower cell at all
    shortRows[8] = "未経産牛初回受精平均月齢,15";
    QTest::newRow("short rows") << csv(shortRows) << example;

    QStringList quoted = withHeader(exampleRows());
    quoted[0] = "\"項目\",\"目標\",\"要注意\",\"下限\"";
    // Blanks outside the quotes are dropped and those inside are kept. The values read as 6, 7 and
    // 4, which is in the right order, so the odd texts pass the rules.
    quoted[2] = "\"平均乾乳日数\" , \"6,0\",\"7\"\"0\", \" 4\"";
    quoted[5] = " 平均空胎日数 , 100 ,160 , ";
    TargetSet quotedSet = example;
    // The direction is given again because assigning a new item would otherwise leave it at the
    // default of the type, while item 2 is nearer-is-better.
    quotedSet.items[2] = { "6,0", "7\"0", " 4", ItemDirection::NearerIsBetter };
    QTest::newRow("quoted cells") << csv(quoted) << quotedSet;

    QStringList values = withHeader(exampleRows());
    // The reader keeps the text of a cell as it stands, with its unit, and does not reduce it to
    // the number.
    values[5] = "平均空胎日数,100日,160日,";
    TargetSet withUnits = example;
    withUnits.items[5] = { "100日", "160日", "" };
    QTest::newRow("values with units") << csv(values) << withUnits;

    // The 向き column is found by its heading, after a note; an empty cell is the item's
    // default.
    QStringList directed{ "項目,目標,要注意,下限,メモ,向き" };
    // The first comma opens an empty note and the second an empty direction cell. Rows left this
    // way must keep the usual direction of their item.
    for (const QString &row : exampleRows())
        directed.append(row + ",,");
    directed[2] = "平均乾乳日数,60,70,40,乾乳,低いほど良い";
    directed[5] = "平均空胎日数,100,160,,,目標に近いほど良い";
    directed[6] = "受胎までに要した平均受精回数,1.6,2.0,,,低いほど良い";
    TargetSet directedSet = example;
    // Three rows name a direction but only two change the set: the third names the one that item 6
    // has anyway.
    directedSet.items[2].direction = ItemDirection::LowerIsBetter;
    directedSet.items[5].direction = ItemDirection::NearerIsBetter;
    QTest::newRow("direction column") << csv(directed) << directedSet;
    // Without the heading a direction's word is a note like any other.
    QStringList undirected = withHeader(exampleRows());
    // The word sits in the fifth cell, where another file may have its direction column. The
    // heading decides, not the position or the text.
    undirected[2] = "平均乾乳日数,60,70,40,低いほど良い";
    QTest::newRow("a direction's word without the heading") << csv(undirected) << example;

    // Written by a Windows spreadsheet: code page 932, CR LF, a note in a fifth column.
    TargetSet cp932Set = example;
    cp932Set.items[2].goal = "60日";
    // These bytes have no mark and are not valid UTF-8, so they have to be read as code page 932.
    // Apart from the unit in one goal the content is that of the example.
    QTest::newRow("code page 932") << fixture("targets-cp932.csv") << cp932Set;
}

void TestTargets::reads()
{
    QFETCH(QByteArray, file);
    QFETCH(TargetSet, set);
    const TargetFileRead read = readTargetFile(file, set.name);
    QVERIFY2(read.status.ok(), qPrintable(read.status.message));
    QCOMPARE(*read.set, set);
}

void TestTargets::refusals_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<Code>("code");
    QTest::addColumn<int>("line");
    QTest::addColumn<QString>("message");

    // The index is that of the list with its header, so the expected line of the refusal is one
    // higher.
    const auto withRow = [](int index, const QString &row) {
        QStringList lines = withHeader(exampleRows());
        lines[index] = row;
        return csv(lines);
    };

    // A set of its own items, row by row.
    const auto ownWith = [](int index, const QString &row) {
        QStringList lines = ownRows();
        lines[index] = row;
        return csv(lines);
    };
    QTest::newRow("own: no direction")
        << ownWith(2, "空胎150日超の牛の割合,10,,,,%") << Code::BadValue << 3
        << "目標ファイルの3行目の「空胎150日超の牛の割合」に向きがありません。";
    // None of the three names is among the eight, so this is a set of its own items. Such items
    // have no usual direction to fall back on, and the first row is refused for lack of one.
    QTest::newRow("own: no 向き column")
        << csv({ "項目,目標,要注意,下限", "受胎率,50,30,", "発情発見率,70,40,", "妊娠率,20,15," })
        << Code::BadValue << 2 << "目標ファイルの2行目の「受胎率」に向きがありません。";
    QTest::newRow("own: unknown direction")
        << ownWith(1, "受胎率,50,30,,上がるほど良い,%") << Code::BadValue << 2
        << "目標ファイルの2行目の向き「上がるほど良い」は「低いほど良い」「高いほど良い」か「目標に近いほど良"
           "い」に"
           "してください。";
    QTest::newRow("own: lower limit on higher")
        << ownWith(1, "受胎率,50,30,20,高いほど良い,%") << Code::BadValue << 2
        << "目標ファイルの2行目の「受胎率」は高いほど良い項目なので下限は決められません。";
    QTest::newRow("own: level above a higher goal")
        << ownWith(1, "受胎率,50,60,,高いほど良い,%") << Code::BadValue << 2
        << "目標ファイルの2行目：「受胎率」は高いほど良い項目なので、要注意水準は目標より小さい値にしてくださ"
           "い。";
    QTest::newRow("own: goal 0") << ownWith(3, "乾乳日数,0,,,低いほど良い,日") << Code::BadValue << 4
                                 << "目標ファイルの4行目：「乾乳日数」の目標は0より大きい数にしてください。";
    // 21 characters is one more than the limit of 20, as the unit of 5 further down is one more
    // than 4.
    QTest::newRow("own: name of 21 characters")
        << ownWith(1, QString(21, u'率') + ",50,30,,高いほど良い,%") << Code::BadValue << 2
        << "目標ファイルの2行目の項目名「" + QString(21, u'率')
            + "」は1から20文字までの、制御文字のない名前にしてください。";
    QTest::newRow("own: name with a tab")
        << ownWith(1, "\"受胎\t率\",50,30,,高いほど良い,%") << Code::BadValue << 2
        << "目標ファイルの2行目の項目名「受胎\t率」は1から20文字までの、制御文字のない名前にしてください。";
    QTest::newRow("own: unit of 5 characters")
        << ownWith(3, "乾乳日数,60,70,40,目標に近いほど良い,ｍｏｎｔｈ") << Code::BadValue << 4
        << "目標ファイルの4行目の単位「ｍｏｎｔｈ」は4文字までの、制御文字のないものにしてください。";
    QTest::newRow("own: a name twice")
        << ownWith(3, "受胎率,60,70,40,目標に近いほど良い,日") << Code::DuplicateItem << 4
        << "目標ファイルの4行目の「受胎率」は2行目にもあります。";
    QTest::newRow("own: two items") << csv(ownRows().mid(0, 3)) << Code::MissingItem << 0
                                    << "目標ファイルの項目は3から12までにしてください（2 項目です）。";
    QStringList thirteen{ ownRows().first() };
    for (int k = 1; k <= 13; ++k)
        thirteen.append(QString("率%1,50,30,,高いほど良い,%").arg(k));
    QTest::newRow("own: thirteen items")
        << csv(thirteen) << Code::BadValue << 14
        << "目標ファイルの項目は3から12までにしてください（12 項目を超えています）。";
    thirteen[5] = "率5,50,60,,高いほど良い,%";
    QTest::newRow("own: thirteen items, an earlier fault first")
        << csv(thirteen) << Code::BadValue << 6
        << "目標ファイルの6行目：「率5」は高いほど良い項目なので、要注意水準は目標より小さい値にしてください"
           "。";
    // With a 向き column, one name that is none of the eight makes a set of its own: its
    // direction words are the three.
    QStringList mixed{ "項目,目標,要注意,下限,向き" };
    for (const QString &row : exampleRows())
        mixed.append(row + ",低いほど良い");
    // Takes the place of the last of the eight. The message must offer three directions, which
    // shows that the file is no longer taken for the eight items.
    mixed[8] = "乳量,30,,,高い";
    QTest::newRow("own: eight names and one more, a direction column")
        << csv(mixed) << Code::BadValue << 9
        << "目標ファイルの9行目の向き「高い」は「低いほど良い」「高いほど良い」か「目標に近いほど良い」にして"
           "ください。";

    QTest::newRow("empty file") << QByteArray() << Code::BadHeader << 1
                                << "目標ファイルの1行目が見出し「項目,目標,要注意,下限」ではありません。";
    QTest::newRow("only a byte-order mark")
        << QByteArray("\xef\xbb\xbf") << Code::BadHeader << 1
        << "目標ファイルの1行目が見出し「項目,目標,要注意,下限」ではありません。";
    QTest::newRow("wrong header") << withRow(0, "項目,目標,上限,下限") << Code::BadHeader << 1
                                  << "目標ファイルの1行目が見出し「項目,目標,要注意,下限」ではありません。";
    QTest::newRow("header cut short")
        << withRow(0, "項目,目標,要注意") << Code::BadHeader << 1
        << "目標ファイルの1行目が見出し「項目,目標,要注意,下限」ではありません。";
    // The first row is an item, and an item is not accepted in the header's place. The reader does
    // not assume the usual columns.
    QTest::newRow("no header") << csv(exampleRows()) << Code::BadHeader << 1
                               << "目標ファイルの1行目が見出し「項目,目標,要注意,下限」ではありません。";
    QStringList lateHeader = withHeader(exampleRows());
    lateHeader.prepend("");
    lateHeader[1] = "項目,目標";
    QTest::newRow("header after an empty line")
        << csv(lateHeader) << Code::BadHeader << 2
        << "目標ファイルの2行目が見出し「項目,目標,要注意,下限」ではありません。";

    // A cell from the file is cut where a message names it.
    QTest::newRow("item cell of 2,000 characters")
        << withRow(2, QString(2000, u'x') + ",60,70,40") << Code::UnknownItem << 3
        << "目標ファイルの3行目の「" + QString(199, u'x') + "…」は項目の名前ではありません。";
    // "60" and 999 more characters make 1001, one over the limit. The number at the start is good,
    // so only the length is refused.
    QTest::newRow("goal cell over 1,000 characters")
        << withRow(2, "平均乾乳日数,60" + QString(999, u'x') + ",70,40") << Code::BadValue << 3
        << "目標ファイルの3行目：「平均乾乳日数」の目標が長すぎます（1000 文字まで）。";
    // Names have to match exactly. The full-width colon at the end is not dropped as decoration.
    QTest::newRow("caption with colon")
        << withRow(2, "平均乾乳日数：,60,70,40") << Code::UnknownItem << 3
        << "目標ファイルの3行目の「平均乾乳日数：」は項目の名前ではありません。";
    // With the other seven names in place and no direction column, one strange name is taken for a
    // mistake and not for a set of its own items. Compare the case above that has the column.
    QTest::newRow("unknown item") << withRow(8, "乳量,30,,") << Code::UnknownItem << 9
                                  << "目標ファイルの9行目の「乳量」は項目の名前ではありません。";
    QTest::newRow("header twice") << withRow(4, "項目,目標,要注意,下限") << Code::UnknownItem << 5
                                  << "目標ファイルの5行目の「項目」は項目の名前ではありません。";

    QStringList twice = withHeader(exampleRows());
    twice.append("平均乾乳日数,60,,");
    QTest::newRow("duplicate row") << csv(twice) << Code::DuplicateItem << 10
                                   << "目標ファイルの10行目の「平均乾乳日数」は3行目にもあります。";

    QStringList missing = withHeader(exampleRows());
    missing.removeAt(3);
    QTest::newRow("missing row") << csv(missing) << Code::MissingItem << 0
                                 << "目標ファイルに「平均分娩間隔」の行がありません。";
    // With every row missing, the first in the written order is named, which is item 1 and not
    // item 0.
    QTest::newRow("header alone") << csv(withHeader({})) << Code::MissingItem << 0
                                  << "目標ファイルに「平均搾乳日数」の行がありません。";

    QTest::newRow("goal empty")
        << withRow(5, "平均空胎日数,,160,") << Code::BadValue << 6
        << "目標ファイルの6行目：「平均空胎日数」の目標は0より大きい数にしてください。";
    QTest::newRow("goal beyond single precision")
        << withRow(5, "平均空胎日数,1e39,,") << Code::BadValue << 6
        << "目標ファイルの6行目：「平均空胎日数」の目標は大きすぎて扱えません。";
    QTest::newRow("lower above goal")
        << withRow(2, "平均乾乳日数,60,70,65") << Code::BadValue << 3
        << "目標ファイルの3行目：「平均乾乳日数」の下限は目標より小さい値にしてください。";
    QTest::newRow("intervention below goal")
        << withRow(7, "分娩後初回受精平均日数,80,70,") << Code::BadValue << 8
        << "目標ファイルの8行目：「分娩後初回受精平均日数」の要注意水準は目標より大きい値にしてください。";

    // For the eight items only two directions are allowed. Higher-is-better is refused here,
    // although a set of its own items may use it.
    QStringList badDirection = withHeader(exampleRows());
    badDirection[0] = "項目,目標,要注意,下限,向き";
    badDirection[2] = "平均乾乳日数,60,70,40,高いほど良い";
    QTest::newRow("direction unknown") << csv(badDirection) << Code::BadValue << 3
                                       << "目標ファイルの3行目の向き「高いほど良い」は「低いほど良い」か「目"
                                          "標に近いほど良い」にしてください。";

    QTest::newRow("quote inside a cell") << withRow(2, "平均乾乳日数,6\"0,70,40") << Code::BadQuotes << 3
                                         << "目標ファイルの3行目の「\"」の使い方が正しくありません。";
    QTest::newRow("text after a closing quote")
        << withRow(1, "平均搾乳日数,\"160\"x,180,") << Code::BadQuotes << 2
        << "目標ファイルの2行目の「\"」の使い方が正しくありません。";
    QStringList crQuote = withHeader(exampleRows());
    crQuote[1] = "平均搾乳日数,\"160\"x,180,";
    QTest::newRow("text after a closing quote, lines ended by CR alone") << csv(
        crQuote, "\r") << Code::BadQuotes << 2 << "目標ファイルの2行目の「\"」の使い方が正しくありません。";
    QStringList open = withHeader(exampleRows());
    // The open quote swallows the rest of the file. The line reported is the one where it was
    // opened.
    open.append("\"平均乾乳日数,60");
    QTest::newRow("quote never closed")
        << csv(open) << Code::BadQuotes << 10 << "目標ファイルの10行目の「\"」の使い方が正しくありません。";

    QByteArray badUtf8 = csv(withHeader(exampleRows()));
    // The byte 0xff never occurs in UTF-8. The mark has settled the encoding, so the file must be
    // refused and not tried again as code page 932.
    badUtf8.replace("100,160", "100,16\xff");
    QTest::newRow("invalid UTF-8 after a byte-order mark")
        << badUtf8 << Code::InvalidBytes << 6 << "目標ファイルの6行目に読めない文字があります。";
    // A lead byte that ends the cell: the file is code page 932, and the cell is not.
    QByteArray badCp932 = fixture("targets-cp932.csv");
    badCp932.replace("380,440", "380,44\x81");
    QTest::newRow("lead byte alone in code page 932")
        << badCp932 << Code::InvalidBytes << 4 << "目標ファイルの4行目に読めない文字があります。";

    QStringList brokenCell = withHeader(exampleRows());
    // The number ends at the line break, so the level reads as 7 and not as 70. That is below the
    // goal 60, and the row is refused on the line where it starts.
    brokenCell[2] = "平均乾乳日数,60,\"7\r\n0\",40";
    QTest::newRow("row with a line break in a cell")
        << csv(brokenCell) << Code::BadValue << 3
        << "目標ファイルの3行目：「平均乾乳日数」の要注意水準は目標より大きい値にしてください。";
    // Rows keep their own lines when a quoted cell holds line breaks.
    QStringList multiLine = withHeader(exampleRows());
    multiLine[2] = "平均乾乳日数,60,70,\"4\r\n\r\n0\"";
    multiLine[3] = "平均分娩間隔,380,300,";
    QTest::newRow("line after a cell with line breaks")
        << csv(multiLine) << Code::BadValue << 6
        << "目標ファイルの6行目：「平均分娩間隔」の要注意水準は目標より大きい値にしてください。";
}

void TestTargets::refusals()
{
    QFETCH(QByteArray, file);
    QFETCH(Code, code);
    QFETCH(int, line);
    QFETCH(QString, message);

    const TargetFileRead read = readTargetFile(file, "x");
    // A refused file must give no set at all, not even the rows read before the fault.
    QVERIFY(!read.set);
    QCOMPARE(read.status.code, code);
    QCOMPARE(read.status.line, line);
    QCOMPARE(read.status.message, message);
}

void TestTargets::loadFromFile()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath("牧場A.csv");
    QVERIFY(saveTargetFile(path, exampleSet()).ok());
    QCOMPARE(readAll(path), *encodeTargetFile(exampleSet()));
    QCOMPARE(targetSetNameOf(path), QStringLiteral("牧場A"));
    // Only the ending ".csv" is cut off. A dot inside the name stays, and so does another ending,
    // as the next line shows.
    QCOMPARE(targetSetNameOf("sets/2024.春.csv"), QStringLiteral("2024.春"));
    QCOMPARE(targetSetNameOf("sets/notes.txt"), QStringLiteral("notes.txt"));
    QCOMPARE(loadTargetFile(path).set, named(exampleSet(), "牧場A"));

    // The file's messages name the file. A row that names none of the eight makes a set
    // of its own items, which needs a direction.
    writeAll(dir.filePath("bad.csv"), csv(withHeader({ "乳量,30,," })));
    // readTargetFile() knows no path, so its messages speak only of the target file. Loading by
    // path puts the path into the same sentence.
    QCOMPARE(loadTargetFile(dir.filePath("bad.csv")).status.message,
        "目標ファイル「" + QDir::toNativeSeparators(dir.filePath("bad.csv"))
            + "」の2行目の「乳量」に向きがありません。");

    // A file named like a built-in set would stand in for it.
    QVERIFY(saveTargetFile(dir.filePath("標準.csv"), exampleSet()).ok());
    const TargetFileRead builtInName = loadTargetFile(dir.filePath("標準.csv"));
    QCOMPARE(builtInName.status.code, Code::BadName);
    QVERIFY(builtInName.status.message.endsWith("「標準」は組み込みの目標セットの名前のため使えません。"));

    const TargetFileRead missing = loadTargetFile(dir.filePath("none.csv"));
    QCOMPARE(missing.status.code, Code::ReadFailed);
    QVERIFY(missing.status.message.contains(QDir::toNativeSeparators(dir.filePath("none.csv"))));
    // The detail is filled in as well as the message. Its text comes from the system and differs
    // between runs, so only its presence is checked.
    QVERIFY(!missing.status.detail.isEmpty());
    // A folder may carry the ending too. It has to fail as unreadable and not as an empty file
    // with a bad header.
    QVERIFY(QDir(dir.path()).mkdir("folder.csv"));
    QCOMPARE(loadTargetFile(dir.filePath("folder.csv")).status.code, Code::ReadFailed);

    TargetSet bad = exampleSet();
    // 80 is above the goal 60. The set must be refused before the file is created.
    bad.items[2].lower = "80";
    const TargetFileStatus refused = saveTargetFile(dir.filePath("refused.csv"), bad);
    QCOMPARE(refused.code, Code::BadValue);
    QCOMPARE(refused.message, QStringLiteral("「平均乾乳日数」の下限は目標より小さい値にしてください。"));
    QVERIFY(!QFile::exists(dir.filePath("refused.csv")));
}

void TestTargets::userSets()
{
    const QString folder = userTargetFolder();
    QVERIFY(folder.endsWith("/targets"));
    // Needs the fresh folder from initTestCase(). It also shows that asking for the names before
    // the folder exists gives an empty list.
    QCOMPARE(userTargetSetNames(), QStringList());

    // Saving makes the folder.
    QVERIFY(saveUserTargetSet(named(exampleSet(), "牧場B")).ok());
    QVERIFY(saveUserTargetSet(named(standardSet(), "牧場A")).ok());
    // The file holds the same bytes as the example under its own name: renaming a set changes
    // where it is stored and not what is stored.
    QCOMPARE(readAll(folder + "/牧場B.csv"), *encodeTargetFile(exampleSet()));
    // Files that are no set of the user's are left out.
    writeAll(folder + "/.hidden.csv", *encodeTargetFile(exampleSet()));
    writeAll(folder + "/標準.csv", *encodeTargetFile(exampleSet()));
    writeAll(folder + "/notes.txt", "x");
    writeAll(folder + "/upper.CSV", *encodeTargetFile(exampleSet()));
    // mkdir() returns false when the folder is already there, and the second half accepts that
    // case. A folder with the right ending must not be listed as a set.
    QVERIFY(QDir(folder).mkdir("folder.csv") || QFileInfo(folder + "/folder.csv").isDir());
    // The names come sorted, although the second was saved first. The file with its ending in
    // capitals is left out, so the ending has to match in case.
    QCOMPARE(userTargetSetNames(), (QStringList{ "牧場A", "牧場B" }));

    QCOMPARE(loadTargetSet("牧場B").set, named(exampleSet(), "牧場B"));
    QCOMPARE(loadTargetSet("標準").set, standardSet());
    QCOMPARE(loadTargetSet("参考例（介入水準つき）").set, exampleSet());
    QCOMPARE(loadTargetSet("牧場C").status.message, QStringLiteral("目標セット「牧場C」はありません。"));
    // The name is refused for its slash. It must not be joined to the folder and looked up as a
    // file.
    QCOMPARE(loadTargetSet("../x").status.code, Code::BadName);

    // Saving again replaces the set.
    TargetSet changed = named(exampleSet(), "牧場B");
    changed.items[5].intervention = "150";
    QVERIFY(saveUserTargetSet(changed).ok());
    QCOMPARE(loadTargetSet("牧場B").set, changed);
    TargetSet bad = changed;
    // 90 is below the goal 100. After the refusal the set on disk must still be the one saved
    // before, so the check has to come ahead of any writing.
    bad.items[5].intervention = "90";
    QCOMPARE(saveUserTargetSet(bad).code, Code::BadValue);
    QCOMPARE(loadTargetSet("牧場B").set, changed);

    for (const QString &builtIn : builtInSetNames()) {
        const QString refusal = "「" + builtIn + "」は組み込みの目標セットのため、変更も削除もできません。";
        QCOMPARE(saveUserTargetSet(named(exampleSet(), builtIn)).message, refusal);
        QCOMPARE(removeUserTargetSet(builtIn).message, refusal);
        QCOMPARE(renameUserTargetSet(builtIn, "新しい").message, refusal);
        // Renaming to a built-in name is refused with the same code as renaming from one, so the
        // new name is checked as well.
        QCOMPARE(renameUserTargetSet("牧場A", builtIn).code, Code::BuiltIn);
    }
    QCOMPARE(saveUserTargetSet(named(exampleSet(), ".x")).code, Code::BadName);

    // A rename never replaces another set.
    const TargetFileStatus taken = renameUserTargetSet("牧場A", "牧場B");
    // The target file must be left as it was, which the load after it confirms by its changed
    // level of 150.
    QCOMPARE(taken.code, Code::NameTaken);
    QCOMPARE(taken.message, QStringLiteral("目標セット「牧場B」はすでにあります。"));
    QCOMPARE(loadTargetSet("牧場B").set, changed);
    QCOMPARE(renameUserTargetSet("牧場C", "牧場D").code, Code::NotFound);
    QCOMPARE(renameUserTargetSet("牧場A", "a/b").code, Code::BadName);
    // The name is taken, but by the set itself, so this counts as done and not as a clash.
    QVERIFY(renameUserTargetSet("牧場A", "牧場A").ok());
    QVERIFY(renameUserTargetSet("牧場A", "牧場Z").ok());
    QCOMPARE(userTargetSetNames(), (QStringList{ "牧場B", "牧場Z" }));
    QCOMPARE(loadTargetSet("牧場Z").set, named(standardSet(), "牧場Z"));

    QVERIFY(removeUserTargetSet("牧場Z").ok());
    // Removing a set twice is reported and not passed over in silence.
    QCOMPARE(removeUserTargetSet("牧場Z").code, Code::NotFound);
    QCOMPARE(userTargetSetNames(), QStringList{ "牧場B" });
}

void TestTargets::warnings_data()
{
    QTest::addColumn<TargetSet>("set");
    QTest::addColumn<QStringList>("values");
    QTest::addColumn<QStringList>("lines");

    // Gives the calm values with a few replaced, each named by its item index, so that a row shows
    // only what matters to it.
    const auto with = [](QList<std::pair<int, QString>> changes) {
        QStringList values = calmValues();
        for (const auto &[item, text] : changes)
            values[item] = text;
        return values;
    };

    QTest::newRow("inside every level") << exampleSet() << calmValues() << QStringList();
    QTest::newRow("below a lower limit") << exampleSet() << with({ { 2, "35" } })
                                         << QStringList{ "[平均乾乳日数] 35 は下限 40 を下回っています。" };
    QTest::newRow("above an intervention level")
        << exampleSet() << with({ { 5, "170" } })
        << QStringList{ "[平均空胎日数] 170 は要注意水準 160 を超えています。" };
    // The changes are listed as items 5, 2 and 4, while the lines must come as 2, 4 and 5. The
    // order follows the items and not the input or the kind of warning.
    QTest::newRow("both kinds, in item order")
        << exampleSet() << with({ { 5, "170" }, { 2, "35" }, { 4, "27.5" } })
        << QStringList{ "[平均乾乳日数] 35 は下限 40 を下回っています。",
               "[平均初産月齢] 27.5 は要注意水準 26 を超えています。",
               "[平均空胎日数] 170 は要注意水準 160 を超えています。" };
    // A value equal to its level is still inside it, for the lower limit as for the intervention
    // level.
    QTest::newRow("at the levels") << exampleSet() << with({ { 2, "40" }, { 5, "160" }, { 4, "22" } })
                                   << QStringList();
    // Far beyond twice the goal: the level's line as well.
    QTest::newRow("beyond twice the goal")
        << exampleSet() << with({ { 6, "4" } })
        << QStringList{ "[受胎までに要した平均受精回数] 4 は要注意水準 2 を超えています。" };
    // In single precision 2.00000001 is 2, which is not above the level 2.0.
    QTest::newRow("single precision") << exampleSet() << with({ { 6, "2.00000001" } }) << QStringList();
    // Item 6 keeps its goal of 1.6, so this level is still on the right side of it.
    TargetSet fine = exampleSet();
    // The level too: 1.99999999 is 2 in single precision, so 2 is not above it.
    fine.items[6].intervention = "1.99999999";
    QTest::newRow("level in single precision") << fine << with({ { 6, "2" } }) << QStringList();
    // Lines show a value as its label does, so the long fraction is cut to 2.333333. The value for
    // item 3 is 440 in single precision, equal to its level, and gives no line. The unit behind
    // 100.05 is dropped.
    QTest::newRow("written as the value labels")
        << exampleSet() << with({ { 6, "2.3333333333" }, { 3, "440.000001e0" }, { 7, "100.05日" } })
        << QStringList{ "[受胎までに要した平均受精回数] 2.333333 は要注意水準 2 を超えています。",
               "[分娩後初回受精平均日数] 100.05 は要注意水準 100 を超えています。" };

    TargetSet item0 = exampleSet();
    // The limit is typed as 12.50 and must appear as 12.5: the line shows the number and not the
    // text of the set.
    item0.items[0] = { "15", "18", "12.50" };
    // An empty text counts as 0, which for item 0 means that there is no value. Otherwise this
    // would warn that 0 is below 12.5. The other items have no such exception, as the case of item
    // 2 at 0 shows.
    QTest::newRow("item 0 at 0 has no value") << item0 << with({ { 0, "" } }) << QStringList();
    QTest::newRow("item 0 below its lower limit")
        << item0 << with({ { 0, "11" } })
        << QStringList{ "[未経産牛初回受精平均月齢] 11 は下限 12.5 を下回っています。" };
    QTest::newRow("other items at 0") << exampleSet() << with({ { 2, "0" } })
                                      << QStringList{ "[平均乾乳日数] 0 は下限 40 を下回っています。" };
    QTest::newRow("negative value") << exampleSet() << with({ { 4, "-3" } })
                                    << QStringList{ "[平均初産月齢] -3 は下限 22 を下回っています。" };
    // 900 is far beyond the goal 100, yet there is no line, because these lines compare with
    // levels only. The mark for a value beyond twice its goal does not need them.
    QTest::newRow("no levels") << standardSet() << with({ { 2, "5" }, { 5, "900" } }) << QStringList();
}

void TestTargets::warnings()
{
    QFETCH(TargetSet, set);
    QFETCH(QStringList, values);
    QFETCH(QStringList, lines);
    QCOMPARE(assessed(values, set).levelLines, lines);
}

void TestTargets::marks_data()
{
    QTest::addColumn<TargetSet>("set");
    QTest::addColumn<int>("item");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("mark");

    QTest::newRow("inside") << exampleSet() << 5 << "120"
                            << "";
    QTest::newRow("above the intervention level") << exampleSet() << 5 << "170"
                                                  << "△";
    QTest::newRow("at the intervention level") << exampleSet() << 5 << "160"
                                               << "";
    QTest::newRow("below the lower limit") << exampleSet() << 2 << "35"
                                           << "▽";
    // 200.1 days open is beyond twice the goal 100 and above the level 160: one mark.
    QTest::newRow("beyond twice outranks the level") << exampleSet() << 5 << "200.1"
                                                     << "▲";
    // Twice the goal 100 is 200, and only more than that counts as beyond. The value is still
    // above the level 160 and gets that mark.
    QTest::newRow("exactly twice") << exampleSet() << 5 << "200"
                                   << "△";
    // Twice 380 is 760, so 761 is just beyond. This mark rests on the goal alone and appears in a
    // set without levels.
    QTest::newRow("beyond twice, no levels") << standardSet() << 3 << "761"
                                             << "▲";
    QTest::newRow("item 0 at 0") << exampleSet() << 0 << "0"
                                 << "";
    QTest::newRow("item 0 beyond twice") << exampleSet() << 0 << "31"
                                         << "▲";
}

void TestTargets::marks()
{
    QFETCH(TargetSet, set);
    QFETCH(int, item);
    QFETCH(QString, value);
    QFETCH(QString, mark);
    QStringList values = calmValues();
    values[item] = value;
    const Assessment assessment = assessed(values, set);
    // Every item is checked and not just the changed one, so a mark that lands on a neighbour
    // fails as well.
    for (int i = 0; i < kItemCount; ++i)
        QCOMPARE(markSymbol(assessment.items[size_t(i)].mark), i == item ? mark : QString());
}

namespace {

// A user's set in the dialog's list: its name now, the name of its file (empty: none),
// whether its values changed since, and whether its file could not be read.
TargetSetEntry entry(const QString &name, const QString &file, bool edited = false, bool unreadable = false)
{
    // The values do not matter to the plan, so each entry gets the standard ones. What counts is
    // how the name, the file and the two flags relate.
    TargetSet set = standardSet();
    set.name = name;
    return { set, false, file, edited, unreadable ? QStringLiteral("読めません") : QString() };
}

// The steps as "remove a", "rename a b", "write b".
QStringList stepTexts(const QList<TargetSaveStep> &steps)
{
    // Turning the steps into words lets a plan be compared as one list, and a failed comparison
    // shows readable text.
    QStringList out;
    for (const TargetSaveStep &step : steps) {
        // There is no default branch, so a kind added later would give no text until it gets a
        // case here.
        switch (step.kind) {
        case TargetSaveStep::Kind::Remove:
            out << QStringLiteral("remove %1").arg(step.name);
            break;
        case TargetSaveStep::Kind::Rename:
            out << QStringLiteral("rename %1 %2").arg(step.name, step.to);
            break;
        case TargetSaveStep::Kind::Write:
            out << QStringLiteral("write %1").arg(step.name);
            break;
        }
    }
    return out;
}

} // namespace

void TestTargets::savePlan_data()
{
    QTest::addColumn<QList<TargetSetEntry>>("entries");
    QTest::addColumn<QStringList>("onDisk");
    QTest::addColumn<QStringList>("steps");

    // Stands in several lists to show that built-in sets are passed over: no step may write them,
    // and they have no file.
    const TargetSetEntry builtIn{ standardSet(), true, {}, false, {} };
    QTest::newRow("nothing changed") << QList{ builtIn, entry("a", "a") } << QStringList{ "a" }
                                     << QStringList{};
    // An empty file name means that the set has never been saved, so there is nothing to rename or
    // remove.
    QTest::newRow("new set") << QList{ builtIn, entry("a", "", true) } << QStringList{}
                             << QStringList{ "write a" };
    QTest::newRow("edited") << QList{ entry("a", "a", true) } << QStringList{ "a" }
                            << QStringList{ "write a" };
    // The file b belongs to no entry of the list any more, which is how a deletion shows.
    QTest::newRow("deleted") << QList{ entry("a", "a") } << QStringList{ "a", "b" }
                             << QStringList{ "remove b" };
    QTest::newRow("renamed, name free")
        << QList{ entry("b", "a") } << QStringList{ "a" } << QStringList{ "rename a b" };
    // Written anew under the new name, then the old file goes: only one file is left.
    QTest::newRow("renamed and edited")
        << QList{ entry("b", "a", true) } << QStringList{ "a" } << QStringList{ "write b", "remove a" };
    // b was deleted in the same session: its file stays until a's values are in it.
    QTest::newRow("renamed onto a deleted name")
        << QList{ entry("b", "a") } << QStringList{ "a", "b" } << QStringList{ "write b", "remove a" };
    // Neither can wait for the other's file to be free: a ring writes over one.
    QTest::newRow("two names swapped") << QList{ entry("b", "a"), entry("a", "b") } << QStringList{ "a", "b" }
                                       << QStringList{ "write b", "write a" };
    // c's file is free once b is written elsewhere, so b goes first.
    QTest::newRow("a chain of renames")
        << QList{ entry("c", "b", true), entry("d", "c", true) } << QStringList{ "b", "c" }
        << QStringList{ "write d", "write c", "remove b" };
    // The values of this set are not known, so it cannot be written anew under its new name.
    // Moving the file keeps its content as it is.
    QTest::newRow("unreadable, renamed")
        << QList{ entry("b", "a", false, true) } << QStringList{ "a" } << QStringList{ "rename a b" };
    QTest::newRow("unreadable, kept")
        << QList{ entry("a", "a", false, true) } << QStringList{ "a" } << QStringList{};
}

void TestTargets::savePlan()
{
    QFETCH(QList<TargetSetEntry>, entries);
    QFETCH(QStringList, onDisk);
    QFETCH(QStringList, steps);
    // The plan is worked out from the two lists alone. No folder is touched in this test, so the
    // order of the steps can be checked without any files.
    const QList<TargetSaveStep> plan = targetSavePlan(entries, onDisk);
    QCOMPARE(stepTexts(plan), steps);

    // After every step the folder holds exactly the list's user sets, each under its name.
    for (const TargetSaveStep &step : plan)
        applyTargetSaveStep(entries, onDisk, step);
    // Applying a step updates both lists, as carrying it out would change the dialog's list and
    // the folder. From here on they describe the state after saving.
    QStringList names;
    // The constant view keeps the loop from detaching the shared list, which would copy it for
    // nothing.
    for (const TargetSetEntry &e : std::as_const(entries)) {
        if (!e.builtIn)
            names << e.set.name;
        // A user's set must now be stored under its own name with no changes left. One that could
        // not be read is exempt here, but its name is still part of the comparison with the folder
        // below.
        QVERIFY(e.builtIn || (e.fileName == e.set.name && !e.edited) || !e.readProblem.isEmpty());
    }
    names.sort();
    // The order on disk depends on the order of the steps, so both lists are sorted and only their
    // content counts. A file left over or lost, or one name used twice, would show.
    onDisk.sort();
    QCOMPARE(onDisk, names);
    // Planning again from the new state must find nothing to do. If it did, saving twice would
    // write or remove files a second time.
    QVERIFY(targetSavePlan(entries, onDisk).isEmpty());
}

// Runs the tests with a QCoreApplication and no GUI, so no display is needed. The include after it
// brings in the meta-object code, which a class with Q_OBJECT declared in a source file needs in
// that same file.
QTEST_GUILESS_MAIN(TestTargets)
#include "test_targets.moc"
