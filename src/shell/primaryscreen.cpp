/*
 * Converts the primary screen's pixel size to twips at its logical dpi, giving an invalid QSizeF
 * when Qt reports no screen.
 */
#include "primaryscreen.h"

#include "items/twips.h"

#include <QGuiApplication>
#include <QScreen>

namespace velmorquin {

QSizeF primaryScreenTwips()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return QSizeF();
    const QSize size = screen->geometry().size();
    const double dpi = screen->logicalDotsPerInch();
    return QSizeF(pxToTwips(size.width(), dpi), pxToTwips(size.height(), dpi));
}

} // namespace velmorquin
