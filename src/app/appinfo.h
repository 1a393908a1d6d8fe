#pragma once

#include "app/version.h"

#include <QString>

namespace velmorquin {

// The application title: message-box captions, the main window's caption, the data
// file's banner, and (in lower case) the names of the files beside the program.
inline QString applicationTitle()
{
    return QStringLiteral("Velmorquin");
}

// The folder, a "/" only when the folder does not already end in one, and the
// title in lower case with the extension: the settings and help files.
inline QString fileBesideProgram(const QString &folder, const QString &extension)
{
    QString path = folder;
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    return path + applicationTitle().toLower() + QLatin1Char('.') + extension;
}

} // namespace velmorquin
