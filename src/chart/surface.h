#pragma once

#include <QList>
#include <QPointF>
#include <QSizeF>
#include <QString>
#include <QtGlobal>

namespace velmorquin {

// The drawing surface of the chart picture. Chart code talks only to this interface,
// so one drawing serves the screen, the image files, the printer and the tests.
// Coordinates are in the user scale; colours are 0x00BBGGRR numbers.
class Surface
{
public:
    enum LineStyle { Solid = 0, Dashed = 1, Dotted = 2, DashDot = 3 };
    enum FillStyle { FillSolid = 0, FillTransparent = 1 };

    virtual ~Surface() = default;

    // Maps the picture's interior so that its left edge is x1, top y1, right x2 and
    // bottom y2; with y1 > y2 the y axis points up.
    virtual void setScale(float x1, float y1, float x2, float y2) = 0;
    // Erases the whole image to the background colour.
    virtual void clear() = 0;

    virtual void setLineWidth(int pixels) = 0;
    virtual void setLineStyle(int style) = 0;
    virtual void setFillStyle(int style) = 0;
    virtual void setFillColor(quint32 color) = 0;
    virtual void setTextColor(quint32 color) = 0;
    virtual void setFontSize(double points) = 0;
    virtual void setFontUnderline(bool on) = 0;

    virtual float currentX() const = 0;
    virtual float currentY() const = 0;
    virtual void setCurrentPoint(float x, float y) = 0;

    // Both forms leave the current point at (x2, y2).
    virtual void line(float x1, float y1, float x2, float y2, quint32 color) = 0;
    virtual void lineTo(float x2, float y2, quint32 color) = 0;
    // Outline in the colour with the current width and style, filled with the fill
    // colour when the fill style is solid; r is in x-axis units. Leaves the current
    // point at the centre.
    virtual void circle(float x, float y, float r, quint32 color) = 0;
    // Draws the text with the top-left corner of its line box at the current point,
    // without a background. Afterwards the current point is at the left edge of the
    // scale, one text line lower, as a line printer would leave it.
    virtual void print(const QString &text) = 0;

    // Fills the polygon through `points` with the colour, without an outline, laid over
    // what is drawn with `opacity` (1 covers it, less lets it show through). Leaves the
    // current point alone.
    virtual void fillPolygon(const QList<QPointF> &points, quint32 color, double opacity) = 0;
    // The width and height of the line box print() would draw `text` in with the
    // current font, in user-scale units, both positive.
    virtual QSizeF textSize(const QString &text) = 0;
};

} // namespace velmorquin
