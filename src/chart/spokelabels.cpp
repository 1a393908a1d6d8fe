#include "spokelabels.h"

#include "chart/textfit.h"

#include <QTextBoundaryFinder>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>

namespace velmorquin {

namespace {

// A spoke this close to the vertical counts as vertical: cos 90° is not quite 0.
constexpr double kVertical = 1e-9;

struct Direction
{
    double c;
    double s;

    bool vertical() const { return std::fabs(c) < kVertical; }
};

// The character boundaries inside `text`, never between the halves of a pair.
std::vector<qsizetype> innerBoundaries(const QString &text)
{
    std::vector<qsizetype> ends;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    for (qsizetype end = finder.toNextBoundary(); end > 0 && end < text.size(); end = finder.toNextBoundary())
        ends.push_back(end);
    return ends;
}

double widthOf(Surface &measure, const QString &text)
{
    return measure.textSize(text).width();
}

// The lines of `name` in the current font no wider than `room`, or none when it needs
// a smaller size; at the least size (`last`) it is cut instead.
QStringList linesOf(Surface &measure, const QString &name, double room, bool last)
{
    if (widthOf(measure, name) <= room)
        return { name };
    const std::vector<qsizetype> ends = innerBoundaries(name);
    std::optional<qsizetype> best;
    double narrowest = 0;
    for (const qsizetype end : ends) {
        const double wider = std::max(widthOf(measure, name.left(end)), widthOf(measure, name.mid(end)));
        if (!best || wider < narrowest) {
            best = end;
            narrowest = wider;
        }
    }
    if (best && narrowest <= room)
        return { name.left(*best), name.mid(*best) };
    if (!last)
        return {};
    if (ends.empty())
        return { cutToWidth(measure, name, room) };
    qsizetype first = ends.front();
    for (const qsizetype end : ends) {
        if (widthOf(measure, name.left(end)) > room)
            break;
        first = end;
    }
    return { cutToWidth(measure, name.left(first), room), cutToWidth(measure, name.mid(first), room) };
}

// The label's box of `width` by `height` for the anchor (ax, ay) on a spoke of
// direction `d`, slid `slide` along its anchored edge.
LabelBox boxAt(double ax, double ay, Direction d, double width, double height, double slide)
{
    LabelBox box;
    if (d.vertical()) {
        box.left = ax - width / 2 + slide;
        box.bottom = d.s > 0 ? ay : ay - height;
    } else {
        box.left = d.c > 0 ? ax : ax - width;
        box.bottom = ay + d.s * height / 2 + slide - height / 2;
    }
    box.right = box.left + width;
    box.top = box.bottom + height;
    return box;
}

// How far the box may slide either way with its spoke still meeting its edge.
std::pair<double, double> slideRange(Direction d, double width, double height)
{
    if (d.vertical())
        return { -width / 2, width / 2 };
    return { -height / 2 - d.s * height / 2, height / 2 - d.s * height / 2 };
}

bool inside(const LabelBox &box, const LabelBox &picture)
{
    constexpr double kOnEdge = 1e-9;
    return box.left >= picture.left - kOnEdge && box.right <= picture.right + kOnEdge
        && box.top <= picture.top + kOnEdge && box.bottom >= picture.bottom - kOnEdge;
}

bool outsideCircle(const LabelBox &box, double radius)
{
    const double x = std::clamp(0.0, box.left, box.right);
    const double y = std::clamp(0.0, box.bottom, box.top);
    return x * x + y * y >= radius * radius;
}

bool insidePoint(double x, double y, const LabelBox &picture)
{
    return x >= picture.left && x <= picture.right && y >= picture.bottom && y <= picture.top;
}

LabelBox pushedInto(const LabelBox &box, const LabelBox &picture)
{
    const double dx = std::max(0.0, picture.left - box.left) - std::max(0.0, box.right - picture.right);
    const double dy = std::max(0.0, picture.bottom - box.bottom) - std::max(0.0, box.top - picture.top);
    return { box.left + dx, box.top + dy, box.right + dx, box.bottom + dy };
}

struct Placement
{
    LabelBox box;
    double overlap;
};

// The slides from `least` to `most` in the order they are tried: 0, then one step
// either way, then two, and so on.
std::vector<double> slidesWithin(double least, double most)
{
    std::vector<double> slides{ 0 };
    for (int m = 1; m * kSpokeLabelSlide <= std::max(most, -least); ++m) {
        const double slide = m * kSpokeLabelSlide;
        if (slide <= most)
            slides.push_back(slide);
        if (-slide >= least)
            slides.push_back(-slide);
    }
    return slides;
}

double overlapWith(const LabelBox &box, const std::vector<LabelBox> &taken)
{
    double overlap = 0;
    for (const LabelBox &other : taken)
        overlap += overlapArea(box, other);
    return overlap;
}

// The first clear place for a label of `width` by `height` on spoke `d`, else the
// place of least overlap with `taken`; none when no place fits the picture outside the
// circle.
std::optional<Placement> search(Direction d, double width, double height, const std::vector<LabelBox> &taken,
    const SpokeLabelFrame &frame)
{
    std::optional<Placement> best;
    const auto [least, most] = slideRange(d, width, height);
    const std::vector<double> slides = slidesWithin(least, most);
    for (int k = 0;; ++k) {
        const double radius = frame.goalRadius + kSpokeLabelGap + k * kSpokeLabelStep;
        const double ax = radius * d.c;
        const double ay = radius * d.s;
        if (!insidePoint(ax, ay, frame.picture))
            return best;
        for (const double slide : slides) {
            const LabelBox box = boxAt(ax, ay, d, width, height, slide);
            if (!inside(box, frame.picture) || !outsideCircle(box, frame.goalRadius))
                continue;
            const double overlap = overlapWith(box, taken);
            if (overlap == 0)
                return Placement{ box, 0 };
            if (!best || overlap < best->overlap)
                best = Placement{ box, overlap };
        }
    }
}

} // namespace

double spokeLabelDegrees(int item, int count)
{
    return 360.0 * double(item) / double(count);
}

std::vector<SpokeLabel> placeSpokeLabels(Surface &measure, const QStringList &names,
    const std::vector<LabelBox> &avoid, const SpokeLabelFrame &frame)
{
    const double room
        = std::min(frame.picture.right, -frame.picture.left) - (frame.goalRadius + kSpokeLabelGap);
    const double leastSize = std::min(frame.fontSize, kLeastSpokeLabelSize);
    std::vector<LabelBox> taken = avoid;
    std::vector<SpokeLabel> labels;
    labels.reserve(size_t(names.size()));
    for (qsizetype i = 0; i < names.size(); ++i) {
        const double radians = spokeLabelDegrees(int(i), int(names.size())) * std::numbers::pi / 180.0;
        const Direction d{ std::cos(radians), std::sin(radians) };
        SpokeLabel label;
        for (double size = frame.fontSize;; size = std::max(leastSize, size - kSpokeLabelSizeStep)) {
            const bool last = size <= leastSize;
            measure.setFontSize(size);
            const QStringList lines = linesOf(measure, names[i], room, last);
            if (lines.isEmpty())
                continue; // never at the least size, which always cuts
            double width = 0;
            double lineHeight = 0;
            for (const QString &line : lines) {
                const QSizeF extent = measure.textSize(line);
                width = std::max(width, extent.width());
                lineHeight = std::max(lineHeight, extent.height());
            }
            const double height = lineHeight * double(lines.size());
            const std::optional<Placement> found = search(d, width, height, taken, frame);
            if (!last && (!found || found->overlap > 0))
                continue;
            label.lines = lines;
            label.fontSize = size;
            if (found) {
                label.box = found->box;
            } else {
                // No place fits between the circle and the picture's edge: its own place,
                // pushed into the picture.
                const double radius = frame.goalRadius + kSpokeLabelGap;
                label.box = pushedInto(boxAt(radius * d.c, radius * d.s, d, width, height, 0), frame.picture);
            }
            break;
        }
        label.x = label.box.left;
        label.y = label.box.top;
        taken.push_back(label.box);
        labels.push_back(label);
    }
    return labels;
}

} // namespace velmorquin
