/*
 * Feeds one fuzz input through loading, drawing and encoding, and aborts on a NaN on the way to
 * the painter or on output that does not start like a BMP. The drawing passes through two
 * painters: the surface's own QPainter sends its calls to a checking engine, which tests the
 * numbers and repeats the call on an inner QPainter over the image. The device owns both the image
 * and the engine. The surface's painter must be ended before the image is read, since that also
 * ends the inner one.
 */
#include "chart/paintersurface.h"
#include "chart/picturesize.h"
#include "chart/radarchart.h"
#include "files/chartexport.h"
#include "files/datafile.h"
#include "fontsetup.h"

#include <QImage>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

// The whole way from a data file's bytes to a chart file, as the batch export goes it:
// the load, the draw command's check, DrawChart on a raster surface and the BMP
// encoding. Every coordinate the surface hands to the painter is checked on its way to
// the image: none may be NaN, whatever the file holds.

using namespace velmorquin;

namespace {

// Aborting makes libFuzzer stop and keep the input; the message names the kind of drawing, which
// the input alone would not show.
[[noreturn]] void nanReached(const char *what)
{
    std::fprintf(stderr, "a NaN coordinate reached the painter in %s\n", what);
    std::abort();
}

// Only NaN counts as a failure: infinities and huge finite values pass.
void check(double v, const char *what)
{
    if (std::isnan(v))
        nanReached(what);
}

void check(const QPointF &p, const char *what)
{
    check(p.x(), what);
    check(p.y(), what);
}

// The bottom right corner is position plus size, so a NaN width or height shows up there even when
// the position is a number: x 10 with width NaN gives right NaN.
void check(const QRectF &r, const char *what)
{
    check(r.topLeft(), what);
    check(r.bottomRight(), what);
}

// Checks what the painter sends and draws it into an image with Qt's own raster
// painter, so the pixels are those a chart's image gets.
class CheckingEngine final : public QPaintEngine
{
public:
    // Declaring all features keeps QPainter from emulating any itself, so shapes arrive
    // untransformed and the transform comes separately through updateState(). The image is held by
    // reference and must outlive the engine.
    explicit CheckingEngine(QImage &image)
        : QPaintEngine(AllFeatures)
        , m_image(image)
    { }

    // The device passed in is ignored: the inner painter opens on the image itself, as painting on
    // the device would lead back into this engine.
    bool begin(QPaintDevice *) override { return m_inner.begin(&m_image); }
    bool end() override { return m_inner.end(); }
    Type type() const override { return User; }

    // Only what is flagged as changed is passed on; the inner painter keeps the rest from earlier
    // calls, so a state left out here would stay stale in the image.
    void updateState(const QPaintEngineState &state) override
    {
        const DirtyFlags dirty = state.state();
        if (dirty & DirtyPen) {
            check(state.pen().widthF(), "a pen width");
            m_inner.setPen(state.pen());
        }
        if (dirty & DirtyBrush)
            m_inner.setBrush(state.brush());
        if (dirty & DirtyBrushOrigin) {
            check(state.brushOrigin(), "a brush origin");
            m_inner.setBrushOrigin(state.brushOrigin());
        }
        if (dirty & DirtyBackground)
            m_inner.setBackground(state.backgroundBrush());
        if (dirty & DirtyBackgroundMode)
            m_inner.setBackgroundMode(state.backgroundMode());
        if (dirty & DirtyFont)
            m_inner.setFont(state.font());
        // Set before the clips below, because the inner painter reads a clip in the coordinates of
        // the transform it has at that moment.
        if (dirty & DirtyTransform) {
            const QTransform t = state.transform();
            for (const double v :
                { t.m11(), t.m12(), t.m13(), t.m21(), t.m22(), t.m23(), t.m31(), t.m32(), t.m33() })
                check(v, "the transform");
            m_inner.setTransform(t);
        }
        if (dirty & DirtyClipPath) {
            checkPath(state.clipPath(), "a clip path");
            m_inner.setClipPath(state.clipPath(), state.clipOperation());
        }
        if (dirty & DirtyClipRegion)
            m_inner.setClipRegion(state.clipRegion(), state.clipOperation());
        if (dirty & DirtyClipEnabled)
            m_inner.setClipping(state.isClipEnabled());
        if (dirty & DirtyHints)
            m_inner.setRenderHints(state.renderHints());
        if (dirty & DirtyCompositionMode)
            m_inner.setCompositionMode(state.compositionMode());
        if (dirty & DirtyOpacity) {
            check(state.opacity(), "the opacity");
            m_inner.setOpacity(state.opacity());
        }
    }

    void drawPath(const QPainterPath &path) override
    {
        checkPath(path, "a path");
        m_inner.drawPath(path);
    }
    // Integer overloads need no override here: QPaintEngine's own convert to floating point and
    // call these. A polyline stays open and unfilled; convex polygons take the odd-even rule,
    // which fills them the same as winding.
    void drawPolygon(const QPointF *points, int count, PolygonDrawMode mode) override
    {
        for (int i = 0; i < count; ++i)
            check(points[i], "a polygon");
        if (mode == PolylineMode)
            m_inner.drawPolyline(points, count);
        else
            m_inner.drawPolygon(points, count, mode == WindingMode ? Qt::WindingFill : Qt::OddEvenFill);
    }
    void drawLines(const QLineF *lines, int count) override
    {
        for (int i = 0; i < count; ++i) {
            check(lines[i].p1(), "a line");
            check(lines[i].p2(), "a line");
        }
        m_inner.drawLines(lines, count);
    }
    void drawRects(const QRectF *rects, int count) override
    {
        for (int i = 0; i < count; ++i)
            check(rects[i], "a rectangle");
        m_inner.drawRects(rects, count);
    }
    void drawEllipse(const QRectF &rect) override
    {
        check(rect, "an ellipse");
        m_inner.drawEllipse(rect);
    }
    void drawPoints(const QPointF *points, int count) override
    {
        for (int i = 0; i < count; ++i)
            check(points[i], "a point");
        m_inner.drawPoints(points, count);
    }
    void drawPixmap(const QRectF &target, const QPixmap &pixmap, const QRectF &source) override
    {
        check(target, "a pixmap");
        check(source, "a pixmap");
        m_inner.drawPixmap(target, pixmap, source);
    }
    void drawImage(const QRectF &target, const QImage &image, const QRectF &source,
        Qt::ImageConversionFlags flags) override
    {
        check(target, "an image");
        check(source, "an image");
        m_inner.drawImage(target, image, source, flags);
    }
    void drawTiledPixmap(const QRectF &target, const QPixmap &pixmap, const QPointF &offset) override
    {
        check(target, "a tiled pixmap");
        check(offset, "a tiled pixmap");
        m_inner.drawTiledPixmap(target, pixmap, offset);
    }
    void drawTextItem(const QPointF &p, const QTextItem &item) override
    {
        check(p, "a text");
        m_inner.drawTextItem(p, item);
    }

private:
    // A path stores a curve's control points as elements of their own, so they are checked too: a
    // move and one cubic curve make four elements.
    static void checkPath(const QPainterPath &path, const char *what)
    {
        for (int i = 0; i < path.elementCount(); ++i)
            check(QPointF(path.elementAt(i)), what);
    }

    QImage &m_image;
    QPainter m_inner;
};

// An image-sized device whose painter goes through the checking engine.
class CheckingDevice final : public QPaintDevice
{
public:
    // The image is declared before the engine, which keeps a reference to it, so it is built first
    // and destroyed last.
    explicit CheckingDevice(QSize size)
        : m_image(size, QImage::Format_RGB32)
        , m_engine(m_image)
    {
        // 3780 dots a metre times 0.0254 is 96.012, which metric() rounds to 96 dpi. Font sizes in
        // points depend on it.
        m_image.setDotsPerMeterX(3780);
        m_image.setDotsPerMeterY(3780);
        m_image.fill(Qt::white);
    }

    QPaintEngine *paintEngine() const override { return &m_engine; }
    const QImage &image() const { return m_image; }

protected:
    int metric(PaintDeviceMetric metric) const override
    {
        // QImage::metric() is protected; its public accessors give the same values.
        switch (metric) {
        case PdmWidth:
            return m_image.width();
        case PdmHeight:
            return m_image.height();
        case PdmWidthMM:
            // Pixels over dots a metre, in millimetres: 378 pixels give 100.
            return qRound(m_image.width() * 1000.0 / m_image.dotsPerMeterX());
        case PdmHeightMM:
            return qRound(m_image.height() * 1000.0 / m_image.dotsPerMeterY());
        case PdmNumColors:
            return 0;
        case PdmDepth:
            return m_image.depth();
        case PdmDpiX:
        case PdmPhysicalDpiX:
            return qRound(m_image.dotsPerMeterX() * 0.0254);
        case PdmDpiY:
        case PdmPhysicalDpiY:
            return qRound(m_image.dotsPerMeterY() * 0.0254);
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            // Qt expects the ratio here as a scaled integer, so that fractions survive; this
            // stands for a ratio of 1.
            return int(devicePixelRatioFScale());
        }
        return 0;
    }

private:
    QImage m_image;
    mutable CheckingEngine m_engine;
};

// The raster drawing of a RasterSurface (one pixel a logical pixel), onto the device.
class CheckingSurface final : public PainterSurface
{
public:
    explicit CheckingSurface(QSize size)
        : PainterSurface(QSizeF(size))
        , m_device(size)
    { }

    // Destroying the painter ends it, and through the engine's end() the inner one, so the image
    // is finished before it is read. Drawing again afterwards would open a new painter on the same
    // image.
    const QImage &image()
    {
        m_painter.reset();
        return m_device.image();
    }

protected:
    // Made at the first drawing and then kept, so that pen, font and clip last from one call to
    // the next.
    QPainter *painter() override
    {
        if (!m_painter)
            m_painter = std::make_unique<QPainter>(&m_device);
        return m_painter.get();
    }

private:
    // Declared before the painter so that it is destroyed after it: a QPainter must end while its
    // device still exists.
    CheckingDevice m_device;
    std::unique_ptr<QPainter> m_painter;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const DataFileRead read = readDataFile(QByteArrayView(data, qsizetype(size)));
    if (!read.content)
        return 0;
    const DataFileContent &content = *read.content;
    ChartInputs inputs = ChartInputs::startupDefaults();
    // Assigns only the HerdInputs part; whatever else ChartInputs holds keeps its start-up
    // default.
    static_cast<HerdInputs &>(inputs) = content;
    // Inputs that fail this check end here as a normal result, not a finding.
    if (!chartInputsComplete(inputs))
        return 0;

    CheckingSurface surface(pictureInnerSize());
    RadarChart chart;
    chart.DrawChart(surface, inputs, {});
    const QByteArray bmp = encodeBmp(surface.image());
    // A BMP begins with "BM", and its file header of 14 bytes plus the info header of 40 make 54.
    // The size is tested first, so the two indexed bytes exist.
    if (bmp.size() < 54 || bmp[0] != 'B' || bmp[1] != 'M')
        std::abort();
    return 0;
}
