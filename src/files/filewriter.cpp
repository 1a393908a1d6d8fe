#include "filewriter.h"

#include "files/messages.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QIODevice>
#include <QRandomGenerator>

#include <fcntl.h>
#include <linux/fs.h>
#include <pthread.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <iterator>
#include <mutex>

namespace velmorquin {

namespace {

// While this lives, a write into a pipe whose reader has left fails with EPIPE, and one
// past the file size limit (ulimit -f) with EFBIG, instead of raising SIGPIPE or SIGXFSZ,
// whose default ends the whole process: a failed output must end only itself, with a
// sentence. Both signals go to the thread that wrote, so holding them back in this thread
// is enough, and the rest of the program and the programs it starts keep the defaults.
class WriteSignalsHeld
{
public:
    WriteSignalsHeld()
    {
        sigemptyset(&m_held);
        sigaddset(&m_held, SIGPIPE);
        sigaddset(&m_held, SIGXFSZ);
        ::pthread_sigmask(SIG_BLOCK, &m_held, &m_before);
    }
    ~WriteSignalsHeld()
    {
        sigset_t pending;
        sigemptyset(&pending);
        ::sigpending(&pending);
        for (const int sig : { SIGPIPE, SIGXFSZ }) {
            // One that the caller held back itself stays for the caller.
            if (!sigismember(&pending, sig) || sigismember(&m_before, sig))
                continue;
            sigset_t one;
            sigemptyset(&one);
            sigaddset(&one, sig);
            const timespec now = {};
            ::sigtimedwait(&one, nullptr, &now);
        }
        ::pthread_sigmask(SIG_SETMASK, &m_before, nullptr);
    }
    WriteSignalsHeld(const WriteSignalsHeld &) = delete;
    WriteSignalsHeld &operator=(const WriteSignalsHeld &) = delete;

private:
    sigset_t m_held;
    sigset_t m_before;
};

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
        const WriteSignalsHeld held;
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

// Temporary names that a signal which ends the process must take away first.
// Slots, not a container: the handler may only read plain memory.
struct TempSlot
{
    std::atomic<bool> claimed{ false };
    std::atomic<bool> live{ false };
    char name[PATH_MAX] = {};
};
constexpr int kTempSlots = 256;
TempSlot g_tempSlots[kTempSlots];
// Ctrl+C, kill, a closed terminal, Ctrl+\ and the other signals whose default is to end.
constexpr int kCleanedSignals[] = { SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM };
constexpr int kCleanedCount = int(std::size(kCleanedSignals));
struct sigaction g_previous[kCleanedCount];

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
    for (int i = 0; i < kCleanedCount; ++i) {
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
        for (int i = 0; i < kCleanedCount; ++i) {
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

// Not atomic: only for a target that may be written where a new file cannot take its
// place. `whole` is the content when the caller has it already.
WriteResult writeInPlace(const QString &path, const QByteArray &target, const WriteProducer &produce,
    const QByteArrayView *whole, bool sync)
{
    // The whole content first, so that a producer that gives up, or a file past the size
    // limit, leaves the old file as it was instead of cut off.
    QBuffer buffer;
    if (!whole) {
        buffer.open(QIODevice::WriteOnly);
        if (!produce(buffer))
            return result(path, WriteResult::Failure::NotWritten, QString());
    }
    const QByteArrayView bytes = whole ? *whole : QByteArrayView(buffer.data());
    rlimit limit = {};
    if (::getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY
        && rlim_t(bytes.size()) > limit.rlim_cur)
        return failed(path, EFBIG);

    Fd fd(::open(target.constData(), O_WRONLY | O_CLOEXEC | O_NOCTTY));
    if (fd.get() < 0)
        return failed(path, errno);
    FdDevice device(fd.get());
    int code = 0;
    if (device.write(bytes.data(), bytes.size()) != bytes.size())
        code = device.failure() != 0 ? device.failure() : -1;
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

// Whether a folder keeps every name it has: append-only (chattr +a) or immutable.
bool folderKeepsNames(const QByteArray &folder)
{
    const Fd fd(::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NONBLOCK));
    int flags = 0;
    return fd.get() >= 0 && ::ioctl(fd.get(), FS_IOC_GETFLAGS, &flags) == 0
        && (flags & (FS_APPEND_FL | FS_IMMUTABLE_FL)) != 0;
}

// Whether the folder would refuse to let a new file be renamed over `file` although it
// takes new names: one that keeps its names, or a sticky one (like /tmp) where neither
// the folder nor the file is the user's. Root may rename there.
bool renameRefused(const QByteArray &target, const struct stat &file)
{
    const QByteArray folder = folderOf(target);
    if (folderKeepsNames(folder))
        return true;
    struct stat st = {};
    const uid_t self = ::geteuid();
    return ::stat(folder.constData(), &st) == 0 && (st.st_mode & S_ISVTX) != 0 && self != 0
        && self != st.st_uid && self != file.st_uid;
}

// The permissions that an access ACL gives the owning group (its entry, within the mask),
// as the group bits of a mode; -1 when the attribute cannot be read.
int aclGroupBits(QByteArrayView acl)
{
    constexpr qsizetype kHeader = 4;
    constexpr qsizetype kEntry = 8;
    if (acl.size() < kHeader || (acl.size() - kHeader) % kEntry != 0)
        return -1;
    const auto u16 = [&acl](qsizetype at) { return int(uchar(acl[at])) | int(uchar(acl[at + 1])) << 8; };
    int group = -1;
    int mask = 07;
    for (qsizetype at = kHeader; at < acl.size(); at += kEntry) {
        if (u16(at) == 0x04) // the owning group
            group = u16(at + 2) & 07;
        else if (u16(at) == 0x10) // the mask
            mask = u16(at + 2) & 07;
    }
    return group < 0 ? -1 : group & mask;
}

// Gives the new file `to` the extended attributes of the file it replaces: the access ACL,
// and user., security. and trusted. attributes where the process may set them. Returns
// the mode to give it: the old one, or where the ACL could not come along, one with the
// owning group's own bits, since the mode shows an ACL's mask as the group's, and with
// it alone the group could do what only the ACL's named entries may.
mode_t copyAttributes(const char *from, int to, mode_t mode)
{
    static const char kAcl[] = "system.posix_acl_access";
    bool hadAcl = false;
    bool aclCopied = false;
    QByteArray acl;
    const ssize_t listed = ::listxattr(from, nullptr, 0);
    if (listed > 0) {
        // The system's own bound on a list and on one value.
        QByteArray names(XATTR_LIST_MAX, Qt::Uninitialized);
        QByteArray value(XATTR_SIZE_MAX, Qt::Uninitialized);
        const ssize_t size = ::listxattr(from, names.data(), size_t(names.size()));
        for (qsizetype at = 0; at < size;) {
            const char *name = names.constData() + at;
            at += qsizetype(std::strlen(name)) + 1;
            // A default ACL belongs to folders only.
            if (std::strcmp(name, "system.posix_acl_default") == 0)
                continue;
            const ssize_t n = ::getxattr(from, name, value.data(), size_t(value.size()));
            if (n < 0)
                continue;
            const bool isAcl = std::strcmp(name, kAcl) == 0;
            if (isAcl) {
                hadAcl = true;
                acl = value.left(n);
            }
            if (::fsetxattr(to, name, value.constData(), size_t(n), 0) == 0 && isAcl)
                aclCopied = true;
        }
    }
    if (!hadAcl) {
        // A default ACL of the folder gave the new file one the old file did not have.
        ::fremovexattr(to, kAcl);
        return mode;
    }
    if (aclCopied)
        return mode;
    const int group = aclGroupBits(acl);
    return (mode & ~mode_t(070)) | mode_t(group < 0 ? 0 : group << 3);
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
    const WriteProducer &produce, const QByteArrayView *whole, const WriteOptions &options)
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
            return writeInPlace(path, target, produce, whole, options.sync);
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
        // The owner first: changing it clears the set-id bits and the file capabilities
        // that the attributes and the mode then restore. Only root may give a file away,
        // so anyone else keeps the new file as their own.
        if (::fchown(fd, existing->st_uid, existing->st_gid) != 0 && errno != EPERM)
            return abandon(errno);
        const mode_t mode = copyAttributes(target.constData(), fd, existing->st_mode & 07777);
        if (::fchmod(fd, mode) != 0)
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
WriteResult writeNew(const QString &path, const QByteArray &target, const WriteProducer &produce,
    const QByteArrayView *whole, const WriteOptions &options)
{
    Fd fd(::open(folderOf(target).constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666));
    if (fd.get() < 0) // a file system without unnamed files, or an error the named file meets too
        return writeThroughTemp(path, target, nullptr, produce, whole, options);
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
    // A folder that keeps its names would keep the temporary one too.
    if (folderKeepsNames(folderOf(target)))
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

namespace {

WriteResult writeAny(const QString &path, const WriteProducer &produce, const QByteArrayView *whole,
    const WriteOptions &options)
{
    if (options.dashIsStdout && path == QLatin1String("-"))
        return writeInto(path, STDOUT_FILENO, produce);
    if (path.isEmpty())
        return failed(path, ENOENT);

    const QByteArray target = finalTarget(QFile::encodeName(path));
    struct stat st = {};
    if (::stat(target.constData(), &st) != 0) {
        if (errno == ENOENT)
            return writeNew(path, target, produce, whole, options);
        return failed(path, errno);
    }
    if (S_ISREG(st.st_mode)) {
        // The system's own check for the user who runs the program; root passes it, as
        // the open that follows would.
        if (::access(target.constData(), W_OK) != 0)
            return result(path, WriteResult::Failure::Refused, systemReason(errno));
        if (renameRefused(target, st))
            return writeInPlace(path, target, produce, whole, options.sync);
        return writeThroughTemp(path, target, &st, produce, whole, options);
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

} // namespace

WriteResult writeFile(const QString &path, QByteArrayView bytes, const WriteOptions &options)
{
    return writeAny(
        path, [bytes](QIODevice &out) { return out.write(bytes.data(), bytes.size()) == bytes.size(); },
        &bytes, options);
}

WriteResult writeFile(const QString &path, const WriteProducer &produce, const WriteOptions &options)
{
    return writeAny(path, produce, nullptr, options);
}

} // namespace velmorquin
