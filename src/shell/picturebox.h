#pragma once

#include "chart/picturesize.h"
#include "chart/surface.h"

#include <QImage>
#include <QWidget>

#include <memory>

namespace velmorquin {

class RasterSurface;

// The chart picture: a white box with a sunken two-pixel border around a persistent
// image of its inner area. Everything drawn through surface() goes into that image,
// which stays until clear() and is what the screen, the BMP file and the printer show.
class PictureBox : public QWidget
{
    Q_OBJECT

public:
    explicit PictureBox(double logicalDpi, QWidget *parent = nullptr);
    ~PictureBox() override;

    // The drawing surface over the image, in the user scale once one is set.
    Surface &surface();
    // The image with every drawing since the last clear; its logical size is the
    // inner size.
    const QImage &image() const;
    void clear();

    // The outer size in twips, border included. Changing it starts a new, empty image.
    int widthTwips() const;
    int heightTwips() const;
    void setSizeTwips(int width, int height);

    // True once a scale has been set; it stays so, as clearing keeps the scale.
    bool scaleModeUserDefined() const { return m_userScale; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    class Tracking;

    QSize innerSize() const;
    void rebuildImage();

    double m_logicalDpi;
    bool m_userScale = false;
    std::unique_ptr<RasterSurface> m_raster;
    std::unique_ptr<Tracking> m_surface;
};

} // namespace velmorquin
