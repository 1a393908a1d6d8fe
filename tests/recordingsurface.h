#pragma once

#include "chart/surface.h"

#include <QList>
#include <QString>

// A surface that only records what is drawn, with the state in force at each drawing,
// so that tests can check the chart's geometry exactly.
class RecordingSurface final : public velmorquin::Surface
{
public:
    struct Op
    {
        enum Kind { Clear, Line, Circle, Print, Polygon } kind;
        float x1 = 0, y1 = 0, x2 = 0, y2 = 0; // line ends; circle centre and radius in x1, y1, x2
        quint32 color = 0; // line/circle colour, or text colour for prints
        QString text;
        QList<QPointF> points; // polygon vertices
        double opacity = 1; // polygon fill
        int lineStyle = 0; // Surface::LineStyle: Solid, Dashed, Dotted or DashDot
        int lineWidth = 0;
        int fillStyle = 0;
        quint32 fillColor = 0;
        double fontSize = 0;
        bool underline = false;

        bool operator==(const Op &) const = default;
    };

    void setScale(float x1, float y1, float x2, float y2) override { scale = { x1, y1, x2, y2 }; }
    void clear() override { ops.append(make(Op::Clear)); }
    void setLineWidth(int pixels) override { m_lineWidth = pixels; }
    void setLineStyle(int style) override
    {
        // A style the painter surface has no pen for would draw as solid there unseen.
        if (style != Solid && style != Dashed && style != Dotted && style != DashDot)
            qFatal("line style %d is none of solid, dashed, dotted and dash-dot", style);
        m_lineStyle = style;
    }
    void setFillStyle(int style) override { m_fillStyle = style; }
    void setFillColor(quint32 color) override { m_fillColor = color; }
    void setTextColor(quint32 color) override { m_textColor = color; }
    void setFontSize(double points) override { m_fontSize = points; }
    void setFontUnderline(bool on) override { m_underline = on; }
    float currentX() const override { return m_x; }
    float currentY() const override { return m_y; }
    void setCurrentPoint(float x, float y) override
    {
        m_x = x;
        m_y = y;
    }
    void line(float x1, float y1, float x2, float y2, quint32 color) override
    {
        Op op = make(Op::Line);
        op.x1 = x1;
        op.y1 = y1;
        op.x2 = x2;
        op.y2 = y2;
        op.color = color;
        ops.append(op);
        m_x = x2;
        m_y = y2;
    }
    void lineTo(float x2, float y2, quint32 color) override { line(m_x, m_y, x2, y2, color); }
    void circle(float x, float y, float r, quint32 color) override
    {
        Op op = make(Op::Circle);
        op.x1 = x;
        op.y1 = y;
        op.x2 = r;
        op.color = color;
        ops.append(op);
        m_x = x;
        m_y = y;
    }
    void print(const QString &text) override
    {
        Op op = make(Op::Print);
        op.x1 = m_x;
        op.y1 = m_y;
        op.text = text;
        op.color = m_textColor;
        ops.append(op);
        m_x = scale[0];
        m_y -= 0.25F; // any line height; callers rely on nothing after a print
    }

    void fillPolygon(const QList<QPointF> &points, quint32 color, double opacity) override
    {
        Op op = make(Op::Polygon);
        op.points = points;
        op.color = color;
        op.opacity = opacity;
        ops.append(op);
    }
    // Each character 0.1 wide and the line 0.25 high at 12 points, in proportion at
    // other sizes, so that tests can place label boxes by hand.
    QSizeF textSize(const QString &text) override
    {
        return { 0.1 * double(text.size()) * m_fontSize / 12.0, 0.25 * m_fontSize / 12.0 };
    }

    QList<Op> ofKind(Op::Kind kind) const
    {
        QList<Op> out;
        for (const Op &op : ops) {
            if (op.kind == kind)
                out.append(op);
        }
        return out;
    }

    QList<Op> ops;
    std::array<float, 4> scale{};

private:
    Op make(Op::Kind kind) const
    {
        Op op;
        op.kind = kind;
        op.lineStyle = m_lineStyle;
        op.lineWidth = m_lineWidth;
        op.fillStyle = m_fillStyle;
        op.fillColor = m_fillColor;
        op.fontSize = m_fontSize;
        op.underline = m_underline;
        return op;
    }

    float m_x = 0, m_y = 0;
    int m_lineWidth = 1;
    int m_lineStyle = 0;
    int m_fillStyle = 1;
    quint32 m_fillColor = 0;
    quint32 m_textColor = 0;
    double m_fontSize = 12;
    bool m_underline = false;
};
