/*
 * Keeps the chart in an off-screen raster image and copies that image to the screen inside a
 * sunken border. Callers draw through surface(), a Tracking object that passes each call to the
 * current RasterSurface and asks for a repaint where pixels change. A change of the inner size
 * replaces the raster, which drops both the drawing and the user scale, so the chart must then be
 * scaled and drawn again. The Tracking object itself lives as long as the box.
 */
#include "picturebox.h"

#include "chart/paintersurface.h"
#include "items/twips.h"

#include <QPainter>
#include <QResizeEvent>
#include <qdrawutil.h>

namespace velmorquin {

// Forwards to the image's surface, notes when a scale is set and asks for a repaint
// after every drawing, so the screen follows the image.
class PictureBox::Tracking final : public Surface
{
public:
    explicit Tracking(PictureBox &box)
        : m_box(box)
    { }

    void setScale(float x1, float y1, float x2, float y2) override
    {
        raster().setScale(x1, y1, x2, y2);
        // Read through scaleModeUserDefined(); only rebuildImage() resets it.
        m_box.m_userScale = true;
    }
    void clear() override
    {
        raster().clear();
        // update() merely schedules a paint, so a chart made of many calls is normally repainted
        // once, not after each line.
        m_box.update();
    }
    void setLineWidth(int pixels) override { raster().setLineWidth(pixels); }
    void setLineStyle(int style) override { raster().setLineStyle(style); }
    void setFillStyle(int style) override { raster().setFillStyle(style); }
    void setFillColor(quint32 color) override { raster().setFillColor(color); }
    void setTextColor(quint32 color) override { raster().setTextColor(color); }
    void setFontSize(double points) override { raster().setFontSize(points); }
    void setFontUnderline(bool on) override { raster().setFontUnderline(on); }
    // Reads m_raster directly because raster() is not const.
    float currentX() const override { return m_box.m_raster->currentX(); }
    float currentY() const override { return m_box.m_raster->currentY(); }
    void setCurrentPoint(float x, float y) override { raster().setCurrentPoint(x, y); }
    void line(float x1, float y1, float x2, float y2, quint32 color) override
    {
        raster().line(x1, y1, x2, y2, color);
        m_box.update();
    }
    void lineTo(float x2, float y2, quint32 color) override
    {
        raster().lineTo(x2, y2, color);
        m_box.update();
    }
    void circle(float x, float y, float r, quint32 color) override
    {
        raster().circle(x, y, r, color);
        m_box.update();
    }
    void print(const QString &text) override
    {
        raster().print(text);
        m_box.update();
    }
    void fillPolygon(const QList<QPointF> &points, quint32 color, double opacity) override
    {
        raster().fillPolygon(points, color, opacity);
        m_box.update();
    }
    QSizeF textSize(const QString &text) override { return raster().textSize(text); }

private:
    // Looks the raster up on every call. A reference stored once would dangle after
    // rebuildImage(), while this way a Surface taken from surface() survives a resize.
    RasterSurface &raster() { return *m_box.m_raster; }

    PictureBox &m_box;
};

// Tracking is created while m_raster is still null; that works because its constructor only stores
// the box. rebuildImage() must run before anything is drawn.
PictureBox::PictureBox(double logicalDpi, QWidget *parent)
    : QWidget(parent)
    , m_logicalDpi(logicalDpi)
    , m_surface(std::make_unique<Tracking>(*this))
{
    // paintEvent() covers the whole widget, so Qt need not erase the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    rebuildImage();
}

// Defined here because the unique_ptr members need the complete RasterSurface and Tracking types
// to delete them.
PictureBox::~PictureBox() = default;

Surface &PictureBox::surface()
{
    return *m_surface;
}

const QImage &PictureBox::image() const
{
    return m_raster->image();
}

void PictureBox::clear()
{
    m_surface->clear();
}

int PictureBox::widthTwips() const
{
    // Derived from whole pixels, so at 96 dpi the result is a multiple of 15 twips and can differ
    // from the value given to setSizeTwips().
    return int(std::lround(pxToTwips(width(), m_logicalDpi)));
}

int PictureBox::heightTwips() const
{
    return int(std::lround(pxToTwips(height(), m_logicalDpi)));
}

void PictureBox::setSizeTwips(int width, int height)
{
    resize(twipsToPx(width, m_logicalDpi), twipsToPx(height, m_logicalDpi));
}

QSize PictureBox::innerSize() const
{
    // At least one pixel each way, so that a box smaller than its border still gets a valid image.
    return QSize(std::max(1, width() - 2 * kPictureBorderPx), std::max(1, height() - 2 * kPictureBorderPx));
}

void PictureBox::rebuildImage()
{
    // The ratio of the screen the box is on, so a later change can draw at device
    // resolution while the chart keeps working in logical pixels.
    m_raster = std::make_unique<RasterSurface>(innerSize(), devicePixelRatioF(), m_logicalDpi);
    m_userScale = false;
    update();
}

void PictureBox::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Compared in logical pixels, since the image itself may hold more device pixels. A resize
    // event that leaves the inner size alone keeps the drawing.
    if (m_raster->image().deviceIndependentSize().toSize() != innerSize())
        rebuildImage();
}

void PictureBox::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    qDrawWinPanel(&painter, rect(), palette(), true);
    painter.drawImage(QPoint(kPictureBorderPx, kPictureBorderPx), m_raster->image());
}

} // namespace velmorquin
