#include "chartexport.h"

#include <QDir>
#include <QSaveFile>

namespace velmorquin {

namespace {

constexpr int kFileHeaderSize = 14;
constexpr int kInfoHeaderSize = 40;
constexpr int kBitsPerPixel = 24;
constexpr quint32 kBiRgb = 0; // uncompressed

void put16(QByteArray &out, quint16 v)
{
    out.append(char(v & 0xff));
    out.append(char(v >> 8));
}

void put32(QByteArray &out, quint32 v)
{
    for (int shift = 0; shift < 32; shift += 8)
        out.append(char((v >> shift) & 0xff));
}

QString writeError(const QString &path, const QString &reason)
{
    return QStringLiteral("Cannot write %1: %2").arg(QDir::toNativeSeparators(path), reason);
}

} // namespace

QString imageSaveFilter(const QString &suffix)
{
    return QStringLiteral("%1 Files(*.%2)|*.%2|All Files(*.*)|*.*").arg(suffix.toUpper(), suffix);
}

QString fileNameWithSuffix(const QString &chosen, const QString &suffix)
{
    if (chosen.isEmpty())
        return chosen;
    const QString extension = QLatin1Char('.') + suffix;
    // right() gives the whole text when it is shorter than the extension.
    if (chosen.right(extension.size()) == extension)
        return chosen;
    return chosen + extension;
}

QByteArray encodeBmp(const QImage &image)
{
    if (image.isNull())
        return {};
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    const quint32 width = quint32(rgb.width());
    const quint32 height = quint32(rgb.height());
    const quint32 stride = (width * 3 + 3) / 4 * 4;
    const quint32 pixelBytes = stride * height;
    const quint32 offset = kFileHeaderSize + kInfoHeaderSize;

    QByteArray out;
    out.reserve(qsizetype(offset + pixelBytes));
    out.append("BM", 2);
    put32(out, offset + pixelBytes);
    put32(out, 0); // two reserved words
    put32(out, offset);

    put32(out, kInfoHeaderSize);
    put32(out, width);
    put32(out, height); // positive: the rows run bottom-up
    put16(out, 1); // planes
    put16(out, kBitsPerPixel);
    put32(out, kBiRgb);
    put32(out, pixelBytes);
    put32(out, quint32(rgb.dotsPerMeterX()));
    put32(out, quint32(rgb.dotsPerMeterY()));
    put32(out, 0); // colours used: none, there is no palette
    put32(out, 0); // important colours: all

    for (int y = rgb.height() - 1; y >= 0; --y) {
        const auto *line = reinterpret_cast<const QRgb *>(rgb.constScanLine(y));
        for (quint32 x = 0; x < width; ++x) {
            out.append(char(qBlue(line[x])));
            out.append(char(qGreen(line[x])));
            out.append(char(qRed(line[x])));
        }
        for (quint32 pad = width * 3; pad < stride; ++pad)
            out.append('\0');
    }
    return out;
}

SaveResult saveImageBytes(const QString &path, const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return { writeError(path, QStringLiteral("the picture is empty")) };
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return { writeError(path, file.errorString()) };
    if (file.write(bytes) != bytes.size()) {
        const QString reason = file.errorString();
        file.cancelWriting();
        return { writeError(path, reason) };
    }
    if (!file.commit())
        return { writeError(path, file.errorString()) };
    return {};
}

SaveResult saveBmp(const QString &path, const QImage &image)
{
    return saveImageBytes(path, encodeBmp(image));
}

} // namespace velmorquin
