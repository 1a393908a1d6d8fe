#include "filewriter.h"

#include "files/messages.h"

#include <QDir>
#include <QFile>
#include <QIODevice>
#include <QRandomGenerator>

#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <mutex>

namespace velmorquin {

namespace {

// A file descriptor as a device, keeping the errno of a failed write for the message.
class FdDevice : public QIODevice
{
public:
    explicit FdDevice(int fd)
        : m_fd(fd)
    {
        open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    }

    bool isSequential() const override { return true; }
    int failure() const { return m_errno; }
    qint64 written() const { return m_written; }

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *data, qint64 size) override
    {
        qint64 done = 0;
        while (done < size) {
            const ssize_t n = ::write(m_fd, data + done, size_t(size - done));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                // A write that takes nothing without an error is a full device.
                m_errno = n < 0 ? errno : ENOSPC;
                setErrorString(systemReason(m_errno));
                return -1;
            }
            done += n;
            m_written += n;
        }
        return done;
    }

private:
    int m_fd;
    int m_errno = 0;
    qint64 m_written = 0;
};

// Temporary names that a SIGINT or SIGTERM must take away before the process ends.
// Slots, not a container: the handler may only read plain memory.
struct TempSlot
{
    std::atomic<bool> claimed{ false };
    std::atomic<bool> live{ false };
    char name[PATH_MAX] = {};
};
constexpr int kTempSlots = 256;
TempSlot g_tempSlots[kTempSlots];
struct sigaction g_previous[2];
constexpr int kCleanedSignals[2] = { SIGINT, SIGTERM };

// Set by the handler before it looks at the slots; a thread that is about to make a
// temporary file then waits for the end instead, so that no file appears behind the
// handler's back.
std::atomic<bool> g_dying{ false };
// Threads between choosing a temporary name and making the file.
std::atomic<int> g_creating{ 0 };
thread_local bool t_creating = false;

extern "C" void removeTempsAndDie(int sig)
{
    g_dying.store(true);
    // A thread that is making its file finishes it, so that it can be removed; this
    // thread, if it was doing so itself, will not go on.
    while (g_creating.load() > (t_creating ? 1 : 0)) { }
    for (TempSlot &slot : g_tempSlots) {
        if (slot.live.load(std::memory_order_acquire))
            ::unlink(slot.name);
    }
    // Then whatever was there before, usually the default: the process ends by the
    // signal as it would have without us, before any other thread can go on.
    for (int i = 0; i < 2; ++i) {
        if (kCleanedSignals[i] == sig)
            ::sigaction(sig, &g_previous[i], nullptr);
    }
    sigset_t self;
    sigemptyset(&self);
    sigaddset(&self, sig);
    ::pthread_sigmask(SIG_UNBLOCK, &self, nullptr);
    ::raise(sig);
}

// Marks the making of one temporary file, from its name to the file, for the handler.
class Creating
{
public:
    Creating()
    {
        g_creating.fetch_add(1);
        t_creating = true;
        // The handler is removing what is there and the process is about to end.
        if (g_dying.load()) {
            t_creating = false;
            g_creating.fetch_sub(1);
            for (;;)
                ::pause();
        }
    }
    ~Creating()
    {
        t_creating = false;
        g_creating.fetch_sub(1);
    }
    Creating(const Creating &) = delete;
    Creating &operator=(const Creating &) = delete;
};

void installCleanup()
{
    static std::once_flag once;
    std::call_once(once, [] {
        for (int i = 0; i < 2; ++i) {
            struct sigaction previous = {};
            ::sigaction(kCleanedSignals[i], nullptr, &previous);
            // A signal that is ignored ends nothing; one that the program handles
            // itself is its own business.
            if (previous.sa_handler != SIG_DFL)
                continue;
            g_previous[i] = previous;
            struct sigaction action = {};
            action.sa_handler = removeTempsAndDie;
            sigemptyset(&action.sa_mask);
            for (const int other : kCleanedSignals)
                sigaddset(&action.sa_mask, other);
            ::sigaction(kCleanedSignals[i], &action, nullptr);
        }
    });
}

// A temporary name held for the signal handler for as long as this lives.
class TempName
{
public:
    explicit TempName(const QByteArray &name)
        : m_name(name)
    {
        installCleanup();
        if (name.size() >= PATH_MAX)
            return;
        for (TempSlot &slot : g_tempSlots) {
            bool expected = false;
            if (slot.claimed.compare_exchange_strong(expected, true)) {
                std::memcpy(slot.name, name.constData(), size_t(name.size()) + 1);
                slot.live.store(true, std::memory_order_release);
                m_slot = &slot;
                return;
            }
        }
    }
    ~TempName() { release(); }
    TempName(const TempName &) = delete;
    TempName &operator=(const TempName &) = delete;

    const char *name() const { return m_name.constData(); }
    // Once the name is gone (renamed or removed) the handler must not remove it.
    void release()
    {
        if (!m_slot)
            return;
        m_slot->live.store(false, std::memory_order_release);
        m_slot->claimed.store(false, std::memory_order_release);
        m_slot = nullptr;
    }

private:
    QByteArray m_name;
    TempSlot *m_slot = nullptr;
};

class Fd
{
public:
    explicit Fd(int fd = -1)
        : m_fd(fd)
    { }
    ~Fd()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Fd(const Fd &) = delete;
    Fd &operator=(const Fd &) = delete;

    int get() const { return m_fd; }
    // Closes now, so that a deferred write error (on a network file system) is seen.
    int close()
    {
        const int result = ::close(m_fd);
        m_fd = -1;
        return result;
    }

private:
    int m_fd;
};

WriteResult result(const QString &path, WriteResult::Failure failure, const QString &reason)
{
    return WriteResult{ failure, path, reason.isEmpty() ? systemReason(0) : reason };
}

WriteResult failed(const QString &path, int errnum)
{
    return result(path, WriteResult::Failure::NotWritten, systemReason(errnum));
}

QByteArray folderOf(const QByteArray &file)
{
    const qsizetype slash = file.lastIndexOf('/');
    if (slash < 0)
        return QByteArrayLiteral(".");
    return slash == 0 ? QByteArrayLiteral("/") : file.left(slash);
}

// The file a path finally names: symlinks are followed so that the link stays and its
// target is replaced. A dangling link names the file it points to.
QByteArray finalTarget(QByteArray path)
{
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st = {};
        if (::lstat(path.constData(), &st) != 0 || !S_ISLNK(st.st_mode))
            return path;
        QByteArray link(PATH_MAX, Qt::Uninitialized);
        const ssize_t n = ::readlink(path.constData(), link.data(), size_t(link.size()));
        if (n <= 0 || n >= link.size())
            return path;
        link.truncate(n);
        path = link.startsWith('/') ? link : folderOf(path) + '/' + link;
    }
    return path;
}

// What `produce` left behind: 0 when it wrote everything, else the errno to report
// (-1 when it gave up for a reason of its own).
int produced(FdDevice &device, const WriteProducer &produce)
{
    const bool done = produce(device);
    if (device.failure() != 0)
        return device.failure();
    return done ? 0 : -1;
}

QString reasonFor(int code)
{
    return code > 0 ? systemReason(code) : QString();
}

// Writes into an existing character device or a FIFO with a reader, or standard output.
WriteResult writeInto(const QString &path, int fd, const WriteProducer &produce)
{
    FdDevice device(fd);
    const int code = produced(device, produce);
    if (code == 0)
        return { WriteResult::Failure::None, path, {} };
    return result(path,
        device.written() > 0 ? WriteResult::Failure::Incomplete : WriteResult::Failure::NotWritten,
        reasonFor(code));
}

// Not atomic: only for a target that may be written in a folder that takes no new file.
WriteResult writeInPlace(
    const QString &path, const QByteArray &target, const WriteProducer &produce, bool sync)
{
    Fd fd(::open(target.constData(), O_WRONLY | O_CLOEXEC | O_NOCTTY));
    if (fd.get() < 0)
        return failed(path, errno);
    FdDevice device(fd.get());
    int code = produced(device, produce);
    if (code == 0 && ::ftruncate(fd.get(), device.written()) != 0)
        code = errno;
    if (code == 0 && sync && ::fsync(fd.get()) != 0)
        code = errno;
    if (code == 0 && fd.close() != 0)
        code = errno;
    if (code == 0)
        return { WriteResult::Failure::None, path, {} };
    return result(path,
        device.written() > 0 ? WriteResult::Failure::Incomplete : WriteResult::Failure::NotWritten,
        reasonFor(code));
}

QByteArray tempNameFor(const QByteArray &target)
{
    const qsizetype slash = target.lastIndexOf('/');
    // Room for the dot and the random part within a file name's 255 bytes.
    const QByteArray base = target.mid(slash + 1).left(200);
    const QByteArray tag = QByteArray::number(QRandomGenerator::global()->generate64() & 0xffffffffffULL, 36);
    return (slash < 0 ? QByteArray() : target.left(slash + 1)) + '.' + base + '.' + tag;
}

void syncFolder(const QByteArray &target)
{
    const Fd folder(::open(folderOf(target).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.get() >= 0)
        ::fsync(folder.get());
}

// Writes through a named temporary file beside the target and renames it over the target.
// `existing` is the replaced file's status, or null for a new file.
WriteResult writeThroughTemp(const QString &path, const QByteArray &target, const struct stat *existing,
    const WriteProducer &produce, const WriteOptions &options)
{
    std::unique_ptr<TempName> temp;
    int fd = -1;
    for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
        const Creating creating;
        temp = std::make_unique<TempName>(tempNameFor(target));
        // 0666 and the umask does the rest, as for any other new file.
        fd = ::open(temp->name(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0) {
        const int error = errno;
        temp.reset();
        // A folder that takes no new file, with a target that may be written.
        if (existing && (error == EACCES || error == EPERM))
            return writeInPlace(path, target, produce, options.sync);
        return failed(path, error);
    }
    Fd file(fd);
    const auto abandon = [&](int code) {
        ::unlink(temp->name());
        temp->release();
        return result(path, WriteResult::Failure::NotWritten, reasonFor(code));
    };
    FdDevice device(fd);
    if (const int code = produced(device, produce); code != 0)
        return abandon(code);
    if (existing) {
        // The owner first: changing it clears the set-id bits that the mode then restores.
        // Only root may give a file away, so anyone else keeps the new file as their own.
        if (::fchown(fd, existing->st_uid, existing->st_gid) != 0 && errno != EPERM)
            return abandon(errno);
        if (::fchmod(fd, existing->st_mode & 07777) != 0)
            return abandon(errno);
    }
    if (options.sync && ::fsync(fd) != 0)
        return abandon(errno);
    if (file.close() != 0)
        return abandon(errno);
    if (::rename(temp->name(), target.constData()) != 0)
        return abandon(errno);
    temp->release();
    if (options.sync)
        syncFolder(target);
    return { WriteResult::Failure::None, path, {} };
}

// A new file is written without a name and linked in when whole: nothing to clean up
// after any signal, and one change to the folder instead of a temporary file's two,
// which is what the batch export's threads queue on.
WriteResult writeNew(
    const QString &path, const QByteArray &target, const WriteProducer &produce, const WriteOptions &options)
{
    Fd fd(::open(folderOf(target).constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666));
    if (fd.get() < 0) // a file system without unnamed files, or an error the named file meets too
        return writeThroughTemp(path, target, nullptr, produce, options);
    FdDevice device(fd.get());
    if (const int code = produced(device, produce); code != 0)
        return result(path, WriteResult::Failure::NotWritten, reasonFor(code));
    if (options.sync && ::fsync(fd.get()) != 0)
        return failed(path, errno);
    const QByteArray self = "/proc/self/fd/" + QByteArray::number(fd.get());
    if (::linkat(AT_FDCWD, self.constData(), AT_FDCWD, target.constData(), AT_SYMLINK_FOLLOW) == 0) {
        if (options.sync)
            syncFolder(target);
        return { WriteResult::Failure::None, path, {} };
    }
    const int error = errno;
    if (error != EEXIST && error != ENOENT && error != EPERM && error != EOPNOTSUPP)
        return failed(path, error);
    // The target appeared meanwhile, or the link cannot be made through /proc: the
    // whole file gets a temporary name and is renamed over the target.
    for (int attempt = 0; attempt < 16; ++attempt) {
        TempName temp(tempNameFor(target));
        {
            const Creating creating;
            if (::linkat(AT_FDCWD, self.constData(), AT_FDCWD, temp.name(), AT_SYMLINK_FOLLOW) != 0) {
                if (errno == EEXIST)
                    continue;
                return failed(path, errno);
            }
        }
        if (::rename(temp.name(), target.constData()) != 0) {
            const int renameError = errno;
            ::unlink(temp.name());
            return failed(path, renameError);
        }
        temp.release();
        if (options.sync)
            syncFolder(target);
        return { WriteResult::Failure::None, path, {} };
    }
    return failed(path, EEXIST);
}

} // namespace

QString WriteResult::sentence() const
{
    const QString name = path == QLatin1String("-") ? standardOutputName() : QDir::toNativeSeparators(path);
    switch (failure) {
    case Failure::None:
        return QString();
    case Failure::Refused:
        return saveRefusedMessage(name);
    case Failure::NotWritten:
        return fileNotSavedMessage(name);
    case Failure::Incomplete:
        return saveIncompleteMessage(name);
    }
    return QString();
}

QString WriteResult::boxText() const
{
    return ok() ? QString() : sentence() + QLatin1Char('\r') + reason;
}

QString WriteResult::lineText() const
{
    return ok() ? QString() : sentence() + QLatin1Char(' ') + reason;
}

WriteResult writeFile(const QString &path, QByteArrayView bytes, const WriteOptions &options)
{
    return writeFile(
        path, [bytes](QIODevice &out) { return out.write(bytes.data(), bytes.size()) == bytes.size(); },
        options);
}

WriteResult writeFile(const QString &path, const WriteProducer &produce, const WriteOptions &options)
{
    if (options.dashIsStdout && path == QLatin1String("-"))
        return writeInto(path, STDOUT_FILENO, produce);
    if (path.isEmpty())
        return failed(path, ENOENT);

    const QByteArray target = finalTarget(QFile::encodeName(path));
    struct stat st = {};
    if (::stat(target.constData(), &st) != 0) {
        if (errno == ENOENT)
            return writeNew(path, target, produce, options);
        return failed(path, errno);
    }
    if (S_ISREG(st.st_mode)) {
        // The system's own check for the user who runs the program; root passes it, as
        // the open that follows would.
        if (::access(target.constData(), W_OK) != 0)
            return result(path, WriteResult::Failure::Refused, systemReason(errno));
        return writeThroughTemp(path, target, &st, produce, options);
    }
    if (S_ISCHR(st.st_mode)) {
        const Fd fd(::open(target.constData(), O_WRONLY | O_CLOEXEC | O_NOCTTY));
        if (fd.get() < 0)
            return failed(path, errno);
        return writeInto(path, fd.get(), produce);
    }
    if (S_ISFIFO(st.st_mode)) {
        // Without O_NONBLOCK the open would wait for a reader for ever.
        const Fd fd(::open(target.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC));
        if (fd.get() < 0) {
            if (errno == ENXIO)
                return result(path, WriteResult::Failure::Refused, pipeWithoutReaderReason());
            return failed(path, errno);
        }
        // With a reader, the writes may wait for it as writes into any pipe do.
        ::fcntl(fd.get(), F_SETFL, ::fcntl(fd.get(), F_GETFL) & ~O_NONBLOCK);
        return writeInto(path, fd.get(), produce);
    }
    if (S_ISDIR(st.st_mode))
        return result(path, WriteResult::Failure::Refused, systemReason(EISDIR));
    if (S_ISBLK(st.st_mode))
        return result(path, WriteResult::Failure::Refused, blockDeviceReason());
    return result(path, WriteResult::Failure::Refused, notRegularReason());
}

} // namespace velmorquin
