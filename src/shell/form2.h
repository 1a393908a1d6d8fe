#pragma once

#include "shell/splashhold.h"

#include <QImage>
#include <QWidget>

namespace velmorquin {

// The window size for a splash picture of `picture` pixels: the picture's size as
// HIMETRIC whole numbers, then twips, then pixels, all at `logicalDpi`, so that the
// borderless window is exactly as large as its picture.
QSize splashWindowSize(QSize picture, double logicalDpi);

// The splash: the title picture in a borderless window in the middle of the primary
// screen while the main window is prepared. It takes no input.
class Form2 : public QWidget
{
    Q_OBJECT

public:
    explicit Form2(QWidget *parent = nullptr);

    // Shows the splash and paints it at once: start-up handles no events until it ends,
    // so nothing else would put the picture on the screen.
    void showAndPaint();
    // Holds the splash for just over one second more, then closes it.
    void unload(HoldClock &clock = steadyHoldClock());

    const QImage &picture() const { return m_picture; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QImage m_picture;
};

} // namespace velmorquin
