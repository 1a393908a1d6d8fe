#pragma once

#include "files/chartexport.h"
#include "files/datafile.h"
#include "files/filewriter.h"
#include "files/settingsfile.h"
#include "items/itemtable.h"

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QString>

// The two versions of each kind of file that the killed-save test alternates between.
// Each is big enough that a save takes long enough to be caught in the middle, and the
// two differ from their first bytes on, so that a mix of both is never mistaken for either.
namespace velmorquin::savevariants {

// BatchChart is a chart as the batch export writes it: without waiting for the disk.
enum class Kind { DataFile, Bmp, Settings, BatchChart };

inline DataFileContent dataContent(int variant)
{
    DataFileContent c;
    c.dataSets[1].on = true;
    // A long title makes a file of over a hundred kilobytes.
    c.title = QString(1 << 16, variant ? QChar(u'題') : QChar(u'表'));
    c.dataSets[0].legend = QStringLiteral("本年%1").arg(variant);
    c.dataSets[1].legend = QStringLiteral("前年%1").arg(variant);
    for (int i = 0; i < kItemCount; ++i) {
        c.dataSets[0].values[i] = QString::number(100 + 10 * i + variant);
        c.dataSets[1].values[i] = QString::number(200 + 10 * i + variant);
    }
    return c;
}

inline QImage image(int variant)
{
    QImage img(1600, 1600, QImage::Format_RGB32);
    // The default resolution depends on whether an application object exists; the
    // child has none.
    img.setDotsPerMeterX(3780);
    img.setDotsPerMeterY(3780);
    img.fill(variant ? QColor(0x20, 0x60, 0xC0) : QColor(0xF0, 0xE0, 0x10));
    return img;
}

inline WindowPosition position(int variant)
{
    return { float(1200 + 15 * variant), float(900 + 15 * variant) };
}

// The whole file as a complete save of `variant` leaves it.
inline QByteArray bytes(Kind kind, int variant)
{
    switch (kind) {
    case Kind::DataFile:
        return encodeDataFile(dataContent(variant)).bytes;
    case Kind::Bmp:
    case Kind::BatchChart:
        return encodeBmp(image(variant));
    case Kind::Settings:
        return settingsBytes(position(variant));
    }
    return {};
}

struct Outcome
{
    bool ok = false;
    QString error; // what the save function reported
};

// Saves `variant` through the program's own save function for the kind.
inline Outcome save(Kind kind, const QString &path, int variant)
{
    switch (kind) {
    case Kind::DataFile: {
        const DataFileStatus status = saveDataFile(path, dataContent(variant));
        return { status.ok(), status.ok() ? QString() : status.message() + QLatin1Char(' ') + status.detail };
    }
    case Kind::Bmp: {
        const SaveResult result = saveBmp(path, image(variant));
        return { result.ok(), result.error };
    }
    case Kind::Settings: {
        QString error;
        const bool ok = writeSettingsFile(path, position(variant), &error);
        return { ok, error };
    }
    case Kind::BatchChart: {
        WriteOptions options;
        options.sync = false;
        const WriteResult result = writeFile(path, encodeBmp(image(variant)), options);
        return { result.ok(), result.lineText() };
    }
    }
    return {};
}

} // namespace velmorquin::savevariants
