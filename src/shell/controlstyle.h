#pragma once

#include <QProxyStyle>

namespace velmorquin {

// The window's own colours on top of the platform's style: push buttons and framed
// panels are filled with exactly their palette colour (Button and Window) inside the
// style's border, where the style would shade them; an option button's indicator stays
// inside the button's container. Set it on the controls concerned
// only: styles do not pass to children.
class ControlStyle final : public QProxyStyle
{
public:
    using QProxyStyle::QProxyStyle;

    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
        const QWidget *widget = nullptr) const override;
};

} // namespace velmorquin
