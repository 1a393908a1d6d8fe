#pragma once

#include "files/outputresult.h"

#include <QByteArray>
#include <QImage>
#include <QString>

namespace velmorquin {

// The name a file is saved under: "." and the suffix are appended unless the name
// already ends in exactly them (case-sensitive; a name shorter than the extension is
// compared whole). The empty name, a cancelled dialog, stays empty.
QString fileNameWithSuffix(const QString &chosen, const QString &suffix);
inline QString bmpFileName(const QString &chosen)
{
    return fileNameWithSuffix(chosen, QStringLiteral("bmp"));
}

// The longest name a save dialog suggests, extension included, in UTF-8 bytes: well
// inside the 255 bytes a Linux file system allows.
inline constexpr qsizetype kLongestSuggestedName = 200;

// The name a save dialog suggests for the chart's `title` and, for a herd of a table,
// graph 1's `period` ("あおば牧場_2025.pdf"): "/" and control characters become "_", and
// so does a leading "."; blanks stay. Cut at a character's boundary so that the name
// with ".suffix" is at most kLongestSuggestedName bytes. Empty for an empty title.
QString suggestedFileName(const QString &title, const QString &period, const QString &suffix);

// A Windows bitmap of the image at its pixel size: BITMAPFILEHEADER and
// BITMAPINFOHEADER, 24 bits a pixel, uncompressed, rows bottom-up and padded to four
// bytes, the resolution taken from the image's dots per metre. Empty for a null image.
QByteArray encodeBmp(const QImage &image);

// Writes the bytes of an image file through the program's file writer (see
// files/filewriter.h), replacing an existing file without a question. The error is
// the writer's text for a message box.
SaveResult saveImageBytes(const QString &path, const QByteArray &bytes);
SaveResult saveBmp(const QString &path, const QImage &image);

} // namespace velmorquin
