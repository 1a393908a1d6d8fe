#include "chartformats.h"

#include "app/appinfo.h"
#include "chart/paintersurface.h"
#include "files/chartexport.h"
#include "files/pdfdocument.h"

#include <QBuffer>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QStringList>
#include <QSvgGenerator>

#include <png.h>

#include <algorithm>
#include <array>

namespace velmorquin {

namespace {

constexpr int kPngZlibLevel = 3;

void appendToByteArray(png_structp png, png_bytep data, png_size_t length)
{
    auto *out = static_cast<QByteArray *>(png_get_io_ptr(png));
    out->append(reinterpret_cast<const char *>(data), qsizetype(length));
}

void flushNothing(png_structp) { }

// The longest title the metadata of an SVG or PDF file carries, in characters.
constexpr qsizetype kLongestDocumentTitle = 256;

// The characters XML 1.0 can hold at all, even as references.
bool isXmlCharacter(char32_t c)
{
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD)
        || (c >= 0x10000 && c <= 0x10FFFF);
}

bool isLineBreak(char32_t c)
{
    return c == '\n' || c == '\r' || c == QChar::LineSeparator || c == QChar::ParagraphSeparator;
}

// Calls `take` with each character of the text and the part of the text it is (a lone
// surrogate counts as a character XML cannot hold), and stops where it returns false.
template <class Take> void forEachCharacter(const QString &text, Take take)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const qsizetype from = i;
        char32_t c = text[i].unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(text[i], text[i + 1]);
            ++i;
        } else if (QChar::isSurrogate(c)) {
            c = 0xFFFF;
        }
        if (!take(c, QStringView(text).sliced(from, i + 1 - from)))
            return;
    }
}

// The text without the characters an XML file cannot hold; the text itself, not a
// copy, when it has none, as every ordinary one.
QString xmlCharacters(const QString &text)
{
    bool clean = true;
    forEachCharacter(text, [&clean](char32_t c, QStringView) {
        clean = isXmlCharacter(c);
        return clean;
    });
    if (clean)
        return text;
    QString kept;
    kept.reserve(text.size());
    forEachCharacter(text, [&kept](char32_t c, QStringView character) {
        if (isXmlCharacter(c))
            kept += character;
        return true;
    });
    return kept;
}

// What a file's metadata says of the chart: the title's first line, cut short, without
// the characters XML cannot hold (a PDF keeps its metadata as XML too). However long
// the title, only this much of it is read.
QString documentTitle(const QString &title)
{
    QString shown;
    qsizetype count = 0;
    forEachCharacter(title, [&](char32_t c, QStringView character) {
        if (isLineBreak(c) || count == kLongestDocumentTitle)
            return false;
        if (isXmlCharacter(c)) {
            shown += character;
            ++count;
        }
        return true;
    });
    return shown;
}

// Character data for an XML element: the SVG writer puts its description in as it is.
QString escapedXmlText(const QString &text)
{
    QString escaped = text;
    escaped.replace(QLatin1Char('&'), QLatin1String("&amp;"));
    escaped.replace(QLatin1Char('<'), QLatin1String("&lt;"));
    escaped.replace(QLatin1Char('>'), QLatin1String("&gt;"));
    return escaped;
}

// The writer gives the root's width and height in millimetres; a chosen size is pixels,
// the view box staying the picture's own, so that the drawing scales as a whole.
void sizeSvgInPixels(QByteArray &svg, int side)
{
    const qsizetype root = svg.indexOf("<svg ");
    if (root < 0)
        return;
    const qsizetype end = svg.indexOf('>', root);
    for (const QByteArrayView attribute : { QByteArrayView(" width=\""), QByteArrayView(" height=\"") }) {
        const qsizetype from = svg.indexOf(attribute, root);
        const qsizetype value = from + attribute.size();
        const qsizetype to = from < 0 ? -1 : svg.indexOf('"', value);
        if (from < 0 || to < 0 || to > end)
            continue;
        svg.replace(value, to - value, QByteArray::number(side));
    }
}

// Draws the chart again on a vector device.
void drawOnDevice(QPaintDevice &device, const ChartInputs &inputs, QSize logicalSize, double logicalDpi,
    const RadarChart::Warn &warn, double enlarged = 1.0)
{
    QPainter painter(&device);
    const double scale = device.logicalDpiX() / logicalDpi * enlarged;
    painter.scale(scale, scale);
    DeviceSurface surface(painter, QSizeF(logicalSize), logicalDpi);
    RadarChart chart;
    chart.DrawChart(surface, inputs, warn);
}

} // namespace

std::span<const ChartFormatRow> chartFormats()
{
    // One row per format, in enum order, so that a format's row is found by its index.
    static const std::array<ChartFormatRow, kChartFormatCount> rows{ {
        { ChartFormat::Bmp, "bmp", "BMP Files(*.bmp)|*.bmp|All Files(*.*)|*.*",
            [](const ChartSource &s) { return encodeBmp(s.image()); } },
        { ChartFormat::Png, "png", "PNG Files(*.png)|*.png|All Files(*.*)|*.*",
            [](const ChartSource &s) { return encodePng(s.image()); } },
        { ChartFormat::Svg, "svg", "SVG Files(*.svg)|*.svg|All Files(*.*)|*.*",
            [](const ChartSource &s) {
                return renderSvg(s.inputs, s.logicalSize, s.logicalDpi, s.warn, s.side);
            } },
        { ChartFormat::Pdf, "pdf", "PDF Files(*.pdf)|*.pdf|All Files(*.*)|*.*",
            [](const ChartSource &s) {
                return renderPdf(s.inputs, s.logicalSize, s.logicalDpi, s.warn, s.side);
            } },
    } };
    return rows;
}

const ChartFormatRow &chartFormatRow(ChartFormat format)
{
    const ChartFormatRow &row = chartFormats()[size_t(chartFormatIndex(format))];
    Q_ASSERT(row.format == format);
    return row;
}

std::optional<ChartFormat> chartFormatFromName(const QString &nameOrSuffix)
{
    const qsizetype dot = nameOrSuffix.lastIndexOf(QLatin1Char('.'));
    const QString suffix = (dot >= 0 ? nameOrSuffix.mid(dot + 1) : nameOrSuffix).toLower();
    for (const ChartFormatRow &row : chartFormats()) {
        if (suffix == QLatin1String(row.suffix))
            return row.format;
    }
    return std::nullopt;
}

QString chartFormatSuffix(ChartFormat format)
{
    return QString::fromLatin1(chartFormatRow(format).suffix);
}

QString chartFormatNames(const QString &separator)
{
    QStringList names;
    for (const ChartFormatRow &row : chartFormats())
        names.append(QString::fromLatin1(row.suffix));
    return names.join(separator);
}

QByteArray encodePng(const QImage &image)
{
    const QImage rgb
        = image.format() == QImage::Format_RGB32 ? image : image.convertToFormat(QImage::Format_RGB32);
    QByteArray out;
    out.reserve(qsizetype(64) * 1024); // a chart's PNG is some tens of kilobytes

    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png)
        return {};
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return {};
    }
    // libpng reports errors by longjmp; nothing here owns resources across it but
    // the two structures destroyed below.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    png_set_write_fn(png, &out, appendToByteArray, flushNothing);
    png_set_IHDR(png, info, png_uint_32(rgb.width()), png_uint_32(rgb.height()), 8, PNG_COLOR_TYPE_RGB,
        PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_filter(png, 0, PNG_FILTER_NONE);
    png_set_compression_level(png, kPngZlibLevel);
    const double dotsPerMeter = rgb.dotsPerMeterX() / rgb.devicePixelRatio();
    png_set_pHYs(png, info, png_uint_32(dotsPerMeter), png_uint_32(dotsPerMeter), PNG_RESOLUTION_METER);
    png_write_info(png, info);
    // Format_RGB32 is 0xffRRGGBB in native order: on little-endian bytes B, G, R, 0xff.
    png_set_filler(png, 0, PNG_FILLER_AFTER);
    if constexpr (Q_BYTE_ORDER == Q_LITTLE_ENDIAN)
        png_set_bgr(png);
    else
        png_set_swap_alpha(png);
    for (int y = 0; y < rgb.height(); ++y)
        png_write_row(png, const_cast<png_bytep>(rgb.constScanLine(y)));
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

QByteArray renderSvg(
    const ChartInputs &inputs, QSize logicalSize, double logicalDpi, const RadarChart::Warn &warn, int side)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    QSvgGenerator generator;
    generator.setOutputDevice(&buffer);
    generator.setSize(logicalSize);
    generator.setViewBox(QRect(QPoint(0, 0), logicalSize));
    generator.setResolution(int(logicalDpi));
    generator.setTitle(escapedXmlText(applicationTitle()));
    generator.setDescription(escapedXmlText(documentTitle(inputs.title)));
    // The writer escapes the texts it draws, but writes every character as it is.
    ChartInputs drawn = inputs;
    drawn.title = xmlCharacters(inputs.title);
    for (DataSetSlot &set : drawn.dataSets)
        set.legend = xmlCharacters(set.legend);
    drawOnDevice(generator, drawn, logicalSize, logicalDpi, warn);
    if (side > 0)
        sizeSvgInPixels(bytes, side);
    return bytes;
}

QByteArray renderPdf(
    const ChartInputs &inputs, QSize logicalSize, double logicalDpi, const RadarChart::Warn &warn, int side)
{
    const double enlarged = side > 0 ? double(side) / logicalSize.width() : 1.0;
    const QSizeF points(logicalSize.width() * enlarged * 72.0 / logicalDpi,
        logicalSize.height() * enlarged * 72.0 / logicalDpi);
    const QPageLayout page(QPageSize(points, QPageSize::Point, QString(), QPageSize::ExactMatch),
        QPageLayout::Portrait, QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
    return pdfDocument(documentTitle(inputs.title), int(logicalDpi), page,
        [&](QPdfWriter &writer) { drawOnDevice(writer, inputs, logicalSize, logicalDpi, warn, enlarged); });
}

} // namespace velmorquin
