#pragma once

#include "chart/radarchart.h"

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

#include <optional>

namespace velmorquin {

// The files a chart can be written to. BMP and PNG hold the persistent image; SVG and
// PDF draw the chart again through the same drawing code onto a vector device.
enum class ChartFormat { Bmp, Png, Svg, Pdf };

// The format named by a file name's extension or by a bare format name ("png",
// "chart.PNG"); nullopt when it names none.
std::optional<ChartFormat> chartFormatFromName(const QString &nameOrSuffix);
QString chartFormatSuffix(ChartFormat format);

// PNG of the image, unfiltered at zlib level 3: a chart is mostly flat colour, so
// filtering and stronger levels cost time and save little.
QByteArray encodePng(const QImage &image);

// The chart drawn onto an SVG or PDF page of the picture's logical size, as vectors.
// `warn` receives the problem warnings of the drawing, if wanted.
QByteArray renderSvg(const ChartInputs &inputs, QSize logicalSize, double logicalDpi = 96.0,
    const RadarChart::Warn &warn = {});
QByteArray renderPdf(const ChartInputs &inputs, QSize logicalSize, double logicalDpi = 96.0,
    const RadarChart::Warn &warn = {});

} // namespace velmorquin
