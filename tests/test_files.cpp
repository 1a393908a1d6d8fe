// The file writer and the bounded reader, one row for each kind of target.

#include "files/filereader.h"
#include "files/filewriter.h"
#include "support/childrun.h"
#include "support/fileflags.h"
#include "support/testfiles.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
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

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // The child that runs as an ordinary user must reach the folder.
    QVERIFY(QFile::setPermissions(dir.path(),
        QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther
            | QFile::WriteOther));
    const QString name = QStringLiteral("target");
    QString path = dir.filePath(name);
    const QByteArray native = QFile::encodeName(path);
    QString folder = dir.path();
    QByteArray old = kOld;
    mode_t expectedMode = S_IFREG | 0644;
    uid_t expectedOwner = ::geteuid();
    std::jthread reader;
    QByteArray readBack;
    // Attributes that the replaced file must still have: name and value.
    QList<std::pair<const char *, QByteArray>> attributes;
    std::optional<velmorquin::AppendOnlyFolder> appendOnly;
    QString mounted;
    // Set where the file must be a new one, renamed over the old: the old one's inode.
    std::optional<ino_t> replacedInode;

    // A file in a folder of its own, made with `folderMode` after the file is there.
    const auto inFolder = [&](const char *sub, mode_t fileMode, mode_t folderMode) {
        folder = dir.filePath(QLatin1String(sub));
        QVERIFY(QDir().mkpath(folder));
        path = QDir(folder).filePath(name);
        writeAll(path, old);
        QVERIFY(::chmod(QFile::encodeName(path).constData(), fileMode) == 0);
        QVERIFY(::chmod(QFile::encodeName(folder).constData(), folderMode) == 0);
        expectedMode = S_IFREG | fileMode;
    };

    switch (target) {
    case Target::New:
        break;
    case Target::Replaced:
    case Target::SetUserId:
        writeAll(path, kOld);
        // Root may keep another user's file that user's; the owner first, since giving a
        // file away clears its set-id bits.
        if (::geteuid() == 0) {
            QVERIFY(::chown(native.constData(), kNobody, kNobody) == 0);
            expectedOwner = kNobody;
        }
        expectedMode = S_IFREG | (target == Target::SetUserId ? 04755 : 0640);
        QVERIFY(::chmod(native.constData(), expectedMode & 07777) == 0);
        break;
    case Target::ReplacedWithAcl:
    case Target::AclNotCopied: {
        writeAll(path, kOld);
        QVERIFY(::chmod(native.constData(), 0640) == 0);
        // user:nobody:rw- widens the mask, which stat shows as the group's bits: the
        // owning group itself may still only read.
        const QByteArray acl
            = aclAttribute({ { 1, 6 }, { 2, 6, kNobody }, { 4, 4 }, { 0x10, 6 }, { 0x20, 0 } });
        if (::setxattr(native.constData(), "system.posix_acl_access", acl.constData(), size_t(acl.size()), 0)
            != 0)
            QSKIP(
                qPrintable(QStringLiteral("no ACLs here: ") + QString::fromLocal8Bit(std::strerror(errno))));
        if (target == Target::ReplacedWithAcl) {
            attributes.append({ "system.posix_acl_access", attribute(path, "system.posix_acl_access") });
            expectedMode = S_IFREG | 0660;
        } else {
            // Without its ACL the new file has the owning group's own bits, not the mask.
            expectedMode = S_IFREG | 0640;
            attributes.append({ "system.posix_acl_access", QByteArray("<none>") });
        }
        break;
    }
    case Target::DefaultAclFolder: {
        // The file first, without an ACL; then the folder's default ACL, which gives every
        // new file in it one that lets nobody write.
        inFolder("inherits", 0640, 0777);
        const QByteArray acl
            = aclAttribute({ { 1, 7 }, { 2, 7, kNobody }, { 4, 5 }, { 0x10, 7 }, { 0x20, 5 } });
        if (::setxattr(QFile::encodeName(folder).constData(), "system.posix_acl_default", acl.constData(),
                size_t(acl.size()), 0)
            != 0)
            QSKIP(
                qPrintable(QStringLiteral("no ACLs here: ") + QString::fromLocal8Bit(std::strerror(errno))));
        attributes.append({ "system.posix_acl_access", QByteArray("<none>") });
        break;
    }
    case Target::ReplacedWithAttribute: {
        writeAll(path, kOld);
        const QByteArray value = QStringLiteral("北牧場").toUtf8();
        const int fd = ::open(native.constData(), O_RDONLY | O_CLOEXEC);
        QVERIFY(fd >= 0);
        const int set = ::fsetxattr(fd, "user.velmorquin.herd", value.constData(), size_t(value.size()), 0);
        const int error = errno;
        ::close(fd);
        if (set != 0)
            QSKIP(qPrintable(
                QStringLiteral("no user attributes here: ") + QString::fromLocal8Bit(std::strerror(error))));
        attributes.append({ "user.velmorquin.herd", value });
        break;
    }
    case Target::ReadOnly:
        writeAll(path, kOld);
        QVERIFY(::chmod(native.constData(), 0444) == 0);
        expectedMode = S_IFREG | 0444;
        break;
    case Target::Symlink: {
        const QString linked = dir.filePath(QStringLiteral("linked"));
        writeAll(linked, kOld);
        QVERIFY(::chmod(QFile::encodeName(linked).constData(), 0600) == 0);
        QVERIFY(QFile::link(QStringLiteral("linked"), path));
        expectedMode = S_IFREG | 0600;
        break;
    }
    case Target::CharDevice:
        // The null device, made here: a mistaken replace must not cost the real one.
        if (::mknod(native.constData(), S_IFCHR | 0666, makedev(1, 3)) != 0)
            QSKIP("a device node can be made only by root");
        expectedMode = S_IFCHR;
        break;
    case Target::FifoWithReader:
    case Target::FifoReaderLeaves:
    case Target::FifoWithoutReader:
        QVERIFY(::mkfifo(native.constData(), 0600) == 0);
        expectedMode = S_IFIFO;
        if (target != Target::FifoWithoutReader) {
            // Opened before the write begins, so that the writer finds a reader; one that
            // leaves does so after its first few bytes.
            const qsizetype wanted = target == Target::FifoWithReader ? kNew.size() : 10;
            const int fd = ::open(native.constData(), O_RDONLY | O_NONBLOCK);
            QVERIFY(fd >= 0);
            reader = std::jthread([fd, wanted, &readBack] {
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
        break;
    case Target::Socket: {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address = {};
        address.sun_family = AF_UNIX;
        QVERIFY(size_t(native.size()) < sizeof address.sun_path);
        std::memcpy(address.sun_path, native.constData(), size_t(native.size()));
        QVERIFY(::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0);
        ::close(fd);
        expectedMode = S_IFSOCK;
        break;
    }
    case Target::Folder:
        QVERIFY(QDir(dir.path()).mkdir(name));
        expectedMode = S_IFDIR;
        break;
    case Target::UnwritableFolderLonger:
        // The new file is shorter: nothing of the old one may be left at its end.
        old = QByteArray(kNew.size() * 2 + 7, 'o');
        inFolder("closed", 0666, 0555);
        break;
    case Target::UnwritableFolderDiskFull:
        // A small file system of its own, which fills up part-way through the new file.
        folder = dir.filePath(QStringLiteral("closed"));
        QVERIFY(QDir().mkpath(folder));
        if (::mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", 0, "size=65536") != 0)
            QSKIP(qPrintable(QStringLiteral("cannot mount a small tmpfs here: ")
                + QString::fromLocal8Bit(std::strerror(errno))));
        mounted = folder;
        inFolder("closed", 0666, 0555);
        break;
    case Target::UnwritableFolder:
    case Target::UnwritableFolderOverLimit:
        inFolder("closed", 0666, 0555);
        break;
    case Target::AppendOnlyFolder:
        inFolder("appendonly", 0644, 0755);
        appendOnly.emplace(folder);
        if (!appendOnly->isSet())
            QSKIP(qPrintable(QStringLiteral("cannot make a folder append-only here (chattr +a needs "
                                            "CAP_LINUX_IMMUTABLE): ")
                + appendOnly->error()));
        break;
    case Target::StickyFolderWritable:
    case Target::StickyFolderReadOnly:
        // Like /tmp: anyone may add names, but only a name's owner may take it away, so
        // another user's file cannot be renamed over.
        if (::geteuid() != 0)
            QSKIP("needs root, to leave the file to another user than the one who writes");
        inFolder("sticky", target == Target::StickyFolderWritable ? 0666 : 0644, 01777);
        break;
    case Target::StickyRootFolderOwnFile:
        // The folder is root's, the file the user's own: the user may rename over it.
        if (::geteuid() != 0)
            QSKIP("needs root, to own the folder while another user owns the file");
        inFolder("sticky", 0644, 01777);
        QVERIFY(::chown(QFile::encodeName(path).constData(), kNobody, kNobody) == 0);
        expectedOwner = kNobody;
        replacedInode = inodeOf(path);
        break;
    }
    // Open again, so that the temporary folder can be removed whoever runs the test.
    const auto reopen = qScopeGuard([&folder] { ::chmod(QFile::encodeName(folder).constData(), 0755); });
    const auto unmount = qScopeGuard([&mounted] {
        if (!mounted.isEmpty())
            ::umount2(QFile::encodeName(mounted).constData(), MNT_DETACH);
    });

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
    WriteResult result;
    if (ordinaryUser)
        result = asOrdinaryUser(path, write);
    else if (target == Target::AclNotCopied)
        result = inChild(path, refuseSettingAttributes, write);
    else
        result = writeFile(path, kNew);
    if (reader.joinable())
        reader.join();

    QCOMPARE(result.failure, failure);
    if (!result.ok()) {
        QVERIFY2(
            result.boxText().startsWith(result.sentence() + QLatin1Char('\r')), qPrintable(result.boxText()));
        QVERIFY(result.sentence().contains(path));
        QVERIFY2(result.lineText().contains(words) || result.reason.contains(words),
            qPrintable(result.lineText()));
        QVERIFY(!result.reason.isEmpty());
        QVERIFY(!result.reason.contains(QLatin1String("Unknown error")));
    }

    // The node is what it was, with the mode it had or a new file's, and never more.
    const mode_t mode = modeOf(path);
    if (S_ISREG(expectedMode))
        QCOMPARE(mode & (S_IFMT | 07777), expectedMode);
    else
        QCOMPARE(mode & S_IFMT, expectedMode);
    if (target == Target::Symlink)
        QVERIFY(S_ISLNK(modeOf(path, false)));
    if (S_ISREG(expectedMode)) {
        struct stat st = {};
        QVERIFY(::stat(QFile::encodeName(path).constData(), &st) == 0);
        QCOMPARE(st.st_uid, expectedOwner);
    }
    for (const auto &[attributeName, value] : std::as_const(attributes))
        QCOMPARE(attribute(path, attributeName), value);
    if (replacedInode)
        QVERIFY(inodeOf(path) != *replacedInode);

    // The content: the new one where the write went through, the old one where it was
    // refused or not begun, and whatever a cut-off write left only where it says so.
    if (S_ISREG(expectedMode)) {
        if (failure == WriteResult::Failure::None)
            QCOMPARE(readAll(path), kNew);
        else if (failure != WriteResult::Failure::Incomplete)
            QCOMPARE(readAll(path), old);
    }
    if (target == Target::FifoWithReader)
        QCOMPARE(readBack, kNew);

    QStringList keep = othersIn(folder, name);
    keep.removeAll(QStringLiteral("linked"));
    for (const char *sub : { "closed", "appendonly", "sticky", "inherits" })
        keep.removeAll(QLatin1String(sub));
    QCOMPARE(keep, QStringList());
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
