#include "chart/chartfont.h"
#include "chart/labelbox.h"
#include "chart/levelwarning.h"
#include "chart/paintersurface.h"
#include "chart/radarchart.h"
#include "items/messages.h"
#include "items/numbertext.h"
#include "items/palette.h"
#include "recordingsurface.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QImage>
#include <QPainter>
#include <QPolygonF>
#include <QRegularExpression>
#include <QTest>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <numbers>
#include <thread>
#include <utility>
#include <vector>

using namespace velmorquin;
using Op = RecordingSurface::Op;

namespace {

struct Drawn
{
    RecordingSurface surface;
    RadarChart chart;
    QStringList warnings;
    QList<int> opsAtWarning; // how many operations had been drawn when each box came up
};

void draw(Drawn &d, const ChartInputs &inputs)
{
    d.chart.DrawChart(d.surface, inputs, [&d](const QString &text) {
        d.warnings.append(text);
        d.opsAtWarning.append(int(d.surface.ops.size()));
    });
}

QList<Op> printsWithText(const RecordingSurface &s, const QString &text)
{
    QList<Op> out;
    for (const Op &op : s.ofKind(Op::Print)) {
        if (op.text == text)
            out.append(op);
    }
    return out;
}

QList<Op> opsInColor(const RecordingSurface &s, Op::Kind kind, quint32 color)
{
    QList<Op> out;
    for (const Op &op : s.ofKind(kind)) {
        if (op.color == color)
            out.append(op);
    }
    return out;
}

// The picture's inner square: 7140 twips outside less a 2-pixel border, at 96 dpi.
constexpr int kPicturePx = 472;

QPoint chartToPixel(double x, double y)
{
    const double unit = kPicturePx / 8.0;
    return { int(std::lround((x + 4) * unit)), int(std::lround((4 - y) * unit)) };
}

bool colorNear(const QImage &image, QPoint p, QColor color, int reach = 1)
{
    for (int dy = -reach; dy <= reach; ++dy) {
        for (int dx = -reach; dx <= reach; ++dx) {
            const QPoint q(p.x() + dx, p.y() + dy);
            if (image.rect().contains(q) && image.pixelColor(q) == color)
                return true;
        }
    }
    return false;
}

int countColor(const QImage &image, const QRect &area, QColor color)
{
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (image.rect().contains(x, y) && image.pixelColor(x, y) == color)
                ++n;
        }
    }
    return n;
}

ChartInputs twoGraphs()
{
    ChartInputs in = ChartInputs::startupDefaults();
    in.dataSets[0].legend = QStringLiteral("2025年");
    in.dataSets[1].legend = QStringLiteral("2026年");
    in.dataSets[1].on = true;
    for (int i = 0; i < kItemCount; ++i)
        in.dataSets[1].values[i] = QString::number(itemTarget(i).toDouble() * 1.5);
    return in;
}

// A line's ends, (x1, y1, x2, y2), compared exactly.
using Segment = std::array<float, 4>;

QList<Segment> segmentsInColor(const RecordingSurface &s, quint32 color)
{
    QList<Segment> out;
    for (const Op &op : opsInColor(s, Op::Line, color))
        out.append({ op.x1, op.y1, op.x2, op.y2 });
    return out;
}

// The example set's values with a lower limit on items 0 and 7, neighbours across the
// start of the item order, and one intervention level that has no neighbour.
TargetSet wrappedLowerLimits()
{
    TargetSet set = standardSet();
    set.name = QStringLiteral("巡回");
    set.items[0].lower = QStringLiteral("12");
    set.items[7].lower = QStringLiteral("60");
    set.items[3].intervention = QStringLiteral("440");
    return set;
}

void drawForReport(Drawn &d, const ChartInputs &inputs, const PeerBand *band = nullptr,
    const ChartReference *reference = nullptr)
{
    d.chart.DrawChart(
        d.surface, inputs, [&d](const QString &text) { d.warnings.append(text); },
        RadarChart::Options{
            .separateLabels = true, .reportFrame = true, .band = band, .reference = reference });
}

// Graph 1 at the goals and graph 2 at one and a half times them, apart enough that no
// label of the one touches the other's; item `item` of each then gets its own value.
ChartInputs reportInputs(int item, const QString &first, const QString &second)
{
    ChartInputs in = ChartInputs::startupDefaults();
    in.itemLabels = false;
    in.title.clear();
    in.dataSets[1].on = true;
    for (int i = 0; i < kItemCount; ++i) {
        in.dataSets[0].values[i] = itemTarget(i);
        in.dataSets[1].values[i] = QString::number(itemTarget(i).toDouble() * 1.5);
    }
    in.dataSets[0].values[item] = first;
    in.dataSets[1].values[item] = second;
    return in;
}

bool near(QPointF a, QPointF b)
{
    return std::fabs(a.x() - b.x()) < 1e-4 && std::fabs(a.y() - b.y()) < 1e-4;
}

QString pointsText(const QList<QPointF> &points)
{
    QStringList parts;
    for (const QPointF &p : points)
        parts.append(QStringLiteral("(%1, %2)").arg(p.x()).arg(p.y()));
    return parts.join(QLatin1Char(' '));
}

void compareNear(const QList<QPointF> &actual, const QList<QPointF> &expected)
{
    QVERIFY2(actual.size() == expected.size()
            && std::equal(actual.cbegin(), actual.cend(), expected.cbegin(), near),
        qPrintable(pointsText(actual) + QStringLiteral(" vs ") + pointsText(expected)));
}

// A recorded text's line box, as the recording surface measures it.
RadarChart::LabelBox boxOf(const Op &op)
{
    const double width = 0.1 * double(op.text.size()) * op.fontSize / 12.0;
    const double height = 0.25 * op.fontSize / 12.0;
    return { op.x1, op.y1, op.x1 + width, op.y1 - height };
}

bool boxesOverlap(const RadarChart::LabelBox &a, const RadarChart::LabelBox &b)
{
    constexpr double kTouch = 1e-5; // boxes that only touch are apart
    return std::min(a.right, b.right) - std::max(a.left, b.left) > kTouch
        && std::min(a.top, b.top) - std::max(a.bottom, b.bottom) > kTouch;
}

QString boxText(const RadarChart::LabelBox &b)
{
    return QStringLiteral("[%1, %2]x[%3, %4]").arg(b.left).arg(b.right).arg(b.bottom).arg(b.top);
}

// Both data sets on with legends, item labels on, a title and a band: what a round's
// herd page draws.
ChartInputs crowdedInputs()
{
    ChartInputs in = ChartInputs::startupDefaults();
    in.title = QStringLiteral("北見第一牧場");
    in.dataSets[0].legend = QStringLiteral("2026年4月");
    in.dataSets[1].legend = QStringLiteral("2025年4月");
    in.dataSets[1].on = true;
    for (int i = 0; i < kItemCount; ++i) {
        in.dataSets[0].values[i] = itemTarget(i);
        in.dataSets[1].values[i] = itemTarget(i);
    }
    return in;
}

PeerBand wideBand()
{
    PeerBand band;
    for (auto &q : band)
        q = PeerQuartiles{ 0.8, 1, 1.3 };
    return band;
}
} // namespace

Q_DECLARE_METATYPE(Segment)
Q_DECLARE_METATYPE(ChartInputs)
Q_DECLARE_METATYPE(TargetSet)

class TestChart : public QObject
{
    Q_OBJECT

private slots:
    void frameOrderAndState();
    void title();
    void legend_data();
    void legend();
    void legendPositions();
    void itemLabels();
    void axesAndCircle();
    void spokePoints();
    void ownItemSpokes_data();
    void ownItemSpokes();
    void closedPolygon();
    void openChainWithoutItem0();
    void valueLabels();
    void valueLabelOffsets();
    void warningText_data();
    void warningText();
    void warningsPerGraph();
    void levelLines_data();
    void levelLines();
    void levelsBetweenAxesAndGraphs();
    void levelLegend_data();
    void levelLegend();
    void levelWarnings_data();
    void levelWarnings();
    void dashedLineOnRaster();
    void graphTwoOffIsLeftOut();
    void hugeValuesDoNotReachPainter();
    void farPointLinesKeepTheirDirection_data();
    void farPointLinesKeepTheirDirection();
    void textsOfAnyLength_data();
    void textsOfAnyLength();
    void rasterColours();
    void rasterWithoutValueLabels();
    void redrawIsIdentical();
    void programFontIsTheFaceOfTheWholeList();
    void reportLabelsMoveClear_data();
    void reportLabelsMoveClear();
    void edgeArrows_data();
    void edgeArrows();
    void reportOptionsChangeNothingElse();
    void peerBand();
    void referenceLine_data();
    void referenceLine();
    void ownItemBand();
    void reportTextsNeverCollide_data();
    void reportTextsNeverCollide();
    void reportTitleFits_data();
    void reportTitleFits();
    void reportLegendOverFrame();
    void keptApartInWindowLeavesFrame();
    void polygonOnRaster();
    void sharedTextsKeepTheirScale();
};

void TestChart::frameOrderAndState()
{
    Drawn d;
    draw(d, twoGraphs());
    QCOMPARE(d.surface.ops.first().kind, Op::Clear);
    QCOMPARE(d.surface.scale, (std::array<float, 4>{ -4, 4, 4, -4 }));
    QCOMPARE(d.chart.state.intMaxVar, 4);
    QCOMPARE(d.chart.state.intR, 2);
    QCOMPARE(d.chart.state.lngCircleColor, palette::kGreen);
    // Graph 2 is drawn last: its colour and dotted style stay behind.
    QCOMPARE(d.chart.state.lngGraphColor, palette::kRed);
    QCOMPARE(d.chart.state.intLineStyle, 2);

    // The target circle comes after the title, legend and labels and before the graphs.
    int circleAt = -1;
    int lastPrintBeforeCircle = -1;
    for (int i = 0; i < d.surface.ops.size(); ++i) {
        const Op &op = d.surface.ops[i];
        if (op.kind == Op::Circle && op.x2 == 2.0F && circleAt < 0)
            circleAt = i;
        if (op.kind == Op::Print && circleAt < 0)
            lastPrintBeforeCircle = i;
    }
    QVERIFY(circleAt > lastPrintBeforeCircle);
    const Op circle = d.surface.ops[circleAt];
    QCOMPARE(circle.fillStyle, int(Surface::FillTransparent));
    QCOMPARE(circle.lineStyle, 0);
    QCOMPARE(circle.color, palette::kGreen);
    const QList<Op> blue = opsInColor(d.surface, Op::Line, palette::kBlue);
    const QList<Op> red = opsInColor(d.surface, Op::Line, palette::kRed);
    QVERIFY(!blue.isEmpty() && !red.isEmpty());
    QVERIFY(
        d.surface.ops.indexOf(blue.last()) < d.surface.ops.indexOf(red[1])); // red[0] is the legend sample
    for (const Op &op : red.mid(1))
        QCOMPARE(op.lineStyle, 2);
}

void TestChart::title()
{
    Drawn d;
    ChartInputs in = ChartInputs::startupDefaults();
    in.title = QStringLiteral("北の牧場");
    draw(d, in);
    const QList<Op> t = printsWithText(d.surface, in.title);
    QCOMPARE(t.size(), 1);
    QCOMPARE(t[0].x1, -3.9F);
    QCOMPARE(t[0].y1, 3.9F);
    QVERIFY(t[0].underline);
    QCOMPARE(t[0].fontSize, 12.0);
    QCOMPARE(t[0].color, palette::kBlack);
    // Underline is off again for everything after the title.
    for (const Op &op : d.surface.ofKind(Op::Print)) {
        if (op.text != in.title)
            QVERIFY(!op.underline);
    }

    Drawn empty;
    in.title.clear();
    draw(empty, in);
    for (const Op &op : empty.surface.ofKind(Op::Print))
        QVERIFY(!op.underline);
}

void TestChart::legend_data()
{
    QTest::addColumn<QString>("legend1");
    QTest::addColumn<QString>("legend2");
    QTest::addColumn<bool>("graph2");
    QTest::addColumn<QStringList>("entries");

    QTest::newRow("no legend 1 hides all") << ""
                                           << "B" << true << QStringList{};
    QTest::newRow("graph 1 only") << "A"
                                  << "" << false << QStringList{ "目標", "A" };
    QTest::newRow("graph 2 without text") << "A"
                                          << "" << true << QStringList{ "目標", "A" };
    QTest::newRow("graph 2 off hides text 4") << "A"
                                              << "B" << false << QStringList{ "目標", "A" };
    QTest::newRow("both") << "A"
                          << "B" << true << QStringList{ "目標", "A", "B" };
}

void TestChart::legend()
{
    QFETCH(QString, legend1);
    QFETCH(QString, legend2);
    QFETCH(bool, graph2);
    QFETCH(QStringList, entries);

    Drawn d;
    ChartInputs in = ChartInputs::startupDefaults();
    in.dataSets[0].legend = legend1;
    in.dataSets[1].legend = legend2;
    in.dataSets[1].on = graph2;
    in.valueLabels = false;
    in.itemLabels = false;
    in.title.clear();
    draw(d, in);
    QStringList printed;
    for (const Op &op : d.surface.ofKind(Op::Print))
        printed.append(op.text);
    QCOMPARE(printed, entries);
}

void TestChart::legendPositions()
{
    Drawn d;
    draw(d, twoGraphs());
    struct Expect
    {
        QString text;
        float y;
        quint32 color;
        int style;
        bool dot;
    };
    const Expect entries[] = { { "目標", 3.8F, palette::kGreen, 0, false },
        { "2025年", 3.55F, palette::kBlue, 0, true }, { "2026年", 3.3F, palette::kRed, 2, true } };
    for (const Expect &e : entries) {
        const QList<Op> text = printsWithText(d.surface, e.text);
        QCOMPARE(text.size(), 1);
        QCOMPARE(text[0].x1, 1.8F);
        QCOMPARE(text[0].y1, float(double(e.y) + 0.05));
        QCOMPARE(text[0].fontSize, 8.0);
        QCOMPARE(text[0].color, e.color);
        const int at = int(d.surface.ops.indexOf(text[0]));
        const Op sample = d.surface.ops[at - 1];
        QCOMPARE(sample.kind, Op::Line);
        QCOMPARE(sample.x1, 1.25F);
        QCOMPARE(sample.x2, 1.75F);
        QCOMPARE(sample.y1, e.y);
        QCOMPARE(sample.y2, e.y);
        QCOMPARE(sample.color, e.color);
        QCOMPARE(sample.lineStyle, e.style);
        if (e.dot) {
            const Op dot = d.surface.ops[at + 1];
            QCOMPARE(dot.kind, Op::Circle);
            QCOMPARE(dot.x1, 1.5F);
            QCOMPARE(dot.y1, e.y);
            QCOMPARE(dot.x2, 0.05F);
            QCOMPARE(dot.fillStyle, int(Surface::FillSolid));
            QCOMPARE(dot.fillColor, e.color);
            QCOMPARE(dot.lineStyle, e.style);
        }
    }
    // The target entry's text lands where the line's end point plus 0.05 puts it.
    QCOMPARE(printsWithText(d.surface, "目標")[0].y1, 3.85F);
    QCOMPARE(printsWithText(d.surface, "2025年")[0].y1, 3.6F);
}

void TestChart::itemLabels()
{
    Drawn d;
    ChartInputs in = ChartInputs::startupDefaults();
    in.valueLabels = false;
    in.title.clear();
    in.dataSets[0].values[0] = QStringLiteral("0");
    draw(d, in);
    const QList<Op> prints = d.surface.ofKind(Op::Print);
    // 2 + 6 + 6 + 6 + 1 + 6 + 8 + 6 + 5 + 6 prints, in the table's order.
    QCOMPARE(prints.size(), 52);
    for (const Op &op : prints) {
        QCOMPARE(op.color, palette::kBlack);
        QCOMPARE(op.fontSize, 8.0);
    }
    // Item 0's label is there although its value is 0. Every text, whole or one
    // character at a time from (x, y) moving (dx, dy) per character, in the table's order.
    struct Entry
    {
        QString text;
        bool perCharacter;
        double x, y, dx, dy;
    };
    const std::array<Entry, 21> table{ {
        { QStringLiteral("未経産牛初回"), false, 0.5, 0.4, 0, 0 },
        { QStringLiteral("受精月齢"), false, 0.5, 0.2, 0, 0 },
        { QStringLiteral("平"), false, 1.1, 1.4, 0, 0 },
        { QStringLiteral("均"), false, 0.92, 1.25, 0, 0 },
        { QStringLiteral("搾"), false, 0.75, 1.1, 0, 0 },
        { QStringLiteral("乳"), false, 0.59, 0.95, 0, 0 },
        { QStringLiteral("日"), false, 0.43, 0.78, 0, 0 },
        { QStringLiteral("数"), false, 0.25, 0.6, 0, 0 },
        { QStringLiteral("平均乾乳日数"), true, -0.2, 1.8, 0, -0.2 },
        { QStringLiteral("平"), false, -1.25, 1.4, 0, 0 },
        { QStringLiteral("均"), false, -1.07, 1.25, 0, 0 },
        { QStringLiteral("分"), false, -0.9, 1.1, 0, 0 },
        { QStringLiteral("娩"), false, -0.75, 0.95, 0, 0 },
        { QStringLiteral("間"), false, -0.58, 0.78, 0, 0 },
        { QStringLiteral("隔"), false, -0.4, 0.6, 0, 0 },
        { QStringLiteral("平均初産月齢"), false, -1.8, 0.2, 0, 0 },
        { QStringLiteral("平均空胎日数"), true, -0.4, -0.1, -0.2, -0.2 },
        { QStringLiteral("受胎までに要した"), true, -0.2, -0.2, 0, -0.2 },
        { QStringLiteral("平均受精回数"), true, -0.4, -0.6, 0, -0.2 },
        { QStringLiteral("分娩後初回"), true, 0.5, -0.1, 0.2, -0.2 },
        { QStringLiteral("受精平均日数"), true, 0.3, -0.1, 0.2, -0.2 },
    } };
    qsizetype at = 0;
    for (const Entry &e : table) {
        const qsizetype count = e.perCharacter ? e.text.size() : 1;
        for (qsizetype k = 0; k < count; ++k, ++at) {
            QVERIFY(at < prints.size());
            const Op &op = prints[at];
            QCOMPARE(op.text, e.perCharacter ? e.text.mid(k, 1) : e.text);
            QCOMPARE(op.x1, float(e.x + e.dx * double(k)));
            QCOMPARE(op.y1, float(e.y + e.dy * double(k)));
        }
    }
    QCOMPARE(at, prints.size());
    QCOMPARE((std::pair{ prints.last().x1, prints.last().y1 }), (std::pair{ 1.3F, -1.1F }));

    Drawn off;
    in.itemLabels = false;
    draw(off, in);
    QVERIFY(off.surface.ofKind(Op::Print).isEmpty());
    // Everything else is the same drawing.
    QCOMPARE(off.surface.ofKind(Op::Line).size(), d.surface.ofKind(Op::Line).size());
    QCOMPARE(off.surface.ofKind(Op::Circle).size(), d.surface.ofKind(Op::Circle).size());
}

void TestChart::axesAndCircle()
{
    Drawn d;
    draw(d, ChartInputs::startupDefaults());
    const QList<Op> black = opsInColor(d.surface, Op::Line, palette::kBlack);
    QCOMPARE(black.size(), 4);
    const float c = 2.8284270763397217F;
    const std::array<std::array<float, 4>, 4> ends{ { { 0, 3.5F, 0, -4 }, { -4, 0, 4, 0 }, { -c, c, c, -c },
        { c, c, -c, -c } } };
    for (int i = 0; i < 4; ++i) {
        QCOMPARE(black[i].x1, ends[i][0]);
        QCOMPARE(black[i].y1, ends[i][1]);
        QCOMPARE(black[i].x2, ends[i][2]);
        QCOMPARE(black[i].y2, ends[i][3]);
        QCOMPARE(black[i].lineWidth, 1);
        QCOMPARE(black[i].lineStyle, 0);
    }
    const QList<Op> green = opsInColor(d.surface, Op::Circle, palette::kGreen);
    QCOMPARE(green.size(), 1);
    QCOMPARE((std::array{ green[0].x1, green[0].y1, green[0].x2 }), (std::array{ 0.0F, 0.0F, 2.0F }));
}

void TestChart::spokePoints()
{
    // Values equal to their targets put every point on the target circle; the points
    // carry the single-precision angle's rounding.
    Drawn d;
    draw(d, ChartInputs::startupDefaults());
    const QList<Op> markers = opsInColor(d.surface, Op::Circle, palette::kBlue);
    QCOMPARE(markers.size(), 8);
    const std::array<std::pair<float, float>, 8> points{ { { 2.0F, 0.0F },
        { 1.4142135381698608F, 1.4142135381698608F }, { -8.742277657347586e-08F, 2.0F },
        { -1.4142135381698608F, 1.4142135381698608F }, { -2.0F, -1.7484555314695172e-07F },
        { -1.4142136573791504F, -1.4142134189605713F }, { 2.384976127700611e-08F, -2.0F },
        { 1.4142132997512817F, -1.41421377658844F } } };
    for (int i = 0; i < 8; ++i) {
        QCOMPARE(markers[i].x1, points[i].first);
        QCOMPARE(markers[i].y1, points[i].second);
        QCOMPARE(markers[i].x2, 0.05F);
        QCOMPARE(markers[i].fillStyle, int(Surface::FillSolid));
        QCOMPARE(markers[i].fillColor, palette::kBlue);
    }
    QCOMPARE(RadarChart::spokeAngle(2), 1.5707963705062866F);
    QCOMPARE(RadarChart::spokeAngle(6), 4.71238899230957F);
    QCOMPARE(d.chart.sngRadius, (std::vector<float>{ 2, 2, 2, 2, 2, 2, 2, 2 }));
}

void TestChart::ownItemSpokes_data()
{
    QTest::addColumn<int>("count");
    QTest::newRow("3 items") << 3;
    QTest::newRow("5 items") << 5;
    QTest::newRow("12 items") << 12;
}

// A set of its own N items: spoke i at i × 360 ÷ N degrees from the right, each drawn from
// the centre to 3.5. Item 0 is better higher (goal 50, level 30) at 40: its point lies at
// 2 × 50 ÷ 40 = 2.5 and its level's tick at 2 × 50 ÷ 30; item 1, better higher too, at 0
// is a far point (radius 8); the others sit at their goals, on the circle. The names are
// the longest an item may have.
void TestChart::ownItemSpokes()
{
    QFETCH(int, count);
    TargetSet set{ QStringLiteral("率"), {} };
    std::vector<QString> values;
    for (int i = 0; i < count; ++i) {
        const bool higher = i < 2;
        const QString name = QString(18, u'率') + QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0'));
        set.items.push_back({ higher ? "50" : "10", i == 0 ? "30" : "", "",
            higher ? ItemDirection::HigherIsBetter : ItemDirection::LowerIsBetter, name, "%" });
        values.push_back(i == 0 ? "40" : i == 1 ? "0" : "10");
    }
    ChartInputs in = ChartInputs::of(startupInputs(), set);
    in.itemHeaders = ownItemHeaders(set);
    in.ownValues[0] = values;
    in.title = QString(40, u'牧');
    in.dataSets[0].legend = QStringLiteral("2025/10");
    Drawn d;
    draw(d, in);

    const auto near = [](double a, double b) { return std::abs(a - b) < 1e-5; };
    const auto angle = [count](int i) { return 2 * std::numbers::pi * i / count; };
    const QList<Op> axes = opsInColor(d.surface, Op::Line, palette::kBlack);
    QCOMPARE(axes.size(), count);
    for (int i = 0; i < count; ++i) {
        QCOMPARE((std::pair{ axes[i].x1, axes[i].y1 }), (std::pair{ 0.0F, 0.0F }));
        QVERIFY2(near(axes[i].x2, 3.5 * std::cos(angle(i))) && near(axes[i].y2, 3.5 * std::sin(angle(i))),
            qPrintable(QString("spoke %1 ends at %2, %3").arg(i).arg(axes[i].x2).arg(axes[i].y2)));
    }

    // The legend's line and dot come first.
    const QList<Op> markers = opsInColor(d.surface, Op::Circle, palette::kBlue).mid(1);
    QCOMPARE(markers.size(), count);
    QCOMPARE((std::pair{ markers[0].x1, markers[0].y1 }), (std::pair{ 2.5F, 0.0F }));
    QVERIFY(near(markers[1].x1, 8 * std::cos(angle(1))) && near(markers[1].y1, 8 * std::sin(angle(1))));
    for (int i = 2; i < count; ++i)
        QVERIFY(near(markers[i].x1, 2 * std::cos(angle(i))) && near(markers[i].y1, 2 * std::sin(angle(i))));
    // The line closes through every point: each runs from the point before to its own.
    const QList<Op> lines = opsInColor(d.surface, Op::Line, palette::kBlue).mid(1);
    QCOMPARE(lines.size(), count);
    for (int i = 0; i < count; ++i) {
        const Op &before = markers[(i + count - 1) % count];
        QCOMPARE((std::pair{ lines[i].x1, lines[i].y1 }), (std::pair{ before.x1, before.y1 }));
        QCOMPARE((std::pair{ lines[i].x2, lines[i].y2 }), (std::pair{ markers[i].x1, markers[i].y1 }));
    }

    // Item 0's level: a tick across its spoke at 2 × 50 ÷ 30.
    const QList<Op> ticks = opsInColor(d.surface, Op::Line, palette::kOrange).mid(1); // after the legend's
    QCOMPARE(ticks.size(), 1);
    QVERIFY(near(ticks[0].x1, 100.0 / 30) && near(ticks[0].x2, 100.0 / 30));
    QVERIFY(near(ticks[0].y1, -0.1) && near(ticks[0].y2, 0.1));

    // Each item's label, once, inside the picture, outside the goal circle and clear of
    // the other labels and the legend.
    std::vector<LabelBox> boxes;
    const QList<Op> legend = printsWithText(d.surface, goalWord());
    QCOMPARE(legend.size(), 1);
    for (int i = 0; i < count; ++i) {
        const QList<Op> label = printsWithText(d.surface, set.items[size_t(i)].name);
        QCOMPARE(label.size(), 1);
        QCOMPARE(label[0].fontSize, 8.0);
        const double left = label[0].x1;
        const double top = label[0].y1;
        const double right = left + 0.1 * 20 * 8 / 12; // the recording surface's width at 8 points
        const double bottom = top - 0.25 * 8 / 12;
        QVERIFY(left >= -4 && right <= 4 && bottom >= -4 && top <= 4);
        const double nearestX = std::clamp(0.0, left, right);
        const double nearestY = std::clamp(0.0, bottom, top);
        QVERIFY2(std::hypot(nearestX, nearestY) > 2, qPrintable(QString("label %1").arg(i)));
        const LabelBox box{ left, top, right, bottom };
        for (const LabelBox &other : boxes)
            QVERIFY2(overlapArea(box, other) <= 0, qPrintable(QString("label %1 overlaps another").arg(i)));
        QVERIFY2(box.right <= legend[0].x1 - 0.05 || box.top <= legend[0].y1 - 0.25,
            qPrintable(QString("label %1 overlaps the legend").arg(i)));
        boxes.push_back(box);
    }

    QCOMPARE(d.warnings, QStringList{ "[" + set.items[1].name + "] 0 は目標 50 の半分を下回っています。" });
}

void TestChart::closedPolygon()
{
    Drawn d;
    ChartInputs in = ChartInputs::startupDefaults();
    in.valueLabels = false;
    draw(d, in);
    const QList<Op> lines = opsInColor(d.surface, Op::Line, palette::kBlue);
    QCOMPARE(lines.size(), 8);
    // Each line starts where the previous one ended: 0, 1, ..., 7, back to 0.
    QCOMPARE((std::pair{ lines[0].x1, lines[0].y1 }), (std::pair{ 2.0F, 0.0F }));
    for (int i = 1; i < 8; ++i)
        QCOMPARE((std::pair{ lines[i].x1, lines[i].y1 }), (std::pair{ lines[i - 1].x2, lines[i - 1].y2 }));
    QCOMPARE((std::pair{ lines.last().x2, lines.last().y2 }), (std::pair{ 2.0F, 0.0F }));
}

void TestChart::openChainWithoutItem0()
{
    Drawn d;
    ChartInputs in = ChartInputs::startupDefaults();
    in.dataSets[0].values[0] = QString();
    draw(d, in);
    const QList<Op> lines = opsInColor(d.surface, Op::Line, palette::kBlue);
    QCOMPARE(lines.size(), 7);
    // The first line has zero length at item 1's point; nothing returns to the spoke of item 0.
    QCOMPARE(lines[0].x1, lines[0].x2);
    QCOMPARE(lines[0].y1, lines[0].y2);
    for (const Op &op : lines) {
        QVERIFY(!(op.x2 > 0 && op.y2 == 0));
        QVERIFY(!(op.x2 == 0 && op.y2 == 0));
    }
    QCOMPARE(opsInColor(d.surface, Op::Circle, palette::kBlue).size(), 7);
    for (const Op &op : d.surface.ofKind(Op::Print))
        QVERIFY(op.color != palette::kBlue || op.text != QStringLiteral(" 0 "));
}

void TestChart::valueLabels()
{
    Drawn d;
    ChartInputs in = ChartInputs::startupDefaults();
    in.itemLabels = false;
    in.title.clear();
    in.dataSets[0].values[3] = QStringLiteral("420");
    in.dataSets[0].values[6] = QStringLiteral("1.23456789");
    in.dataSets[0].values[4] = QStringLiteral("-3");
    draw(d, in);
    const QList<Op> labels = d.surface.ofKind(Op::Print);
    QCOMPARE(labels.size(), 8);
    const QStringList texts{ " 15 ", " 160 ", " 60 ", " 420 ", "-3 ", " 100 ", " 1.234568 ", " 80 " };
    for (int i = 0; i < 8; ++i) {
        QCOMPARE(labels[i].text, texts[i]);
        QCOMPARE(labels[i].color, palette::kBlue);
    }
    // Item 0's label sits at (r0 + 0.15, 0.3); item 4 follows its negative point to the right.
    QCOMPARE((std::pair{ labels[0].x1, labels[0].y1 }), (std::pair{ 2.15F, 0.3F }));
    const float r4 = float(-3.0 / 24 * 2);
    QCOMPARE(
        labels[4].x1, float(double(float(double(r4) * std::cos(double(RadarChart::spokeAngle(4))))) - 0.45));
    QVERIFY(double(labels[4].x1) + 0.45 > 0); // the point lies right of the centre
    // A label leaves the next line starting at the item's point.
    const QList<Op> lines = opsInColor(d.surface, Op::Line, palette::kBlue);
    QCOMPARE((std::pair{ lines[4].x1, lines[4].y1 }), (std::pair{ lines[3].x2, lines[3].y2 }));
}

void TestChart::valueLabelOffsets()
{
    Drawn d;
    ChartInputs in = ChartInputs::startupDefaults();
    in.itemLabels = false;
    in.title.clear();
    draw(d, in);
    const QList<Op> labels = d.surface.ofKind(Op::Print);
    const QList<Op> markers = opsInColor(d.surface, Op::Circle, palette::kBlue);
    QCOMPARE(labels.size(), 8);
    QCOMPARE(markers.size(), 8);
    // Each label's top-left corner from its item's point, in chart units.
    const std::array<std::pair<double, double>, 8> offsets{ { { 0.15, 0.3 }, { 0, 0.35 }, { -0.15, 0.4 },
        { -0.4, 0.4 }, { -0.45, 0.3 }, { -0.4, -0.1 }, { -0.15, -0.15 }, { 0.1, -0.1 } } };
    for (int i = 0; i < 8; ++i) {
        QCOMPARE(labels[i].x1, float(double(markers[i].x1) + offsets[i].first));
        QCOMPARE(labels[i].y1, float(double(markers[i].y1) + offsets[i].second));
    }
}

void TestChart::warningText_data()
{
    QTest::addColumn<QStringList>("values");
    QTest::addColumn<QString>("text");

    const QStringList targets{ "15", "160", "60", "380", "24", "100", "1.6", "80" };
    QTest::newRow("none") << targets << QString();
    QStringList twice = targets;
    twice[1] = QStringLiteral("320");
    QTest::newRow("exactly twice is no problem") << twice << QString();
    QStringList over = targets;
    over[3] = QStringLiteral("761");
    over[5] = QStringLiteral("250");
    QTest::newRow("items 3 and 5")
        << over
        << QStringLiteral(
               "[平均分娩間隔]\r[平均空胎日数]\rが深刻な問題となっています。\r早急な改善が必要です。");
    QStringList item0 = targets;
    item0[0] = QStringLiteral("31");
    item0[7] = QStringLiteral("1e300");
    QTest::newRow("item 0 and beyond single range")
        << item0
        << QStringLiteral("[未経産牛初回受精平均月齢]\r[分娩後初回受精平均日数]"
                          "\rが深刻な問題となっています。\r早急な改善が必要です。");
    QStringList negative = targets;
    negative[2] = QStringLiteral("-1000");
    QTest::newRow("negative never listed") << negative << QString();
}

void TestChart::warningText()
{
    QFETCH(QStringList, values);
    QFETCH(QString, text);

    Drawn d;
    ChartInputs in = ChartInputs::startupDefaults();
    for (int i = 0; i < kItemCount; ++i)
        in.dataSets[0].values[i] = values[i];
    draw(d, in);
    if (text.isEmpty()) {
        QVERIFY(d.warnings.isEmpty());
    } else {
        QCOMPARE(d.warnings, QStringList{ text });
    }
}

void TestChart::warningsPerGraph()
{
    Drawn d;
    ChartInputs in = twoGraphs();
    in.dataSets[0].values[1] = QStringLiteral("500");
    in.dataSets[1].values[2] = QStringLiteral("500");
    draw(d, in);
    QCOMPARE(d.warnings.size(), 2);
    QVERIFY(d.warnings[0].startsWith(QStringLiteral("[平均搾乳日数]\r")));
    QVERIFY(d.warnings[1].startsWith(QStringLiteral("[平均乾乳日数]\r")));
    QVERIFY(!d.warnings[1].contains(QStringLiteral("[平均搾乳日数]")));
    // Graph 1's box comes before any red line; graph 2's after the last one.
    const QList<Op> red = opsInColor(d.surface, Op::Line, palette::kRed);
    const int firstRed = int(d.surface.ops.indexOf(red[1]));
    QVERIFY(d.opsAtWarning[0] <= firstRed);
    QCOMPARE(d.opsAtWarning[1], int(d.surface.ops.size()));
}

void TestChart::levelLines_data()
{
    QTest::addColumn<TargetSet>("set");
    QTest::addColumn<QList<Segment>>("ticks");
    QTest::addColumn<QList<Segment>>("joins");
    QTest::addColumn<QList<Segment>>("lower"); // those of ticks and joins that are the lower limits'

    // Each level's point lies at 2·level/goal on its spoke; its tick runs from 0.1 before
    // the point to 0.1 after it along (-sin θ, cos θ), every coordinate in single
    // precision. The joins run between the ticks' centres, in item order.
    const QList<Segment> exampleTicks{
        // 平均搾乳日数 180/160 → 2.25 at 45°: (1.5909902, 1.5909903)
        { 1.66170084F, 1.52027965F, 1.52027953F, 1.66170096F },
        // 平均乾乳日数 70/60 → 2.3333333 at 90°
        { 0.0999998972F, 2.33333325F, -0.100000098F, 2.33333325F },
        // 平均分娩間隔 440/380 → 2.3157895 at 135°: (-1.6375104, 1.6375104)
        { -1.56679976F, 1.70822108F, -1.70822108F, 1.56679976F },
        // 平均初産月齢 26/24 → 2.1666667 at 180°
        { -2.16666675F, 0.0999998078F, -2.16666675F, -0.100000188F },
        // 平均空胎日数 160/100 → 3.2 at 225°: (-2.2627418, -2.2627416)
        { -2.33345246F, -2.19203091F, -2.19203115F, -2.33345222F },
        // 受胎までに要した平均受精回数 2.0/1.6 → 2.5 at 270°
        { -0.0999999717F, -2.5F, 0.100000031F, -2.5F },
        // 分娩後初回受精平均日数 100/80 → 2.5 at 315°: (1.7677667, -1.7677672)
        { 1.69705606F, -1.83847785F, 1.83847737F, -1.69705653F },
        // Lower limits: 平均乾乳日数 40/60 → 1.3333334 at 90°, 平均初産月齢 22/24 → 1.8333334 at 180°.
        { 0.0999999419F, 1.33333337F, -0.100000061F, 1.33333337F },
        { -1.83333337F, 0.0999998376F, -1.83333337F, -0.100000158F },
    };
    // Intervention levels on items 1 to 7 join 1-2, ..., 6-7; item 0 has none, so 7 is
    // not joined to it. The lower limits on items 2 and 4 are no neighbours.
    const QList<Segment> exampleJoins{
        { 1.59099019F, 1.5909903F, -1.01993237e-07F, 2.33333325F },
        { -1.01993237e-07F, 2.33333325F, -1.63751042F, 1.63751042F },
        { -1.63751042F, 1.63751042F, -2.16666675F, -1.89416028e-07F },
        { -2.16666675F, -1.89416028e-07F, -2.2627418F, -2.26274157F },
        { -2.2627418F, -2.26274157F, 2.98122025e-08F, -2.5F },
        { 2.98122025e-08F, -2.5F, 1.76776671F, -1.76776719F },
    };
    QTest::newRow("example set") << exampleSet() << exampleTicks << exampleJoins << exampleTicks.mid(7);

    // 12/15 → 1.6 at 0°; 60/80 → 1.5 at 315°: (1.06066, -1.0606604); 440/380 at 135°.
    const QList<Segment> wrappedTicks{ { -1.56679976F, 1.70822108F, -1.70822108F, 1.56679976F },
        { 1.60000002F, -0.100000001F, 1.60000002F, 0.100000001F },
        { 0.989949346F, -1.13137102F, 1.13137066F, -0.989949703F } };
    const QList<Segment> wrappedJoins{ { 1.06066F, -1.06066036F, 1.60000002F, 0.0F } };
    QTest::newRow("item 7 joins item 0")
        << wrappedLowerLimits() << wrappedTicks << wrappedJoins << wrappedTicks.mid(1) + wrappedJoins;

    QTest::newRow("no levels") << standardSet() << QList<Segment>{} << QList<Segment>{} << QList<Segment>{};
}

void TestChart::levelLines()
{
    QFETCH(TargetSet, set);
    QFETCH(QList<Segment>, ticks);
    QFETCH(QList<Segment>, joins);
    QFETCH(QList<Segment>, lower);

    ChartInputs in = ChartInputs::of(startupInputs(), set);
    in.dataSets[0].legend.clear(); // no legend, so every orange line is a level's
    Drawn d;
    draw(d, in);
    QList<Segment> drawn = segmentsInColor(d.surface, palette::kOrange);
    QList<Segment> expected = ticks + joins;
    std::sort(drawn.begin(), drawn.end());
    std::sort(expected.begin(), expected.end());
    QCOMPARE(drawn, expected);
    // The same orange, the intervention levels dashed and the lower limits dash-dot.
    for (const Op &op : opsInColor(d.surface, Op::Line, palette::kOrange)) {
        const Segment segment{ op.x1, op.y1, op.x2, op.y2 };
        QCOMPARE(op.lineStyle, int(lower.contains(segment) ? Surface::DashDot : Surface::Dashed));
        QCOMPARE(op.lineWidth, 1);
    }
}

// Over the axes and under every data set, and the data sets keep their own styles.
void TestChart::levelsBetweenAxesAndGraphs()
{
    ChartInputs in = twoGraphs();
    in.targetSet = exampleSet();
    Drawn d;
    draw(d, in);
    const QList<Op> &ops = d.surface.ops;
    const QList<Op> orange = opsInColor(d.surface, Op::Line, palette::kOrange);
    const QList<Op> axes = opsInColor(d.surface, Op::Line, palette::kBlack);
    const QList<Op> blue = opsInColor(d.surface, Op::Line, palette::kBlue);
    const QList<Op> red = opsInColor(d.surface, Op::Line, palette::kRed);
    QCOMPARE(orange.size(), 2 + 9 + 6); // the legend's two samples, the ticks, the joins
    QCOMPARE(axes.size(), 4);
    const qsizetype firstLevel = ops.indexOf(orange[2]);
    QVERIFY(ops.indexOf(axes.last()) < firstLevel);
    QVERIFY(ops.indexOf(orange.last()) < ops.indexOf(blue[1])); // blue[0] is the legend sample
    for (const Op &op : blue)
        QCOMPARE(op.lineStyle, int(Surface::Solid));
    for (const Op &op : red)
        QCOMPARE(op.lineStyle, int(Surface::Dotted));
}

void TestChart::levelLegend_data()
{
    QTest::addColumn<TargetSet>("set");
    QTest::addColumn<QString>("legend2");
    QTest::addColumn<bool>("graph2");
    // Where each entry's sample line stands; 0: no entry.
    QTest::addColumn<float>("intervention");
    QTest::addColumn<float>("lower");
    QTest::addColumn<float>("band"); // with a peer band on every spoke

    TargetSet lowerOnly = standardSet();
    lowerOnly.items[7].lower = QStringLiteral("60");
    TargetSet interventionOnly = standardSet();
    interventionOnly.items[3].intervention = QStringLiteral("440");

    // Graph 2's entry stands at 4 - 0.7; the first level's 0.25 below it, or in its place
    // when it is not shown, each after it 0.25 lower, and the band's 0.25 below the last.
    QTest::newRow("both, below graph 2") << exampleSet() << "2026年" << true << 3.05F << 2.8F << 2.55F;
    QTest::newRow("both, graph 2 off") << exampleSet() << "2026年" << false << 3.3F << 3.05F << 2.8F;
    QTest::newRow("both, graph 2 without text") << exampleSet() << "" << true << 3.3F << 3.05F << 2.8F;
    QTest::newRow("lower limits alone") << lowerOnly << "2026年" << true << 0.0F << 3.05F << 2.8F;
    QTest::newRow("intervention levels alone")
        << interventionOnly << "2026年" << true << 3.05F << 0.0F << 2.8F;
    QTest::newRow("a set without levels has none")
        << standardSet() << "2026年" << true << 0.0F << 0.0F << 3.05F;
}

void TestChart::levelLegend()
{
    QFETCH(TargetSet, set);
    QFETCH(QString, legend2);
    QFETCH(bool, graph2);
    QFETCH(float, intervention);
    QFETCH(float, lower);
    QFETCH(float, band);

    ChartInputs in = twoGraphs();
    in.targetSet = set;
    in.dataSets[1].legend = legend2;
    in.dataSets[1].on = graph2;
    Drawn d;
    draw(d, in);
    const struct
    {
        QString text;
        float y;
        int style;
    } entries[] = { { QStringLiteral("要注意"), intervention, Surface::Dashed },
        { QStringLiteral("下限"), lower, Surface::DashDot } };
    for (const auto &expected : entries) {
        const QList<Op> text = printsWithText(d.surface, expected.text);
        if (expected.y == 0) {
            QVERIFY(text.isEmpty());
            continue;
        }
        QCOMPARE(text.size(), 1);
        // As the graph entries stand: the sample from 1.25 to 1.75, the text 0.05 right of
        // and above its end, in the small font; no dot.
        QCOMPARE(text[0].x1, 1.8F);
        QCOMPARE(text[0].y1, float(double(expected.y) + 0.05));
        QCOMPARE(text[0].color, palette::kOrange);
        QCOMPARE(text[0].fontSize, 8.0);
        const qsizetype at = d.surface.ops.indexOf(text[0]);
        const Op sample = d.surface.ops[at - 1];
        QCOMPARE(sample.kind, Op::Line);
        QCOMPARE((Segment{ sample.x1, sample.y1, sample.x2, sample.y2 }),
            (Segment{ 1.25F, expected.y, 1.75F, expected.y }));
        QCOMPARE(sample.color, palette::kOrange);
        QCOMPARE(sample.lineStyle, expected.style);
        QVERIFY(d.surface.ops[at + 1].kind != Op::Circle);
    }
    if (intervention == 0 && lower == 0)
        QVERIFY(opsInColor(d.surface, Op::Line, palette::kOrange).isEmpty());

    PeerBand everywhere;
    everywhere.fill(PeerQuartiles{ 0.75, 1, 1.25 });
    Drawn withBand;
    drawForReport(withBand, in, &everywhere);
    const QList<Op> bandText = printsWithText(withBand.surface, QStringLiteral("他牧場（中央50%）"));
    QCOMPARE(bandText.size(), 1);
    QCOMPARE(bandText[0].y1, float(double(band) + 0.05));
    // The report draws its legend after the levels: the goal's sample is solid still, as
    // its circle is, and each entry's sample as its line is.
    const auto sampleStyle = [&withBand](const QString &text) {
        const QList<Op> printed = printsWithText(withBand.surface, text);
        const qsizetype at = printed.isEmpty() ? -1 : withBand.surface.ops.indexOf(printed[0]);
        return at > 0 ? withBand.surface.ops[at - 1].lineStyle : -1;
    };
    QCOMPARE(sampleStyle(goalWord()), int(Surface::Solid));
    if (lower != 0)
        QCOMPARE(sampleStyle(QStringLiteral("下限")), int(Surface::DashDot));
}

void TestChart::levelWarnings_data()
{
    QTest::addColumn<TargetSet>("set");
    QTest::addColumn<QStringList>("values");
    QTest::addColumn<QStringList>("warnings");

    const QStringList goals{ "15", "160", "60", "380", "24", "100", "1.6", "80" };
    const QString problem = QStringLiteral("\rが深刻な問題となっています。\r早急な改善が必要です。");
    QTest::newRow("within every level") << exampleSet() << goals << QStringList{};
    QStringList atLevels = goals;
    atLevels[2] = QStringLiteral("40");
    atLevels[5] = QStringLiteral("160");
    QTest::newRow("at a level is within it") << exampleSet() << atLevels << QStringList{};

    QStringList dry = goals;
    dry[2] = QStringLiteral("35");
    QTest::newRow("below the lower limit alone")
        << exampleSet() << dry << QStringList{ "[平均乾乳日数] 35 は下限 40 を下回っています。" };
    QStringList open = goals;
    open[5] = QStringLiteral("170");
    QTest::newRow("above the intervention level alone")
        << exampleSet() << open << QStringList{ "[平均空胎日数] 170 は要注意水準 160 を超えています。" };

    QStringList both = goals;
    both[1] = QStringLiteral("185.50");
    both[2] = QStringLiteral("35");
    both[6] = QStringLiteral("2.1");
    QTest::newRow("both kinds in item order, as the labels write numbers")
        << exampleSet() << both
        << QStringList{ "[平均搾乳日数] 185.5 は要注意水準 180 を超えています。\r"
                        "[平均乾乳日数] 35 は下限 40 を下回っています。\r"
                        "[受胎までに要した平均受精回数] 2.1 は要注意水準 2 を超えています。" };

    QStringList far = goals;
    far[5] = QStringLiteral("250");
    QTest::newRow("beyond twice the goal and the level")
        << exampleSet() << far
        << QStringList{ "[平均空胎日数]" + problem
               + "\r[平均空胎日数] 250 は要注意水準 160 を超えています。" };

    QStringList lowAndFar = goals;
    lowAndFar[2] = QStringLiteral("35");
    lowAndFar[3] = QStringLiteral("800");
    QTest::newRow("the problem lines first, then the levels'")
        << exampleSet() << lowAndFar
        << QStringList{ "[平均分娩間隔]" + problem
               + "\r[平均乾乳日数] 35 は下限 40 を下回っています。\r"
                 "[平均分娩間隔] 800 は要注意水準 440 を超えています。" };

    QStringList noItem0 = goals;
    noItem0[0] = QStringLiteral("0");
    TargetSet item0Lower = exampleSet();
    item0Lower.items[0].lower = QStringLiteral("12");
    QTest::newRow("item 0 at 0 has no value") << item0Lower << noItem0 << QStringList{};

    QTest::newRow("a set without levels warns as before") << standardSet() << dry << QStringList{};
}

// The texts as the window's box and standard error get them: one warning per data set.
void TestChart::levelWarnings()
{
    QFETCH(TargetSet, set);
    QFETCH(QStringList, values);
    QFETCH(QStringList, warnings);

    ChartInputs in = ChartInputs::of(startupInputs(), set);
    for (int i = 0; i < kItemCount; ++i)
        in.dataSets[0].values[i] = values[i];
    Drawn d;
    draw(d, in);
    QCOMPARE(d.warnings, warnings);
}

// The painter draws a dashed line as dashes: longer than dots, with gaps.
void TestChart::dashedLineOnRaster()
{
    const auto coveredShare = [](int style) {
        RasterSurface surface(QSize(kPicturePx, kPicturePx));
        surface.setScale(-4, 4, 4, -4);
        surface.setLineStyle(style);
        surface.line(-3, 0, 3, 0, palette::kOrange);
        const QImage image = surface.image();
        const QPoint from = chartToPixel(-3, 0);
        const QPoint to = chartToPixel(3, 0);
        const int length = to.x() - from.x();
        return double(countColor(image, QRect(from.x(), from.y() - 1, length, 3), QColor(255, 128, 0)))
            / length;
    };
    const double solid = coveredShare(Surface::Solid);
    const double dashed = coveredShare(Surface::Dashed);
    const double dotted = coveredShare(Surface::Dotted);
    QVERIFY2(solid > 0.95, qPrintable(QString::number(solid)));
    QVERIFY2(dashed > dotted + 0.1 && dashed < solid - 0.1,
        qPrintable(QStringLiteral("dashed %1, dotted %2").arg(dashed).arg(dotted)));
}

// Graph 2's texts stay while Check2 is off, but nothing of them is drawn, checked or
// warned about.
void TestChart::graphTwoOffIsLeftOut()
{
    ChartInputs in = twoGraphs();
    in.dataSets[1].values.fill(QStringLiteral("900"));
    in.dataSets[1].values[3].clear();
    in.dataSets[1].on = false;
    QVERIFY(chartInputsComplete(in));
    Drawn d;
    draw(d, in);
    QVERIFY(d.warnings.isEmpty());
    for (const Op::Kind kind : { Op::Line, Op::Circle, Op::Print })
        QVERIFY(opsInColor(d.surface, kind, palette::kRed).isEmpty());
    QVERIFY(printsWithText(d.surface, in.dataSets[1].legend).isEmpty());

    in.dataSets[1].on = true;
    QVERIFY(!chartInputsComplete(in));
}

void TestChart::hugeValuesDoNotReachPainter()
{
    ChartInputs in = ChartInputs::startupDefaults();
    in.dataSets[0].values[0] = QStringLiteral("1e39");
    in.dataSets[0].values[2] = QStringLiteral("-1e308");
    in.dataSets[0].values[5] = QStringLiteral("1e999");
    in.dataSets[0].values[3] = QStringLiteral("3e38");
    RasterSurface surface(QSize(kPicturePx, kPicturePx));
    RadarChart chart;
    QStringList warnings;
    chart.DrawChart(surface, in, [&](const QString &t) { warnings.append(t); });
    QCOMPARE(warnings.size(), 1);
    QVERIFY(warnings[0].contains(QStringLiteral("[未経産牛初回受精平均月齢]")));
    QVERIFY(warnings[0].contains(QStringLiteral("[平均空胎日数]")));
    QVERIFY(warnings[0].contains(QStringLiteral("[平均分娩間隔]")));
    QVERIFY(!warnings[0].contains(QStringLiteral("[平均乾乳日数]")));
    // The line from item 1 towards the huge item 3 runs to the picture's edge.
    const QImage image = surface.image();
    QVERIFY(countColor(image, QRect(0, 0, 40, kPicturePx), palette::toQColor(palette::kBlue)) > 0);
}

void TestChart::farPointLinesKeepTheirDirection_data()
{
    QTest::addColumn<int>("item");
    QTest::addColumn<QString>("value");
    // Chart points that the two cut-off lines of the far item pass through: from each
    // neighbour straight along the far item's spoke to the picture's edge.
    QTest::addColumn<QList<QPointF>>("onLines");

    const QList<QPointF> item0{ { 2.5, 1.4142 }, { 3.5, 1.4142 }, { 3.95, 1.4142 }, { 2.5, -1.4142 },
        { 3.5, -1.4142 }, { 3.95, -1.4142 } };
    const QList<QPointF> item3{ { -0.5, 2.5 }, { -1.5, 3.5 }, { -1.95, 3.95 }, { -2.5, 0.5 }, { -3.5, 1.5 },
        { -3.95, 1.95 } };
    QTest::newRow("item 0 at 1e25") << 0 << QStringLiteral("1e25") << item0;
    QTest::newRow("item 0 typed 4.2D20") << 0 << QStringLiteral("4.2D20") << item0;
    QTest::newRow("item 3 typed 4.2D20") << 3 << QStringLiteral("4.2D20") << item3;
    QTest::newRow("item 3 at 1e30") << 3 << QStringLiteral("1e30") << item3;
}

void TestChart::farPointLinesKeepTheirDirection()
{
    QFETCH(int, item);
    QFETCH(QString, value);
    QFETCH(QList<QPointF>, onLines);

    ChartInputs in = ChartInputs::startupDefaults();
    in.title.clear();
    in.itemLabels = false;
    in.valueLabels = false;
    in.dataSets[0].values[item] = value;
    RasterSurface surface(QSize(kPicturePx, kPicturePx));
    RadarChart chart;
    chart.DrawChart(surface, in, {});
    const QImage image = surface.image();
    const QColor blue = palette::toQColor(palette::kBlue);
    for (const QPointF &p : onLines) {
        if (!colorNear(image, chartToPixel(p.x(), p.y()), blue))
            QFAIL(qPrintable(QStringLiteral("no line at (%1, %2)").arg(p.x()).arg(p.y())));
    }
}

void TestChart::textsOfAnyLength_data()
{
    // Each text and one that must draw the same picture: what shows of it.
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("sameAs");

    const QString tab = QStringLiteral("\t");
    const QString blank = QStringLiteral("\u3000");
    // Far wider than the picture already.
    const QString shownOfLong(100, QChar(u'牛'));
    QTest::newRow("10 MB title") << "title" << QString(5'000'000, QChar(u'牛')) << shownOfLong;
    QTest::newRow("10 MB legend 1") << "legend1" << QString(5'000'000, QChar(u'牛')) << shownOfLong;
    // Qt draws a line of tabs as nothing, not even its underline.
    QTest::newRow("tab-only title") << "title" << tab << QString();
    QTest::newRow("tab-only legend 1") << "legend1" << tab << blank;
    QTest::newRow("tab-only legend 2") << "legend2" << tab << blank;
    QTest::newRow("tabs only, many") << "title" << tab.repeated(200) << QString();
    QTest::newRow("line separator only") << "legend1" << QStringLiteral("\u2028") << blank;
}

// Whatever its characters, a text is drawn into memory the size of the picture: a text
// image too large to allocate would come back null, with a warning.
void TestChart::textsOfAnyLength()
{
    QFETCH(QString, field);
    QFETCH(QString, text);
    QFETCH(QString, sameAs);
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".")));

    const auto render = [&field](const QString &t) {
        ChartInputs in = twoGraphs();
        (field == QLatin1String("title")            ? in.title
                : field == QLatin1String("legend1") ? in.dataSets[0].legend
                                                    : in.dataSets[1].legend)
            = t;
        RasterSurface surface(QSize(kPicturePx, kPicturePx));
        RadarChart chart;
        chart.DrawChart(surface, in, {});
        return surface.image().copy();
    };
    const QImage image = render(text);
    QCOMPARE(image.size(), QSize(kPicturePx, kPicturePx));
    QCOMPARE(image, render(sameAs));
}

void TestChart::rasterColours()
{
    RasterSurface surface(QSize(kPicturePx, kPicturePx));
    RadarChart chart;
    ChartInputs in = twoGraphs();
    in.dataSets[0].values[0] = QStringLiteral("15");
    chart.DrawChart(surface, in, {});
    const QImage image = surface.image();
    QCOMPARE(image.size(), QSize(kPicturePx, kPicturePx));

    const QColor green = palette::toQColor(palette::kGreen);
    const QColor blue = palette::toQColor(palette::kBlue);
    const QColor red = palette::toQColor(palette::kRed);
    const QColor black = palette::toQColor(palette::kBlack);
    // Target circle at 22.5°, clear of every axis and graph.
    const double a = 22.5 * M_PI / 180;
    QVERIFY(colorNear(image, chartToPixel(2 * std::cos(a), 2 * std::sin(a)), green));
    // Axes: the vertical one stops 0.5 below the top edge.
    QCOMPARE(image.pixelColor(chartToPixel(0, -3.5)), black);
    QVERIFY(!colorNear(image, chartToPixel(0, 3.8), black, 0));
    QVERIFY(colorNear(image, chartToPixel(-3.9, 0), black));
    QVERIFY(colorNear(image, chartToPixel(2.5, 2.5), black));
    // Graph 1's markers on the target circle, filled blue; graph 2's at 1.5 times.
    QCOMPARE(image.pixelColor(chartToPixel(0, 2)), blue);
    QCOMPARE(image.pixelColor(chartToPixel(0, 3)), red);
    QCOMPARE(image.pixelColor(chartToPixel(-3, 0)), red);
    // The middle of graph 1's side from item 1 to item 2.
    QVERIFY(colorNear(image, chartToPixel((1.41421 + 0) / 2, (1.41421 + 2) / 2), blue));
    // White background in the empty corner.
    QCOMPARE(image.pixelColor(3, kPicturePx - 3), QColor(Qt::white));
}

void TestChart::rasterWithoutValueLabels()
{
    const auto render = [](bool labels) {
        RasterSurface surface(QSize(kPicturePx, kPicturePx));
        RadarChart chart;
        ChartInputs in = ChartInputs::startupDefaults();
        in.itemLabels = false;
        in.valueLabels = labels;
        chart.DrawChart(surface, in, {});
        return surface.image();
    };
    // Item 0's label box, right of and above its point at (2, 0).
    const QPoint topLeft = chartToPixel(2.15, 0.3);
    const QRect labelArea(topLeft, QSize(40, 16));
    const QColor blue = palette::toQColor(palette::kBlue);
    QVERIFY(countColor(render(true), labelArea, blue) > 10);
    QCOMPARE(countColor(render(false), labelArea, blue), 0);
}

void TestChart::redrawIsIdentical()
{
    RasterSurface surface(QSize(kPicturePx, kPicturePx));
    RadarChart chart;
    chart.DrawChart(surface, twoGraphs(), {});
    const QImage first = surface.image().copy();
    ChartInputs other = ChartInputs::startupDefaults();
    other.dataSets[0].values[1] = QStringLiteral("900");
    other.title = QStringLiteral("別の牛群");
    chart.DrawChart(surface, other, {});
    chart.DrawChart(surface, twoGraphs(), {});
    QCOMPARE(surface.image(), first);
}

// The font names one installed face, the one Qt would pick from the whole list of
// preferred faces, and draws the same glyphs.
void TestChart::programFontIsTheFaceOfTheWholeList()
{
    const QFont font = programFont(12, true);
    QCOMPARE(font.families().size(), 1);
    QVERIFY(QFontDatabase::hasFamily(font.families().first()));

    QFont wholeList = font;
    wholeList.setFamilies(preferredFamilies());
    QCOMPARE(QFontInfo(font).family(), QFontInfo(wholeList).family());

    const auto drawn = [](const QFont &f) {
        QImage image(200, 40, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter p(&image);
        p.setFont(f);
        p.drawText(QPointF(2, 30), QStringLiteral("分娩間隔 ① 160"));
        return image;
    };
    QCOMPARE(drawn(font), drawn(wholeList));
}

// Surfaces share the texts they have drawn, across threads too, but only at the same
// pixel ratio and resolution: each draws exactly what it would have drawn alone.
void TestChart::sharedTextsKeepTheirScale()
{
    const auto draw = [](qreal ratio, double dpi) {
        RasterSurface surface(QSize(kPicturePx, kPicturePx), ratio, dpi);
        RadarChart chart;
        chart.DrawChart(surface, twoGraphs(), {});
        return surface.image().copy();
    };
    const std::pair<qreal, double> scales[] = { { 1.0, 96.0 }, { 2.0, 96.0 }, { 1.0, 144.0 } };
    std::vector<QImage> alone;
    for (const auto &[ratio, dpi] : scales) {
        PainterSurface::forgetSharedTexts();
        alone.push_back(draw(ratio, dpi));
    }
    for (size_t first = 0; first < std::size(scales); ++first) {
        PainterSurface::forgetSharedTexts();
        draw(scales[first].first, scales[first].second);
        for (size_t i = 0; i < std::size(scales); ++i) {
            QImage inThread;
            std::thread([&] { inThread = draw(scales[i].first, scales[i].second); }).join();
            QVERIFY2(inThread == alone[i], qPrintable(QStringLiteral("scale %1 after %2").arg(i).arg(first)));
        }
    }
}

// The recording surface's text is 0.1 wide a character and 0.25 high at 12 points;
// every value label reads " v " with a space either side.
void TestChart::reportLabelsMoveClear_data()
{
    QTest::addColumn<int>("item");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addColumn<QPointF>("expected"); // graph 2's label's top-left corner

    // Point (2.133, 0) puts the label at 2.283, inside graph 1's [2.15, 2.55]: three
    // steps of 0.1 along the spoke clear it.
    QTest::newRow("item 0 along x") << 0 << "15"
                                    << "16" << QPointF(2.583333, 0.3);
    // Point (1.458, 1.458) on the 45° spoke: its box's bottom 1.558 must reach graph
    // 1's top 1.764, three steps of (0.0707, 0.0707).
    QTest::newRow("item 1 diagonal") << 1 << "160"
                                     << "165" << QPointF(1.670540, 2.020540);
    // Apart already: the label stays at its point (0, -2.5) plus the offset (-0.15, -0.15).
    QTest::newRow("item 6 apart") << 6 << "1.6"
                                  << "2" << QPointF(-0.15, -2.65);
    // Both beyond the picture: the labels beside the two arrows coincide at [0.1, 0.35],
    // and graph 2's steps up the edge, three steps to a bottom of 0.4.
    QTest::newRow("item 0 both at the edge") << 0 << "40"
                                             << "50" << QPointF(3.6, 0.65);
}

void TestChart::reportLabelsMoveClear()
{
    QFETCH(int, item);
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(QPointF, expected);
    Drawn d;
    drawForReport(d, reportInputs(item, first, second));

    const QList<Op> red = opsInColor(d.surface, Op::Print, palette::kRed);
    const QList<Op> redMarkers = opsInColor(d.surface, Op::Circle, palette::kRed);
    QCOMPARE(red.size(), kItemCount);
    QVERIFY2(near(QPointF(red[item].x1, red[item].y1), expected),
        qPrintable(QStringLiteral("(%1, %2)").arg(red[item].x1).arg(red[item].y1)));
    // Every other item's label keeps its place beside its point.
    for (int i = 0; i < kItemCount; ++i) {
        if (i == item)
            continue;
        QCOMPARE(red[i].x1, float(double(redMarkers[i].x1) + dblLabelX[i]));
        QCOMPARE(red[i].y1, float(double(redMarkers[i].y1) + dblLabelY[i]));
    }
    // Graph 1's labels never move.
    const QList<Op> blue = opsInColor(d.surface, Op::Print, palette::kBlue);
    const QList<Op> blueMarkers = opsInColor(d.surface, Op::Circle, palette::kBlue);
    for (int i = 0; i < kItemCount; ++i) {
        if (std::fabs(blueMarkers[i].x1) <= 4 && std::fabs(blueMarkers[i].y1) <= 4)
            QCOMPARE(blue[i].x1, float(double(blueMarkers[i].x1) + dblLabelX[i]));
    }
}

void TestChart::edgeArrows_data()
{
    QTest::addColumn<int>("item");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QList<QPointF>>("triangle"); // tip first; empty for none
    QTest::addColumn<QPointF>("label");

    // Radius 5.33 on the 0° spoke: tip on the right edge, the label flush with that edge
    // and 0.05 above the arrow.
    QTest::newRow("item 0 right edge")
        << 0 << "40" << QList<QPointF>{ { 4, 0 }, { 3.85, 0.05 }, { 3.85, -0.05 } } << QPointF(3.6, 0.35);
    // Straight up: the label against the top edge, right of the arrow.
    QTest::newRow("item 2 top edge") << 2 << "150"
                                     << QList<QPointF>{ { 0, 4 }, { -0.05, 3.85 }, { 0.05, 3.85 } }
                                     << QPointF(0.1, 4);
    // Radius 6 at 225°: the tip in the bottom-left corner, the base 0.15 back along the
    // diagonal, the label on the bottom edge right of the arrow.
    QTest::newRow("item 5 corner") << 5 << "300"
                                   << QList<QPointF>{ { -4, -4 }, { -3.858579, -3.929289 },
                                          { -3.929289, -3.858579 } }
                                   << QPointF(-3.808579, -3.75);
    QTest::newRow("item 6 bottom edge")
        << 6 << "4" << QList<QPointF>{ { 0, -4 }, { 0.05, -3.85 }, { -0.05, -3.85 } } << QPointF(0.1, -3.75);
    // Below 0 the point lies across the centre, (5, 0) for item 4 at 180°: the arrow is
    // on the right edge, where the line leaves.
    QTest::newRow("item 4 negative") << 4 << "-60"
                                     << QList<QPointF>{ { 4, 0 }, { 3.85, 0.05 }, { 3.85, -0.05 } }
                                     << QPointF(3.6, 0.35);
    // Radius 5 on a diagonal is (3.54, 3.54), still inside: no arrow; its label would
    // end past the right edge at 4.04, so it steps inward once along the spoke.
    QTest::newRow("item 1 inside") << 1 << "400" << QList<QPointF>{} << QPointF(3.464823, 3.814823);
}

void TestChart::edgeArrows()
{
    QFETCH(int, item);
    QFETCH(QString, value);
    QFETCH(QList<QPointF>, triangle);
    QFETCH(QPointF, label);
    Drawn d;
    ChartInputs in = reportInputs(item, value, value);
    in.dataSets[1].on = false;
    drawForReport(d, in);

    const QList<Op> polygons = d.surface.ofKind(Op::Polygon);
    QCOMPARE(polygons.size(), triangle.isEmpty() ? 0 : 1);
    if (!triangle.isEmpty()) {
        compareNear(polygons[0].points, triangle);
        QCOMPARE(polygons[0].color, palette::kBlue);
        QCOMPARE(polygons[0].opacity, 1.0);
    }
    const QList<Op> labels = printsWithText(d.surface, printForm(value.toDouble()));
    QCOMPARE(labels.size(), 1);
    QVERIFY2(near(QPointF(labels[0].x1, labels[0].y1), label),
        qPrintable(QStringLiteral("(%1, %2)").arg(labels[0].x1).arg(labels[0].y1)));
    // The series still runs out to the point itself, for the picture's edge to cut.
    const QList<Op> markers = opsInColor(d.surface, Op::Circle, palette::kBlue);
    QVERIFY(std::any_of(markers.cbegin(), markers.cend(), [&](const Op &m) {
        return std::max(std::fabs(m.x1), std::fabs(m.y1)) > 4;
    }) == !triangle.isEmpty());
}

// Without overlaps, far points or a band the report draws exactly what the window does;
// and with them, the window's drawing (no options) still puts every label by its point.
void TestChart::reportOptionsChangeNothingElse()
{
    const ChartInputs apart = reportInputs(0, QStringLiteral("15"), QStringLiteral("22.5"));
    Drawn plain;
    draw(plain, apart);
    Drawn report;
    drawForReport(report, apart);
    QCOMPARE(report.surface.ops, plain.surface.ops);
    QCOMPARE(report.warnings, plain.warnings);

    ChartInputs crowded = reportInputs(0, QStringLiteral("15"), QStringLiteral("16"));
    crowded.dataSets[0].values[2] = QStringLiteral("150");
    Drawn window;
    draw(window, crowded);
    QVERIFY(window.surface.ofKind(Op::Polygon).isEmpty());
    for (quint32 color : { palette::kBlue, palette::kRed }) {
        const QList<Op> labels = opsInColor(window.surface, Op::Print, color);
        const QList<Op> markers = opsInColor(window.surface, Op::Circle, color);
        QCOMPARE(labels.size(), kItemCount);
        for (int i = 0; i < kItemCount; ++i) {
            QCOMPARE(labels[i].x1, float(double(markers[i].x1) + dblLabelX[i]));
            QCOMPARE(labels[i].y1, float(double(markers[i].y1) + dblLabelY[i]));
        }
    }
}

// Of a set's own three items the band lies on their spokes at 0°, 120° and 240°, at the
// scale's radius 2 times each quartile.
void TestChart::ownItemBand()
{
    TargetSet set{ QStringLiteral("率"), {} };
    for (const char *name : { "受胎率", "発情発見率", "空胎日数" })
        set.items.push_back({ "50", "", "", ItemDirection::HigherIsBetter, name, "%" });
    ChartInputs in = ChartInputs::of(startupInputs(), set);
    in.itemHeaders = ownItemHeaders(set);
    in.ownValues[0] = { "50", "50", "50" };
    in.dataSets[0].legend = QStringLiteral("2026年");
    in.dataSets[1].on = false;
    PeerBand band;
    band[0] = PeerQuartiles{ 0.5, 1, 1.5 };
    band[1] = PeerQuartiles{ 0.5, 1, 1.25 };
    band[2] = PeerQuartiles{ 0.5, 0.75, 1 };
    Drawn d;
    drawForReport(d, in, &band);

    const QList<Op> polygons = opsInColor(d.surface, Op::Polygon, 0x00808080);
    QCOMPARE(polygons.size(), 2); // the band, then the legend's swatch
    compareNear(polygons[0].points,
        { { 3, 0 }, { -1.25, 2.1650635 }, { -1, -1.7320508 }, { 3, 0 }, { 1, 0 }, { -0.5, -0.8660254 },
            { -0.5, 0.8660254 }, { 1, 0 } });
}

void TestChart::peerBand()
{
    // Quartiles on the four straight spokes only: the band passes the others over.
    PeerBand band;
    band[0] = PeerQuartiles{ 0.5, 1, 1.5 };
    band[2] = PeerQuartiles{ 0.75, 1, 1.25 };
    band[4] = PeerQuartiles{ 0.5, 0.75, 1 };
    band[6] = PeerQuartiles{ 1, 1.25, 1.5 };
    ChartInputs in = reportInputs(0, QStringLiteral("15"), QStringLiteral("22.5"));
    in.dataSets[0].legend = QStringLiteral("2026年");
    in.dataSets[1].legend = QStringLiteral("2025年");
    Drawn d;
    drawForReport(d, in, &band);

    const QList<Op> polygons = opsInColor(d.surface, Op::Polygon, 0x00808080);
    QCOMPARE(polygons.size(), 2); // the band, then the legend's swatch over it
    for (const Op &op : polygons)
        QVERIFY(op.opacity > 0.1 && op.opacity < 0.5); // what lies under it shows through
    // Third quartiles at radius 2q around, back to the first spoke, then the first
    // quartiles the other way round to the first spoke again.
    compareNear(polygons[0].points,
        { { 3, 0 }, { 0, 2.5 }, { -2, 0 }, { 0, -3 }, { 3, 0 }, { 1, 0 }, { 0, -2 }, { -1, 0 }, { 0, 1.5 },
            { 1, 0 } });
    // The swatch 0.25 below graph 2's entry at 4 - 0.7.
    compareNear(polygons[1].points, { { 1.25, 3.11 }, { 1.75, 3.11 }, { 1.75, 2.99 }, { 1.25, 2.99 } });
    const QList<Op> entry = printsWithText(d.surface, QStringLiteral("他牧場（中央50%）"));
    QCOMPARE(entry.size(), 1);
    QVERIFY(near(QPointF(entry[0].x1, entry[0].y1), QPointF(1.8, 3.1)));

    QList<QPointF> median;
    for (const Op &op : opsInColor(d.surface, Op::Line, 0x00909090)) {
        if (op.y1 != op.y2 || op.x1 < 1.2F) // leave out the legend's line
            median.append(QPointF(op.x1, op.y1));
    }
    compareNear(median, { { 2, 0 }, { 0, 2 }, { -1.5, 0 }, { 0, -2.5 } });

    // After the last axis and before anything of the data sets.
    const auto index = [&d](auto pred) {
        return std::find_if(d.surface.ops.cbegin(), d.surface.ops.cend(), pred) - d.surface.ops.cbegin();
    };
    const auto bandAt = index([&](const Op &op) { return op == polygons[0]; });
    const auto lastAxis = d.surface.ops.crend()
        - std::find_if(d.surface.ops.crbegin(), d.surface.ops.crend(),
            [](const Op &op) { return op.kind == Op::Line && op.color == palette::kBlack; })
        - 1;
    const auto firstGraph
        = index([](const Op &op) { return op.kind == Op::Print && op.text == QStringLiteral(" 15 "); });
    QVERIFY(lastAxis < bandAt);
    QVERIFY(bandAt < firstGraph);
}

void TestChart::referenceLine_data()
{
    QTest::addColumn<bool>("band");
    QTest::addColumn<float>("entry"); // where the entry's sample line stands
    // 0.25 below graph 2's entry at 4 - 0.7, or below the band's 0.25 below that.
    QTest::newRow("under graph 2") << false << 3.05F;
    QTest::newRow("under the band") << true << 2.8F;
}

void TestChart::referenceLine()
{
    QFETCH(bool, band);
    QFETCH(float, entry);
    ChartInputs in = reportInputs(0, QStringLiteral("15"), QStringLiteral("22.5"));
    in.dataSets[0].legend = QStringLiteral("2026年");
    in.dataSets[1].legend = QStringLiteral("2025年");
    PeerBand everywhere;
    everywhere.fill(PeerQuartiles{ 0.75, 1, 1.25 });
    // Values on the four straight spokes only: the line passes the others over.
    ChartReference reference{ QStringLiteral("十勝地域の平均値（速報）"), {} };
    reference.ratios.resize(kItemCount);
    reference.ratios[0] = 1.5;
    reference.ratios[2] = 1;
    reference.ratios[4] = 0.5;
    reference.ratios[6] = 1.25;
    Drawn d;
    drawForReport(d, in, band ? &everywhere : nullptr, &reference);

    QList<Op> ring;
    QList<Op> sample;
    for (const Op &op : opsInColor(d.surface, Op::Line, 0x00606060))
        (op.x1 >= 1.25F && op.y1 == op.y2 && op.y1 > 2 ? sample : ring).append(op);
    QCOMPARE(ring.size(), 4);
    QList<QPointF> corners;
    for (const Op &op : std::as_const(ring)) {
        QCOMPARE(op.lineStyle, int(Surface::DashDot));
        QCOMPARE(op.lineWidth, 1);
        corners.append(QPointF(op.x1, op.y1));
        corners.append(QPointF(op.x2, op.y2));
    }
    compareNear(
        corners, { { 3, 0 }, { 0, 2 }, { 0, 2 }, { -1, 0 }, { -1, 0 }, { 0, -2.5 }, { 0, -2.5 }, { 3, 0 } });

    QCOMPARE(sample.size(), 1);
    QCOMPARE((Segment{ sample[0].x1, sample[0].y1, sample[0].x2, sample[0].y2 }),
        (Segment{ 1.25F, entry, 1.75F, entry }));
    QCOMPARE(sample[0].lineStyle, int(Surface::DashDot));
    // Ten characters with the cut's "…".
    const QList<Op> name = printsWithText(d.surface, QStringLiteral("十勝地域の平均値（…"));
    QCOMPARE(name.size(), 1);
    QCOMPARE(name[0].y1, float(double(entry) + 0.05));
    QCOMPARE(name[0].color, 0x00606060U);

    // Over the band, under the data sets.
    const auto at = [&d](const Op &op) { return d.surface.ops.indexOf(op); };
    const auto firstGraph = std::find_if(d.surface.ops.cbegin(), d.surface.ops.cend(), [](const Op &op) {
        return op.kind == Op::Print && op.text == QStringLiteral(" 15 ");
    }) - d.surface.ops.cbegin();
    QVERIFY(at(ring.last()) < firstGraph);
    if (band)
        QVERIFY(at(opsInColor(d.surface, Op::Polygon, 0x00808080).first()) < at(ring.first()));
}

void TestChart::reportTextsNeverCollide_data()
{
    QTest::addColumn<ChartInputs>("inputs");
    QTest::addColumn<bool>("band");

    const auto both = [](const std::function<void(ChartInputs &, int)> &change) {
        ChartInputs in = crowdedInputs();
        for (int i = 0; i < kItemCount; ++i)
            change(in, i);
        return in;
    };
    const auto times
        = [](int item, double factor) { return QString::number(itemTarget(item).toDouble() * factor); };
    constexpr int kInseminations = 6; // 受胎までに要した平均受精回数, on the bottom spoke
    for (const char *value : { "2.5", "3.0", "3.2" }) {
        ChartInputs in = crowdedInputs();
        in.dataSets[0].values[kInseminations] = QString::fromLatin1(value);
        in.dataSets[1].values[kInseminations] = QString::fromLatin1(value);
        QTest::addRow("inseminations %s in both", value) << in << true;
    }
    for (const double factor : { 2.5, 3.0 }) {
        ChartInputs in = crowdedInputs();
        in.dataSets[0].values[kInseminations] = times(kInseminations, factor);
        in.dataSets[1].values[kInseminations] = times(kInseminations, factor);
        QTest::addRow("inseminations %g times the goal", factor) << in << false;
    }
    for (const double factor : { 0.2, 5.0 }) {
        const ChartInputs in = both([&](ChartInputs &c, int i) {
            c.dataSets[0].values[i] = times(i, factor);
            c.dataSets[1].values[i] = times(i, factor);
        });
        QTest::addRow("every spoke at %g times the goal", factor) << in << true;
        QTest::addRow("every spoke at %g times the goal, no band", factor) << in << false;
    }
    const ChartInputs apart = both([&](ChartInputs &c, int i) {
        c.dataSets[1].values[i] = QString::number(itemTarget(i).toDouble() + 1);
    });
    QTest::newRow("two periods one unit apart") << apart << true;
    for (const int length : { 26, 60, 100 }) {
        ChartInputs in = crowdedInputs();
        in.title = QString(length, QChar(0x725B)); // 牛
        QTest::addRow("a %d-character title", length) << in << true;
    }
}

// No text leaves the picture, and no value label, title or legend text meets another
// text or an edge arrow; the item labels stand as their table puts them.
void TestChart::reportTextsNeverCollide()
{
    QFETCH(ChartInputs, inputs);
    QFETCH(bool, band);
    const PeerBand peers = wideBand();
    Drawn d;
    drawForReport(d, inputs, band ? &peers : nullptr);

    struct Text
    {
        RadarChart::LabelBox box;
        QString text;
        bool itemLabel;
        bool valueLabel;
    };
    QList<Text> texts;
    int valueLabels = 0;
    for (const Op &op : d.surface.ofKind(Op::Print)) {
        const bool itemLabel = op.color == palette::kBlack && !op.underline;
        const bool valueLabel = !op.underline && op.fontSize == 12;
        texts.append({ boxOf(op), op.text, itemLabel, valueLabel });
        valueLabels += valueLabel ? 1 : 0;
    }
    QList<RadarChart::LabelBox> arrows;
    for (const Op &op : d.surface.ofKind(Op::Polygon)) {
        if (op.color != palette::kBlue && op.color != palette::kRed)
            continue;
        QPolygonF triangle(op.points);
        const QRectF r = triangle.boundingRect();
        arrows.append({ r.left(), r.bottom(), r.right(), r.top() });
    }
    QVERIFY(texts.size() > 2 * kItemCount);

    constexpr double kEdge = 4 + 1e-5;
    for (const Text &t : texts) {
        QVERIFY2(t.box.left >= -kEdge && t.box.right <= kEdge && t.box.bottom >= -kEdge && t.box.top <= kEdge,
            qPrintable(t.text + QStringLiteral(" leaves the picture: ") + boxText(t.box)));
    }
    for (qsizetype a = 0; a < texts.size(); ++a) {
        for (qsizetype b = a + 1; b < texts.size(); ++b) {
            if (texts[a].itemLabel && texts[b].itemLabel)
                continue;
            QVERIFY2(!boxesOverlap(texts[a].box, texts[b].box),
                qPrintable(texts[a].text + boxText(texts[a].box) + QStringLiteral(" meets ") + texts[b].text
                    + boxText(texts[b].box)));
        }
        for (const RadarChart::LabelBox &arrow : arrows) {
            QVERIFY2(!texts[a].valueLabel || !boxesOverlap(texts[a].box, arrow),
                qPrintable(texts[a].text + QStringLiteral(" meets an arrow at ") + boxText(arrow)));
        }
    }
    // Every value label is drawn: each data set writes one for each of its eight items.
    QCOMPARE(valueLabels, 2 * kItemCount);
    // The title ends before the legend's first line.
    const QList<Op> title = printsWithText(d.surface, d.surface.ofKind(Op::Print).first().text);
    QVERIFY(title.first().underline);
    QVERIFY2(boxOf(title.first()).right < 1.25, qPrintable(boxText(boxOf(title.first()))));
}

// The recording surface writes a character 0.1 wide at 12 points, in proportion at
// other sizes; the room from the title's start at -3.9 to 0.1 before the legend's line
// at 1.25 is 5.05, or the picture's edge less 0.1 without a legend.
void TestChart::reportTitleFits_data()
{
    QTest::addColumn<int>("length");
    QTest::addColumn<bool>("legend");
    QTest::addColumn<double>("size");
    QTest::addColumn<int>("kept"); // characters before "…", or -1 for the whole title

    QTest::newRow("fits at 12 points") << 50 << true << 12.0 << -1;
    // 60 characters would be 6.0 wide: 12 × 5.05 / 6.0 = 10.1, to the half point below.
    QTest::newRow("smaller") << 60 << true << 10.0 << -1;
    // 5.05 holds 75.75 characters at 8 points: 74 and "…".
    QTest::newRow("cut at the least size") << 100 << true << 8.0 << 74;
    // Without a legend the room is 7.8: 100 characters fit at 9 points (7.5 wide).
    QTest::newRow("no legend to stop at") << 100 << false << 9.0 << -1;
}

void TestChart::reportTitleFits()
{
    QFETCH(int, length);
    QFETCH(bool, legend);
    QFETCH(double, size);
    QFETCH(int, kept);
    ChartInputs in = crowdedInputs();
    QString title;
    for (int k = 0; k < length; ++k)
        title.append(QChar(u'A' + k % 26));
    in.title = title;
    if (!legend)
        in.dataSets[0].legend.clear();
    Drawn d;
    drawForReport(d, in);
    const QList<Op> prints = d.surface.ofKind(Op::Print);
    QVERIFY(prints.first().underline);
    QCOMPARE(prints.first().fontSize, size);
    QCOMPARE(prints.first().text, kept < 0 ? title : title.left(kept) + QChar(0x2026));
    // The value labels after it are at their own size again.
    QCOMPARE(opsInColor(d.surface, Op::Print, palette::kBlue).last().fontSize, 12.0);

    // The window draws the whole title at its usual size.
    Drawn window;
    draw(window, in);
    QCOMPARE(window.surface.ofKind(Op::Print).first().text, title);
}

// On a white backing, after the axes, the band and the levels and before the data sets.
void TestChart::reportLegendOverFrame()
{
    ChartInputs in = crowdedInputs();
    in.targetSet = wrappedLowerLimits();
    const PeerBand band = wideBand();
    Drawn d;
    drawForReport(d, in, &band);
    const QList<Op> &ops = d.surface.ops;
    const auto first = [&](auto pred) { return std::find_if(ops.cbegin(), ops.cend(), pred) - ops.cbegin(); };
    const auto last
        = [&](auto pred) { return ops.crend() - std::find_if(ops.crbegin(), ops.crend(), pred) - 1; };
    const auto backing
        = first([](const Op &op) { return op.kind == Op::Polygon && op.color == palette::kWhite; });
    QVERIFY(backing < ops.size());
    const Op &white = ops[backing];
    QCOMPARE(white.opacity, 1.0);
    const auto axis = last([](const Op &op) { return op.kind == Op::Line && op.color == palette::kBlack; });
    const auto bandAt = first([](const Op &op) { return op.kind == Op::Polygon && op.color == 0x00808080; });
    const auto level
        = first([](const Op &op) { return op.kind == Op::Line && op.color == palette::kOrange; });
    const auto goalEntry = printsWithText(d.surface, goalWord());
    QCOMPARE(goalEntry.size(), 1);
    const auto legendAt = first([&](const Op &op) { return op == goalEntry[0]; });
    // The data sets start with graph 1's first value label.
    const auto graph
        = first([](const Op &op) { return op.kind == Op::Print && op.fontSize == 12 && !op.underline; });
    QVERIFY(axis < backing && bandAt < backing && level < backing);
    QVERIFY(backing < legendAt && legendAt < graph);

    // Every legend text on the backing.
    const QPolygonF area(white.points);
    const QRectF r = area.boundingRect();
    int onBacking = 0;
    for (qsizetype k = backing + 1; k < graph; ++k) {
        if (ops[k].kind != Op::Print)
            continue;
        const RadarChart::LabelBox b = boxOf(ops[k]);
        QVERIFY2(b.left >= r.left() && b.right <= r.right() && b.bottom >= r.top() && b.top <= r.bottom(),
            qPrintable(ops[k].text + boxText(b)));
        ++onBacking;
    }
    QCOMPARE(onBacking, 6); // 目標, both data sets, 要注意, 下限 and the band
}

// The window's option moves value labels only: everything else is drawn as the window
// always drew it, and a chart without far points or crowding is drawn alike.
void TestChart::keptApartInWindowLeavesFrame()
{
    ChartInputs in = crowdedInputs();
    in.dataSets[1].values[6] = QStringLiteral("1.7");
    const auto notValueLabel = [](const RecordingSurface &s) {
        QList<Op> out;
        for (const Op &op : s.ops) {
            if (op.kind != Op::Print || op.underline || op.fontSize != 12)
                out.append(op);
        }
        return out;
    };
    Drawn plain;
    draw(plain, in);
    Drawn apart;
    apart.chart.DrawChart(apart.surface, in, {}, RadarChart::Options{ .separateLabels = true });
    QCOMPARE(notValueLabel(apart.surface), notValueLabel(plain.surface));
    // The window's inputs carry the option to every drawing of them.
    ChartInputs asked = in;
    asked.separateLabels = true;
    Drawn fromInputs;
    draw(fromInputs, asked);
    QCOMPARE(fromInputs.surface.ops, apart.surface.ops);
    // Graph 2's 1.7 would have stood on graph 1's 1.6 on the bottom spoke.
    QVERIFY(apart.surface.ops != plain.surface.ops);
    const QList<Op> red = opsInColor(apart.surface, Op::Print, palette::kRed);
    const QList<Op> blue = opsInColor(apart.surface, Op::Print, palette::kBlue);
    for (const Op &b : blue)
        QVERIFY2(!boxesOverlap(boxOf(red[6]), boxOf(b)), qPrintable(b.text));
}

// The fill reaches the picture even when a vertex lies far beyond it, and nothing else
// of the image changes colour.
void TestChart::polygonOnRaster()
{
    RasterSurface surface(QSize(80, 80));
    surface.setScale(-4, 4, 4, -4);
    surface.fillPolygon({ { -2, -2 }, { 1e30, -2 }, { -2, 2 } }, palette::kRed, 1.0);
    const QImage image = surface.image();
    // Seen from the picture, both edges to the far vertex run level, at y = 2 and -2.
    QCOMPARE(image.pixelColor(25, 30), QColor(Qt::red));
    QCOMPARE(image.pixelColor(70, 55), QColor(Qt::red));
    QCOMPARE(image.pixelColor(70, 10), QColor(Qt::white));
    QCOMPARE(image.pixelColor(5, 75), QColor(Qt::white));
}

QTEST_MAIN(TestChart)
#include "test_chart.moc"
