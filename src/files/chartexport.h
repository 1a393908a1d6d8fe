#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

namespace velmorquin {

// The save dialog's filter list for the chart: BMP files first, then all files.
inline QString bmpSaveFilter()
{
    return QStringLiteral("BMP Files(*.bmp)|*.bmp|All Files(*.*)|*.*");
}

// The name the image is saved under: ".bmp" is appended unless the name already ends
// in exactly ".bmp" (case-sensitive; a name shorter than four characters is compared
// whole). The empty name, a cancelled dialog, stays empty.
QString bmpFileName(const QString &chosen);

// A Windows bitmap of the image at its pixel size: BITMAPFILEHEADER and
// BITMAPINFOHEADER, 24 bits a pixel, uncompressed, rows bottom-up and padded to four
// bytes, the resolution taken from the image's dots per metre. Empty for a null image.
QByteArray encodeBmp(const QImage &image);

struct SaveResult
{
    QString error; // names the file; empty when the file was written
    bool ok() const { return error.isEmpty(); }
};

// Writes the bytes of an image file through QSaveFile, replacing an existing file
// without a question; a write that fails leaves the earlier file as it was.
SaveResult saveImageBytes(const QString &path, const QByteArray &bytes);
SaveResult saveBmp(const QString &path, const QImage &image);

} // namespace velmorquin
