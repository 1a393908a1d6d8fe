#include "chartexport.h"

#include "files/filewriter.h"
#include "files/messages.h"

#include <QDir>
#include <QtEndian>

#include <cstring>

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

// One row of Format_RGB32 pixels as a bitmap row: blue, green, red a pixel, then zeros
// up to `stride` bytes. Eight pixels at a time go out as three 64-bit words, twice as
// fast as byte by byte; the bitmap is as large as the picture, so in a batch export
// this loop is a good part of a chart's cost.
void packBgrRow(const QRgb *line, quint32 width, uchar *out, quint32 stride)
{
    uchar *p = out;
    quint32 x = 0;
    for (; x + 8 <= width; x += 8, p += 24) {
        // The low three bytes of a pixel's value are its blue, green and red; the words
        // are stored little-endian so that the bytes come out in that order.
        const quint64 c0 = line[x] & 0xffffff;
        const quint64 c1 = line[x + 1] & 0xffffff;
        const quint64 c2 = line[x + 2] & 0xffffff;
        const quint64 c3 = line[x + 3] & 0xffffff;
        const quint64 c4 = line[x + 4] & 0xffffff;
        const quint64 c5 = line[x + 5] & 0xffffff;
        const quint64 c6 = line[x + 6] & 0xffffff;
        const quint64 c7 = line[x + 7] & 0xffffff;
        const quint64 w0 = qToLittleEndian(c0 | c1 << 24 | c2 << 48);
        const quint64 w1 = qToLittleEndian(c2 >> 16 | c3 << 8 | c4 << 32 | c5 << 56);
        const quint64 w2 = qToLittleEndian(c5 >> 8 | c6 << 16 | c7 << 40);
        std::memcpy(p, &w0, 8);
        std::memcpy(p + 8, &w1, 8);
        std::memcpy(p + 16, &w2, 8);
    }
    for (; x < width; ++x, p += 3) {
        const QRgb c = line[x];
        p[0] = uchar(c);
        p[1] = uchar(c >> 8);
        p[2] = uchar(c >> 16);
    }
    std::memset(p, 0, size_t(out + stride - p));
}

} // namespace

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

QString suggestedFileName(const QString &title, const QString &period, const QString &suffix)
{
    if (title.isEmpty())
        return QString();
    const QString base = period.isEmpty() ? title : title + QLatin1Char('_') + period;
    const QString extension = QLatin1Char('.') + suffix;
    qsizetype room = kLongestSuggestedName - extension.toUtf8().size();
    QString name;
    for (qsizetype i = 0; i < base.size(); ++i) {
        // A character of two code units is taken whole; a lone surrogate is no character.
        const bool pair = base[i].isHighSurrogate() && i + 1 < base.size() && base[i + 1].isLowSurrogate();
        QString character = pair ? base.mid(i, 2) : QString(base[i]);
        const char32_t c = pair ? QChar::surrogateToUcs4(base[i], base[i + 1]) : base[i].unicode();
        if (c == u'/' || QChar::category(c) == QChar::Other_Control || (!pair && base[i].isSurrogate())
            || (name.isEmpty() && c == u'.'))
            character = QStringLiteral("_");
        const qsizetype bytes = character.toUtf8().size();
        if (bytes > room)
            break;
        room -= bytes;
        name += character;
        i += pair ? 1 : 0;
    }
    return name + extension;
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
    out.reserve(qsizetype(offset) + qsizetype(pixelBytes));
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

    // The rows are written in place, bottom-up: appending byte by byte costs more
    // than drawing the chart.
    const qsizetype headerSize = out.size();
    out.resize(headerSize + qsizetype(pixelBytes));
    auto *row = reinterpret_cast<uchar *>(out.data()) + headerSize;
    for (int y = rgb.height() - 1; y >= 0; --y, row += stride)
        packBgrRow(reinterpret_cast<const QRgb *>(rgb.constScanLine(y)), width, row, stride);
    return out;
}

SaveResult saveImageBytes(const QString &path, const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return SaveResult::failed(noChartToSaveMessage(QDir::toNativeSeparators(path)));
    return SaveResult::of(writeFile(path, bytes));
}

SaveResult saveBmp(const QString &path, const QImage &image)
{
    return saveImageBytes(path, encodeBmp(image));
}

} // namespace velmorquin
