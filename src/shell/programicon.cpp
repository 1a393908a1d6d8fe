#include "programicon.h"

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
    registerArtwork();
    QIcon icon;
    for (int size : { 16, 32, 48, 64, 128, 256 })
        icon.addFile(QStringLiteral(":/velmorquin/icons/%1.png").arg(size), QSize(size, size));
    return icon;
}

QImage splashPicture()
{
    registerArtwork();
    return QImage(QStringLiteral(":/velmorquin/splash.jpg"));
}

} // namespace velmorquin
