#pragma once

#include "chart/radarchart.h"

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

#include <functional>
#include <optional>
#include <span>

namespace velmorquin {

// The files a chart can be written to. BMP and PNG hold the persistent image; SVG and
// PDF draw the chart again through the same drawing code onto a vector device.
//
// A new format touches: this enum, chartFormatIndex and kChartFormatCount below, its row
// and writer in chartformats.cpp, and its save item in the window's menu table (Form1::menuRows in
// shell/form1.cpp). The compiler names each that is left out: the switch below
// misses a case, or a table's static_assert fails.
enum class ChartFormat { Bmp, Png, Svg, Pdf };

// Each format's row in the tables that list every format, in enum order.
constexpr int chartFormatIndex(ChartFormat format)
{
    switch (format) {
    case ChartFormat::Bmp:
        return 0;
    case ChartFormat::Png:
        return 1;
    case ChartFormat::Svg:
        return 2;
    case ChartFormat::Pdf:
        return 3;
    }
    return -1;
}
inline constexpr int kChartFormatCount = 4;
static_assert(chartFormatIndex(static_cast<ChartFormat>(kChartFormatCount - 1)) == kChartFormatCount - 1
        && chartFormatIndex(static_cast<ChartFormat>(kChartFormatCount)) == -1,
    "kChartFormatCount is one past the last format");

// What a chart file is written from: the inputs drawn at the picture's logical size,
// and, for the formats that hold it, the persistent image at one pixel a logical pixel.
struct ChartSource
{
    const ChartInputs &inputs;
    QSize logicalSize;
    double logicalDpi = 96.0;
    std::function<QImage()> image;
    RadarChart::Warn warn; // the drawing's problem warnings, if wanted
    // The side of a PNG, SVG or PDF in pixels, the chart scaled to it as a whole; 0 for
    // the logical size. A BMP is always the picture's image.
    int side = 0;
};

// One format as every caller sees it: the command line, its help, the window's save
// dialog, and the batch export. A new format is a row here, its writer and its item in
// the window's menu table.
struct ChartFormatRow
{
    ChartFormat format;
    const char *suffix; // lower case, without the dot
    const char *filter; // the save dialog's filter list: this format first, then all files
    QByteArray (*write)(const ChartSource &source); // empty when nothing could be made
};

// Every format, in the order they are named to the user.
std::span<const ChartFormatRow> chartFormats();
const ChartFormatRow &chartFormatRow(ChartFormat format);

// The format named by a file name's extension or by a bare format name ("png",
// "chart.PNG"); nullopt when it names none.
std::optional<ChartFormat> chartFormatFromName(const QString &nameOrSuffix);
QString chartFormatSuffix(ChartFormat format);
// Every format's suffix in table order, joined: "bmp, png, svg, pdf" with ", ".
QString chartFormatNames(const QString &separator);

// PNG of the image, unfiltered at zlib level 3: a chart is mostly flat colour, so
// filtering and stronger levels cost time and save little.
QByteArray encodePng(const QImage &image);

// The chart drawn onto an SVG or PDF page of the picture's logical size, as vectors.
// `warn` receives the problem warnings of the drawing, if wanted. With a `side`, the
// drawing is scaled as a whole to an SVG `side` pixels wide and high, or to a PDF page
// side / logicalDpi inches square.
QByteArray renderSvg(const ChartInputs &inputs, QSize logicalSize, double logicalDpi = 96.0,
    const RadarChart::Warn &warn = {}, int side = 0);
QByteArray renderPdf(const ChartInputs &inputs, QSize logicalSize, double logicalDpi = 96.0,
    const RadarChart::Warn &warn = {}, int side = 0);

// The sides --size accepts, in pixels.
inline constexpr int kLeastChartSide = 100;
inline constexpr int kGreatestChartSide = 4000;

} // namespace velmorquin
