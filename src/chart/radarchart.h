#pragma once

#include "chart/assessment.h"
#include "chart/labelbox.h"
#include "chart/peerband.h"
#include "items/herdinputs.h"
#include "items/itemtable.h"
#include "items/palette.h"
#include "items/targetset.h"
#include "surface.h"

#include <QSizeF>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace velmorquin {

// What the chart draws from, as a plain value, so that drawing needs no window: a
// herd's inputs, plus the target set they are measured against and the item headers the
// problem warning names.
struct ChartInputs : HerdInputs
{
    TargetSet targetSet; // its goals are Text1's texts
    QStringList itemHeaders; // vntItem, or the set's own items' (ownItemHeaders)
    // The window's option: value labels kept apart as the report keeps them.
    bool separateLabels = false;
    // For a target set of its own items: each data set's values by the set's item, in
    // place of the eight of dataSets.
    std::array<std::vector<QString>, kDataSetCount> ownValues{};

    friend bool operator==(const ChartInputs &, const ChartInputs &) = default;

    // The number of items, and so of spokes: eight, or the set's own items'.
    int itemCount() const { return int(targetSet.items.size()); }
    // The goal texts by item: what every value is measured against.
    std::vector<QString> goals() const;
    // Data set `set`'s values against the target set, whether it is on or not.
    Assessment assessment(size_t set) const;

    // `herd` against `set` (the item table's targets unless told) and the item headers.
    static ChartInputs of(const HerdInputs &herd, const TargetSet &set = standardSet());
    // The input view as it is right after start-up.
    static ChartInputs startupDefaults() { return of(startupInputs()); }
};

// How each data set is drawn, by slot: its colour (0x00BBGGRR), which the input view's
// boxes and legend labels share, its line style, and how far its legend line stands
// below the scale's top, in chart units.
struct DataSetStyle
{
    quint32 color;
    int lineStyle; // Surface::LineStyle
    double legendDrop;
};
inline constexpr std::array<DataSetStyle, kDataSetCount> kDataSetStyles{ {
    { palette::kBlue, Surface::Solid, 0.45 },
    { palette::kRed, Surface::Dotted, 0.7 },
} };

// A kind of level a target set may have: its text in the set, the line it is drawn with
// (in orange), and its name in the legend.
struct LevelKind
{
    QString ItemTargets::*text;
    int lineStyle; // Surface::LineStyle
    QString (*word)();

    // Some item of `set` has a level of this kind.
    bool inSet(const TargetSet &set) const;
};
// The intervention level, then the lower limit.
const std::array<LevelKind, 2> &levelKinds();

// The draw command's check: items 1 to 7 of every data set that is on need a non-zero
// leading-number value. Item 0 is optional.
bool chartInputsComplete(const ChartInputs &inputs);
// The first value that check refuses: graph 1 first, then graph 2, each in item order.
struct MissingValue
{
    size_t set = 0;
    int item = 0;
    friend bool operator==(const MissingValue &, const MissingValue &) = default;
};
std::optional<MissingValue> firstMissingValue(const ChartInputs &inputs);
// Its refusal is missingValueMessage() in chart/messages.h.

// The chart members of the main window. Before the first drawing they are 0.
struct ChartState
{
    std::int16_t intR = 0;
    std::int16_t intMaxVar = 0;
    quint32 lngAxisColor = 0;
    quint32 lngGraphColor = 0;
    std::int16_t intGraphWidth = 0;
    std::int16_t intLineStyle = 0;
    std::int16_t intAxisWidth = 0;
    quint32 lngTitleColor = 0;
    quint32 lngCircleColor = 0;
};

// Offsets of a value label's top-left corner from its point, by item, in chart units.
inline constexpr std::array<double, kItemCount> dblLabelX{ 0.15, 0, -0.15, -0.4, -0.45, -0.4, -0.15, 0.1 };
inline constexpr std::array<double, kItemCount> dblLabelY{ 0.3, 0.35, 0.4, 0.4, 0.3, -0.1, -0.15, -0.1 };

// A reference row (a regional or association average) drawn beside the data sets: its
// name for the legend and its values over the goals by item, none where it has no value.
struct ChartReference
{
    QString name;
    // By item of the set: its point's radius over the scale factor, as the assessment's
    // ratio; nothing where the reference has no value.
    std::vector<std::optional<double>> ratios;
};

// What the printed report, or the window's option to keep labels apart, asks of the
// chart; the defaults draw it as the window and the image files always have.
struct RadarChartOptions
{
    // Every value label lies inside the picture, clear of the other value labels, the
    // item labels, the title, the legend's texts and the edge arrows, moving along its
    // spoke where it must; a point beyond the picture gets an arrow on the picture's
    // edge with its label beside it.
    bool separateLabels = false;
    // The title ends before the legend, drawn smaller or cut where it must; the legend,
    // on a white backing, is drawn over the axes, the band and the levels.
    bool reportFrame = false;
    // The other herds' middle half and median behind the data sets, with a legend entry.
    const PeerBand *band = nullptr;
    // A thin grey dash-dot line over the band and the levels, under the data sets, with
    // its name in the legend below the band's entry.
    const ChartReference *reference = nullptr;
};

// The radar chart: title, legend, item labels, target circle, axes, the target set's
// levels and every data set that is on. Shows the problem warning, and the lines of the
// values beyond the set's levels, through `warn` (a modal box on screen, standard error
// in batch) and returns only after it has been answered.
class RadarChart
{
public:
    using Warn = std::function<void(const QString &text)>;

    using Options = RadarChartOptions;

    void DrawChart(
        Surface &picture, const ChartInputs &inputs, const Warn &warn, const Options &options = {});

    // The scale and the radius of the target circle, in chart units, that DrawChart
    // sets on every run.
    static constexpr int kMaxVar = 4;
    static constexpr int kR = 2;

    // The warning's rule: a radius beyond the scale, more than twice the target.
    static bool beyondScale(float radius, int maxVar) { return radius > float(maxVar); }
    // The angle of item i's spoke of `count` in radians, computed in single precision:
    // i × 360 ÷ count degrees counter-clockwise from the right.
    static float spokeAngle(int item, int count = kItemCount);
    // The point at `radius` on item i's spoke, each coordinate in single precision.
    static std::pair<float, float> spokePoint(int item, float radius, int count = kItemCount);
    // Of any count but eight, each spoke is drawn from the centre this far, short of the
    // title as the eight items' vertical axis is.
    static constexpr double kSpokeEnd = kMaxVar - 0.5;

    // Kept-apart value labels move this far along their spoke at a time; an edge arrow
    // is this long and this wide at its base, and its label stands this far from it.
    static constexpr double kLabelStep = 0.1;
    static constexpr double kArrowLength = 0.15;
    static constexpr double kArrowWidth = 0.1;
    static constexpr double kArrowLabelGap = 0.05;
    // The report's title ends this far before the legend, and shrinks no smaller than
    // this before it is cut.
    static constexpr double kTitleGap = 0.1;
    static constexpr double kLeastTitleSize = 8;
    // The peer band's legend entry stands this far below the legend's last entry.
    static constexpr double kBandLegendStep = 0.25;
    // The reference's entry stands as far below the last entry before it; its name is cut
    // to this many characters.
    static constexpr double kReferenceLegendStep = 0.25;
    static constexpr qsizetype kLongestReferenceName = 10;

    using LabelBox = velmorquin::LabelBox;

    ChartState state;
    std::vector<float> sngValue = std::vector<float>(kItemCount);
    std::vector<float> sngRadius = std::vector<float>(kItemCount);

private:
    struct LegendEntry;

    void DrawTitle(Surface &picture, const ChartInputs &inputs);
    // The legend's entries top to bottom; none without graph 1's legend.
    std::vector<LegendEntry> LegendEntries(const ChartInputs &inputs) const;
    // The box the legend's backing covers, its texts cut at the picture's edge.
    LabelBox LegendBox(Surface &picture, std::vector<LegendEntry> &entries) const;
    void DrawLegend(Surface &picture, const ChartInputs &inputs);
    void DrawItemLabels(Surface &picture);
    // The item labels of a set of its own items, by the one placement rule, clear of
    // the title and the legend.
    void DrawOwnItemLabels(Surface &picture, const ChartInputs &inputs);
    void DrawAxes(Surface &picture);
    // The band from each spoke's first to third quartile, and the median's ring.
    void DrawPeerBand(Surface &picture, const PeerBand &band);
    // The reference's polygon through the spokes where it has a value.
    void DrawReference(Surface &picture, const ChartReference &reference);
    // The set's intervention levels and lower limits; nothing for a set without levels.
    void DrawLevels(Surface &picture, const ChartInputs &inputs);
    // Each data set that is on, in its own colour and line style, in slot order.
    void DrawDataSets(Surface &picture, const ChartInputs &inputs, const Warn &warn);
    void DrawGraph(
        Surface &picture, const ChartInputs &inputs, const Warn &warn, const Assessment &assessment);
    // Item i's value label for the point (x, y): by its fixed offset, or kept apart.
    void DrawValueLabel(Surface &picture, bool valueLabels, int item, float x, float y);
    // The edge arrows of every data set that is on, for the labels to keep clear of.
    void FindEdgeArrows(const ChartInputs &inputs);
    // Records a text's box for the kept-apart labels to keep clear of.
    void NoteText(Surface &picture, float x, float y, const QString &text);

    // Item i's value label's offset from its point, in chart units.
    std::pair<double, double> valueLabelOffset(int item) const;

    Options m_options;
    int m_count = kItemCount; // the spokes of the chart being drawn
    // What kept-apart value labels keep clear of: the title's, the legend's and the
    // item labels' boxes, the edge arrows' bounds and the value labels placed so far.
    std::vector<LabelBox> m_obstacles;
    std::optional<LabelBox> m_titleBox; // the title drawn, for the item labels to keep clear of
};

} // namespace velmorquin
