#include "programicon.h"

#include <QCoreApplication>
#include <QString>

// The resources live in a static library, so nothing would pull them into the program
// unless this registers them.
static void registerArtwork()
{
    static const bool registered = [] {
        Q_INIT_RESOURCE(velmorquin);
        return true;
    }();
    Q_UNUSED(registered);
}

namespace velmorquin {

QIcon programIcon()
{
    // Adding a file decodes it at once, so every window shares one icon; it goes with
    // the application, before the pixmaps' platform does. Windows need the small sizes
    // only: the desktop takes the large ones from the installed icon theme.
    static QIcon *icon = nullptr;
    if (!icon) {
        registerArtwork();
        icon = new QIcon;
        for (int size : { 16, 32, 48, 64 })
            icon->addFile(QStringLiteral(":/velmorquin/icons/%1.png").arg(size), QSize(size, size));
        qAddPostRoutine([] {
            delete icon;
            icon = nullptr;
        });
    }
    return *icon;
}

QImage splashPicture()
{
    registerArtwork();
    return QImage(QStringLiteral(":/velmorquin/splash.jpg"));
}

} // namespace velmorquin
