#include "chart/paintersurface.h"
#include "chart/spokelabels.h"
#include "recordingsurface.h"

#include <QTest>

#include <cmath>
#include <memory>
#include <numbers>

using namespace velmorquin;

namespace {

// The picture's inner square at 96 dpi, in pixels, as the chart draws on it.
constexpr int kPicturePx = 472;

QString boxText(const LabelBox &b)
{
    return QStringLiteral(" (%1, %2)-(%3, %4)").arg(b.left).arg(b.top).arg(b.right).arg(b.bottom);
}

// Distinct 20-character names, and short ones, for `count` items.
QStringList namesFor(int count, bool longest)
{
    const QString base = QStringLiteral("分娩後初回受精までの平均日数と受胎割");
    QStringList names;
    for (int i = 0; i < count; ++i) {
        const QChar mark(char16_t(u'Ａ' + i));
        names.append(longest ? base + QStringLiteral("合") + mark : QStringLiteral("受胎率") + mark);
    }
    return names;
}

// What the report's chart keeps clear of: the title, the legend with both data sets,
// both levels and the band, and a value label beside each spoke's goal point, where
// the item labels would otherwise stand.
std::vector<LabelBox> crowdedAvoid(int count)
{
    std::vector<LabelBox> avoid{ { -3.9, 3.9, 1.15, 3.65 }, { 1.2, 3.95, 4.0, 2.6 } };
    for (int i = 0; i < count; ++i) {
        const double radians = spokeLabelDegrees(i, count) * std::numbers::pi / 180.0;
        const double x = 2 * std::cos(radians) + 0.1;
        const double y = 2 * std::sin(radians) + 0.3;
        avoid.push_back({ x, y, x + 0.45, y - 0.27 });
    }
    return avoid;
}

std::unique_ptr<Surface> measuringSurface(bool programFont)
{
    if (!programFont)
        return std::make_unique<RecordingSurface>();
    auto surface = std::make_unique<RasterSurface>(QSize(kPicturePx, kPicturePx));
    surface->setScale(-4, 4, 4, -4);
    return surface;
}

} // namespace

class TestSpokeLabels : public QObject
{
    Q_OBJECT

private slots:
    void placement_data();
    void placement();
    void ownPlaces_data();
    void ownPlaces();
    void lines_data();
    void lines();
};

void TestSpokeLabels::placement_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("longest");
    QTest::addColumn<bool>("programFont");
    for (const bool programFont : { false, true }) {
        for (const bool longest : { true, false }) {
            for (int count = 3; count <= 12; ++count) {
                QTest::addRow("%d items, %s names, %s", count, longest ? "longest" : "short",
                    programFont ? "program font" : "recording surface")
                    << count << longest << programFont;
            }
        }
    }
}

// Every label inside the picture, outside the goal circle, on its spoke's side with the
// spoke meeting its anchored edge, clear of the other labels and of what it avoids, and
// showing the whole name unless cut.
void TestSpokeLabels::placement()
{
    QFETCH(int, count);
    QFETCH(bool, longest);
    QFETCH(bool, programFont);
    const std::unique_ptr<Surface> measure = measuringSurface(programFont);
    const QStringList names = namesFor(count, longest);
    const std::vector<LabelBox> avoid = crowdedAvoid(count);
    const SpokeLabelFrame frame;
    const std::vector<SpokeLabel> labels = placeSpokeLabels(*measure, names, avoid, frame);
    QCOMPARE(int(labels.size()), count);
    constexpr double kNear = 1e-9;
    const double room = frame.picture.right - frame.goalRadius - kSpokeLabelGap;
    for (int i = 0; i < count; ++i) {
        const SpokeLabel &l = labels[size_t(i)];
        const LabelBox &b = l.box;
        const QString where = names[i] + boxText(b);
        QVERIFY2(b.left >= -4 - kNear && b.right <= 4 + kNear && b.top <= 4 + kNear && b.bottom >= -4 - kNear,
            qPrintable(where + QStringLiteral(" leaves the picture")));
        const double nx = std::clamp(0.0, b.left, b.right);
        const double ny = std::clamp(0.0, b.bottom, b.top);
        QVERIFY2(std::hypot(nx, ny) >= frame.goalRadius - kNear,
            qPrintable(where + QStringLiteral(" enters the goal circle")));

        const double radians = spokeLabelDegrees(i, count) * std::numbers::pi / 180.0;
        const double c = std::cos(radians);
        const double s = std::sin(radians);
        if (std::fabs(c) < kNear) {
            QVERIFY2(b.left <= 0 && b.right >= 0, qPrintable(where + QStringLiteral(" is off its spoke")));
            QVERIFY2(s > 0 ? b.bottom > 0 : b.top < 0,
                qPrintable(where + QStringLiteral(" is on the wrong side")));
        } else {
            // The edge facing the spoke is the left one for a spoke pointing right.
            const double edge = c > 0 ? b.left : b.right;
            QVERIFY2(c > 0 ? b.left >= 0 : b.right <= 0,
                qPrintable(where + QStringLiteral(" is on the wrong side")));
            const double spokeY = edge * s / c;
            QVERIFY2(spokeY >= b.bottom - kNear && spokeY <= b.top + kNear,
                qPrintable(where + QStringLiteral(" is not beside its spoke")));
        }
        for (int k = 0; k < i; ++k) {
            QVERIFY2(overlapArea(b, labels[size_t(k)].box) == 0,
                qPrintable(where + QStringLiteral(" meets ") + names[k] + boxText(labels[size_t(k)].box)));
        }
        for (const LabelBox &other : avoid)
            QVERIFY2(
                overlapArea(b, other) == 0, qPrintable(where + QStringLiteral(" meets") + boxText(other)));

        // The lines are what the box was made of, and none is wider than the room.
        QVERIFY(!l.lines.isEmpty() && l.lines.size() <= 2);
        QCOMPARE(l.x, b.left);
        QCOMPARE(l.y, b.top);
        measure->setFontSize(l.fontSize);
        double widest = 0;
        for (const QString &line : l.lines) {
            widest = std::max(widest, measure->textSize(line).width());
            QCOMPARE(measure->textSize(line).height(), l.lineHeight());
        }
        QVERIFY2(widest <= room, qPrintable(where));
        QCOMPARE(b.right - b.left, widest);
        QVERIFY(l.fontSize >= kLeastSpokeLabelSize && l.fontSize <= frame.fontSize);
        if (!l.lines.last().endsWith(QChar(0x2026)))
            QCOMPARE(l.lines.join(QString()), names[i]);
    }
}

void TestSpokeLabels::ownPlaces_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("item");
    QTest::addColumn<double>("left");
    QTest::addColumn<double>("top");
    // The recording surface's character at 8 points is 0.1 × 8 / 12 wide and its line
    // 0.25 × 8 / 12 high; the anchor stands the gap outside the goal circle.
    constexpr double w = 0.1 * 8 / 12;
    constexpr double h = 0.25 * 8 / 12;
    constexpr double a = 2 + kSpokeLabelGap;
    const double c = std::cos(std::numbers::pi / 3);
    const double s = std::sin(std::numbers::pi / 3);
    QTest::newRow("right") << 4 << 0 << a << h / 2;
    QTest::newRow("up") << 4 << 1 << -w / 2 << a + h;
    QTest::newRow("left") << 4 << 2 << -a - w << h / 2;
    QTest::newRow("down") << 4 << 3 << -w / 2 << -a;
    // Leaning spokes: the label's middle sin × half its height beyond the anchor's.
    QTest::newRow("up and right") << 6 << 1 << a * c << a * s + s * h / 2 + h / 2;
    QTest::newRow("down and left") << 6 << 4 << -a * c - w << -a * s - s * h / 2 + h / 2;
}

// With nothing in the way a label stands at its own place, at the frame's size.
void TestSpokeLabels::ownPlaces()
{
    QFETCH(int, count);
    QFETCH(int, item);
    QFETCH(double, left);
    QFETCH(double, top);
    RecordingSurface measure;
    const std::vector<SpokeLabel> labels
        = placeSpokeLabels(measure, QStringList(count, QStringLiteral("目")), {}, {});
    QCOMPARE(int(labels.size()), count);
    const SpokeLabel &l = labels[size_t(item)];
    QVERIFY2(
        std::fabs(l.box.left - left) < 1e-9 && std::fabs(l.box.top - top) < 1e-9, qPrintable(boxText(l.box)));
    QCOMPARE(l.fontSize, 8.0);
    QCOMPARE(l.lines, QStringList(QStringLiteral("目")));
}

// The recording surface writes a character (a UTF-16 unit) 0.1 wide at 12 points, in
// proportion at other sizes; the room is the picture's half width less 2.1.
void TestSpokeLabels::lines_data()
{
    QTest::addColumn<double>("fontSize");
    QTest::addColumn<double>("half"); // of the picture's width
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<double>("size");

    const QString kana20 = QStringLiteral("あいうえおかきくけこさしすせそたちつてと");
    QTest::newRow("one line") << 12.0 << 4.0 << kana20.left(18) << QStringList{ kana20.left(18) } << 12.0;
    QTest::newRow("two even lines") << 12.0 << 4.0 << kana20 << QStringList{ kana20.left(10), kana20.mid(10) }
                                    << 12.0;
    const QString odd = kana20 + QStringLiteral("な");
    QTest::newRow("odd length, the shorter line first")
        << 12.0 << 4.0 << odd << QStringList{ odd.left(10), odd.mid(10) } << 12.0;
    // U+20BB7 is a pair of UTF-16 units: the unit boundary nearest the middle, 10, lies
    // inside a pair.
    QString pairs = QStringLiteral("あ");
    for (int k = 0; k < 10; ++k)
        pairs += QString::fromUcs4(U"\U00020BB7");
    QTest::newRow("never between a pair's halves")
        << 12.0 << 4.0 << pairs << QStringList{ pairs.left(11), pairs.mid(11) } << 12.0;
    // Ten characters are 2.0 wide at 24 points, 1.875 at 22.5.
    QTest::newRow("smaller until two lines fit")
        << 24.0 << 4.0 << kana20 << QStringList{ kana20.left(10), kana20.mid(10) } << 22.5;
    // A room of 0.42 holds eight characters at 6 points, or seven and "…".
    QTest::newRow("cut at the least size")
        << 8.0 << 2.52 << kana20 << QStringList{ kana20.left(8), kana20.mid(8, 7) + QChar(0x2026) }
        << kLeastSpokeLabelSize;
}

void TestSpokeLabels::lines()
{
    QFETCH(double, fontSize);
    QFETCH(double, half);
    QFETCH(QString, name);
    QFETCH(QStringList, lines);
    QFETCH(double, size);
    RecordingSurface measure;
    SpokeLabelFrame frame;
    frame.fontSize = fontSize;
    frame.picture = { -half, half, half, -half };
    const std::vector<SpokeLabel> labels = placeSpokeLabels(measure, { name }, {}, frame);
    QCOMPARE(labels.size(), size_t(1));
    QCOMPARE(labels[0].lines, lines);
    QCOMPARE(labels[0].fontSize, size);
}

QTEST_MAIN(TestSpokeLabels)
#include "test_spokelabels.moc"
