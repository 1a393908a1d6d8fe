// The file writer and the bounded reader, one row for each kind of target.

#include "files/filereader.h"
#include "files/filewriter.h"
#include "support/childrun.h"
#include "support/fileflags.h"
#include "support/testfiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <functional>
#include <optional>
#include <thread>

using namespace velmorquin;

namespace {

enum class Target {
    New,
    Replaced,
    ReadOnly,
    Symlink,
    CharDevice,
    FifoWithReader,
    FifoWithoutReader,
    Socket,
    Folder,
    UnwritableFolder,
    UnwritableFolderLonger,
    UnwritableFolderOverLimit,
    UnwritableFolderDiskFull,
    FifoReaderLeaves,
    ReplacedWithAcl,
    ReplacedWithAttribute,
    SetUserId,
    AppendOnlyFolder,
    StickyFolderWritable,
    StickyFolderReadOnly,
    StickyRootFolderOwnFile,
    DefaultAclFolder,
    AclNotCopied,
};

constexpr uid_t kNobody = 65534;
const QByteArray kOld("the earlier file\n");
const QByteArray kNew(100000, 'n'); // more than a pipe holds, so the reader must take it

mode_t modeOf(const QString &path, bool follow = true)
{
    struct stat st = {};
    const QByteArray native = QFile::encodeName(path);
    if ((follow ? ::stat(native.constData(), &st) : ::lstat(native.constData(), &st)) != 0)
        return 0;
    return st.st_mode;
}

// The names in `dir` other than `keep`, hidden ones included.
QStringList othersIn(const QString &dir, const QString &keep)
{
    QStringList names
        = QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    names.removeAll(keep);
    return names;
}

// Makes every fsetxattr() of this process fail as on a file system that keeps no
// extended attributes, for good: only for a child that ends after its one write.
bool refuseSettingAttributes()
{
    sock_filter filter[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_fsetxattr, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EOPNOTSUPP),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    const sock_fprog program{ sizeof filter / sizeof filter[0], filter };
    return ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0
        && ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}

// Runs `write` in a child process that `prepare` sets up first. The result comes back
// through a pipe.
WriteResult inChild(
    const QString &path, const std::function<bool()> &prepare, const std::function<WriteResult()> &write)
{
    const ChildRun run = runInChild([&prepare, &write] {
        if (!prepare())
            ::_exit(3);
        const WriteResult result = write();
        return QByteArray::number(int(result.failure)) + '\n' + result.reason.toUtf8();
    });
    if (!run.started)
        return {};
    const QByteArray &text = run.output;
    WriteResult result;
    result.path = path;
    const qsizetype line = text.indexOf('\n');
    result.failure = WriteResult::Failure(text.left(line).toInt());
    result.reason = QString::fromUtf8(text.mid(line + 1));
    return result;
}

// Runs `write` as an ordinary user when the tests run as root, whom no mode stops: in a
// child process that gives up root first.
WriteResult asOrdinaryUser(const QString &path, const std::function<WriteResult()> &write)
{
    if (::geteuid() != 0)
        return write();
    return inChild(
        path, [] { return ::setgid(kNobody) == 0 && ::setuid(kNobody) == 0; }, write);
}

ino_t inodeOf(const QString &path)
{
    struct stat st = {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : 0;
}

// One row's target as set up before the write, and what the node must be after it.
struct Scene
{
    QTemporaryDir dir;
    const QString name = QStringLiteral("target");
    QString path = dir.filePath(name);
    QString folder = dir.path();
    QByteArray old = kOld;
    mode_t expectedMode = S_IFREG | 0644;
    uid_t expectedOwner = ::geteuid();
    QByteArray readBack;
    std::jthread reader;
    // Attributes that the replaced file must still have: name and value.
    QList<std::pair<const char *, QByteArray>> attributes;
    std::optional<velmorquin::AppendOnlyFolder> appendOnly;
    QString mounted;
    // Set where the file must be a new one, renamed over the old: the old one's inode.
    std::optional<ino_t> replacedInode;
    QString skipped; // why the row cannot be set up here

    Scene() = default;
    Scene(const Scene &) = delete;
    Scene &operator=(const Scene &) = delete;
    ~Scene()
    {
        if (!mounted.isEmpty())
            ::umount2(QFile::encodeName(mounted).constData(), MNT_DETACH);
        // Open again, so that the temporary folder can be removed whoever runs the test.
        ::chmod(QFile::encodeName(folder).constData(), 0755);
    }
    QByteArray native() const { return QFile::encodeName(path); }
};

QString whyNot(const char *what)
{
    return QLatin1String(what) + QString::fromLocal8Bit(std::strerror(errno));
}

// A file in a folder of its own, made with `folderMode` after the file is there.
void putInFolder(Scene &s, const char *sub, mode_t fileMode, mode_t folderMode)
{
    s.folder = s.dir.filePath(QLatin1String(sub));
    QVERIFY(QDir().mkpath(s.folder));
    s.path = QDir(s.folder).filePath(s.name);
    writeAll(s.path, s.old);
    QVERIFY(::chmod(s.native().constData(), fileMode) == 0);
    QVERIFY(::chmod(QFile::encodeName(s.folder).constData(), folderMode) == 0);
    s.expectedMode = S_IFREG | fileMode;
}

void arrangeOwnedFile(Scene &s, Target target)
{
    writeAll(s.path, kOld);
    // Root may keep another user's file that user's; the owner first, since giving a
    // file away clears its set-id bits.
    if (::geteuid() == 0) {
        QVERIFY(::chown(s.native().constData(), kNobody, kNobody) == 0);
        s.expectedOwner = kNobody;
    }
    s.expectedMode = S_IFREG | (target == Target::SetUserId ? 04755 : 0640);
    QVERIFY(::chmod(s.native().constData(), s.expectedMode & 07777) == 0);
}

void arrangeAccessAcl(Scene &s, Target target)
{
    writeAll(s.path, kOld);
    QVERIFY(::chmod(s.native().constData(), 0640) == 0);
    // user:nobody:rw- widens the mask, which stat shows as the group's bits: the
    // owning group itself may still only read.
    const QByteArray acl = aclAttribute({ { 1, 6 }, { 2, 6, kNobody }, { 4, 4 }, { 0x10, 6 }, { 0x20, 0 } });
    if (::setxattr(s.native().constData(), "system.posix_acl_access", acl.constData(), size_t(acl.size()), 0)
        != 0) {
        s.skipped = whyNot("no ACLs here: ");
        return;
    }
    if (target == Target::ReplacedWithAcl) {
        s.attributes.append({ "system.posix_acl_access", attribute(s.path, "system.posix_acl_access") });
        s.expectedMode = S_IFREG | 0660;
    } else {
        // Without its ACL the new file has the owning group's own bits, not the mask.
        s.expectedMode = S_IFREG | 0640;
        s.attributes.append({ "system.posix_acl_access", QByteArray("<none>") });
    }
}

void arrangeDefaultAclFolder(Scene &s)
{
    // The file first, without an ACL; then the folder's default ACL, which gives every
    // new file in it one that lets nobody write.
    putInFolder(s, "inherits", 0640, 0777);
    if (QTest::currentTestFailed())
        return;
    const QByteArray acl = aclAttribute({ { 1, 7 }, { 2, 7, kNobody }, { 4, 5 }, { 0x10, 7 }, { 0x20, 5 } });
    if (::setxattr(QFile::encodeName(s.folder).constData(), "system.posix_acl_default", acl.constData(),
            size_t(acl.size()), 0)
        != 0) {
        s.skipped = whyNot("no ACLs here: ");
        return;
    }
    s.attributes.append({ "system.posix_acl_access", QByteArray("<none>") });
}

void arrangeUserAttribute(Scene &s)
{
    writeAll(s.path, kOld);
    const QByteArray value = QStringLiteral("北牧場").toUtf8();
    const int fd = ::open(s.native().constData(), O_RDONLY | O_CLOEXEC);
    QVERIFY(fd >= 0);
    const int set = ::fsetxattr(fd, "user.velmorquin.herd", value.constData(), size_t(value.size()), 0);
    const int error = errno;
    ::close(fd);
    errno = error;
    if (set != 0) {
        s.skipped = whyNot("no user attributes here: ");
        return;
    }
    s.attributes.append({ "user.velmorquin.herd", value });
}

void arrangeReadOnly(Scene &s)
{
    writeAll(s.path, kOld);
    QVERIFY(::chmod(s.native().constData(), 0444) == 0);
    s.expectedMode = S_IFREG | 0444;
}

void arrangeSymlink(Scene &s)
{
    const QString linked = s.dir.filePath(QStringLiteral("linked"));
    writeAll(linked, kOld);
    QVERIFY(::chmod(QFile::encodeName(linked).constData(), 0600) == 0);
    QVERIFY(QFile::link(QStringLiteral("linked"), s.path));
    s.expectedMode = S_IFREG | 0600;
}

void arrangeCharDevice(Scene &s)
{
    // The null device, made here: a mistaken replace must not cost the real one.
    if (::mknod(s.native().constData(), S_IFCHR | 0666, makedev(1, 3)) != 0) {
        s.skipped = QStringLiteral("a device node can be made only by root");
        return;
    }
    s.expectedMode = S_IFCHR;
}

void arrangeFifo(Scene &s, Target target)
{
    QVERIFY(::mkfifo(s.native().constData(), 0600) == 0);
    s.expectedMode = S_IFIFO;
    if (target == Target::FifoWithoutReader)
        return;
    // Opened before the write begins, so that the writer finds a reader; one that
    // leaves does so after its first few bytes.
    const qsizetype wanted = target == Target::FifoWithReader ? kNew.size() : 10;
    const int fd = ::open(s.native().constData(), O_RDONLY | O_NONBLOCK);
    QVERIFY(fd >= 0);
    s.reader = std::jthread([fd, wanted, &readBack = s.readBack] {
        ::fcntl(fd, F_SETFL, 0);
        char buffer[4096];
        ssize_t n = 0;
        // Until the writer has been and gone: end of file only once it opened.
        while (readBack.size() < wanted && (n = ::read(fd, buffer, sizeof buffer)) >= 0) {
            if (n == 0 && !readBack.isEmpty())
                break;
            readBack.append(buffer, n);
        }
        ::close(fd);
    });
}

void arrangeSocket(Scene &s)
{
    const QByteArray native = s.native();
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    QVERIFY(size_t(native.size()) < sizeof address.sun_path);
    std::memcpy(address.sun_path, native.constData(), size_t(native.size()));
    QVERIFY(::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0);
    ::close(fd);
    s.expectedMode = S_IFSOCK;
}

void arrangeFolder(Scene &s)
{
    QVERIFY(QDir(s.dir.path()).mkdir(s.name));
    s.expectedMode = S_IFDIR;
}

// A writable file in a folder that is not.
void arrangeClosedFolder(Scene &s, Target target)
{
    if (target == Target::UnwritableFolderLonger) {
        // The new file is shorter: nothing of the old one may be left at its end.
        s.old = QByteArray(kNew.size() * 2 + 7, 'o');
    } else if (target == Target::UnwritableFolderDiskFull) {
        // A small file system of its own, which fills up part-way through the new file.
        const QString folder = s.dir.filePath(QStringLiteral("closed"));
        QVERIFY(QDir().mkpath(folder));
        if (::mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", 0, "size=65536") != 0) {
            s.skipped = whyNot("cannot mount a small tmpfs here: ");
            return;
        }
        s.mounted = folder;
    }
    putInFolder(s, "closed", 0666, 0555);
}

void arrangeAppendOnlyFolder(Scene &s)
{
    putInFolder(s, "appendonly", 0644, 0755);
    if (QTest::currentTestFailed())
        return;
    s.appendOnly.emplace(s.folder);
    if (!s.appendOnly->isSet())
        s.skipped = QStringLiteral("cannot make a folder append-only here (chattr +a needs "
                                   "CAP_LINUX_IMMUTABLE): ")
            + s.appendOnly->error();
}

// Like /tmp: anyone may add names, but only a name's owner may take it away, so
// another user's file cannot be renamed over.
void arrangeStickyFolder(Scene &s, Target target)
{
    if (::geteuid() != 0) {
        s.skipped = target == Target::StickyRootFolderOwnFile
            ? QStringLiteral("needs root, to own the folder while another user owns the file")
            : QStringLiteral("needs root, to leave the file to another user than the one who writes");
        return;
    }
    putInFolder(s, "sticky", target == Target::StickyFolderWritable ? 0666 : 0644, 01777);
    if (target != Target::StickyRootFolderOwnFile || QTest::currentTestFailed())
        return;
    // The folder is root's, the file the user's own: the user may rename over it.
    QVERIFY(::chown(s.native().constData(), kNobody, kNobody) == 0);
    s.expectedOwner = kNobody;
    s.replacedInode = inodeOf(s.path);
}

void arrange(Scene &s, Target target)
{
    switch (target) {
    case Target::New:
        return;
    case Target::Replaced:
    case Target::SetUserId:
        return arrangeOwnedFile(s, target);
    case Target::ReplacedWithAcl:
    case Target::AclNotCopied:
        return arrangeAccessAcl(s, target);
    case Target::DefaultAclFolder:
        return arrangeDefaultAclFolder(s);
    case Target::ReplacedWithAttribute:
        return arrangeUserAttribute(s);
    case Target::ReadOnly:
        return arrangeReadOnly(s);
    case Target::Symlink:
        return arrangeSymlink(s);
    case Target::CharDevice:
        return arrangeCharDevice(s);
    case Target::FifoWithReader:
    case Target::FifoReaderLeaves:
    case Target::FifoWithoutReader:
        return arrangeFifo(s, target);
    case Target::Socket:
        return arrangeSocket(s);
    case Target::Folder:
        return arrangeFolder(s);
    case Target::UnwritableFolder:
    case Target::UnwritableFolderLonger:
    case Target::UnwritableFolderOverLimit:
    case Target::UnwritableFolderDiskFull:
        return arrangeClosedFolder(s, target);
    case Target::AppendOnlyFolder:
        return arrangeAppendOnlyFolder(s);
    case Target::StickyFolderWritable:
    case Target::StickyFolderReadOnly:
    case Target::StickyRootFolderOwnFile:
        return arrangeStickyFolder(s, target);
    }
}

// The write of kNew over the target, as the user the row needs.
WriteResult writeOver(const QString &path, Target target)
{
    const bool ordinaryUser = target == Target::ReadOnly || target == Target::UnwritableFolder
        || target == Target::UnwritableFolderLonger || target == Target::UnwritableFolderOverLimit
        || target == Target::UnwritableFolderDiskFull || target == Target::StickyFolderWritable
        || target == Target::StickyFolderReadOnly || target == Target::StickyRootFolderOwnFile;
    const auto write = [&] {
        std::optional<FileSizeLimit> limit;
        if (target == Target::UnwritableFolderOverLimit)
            limit.emplace(kOld.size() + 10);
        return writeFile(path, kNew);
    };
    if (ordinaryUser)
        return asOrdinaryUser(path, write);
    if (target == Target::AclNotCopied)
        return inChild(path, refuseSettingAttributes, write);
    return writeFile(path, kNew);
}

void checkMessage(const WriteResult &result, const QString &path, const QString &words)
{
    QVERIFY2(
        result.boxText().startsWith(result.sentence() + QLatin1Char('\r')), qPrintable(result.boxText()));
    QVERIFY(result.sentence().contains(path));
    QVERIFY2(
        result.lineText().contains(words) || result.reason.contains(words), qPrintable(result.lineText()));
    QVERIFY(!result.reason.isEmpty());
    QVERIFY(!result.reason.contains(QLatin1String("Unknown error")));
}

// The node is what it was, with the mode it had or a new file's, and never more.
void checkNode(const Scene &s, Target target)
{
    const mode_t mode = modeOf(s.path);
    if (S_ISREG(s.expectedMode))
        QCOMPARE(mode & (S_IFMT | 07777), s.expectedMode);
    else
        QCOMPARE(mode & S_IFMT, s.expectedMode);
    if (target == Target::Symlink)
        QVERIFY(S_ISLNK(modeOf(s.path, false)));
    if (S_ISREG(s.expectedMode)) {
        struct stat st = {};
        QVERIFY(::stat(s.native().constData(), &st) == 0);
        QCOMPARE(st.st_uid, s.expectedOwner);
    }
    for (const auto &[attributeName, value] : std::as_const(s.attributes))
        QCOMPARE(attribute(s.path, attributeName), value);
    if (s.replacedInode)
        QVERIFY(inodeOf(s.path) != *s.replacedInode);
}

// The content: the new one where the write went through, the old one where it was
// refused or not begun, and whatever a cut-off write left only where it says so.
void checkContent(const Scene &s, Target target, WriteResult::Failure failure)
{
    if (S_ISREG(s.expectedMode)) {
        if (failure == WriteResult::Failure::None)
            QCOMPARE(readAll(s.path), kNew);
        else if (failure != WriteResult::Failure::Incomplete)
            QCOMPARE(readAll(s.path), s.old);
    }
    if (target == Target::FifoWithReader)
        QCOMPARE(s.readBack, kNew);
}

// No temporary file is left beside the target.
void checkNothingLeft(const Scene &s)
{
    QStringList keep = othersIn(s.folder, s.name);
    keep.removeAll(QStringLiteral("linked"));
    for (const char *sub : { "closed", "appendonly", "sticky", "inherits" })
        keep.removeAll(QLatin1String(sub));
    QCOMPARE(keep, QStringList());
}

} // namespace

Q_DECLARE_METATYPE(Target)
Q_DECLARE_METATYPE(WriteResult::Failure)

class TestFiles : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void writeTargets_data();
    void writeTargets();
    void producerGivesUp();
    void readRefusals_data();
    void readRefusals();
};

void TestFiles::initTestCase()
{
    // A known umask, so that a new file's mode is known too.
    ::umask(022);
}

void TestFiles::writeTargets_data()
{
    using F = WriteResult::Failure;
    QTest::addColumn<Target>("target");
    QTest::addColumn<F>("failure");
    QTest::addColumn<QString>("words"); // in the message when the write fails

    QTest::newRow("new file") << Target::New << F::None << QString();
    QTest::newRow("replaced file") << Target::Replaced << F::None << QString();
    QTest::newRow("read-only file") << Target::ReadOnly << F::Refused << QStringLiteral("には保存できません");
    QTest::newRow("symlink") << Target::Symlink << F::None << QString();
    QTest::newRow("character device") << Target::CharDevice << F::None << QString();
    QTest::newRow("fifo with a reader") << Target::FifoWithReader << F::None << QString();
    QTest::newRow("fifo without a reader")
        << Target::FifoWithoutReader << F::Refused << QStringLiteral("読み出す側のいないパイプ");
    QTest::newRow("socket") << Target::Socket << F::Refused << QStringLiteral("通常のファイルではありません");
    QTest::newRow("folder") << Target::Folder << F::Refused << QStringLiteral("には保存できません");
    QTest::newRow("writable file, folder not writable") << Target::UnwritableFolder << F::None << QString();
    QTest::newRow("in place, over a longer file") << Target::UnwritableFolderLonger << F::None << QString();
    QTest::newRow("in place, past the file size limit")
        << Target::UnwritableFolderOverLimit << F::NotWritten << QStringLiteral("ファイルが大きすぎます");
    QTest::newRow("in place, disk full part-way")
        << Target::UnwritableFolderDiskFull << F::Incomplete << QStringLiteral("不完全");
    QTest::newRow("fifo whose reader leaves")
        << Target::FifoReaderLeaves << F::Incomplete << QStringLiteral("パイプを閉じました");
    QTest::newRow("replaced file with an ACL") << Target::ReplacedWithAcl << F::None << QString();
    QTest::newRow("replaced file with a user attribute")
        << Target::ReplacedWithAttribute << F::None << QString();
    QTest::newRow("set-user-id file") << Target::SetUserId << F::None << QString();
    QTest::newRow("append-only folder") << Target::AppendOnlyFolder << F::None << QString();
    QTest::newRow("sticky folder, another user's writable file")
        << Target::StickyFolderWritable << F::None << QString();
    QTest::newRow("sticky folder, another user's read-only file")
        << Target::StickyFolderReadOnly << F::Refused << QStringLiteral("アクセスが許可されていません");
    QTest::newRow("sticky folder of root's, the user's own file")
        << Target::StickyRootFolderOwnFile << F::None << QString();
    QTest::newRow("folder whose default ACL names another user")
        << Target::DefaultAclFolder << F::None << QString();
    QTest::newRow("replaced file with an ACL that cannot be copied")
        << Target::AclNotCopied << F::None << QString();
}

void TestFiles::writeTargets()
{
    QFETCH(Target, target);
    QFETCH(WriteResult::Failure, failure);
    QFETCH(QString, words);

    Scene scene;
    QVERIFY(scene.dir.isValid());
    // The child that runs as an ordinary user must reach the folder.
    QVERIFY(QFile::setPermissions(scene.dir.path(),
        QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther
            | QFile::WriteOther));
    arrange(scene, target);
    if (QTest::currentTestFailed())
        return;
    if (!scene.skipped.isEmpty())
        QSKIP(qPrintable(scene.skipped));

    const WriteResult result = writeOver(scene.path, target);
    if (scene.reader.joinable())
        scene.reader.join();

    QCOMPARE(result.failure, failure);
    if (!result.ok())
        checkMessage(result, scene.path, words);
    if (QTest::currentTestFailed())
        return;
    checkNode(scene, target);
    if (QTest::currentTestFailed())
        return;
    checkContent(scene, target, failure);
    if (QTest::currentTestFailed())
        return;
    checkNothingLeft(scene);
}

void TestFiles::producerGivesUp()
{
    // A producer that fails half-way (a PDF that cannot be finished) replaces nothing.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("report.pdf"));
    writeAll(path, kOld);
    const WriteResult result = writeFile(path, [](QIODevice &out) {
        out.write("%PDF-half");
        return false;
    });
    QCOMPARE(result.failure, WriteResult::Failure::NotWritten);
    QVERIFY(result.boxText().contains(path));
    QCOMPARE(readAll(path), kOld);
    QCOMPARE(othersIn(dir.path(), QStringLiteral("report.pdf")), QStringList());

    const WriteResult written
        = writeFile(path, [](QIODevice &out) { return out.write(kNew) == kNew.size(); });
    QVERIFY2(written.ok(), qPrintable(written.lineText()));
    QCOMPARE(readAll(path), kNew);
}

void TestFiles::readRefusals_data()
{
    using F = ReadResult::Failure;
    QTest::addColumn<QString>("kind");
    QTest::addColumn<F>("failure");

    QTest::newRow("fifo without a writer") << "fifo" << F::NotRegular;
    QTest::newRow("/dev/zero") << "/dev/zero" << F::NotRegular;
    QTest::newRow("folder") << "folder" << F::NotRegular;
    QTest::newRow("just over the bound") << "over" << F::TooLarge;
    QTest::newRow("at the bound") << "at" << F::None;
    QTest::newRow("missing") << "missing" << F::OpenFailed;
}

void TestFiles::readRefusals()
{
    QFETCH(QString, kind);
    QFETCH(ReadResult::Failure, failure);

    QTemporaryDir dir;
    QString path = dir.filePath(kind);
    const QByteArray native = QFile::encodeName(path);
    if (kind == QLatin1String("fifo")) {
        QVERIFY(::mkfifo(native.constData(), 0600) == 0);
    } else if (kind.startsWith(u'/')) {
        path = kind;
    } else if (kind == QLatin1String("folder")) {
        QVERIFY(QDir(dir.path()).mkdir(kind));
    } else if (kind != QLatin1String("missing")) {
        // Sparse, so that the bound costs no disk.
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.resize(kLargestReadFile + (kind == QLatin1String("over") ? 1 : 0)));
    }

    const ReadResult read = readWholeFile(path);
    QCOMPARE(read.failure, failure);
    if (read.ok()) {
        QCOMPARE(read.bytes.size(), qsizetype(kLargestReadFile));
    } else {
        QVERIFY(read.bytes.isEmpty());
        QVERIFY2(read.sentence().contains(path), qPrintable(read.sentence()));
        QVERIFY(!read.reason.isEmpty());
    }
}

QTEST_GUILESS_MAIN(TestFiles)
#include "test_files.moc"
