/*
 * Reads a whole regular file into memory under a size cap and returns failures as a value.
 * readWholeFile opens the path first and then asks the descriptor for kind and size, so both
 * checks apply to the very file that is read. The loop then trusts only what read returns, and
 * sentence() turns the stored failure and path into the message.
 */
#include "filereader.h"

#include "files/messages.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace velmorquin {

namespace {

QString kindOf(mode_t mode)
{
    if (S_ISDIR(mode))
        return folderReason();
    if (S_ISFIFO(mode))
        return pipeReason();
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return deviceReason();
    return notRegularReason();
}

ReadResult failed(const QString &path, ReadResult::Failure failure, int errnum)
{
    return ReadResult{ failure, path, systemReason(errnum), {} };
}

} // namespace

QString ReadResult::sentence() const
{
    const QString name = QDir::toNativeSeparators(path);
    switch (failure) {
    case Failure::None:
        return QString();
    case Failure::OpenFailed:
        return fileNotOpenedMessage(name);
    case Failure::NotRegular:
        return notRegularToReadMessage(name);
    case Failure::TooLarge:
        return tooLargeToReadMessage(name, kLargestReadFile >> 20);
    case Failure::ReadFailed:
        return fileNotReadMessage(name);
    }
    return QString();
}

ReadResult readWholeFile(const QString &path, qint64 largest)
{
    // O_NONBLOCK: opening a FIFO without a writer would otherwise wait for one.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return failed(path, ReadResult::Failure::OpenFailed, errno);
    // Runs on every return below, after the result is built, so close cannot change the errno
    // being reported.
    const auto closing = qScopeGuard([fd] { ::close(fd); });

    struct stat st = {};
    if (::fstat(fd, &st) != 0)
        return failed(path, ReadResult::Failure::ReadFailed, errno);
    if (!S_ISREG(st.st_mode)) {
        ReadResult refused{ ReadResult::Failure::NotRegular, path, {}, {} };
        refused.reason = kindOf(st.st_mode);
        return refused;
    }
    if (st.st_size > largest) {
        ReadResult refused{ ReadResult::Failure::TooLarge, path, {}, {} };
        refused.reason = fileSizeReason(qint64(st.st_size));
        return refused;
    }

    // The size is a hint: the file may grow or shrink while it is read.
    QByteArray bytes(qsizetype(st.st_size) + 1, Qt::Uninitialized);
    // The extra byte above lets the end show without growing: a 10-byte file gets 11, and once 10
    // are filled the next read returns 0.
    qsizetype filled = 0;
    for (;;) {
        if (filled == bytes.size()) {
            // The buffer stops growing at largest + 1, so filling it that far proves the file is
            // too long.
            if (filled > largest) {
                ReadResult refused{ ReadResult::Failure::TooLarge, path, {}, {} };
                refused.reason = beyondSizeReason(largest);
                return refused;
            }
            // A full 11-byte buffer grows to 4118, unless the cap is lower.
            bytes.resize(std::min<qsizetype>(qsizetype(largest) + 1, filled * 2 + 4096));
        }
        const ssize_t n = ::read(fd, bytes.data() + filled, size_t(bytes.size() - filled));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return failed(path, ReadResult::Failure::ReadFailed, errno);
        if (n == 0)
            break;
        filled += n;
    }
    // Drops the unfilled tail, which was never initialized.
    bytes.truncate(filled);
    return ReadResult{ ReadResult::Failure::None, path, {}, bytes };
}

} // namespace velmorquin
