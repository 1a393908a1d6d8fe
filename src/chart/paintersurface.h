#pragma once

#include "surface.h"

#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <QImage>
#include <QPointF>
#include <QSizeF>

#include <deque>
#include <memory>

class QPainter;

namespace velmorquin {

// The start of `text` that reaches `width` pixels (of `font`) to the right of where it
// is drawn, ended at a character boundary; the whole of a short text. What follows
// could not show, so the part is drawn exactly as the whole text's start would be,
// and a megabyte text costs what a line of it does.
QString reachingPart(const QString &text, const QFont &font, double width);

// The surface drawn with QPainter on an area of `size` logical pixels whose top-left
// corner is the painter's origin. Lines and circle outlines are drawn without
// anti-aliasing and on whole device pixels, as a picture box draws them; text is
// anti-aliased. Coordinates that lie far outside the picture, or are infinite, are
// clipped before they reach the painter.
class PainterSurface : public Surface
{
public:
    // A text drawn once onto a transparent image in its colour, then copied onto the
    // picture wherever it is printed again. Shaping the text is most of the chart's
    // cost, and it takes the font lock, which parallel export would queue on.
    struct TextImage
    {
        QImage image;
        QPointF offset; // from the line box's top-left corner to the image's
        double reach; // how far right of the line's start the image is whole
    };

    // `pixelGrid` is the number of device pixels per logical pixel that points are
    // snapped to (the device pixel ratio); 0 draws at the exact position, for
    // vector devices.
    explicit PainterSurface(QSizeF size, double pixelGrid = 1.0, double logicalDpi = 96.0);

    void setScale(float x1, float y1, float x2, float y2) override;
    void clear() override;
    void setLineWidth(int pixels) override;
    void setLineStyle(int style) override;
    void setFillStyle(int style) override;
    void setFillColor(quint32 color) override;
    void setTextColor(quint32 color) override;
    void setFontSize(double points) override;
    void setFontUnderline(bool on) override;
    float currentX() const override { return m_currentX; }
    float currentY() const override { return m_currentY; }
    void setCurrentPoint(float x, float y) override;
    void line(float x1, float y1, float x2, float y2, quint32 color) override;
    void lineTo(float x2, float y2, quint32 color) override;
    void circle(float x, float y, float r, quint32 color) override;
    void print(const QString &text) override;
    void fillPolygon(const QList<QPointF> &points, quint32 color, double opacity) override;
    QSizeF textSize(const QString &text) override;

    QSizeF size() const { return m_size; }

    // Forgets the font metrics and text images that all surfaces of the process share,
    // so that the next surface draws every text itself.
    static void forgetSharedTexts();

    // Maps a point in the user scale to logical pixels (not snapped, not clipped).
    QPointF toPixels(double x, double y) const;

protected:
    // The painter to draw with, active on the device; called before every drawing.
    virtual QPainter *painter() = 0;

private:
    // Every font this surface has used, kept so that switching between the chart's
    // few sizes never looks a font up again (that lookup takes a process-wide lock).
    struct CachedFont
    {
        double points;
        bool underline;
        QFont font;
        double ascent; // metrics read once: every read takes that lock too
        double height;
        QString textKey; // the start of the key of each text image in this font
    };
    // The text's image, whole at least `reach` pixels right of where the line starts.
    const TextImage &textImage(const CachedFont &font, const QString &text, quint32 color, double reach);

    bool isVector() const { return m_pixelGrid <= 0; }
    QPointF snap(QPointF p) const;
    const CachedFont &font();

    QSizeF m_size;
    double m_pixelGrid;
    double m_logicalDpi;

    float m_scaleLeft = 0;
    float m_scaleTop = 0;
    float m_scaleRight = 0;
    float m_scaleBottom = 0;
    bool m_hasScale = false;

    float m_currentX = 0;
    float m_currentY = 0;
    int m_lineWidth = 1;
    int m_lineStyle = Solid;
    int m_fillStyle = FillTransparent;
    quint32 m_fillColor = 0;
    quint32 m_textColor = 0;
    double m_fontPoints = 12;
    bool m_underline = false;

    std::deque<CachedFont> m_fonts; // grows without moving its elements
    QHash<QString, TextImage> m_textImages;
    const CachedFont *m_font = nullptr;
};

// The persistent image of the chart picture: every drawing goes into one QImage that
// stays until clear(). The image's pixel size is the logical size times the device
// pixel ratio.
class RasterSurface final : public PainterSurface
{
public:
    explicit RasterSurface(QSize logicalSize, qreal devicePixelRatio = 1.0, double logicalDpi = 96.0);
    ~RasterSurface() override;
    RasterSurface(const RasterSurface &) = delete;
    RasterSurface &operator=(const RasterSurface &) = delete;

    // The image with every drawing so far.
    const QImage &image();

protected:
    QPainter *painter() override;

private:
    void endPainting();

    QImage m_image;
    std::unique_ptr<QPainter> m_painter;
};

// The surface over a painter that someone else opened on a vector or print device.
class DeviceSurface final : public PainterSurface
{
public:
    DeviceSurface(QPainter &painter, QSizeF logicalSize, double logicalDpi = 96.0);

protected:
    QPainter *painter() override { return &m_painter; }

private:
    QPainter &m_painter;
};

} // namespace velmorquin
