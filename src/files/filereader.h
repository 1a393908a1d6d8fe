#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// The one way the program reads a file it was given: the data file and the settings
// file. It never waits: what is not a regular file is refused before a byte is read,
// and so is a file larger than any such file could be.
namespace velmorquin {

// Far above any real data or settings file (they are kilobytes), and low enough that an
// export of a data file this large peaks under 100 MB: it is held as bytes and as text
// (two bytes a character) at once. It still takes a file whose seventeen boxes each hold
// the window's longest text in any encoding.
constexpr qint64 kLargestReadFile = qint64(16) << 20;

struct ReadResult
{
    enum class Failure {
        None,
        OpenFailed, // the file is not there or may not be read
        NotRegular, // a folder, a FIFO, a device or a socket
        TooLarge, // more than kLargestReadFile bytes
        ReadFailed, // it opened but a read failed
    };

    Failure failure = Failure::None;
    QString path;
    QString reason; // the system's reason; empty when ok
    QByteArray bytes; // the whole file when ok

    bool ok() const { return failure == Failure::None; }
    // One Japanese sentence naming the file; empty when ok().
    QString sentence() const;
};

ReadResult readWholeFile(const QString &path, qint64 largest = kLargestReadFile);

} // namespace velmorquin
