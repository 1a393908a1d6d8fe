#include "controlstyle.h"

#include <QPainter>
#include <QStyleOption>
#include <QWidget>

namespace velmorquin {

namespace {

// The style's border is one pixel wide, with a second, lighter line inside it on frames.
constexpr int kButtonBorder = 1;
constexpr int kFrameBorder = 2;

} // namespace

void ControlStyle::drawPrimitive(
    PrimitiveElement element, const QStyleOption *option, QPainter *painter, const QWidget *widget) const
{
    // An option button centred on a box lower than itself reaches above its container;
    // its indicator is drawn low enough to stay whole.
    if (element == PE_IndicatorRadioButton && widget && widget->y() + option->rect.top() < 0) {
        QStyleOption lowered(*option);
        lowered.rect.translate(0, -(widget->y() + option->rect.top()));
        QProxyStyle::drawPrimitive(element, &lowered, painter, widget);
        return;
    }
    QProxyStyle::drawPrimitive(element, option, painter, widget);
    // A pressed button keeps the style's darker shade, so that a click shows.
    if (element == PE_PanelButtonCommand && !(option->state & State_Sunken)) {
        painter->fillRect(option->rect.adjusted(kButtonBorder, kButtonBorder, -kButtonBorder, -kButtonBorder),
            option->palette.button());
    } else if (element == PE_FrameGroupBox) {
        painter->fillRect(option->rect.adjusted(kFrameBorder, kFrameBorder, -kFrameBorder, -kFrameBorder),
            option->palette.window());
    }
}

} // namespace velmorquin
