#pragma once

#include <QByteArrayView>
#include <QString>

#include <functional>

class QIODevice;

// The one way the program writes a file: the data file, the settings file and every
// chart, from the window and from the command line.
//
// - A new file, a regular file or a symlink to one is replaced through a new file in
//   the same folder and a rename, so that a reader finds the old file or the new one,
//   whole, however the process ends. The link stays; its target is replaced. A new
//   file gets 0666 less the umask; a replaced one keeps its mode, its access ACL and
//   extended attributes, and its owner and group where the process may set them. Its
//   permissions never grow.
// - Where the folder cannot take a new file, or would refuse the rename (append-only,
//   or sticky and someone else's), but the target may be written, the target is written
//   in place. That is not atomic, and a failure says so; content past the file size
//   limit is refused before the old file is touched.
// - A reader that leaves a pipe, or the file size limit, fails that one write with a
//   reason instead of ending the process.
// - Any other existing target is never replaced: a character device, or a FIFO that
//   has a reader, is written into; a FIFO without a reader, a socket, a block device
//   or a folder is refused at once.
namespace velmorquin {

struct WriteOptions
{
    // Wait for the disk before the rename. The window's saves do; the batch export
    // does not, since its charts can always be drawn again.
    bool sync = true;
    // "-" stands for standard output (the command line's single chart).
    bool dashIsStdout = false;
};

struct WriteResult
{
    enum class Failure {
        None,
        Refused, // the target is of a kind that is never written, or may not be written
        NotWritten, // the old file, if any, is as it was
        Incomplete, // written in place and failed part-way: the file may now be cut off
    };

    Failure failure = Failure::None;
    QString path; // as the caller gave it
    QString reason; // the system's reason, or why the target was refused; empty when ok

    bool ok() const { return failure == Failure::None; }
    // One Japanese sentence naming the file; empty when ok().
    QString sentence() const;
    // The sentence, a line break and the reason: for a message box.
    QString boxText() const;
    // The sentence, a blank and the reason: for one line on standard error.
    QString lineText() const;
};

// Writes `bytes` as the whole file at `path`.
WriteResult writeFile(const QString &path, QByteArrayView bytes, const WriteOptions &options = {});

// Lets `produce` write the file's content into a device; it returns false to abandon
// the file (the result is then NotWritten, or Incomplete for an in-place write, with
// the device's reason when the device failed). Nothing replaces the target unless
// `produce` returned true and every byte went out.
using WriteProducer = std::function<bool(QIODevice &out)>;
WriteResult writeFile(const QString &path, const WriteProducer &produce, const WriteOptions &options = {});

} // namespace velmorquin
