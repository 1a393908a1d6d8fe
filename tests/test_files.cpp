// The file writer and the bounded reader, one row for each kind of target.

#include "files/filereader.h"
#include "files/filewriter.h"
#include "support/testfiles.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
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
    UnwritableFolderCutShort,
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

// Runs `write` as an ordinary user when the tests run as root, whom no mode stops: in a
// child process that gives up root first. The result comes back through a pipe.
WriteResult asOrdinaryUser(const QString &path, const std::function<WriteResult()> &write)
{
    if (::geteuid() != 0)
        return write();
    int fds[2];
    if (::pipe(fds) != 0)
        return {};
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(fds[0]);
        if (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)
            ::_exit(3);
        const WriteResult result = write();
        const QByteArray text = QByteArray::number(int(result.failure)) + '\n' + result.reason.toUtf8();
        [[maybe_unused]] const ssize_t n = ::write(fds[1], text.constData(), size_t(text.size()));
        ::_exit(0);
    }
    ::close(fds[1]);
    QByteArray text;
    char buffer[4096];
    for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;)
        text.append(buffer, n);
    ::close(fds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    WriteResult result;
    result.path = path;
    const qsizetype line = text.indexOf('\n');
    result.failure = WriteResult::Failure(text.left(line).toInt());
    result.reason = QString::fromUtf8(text.mid(line + 1));
    return result;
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
    QTest::newRow("in place, cut short")
        << Target::UnwritableFolderCutShort << F::Incomplete << QStringLiteral("不完全");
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
    mode_t expectedMode = S_IFREG | 0644;
    std::jthread reader;
    QByteArray readBack;

    switch (target) {
    case Target::New:
        break;
    case Target::Replaced:
        writeAll(path, kOld);
        QVERIFY(::chmod(native.constData(), 0640) == 0);
        // Root may keep another user's file that user's.
        if (::geteuid() == 0)
            QVERIFY(::chown(native.constData(), kNobody, kNobody) == 0);
        expectedMode = S_IFREG | 0640;
        break;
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
    case Target::FifoWithoutReader:
        QVERIFY(::mkfifo(native.constData(), 0600) == 0);
        expectedMode = S_IFIFO;
        if (target == Target::FifoWithReader) {
            // Opened before the write begins, so that the writer finds a reader.
            const int fd = ::open(native.constData(), O_RDONLY | O_NONBLOCK);
            QVERIFY(fd >= 0);
            reader = std::jthread([fd, &readBack] {
                ::fcntl(fd, F_SETFL, 0);
                char buffer[4096];
                ssize_t n = 0;
                // Until the writer has been and gone: end of file only once it opened.
                while (readBack.size() < kNew.size() && (n = ::read(fd, buffer, sizeof buffer)) >= 0) {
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
    case Target::UnwritableFolder:
    case Target::UnwritableFolderCutShort:
        folder = dir.filePath(QStringLiteral("closed"));
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("closed")));
        path = QDir(folder).filePath(name);
        writeAll(path, kOld);
        QVERIFY(::chmod(QFile::encodeName(path).constData(), 0666) == 0);
        QVERIFY(::chmod(QFile::encodeName(folder).constData(), 0555) == 0);
        expectedMode = S_IFREG | 0666;
        break;
    }
    // Open again, so that the temporary folder can be removed whoever runs the test.
    const auto reopen = qScopeGuard([&folder] { ::chmod(QFile::encodeName(folder).constData(), 0755); });

    const bool ordinaryUser = target == Target::ReadOnly || target == Target::UnwritableFolder
        || target == Target::UnwritableFolderCutShort;
    const WriteResult result = ordinaryUser ? asOrdinaryUser(path,
                                   [&] {
                                       std::optional<FileSizeLimit> limit;
                                       if (target == Target::UnwritableFolderCutShort)
                                           limit.emplace(kOld.size() + 10);
                                       return writeFile(path, kNew);
                                   })
                                            : writeFile(path, kNew);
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

    // The node is what it was, with the mode it had or a new file's.
    const mode_t mode = modeOf(path);
    if (S_ISREG(expectedMode))
        QCOMPARE(mode & (S_IFMT | 07777), expectedMode);
    else
        QCOMPARE(mode & S_IFMT, expectedMode);
    if (target == Target::Symlink)
        QVERIFY(S_ISLNK(modeOf(path, false)));
    if (target == Target::Replaced && ::geteuid() == 0) {
        struct stat st = {};
        QVERIFY(::stat(native.constData(), &st) == 0);
        QCOMPARE(st.st_uid, kNobody);
        QCOMPARE(st.st_gid, gid_t(kNobody));
    }

    // The content: the new one where the write went through, the old one where it was
    // refused, and whatever a cut-off in-place write left only where it says so.
    if (S_ISREG(expectedMode)) {
        if (failure == WriteResult::Failure::None)
            QCOMPARE(readAll(path), kNew);
        else if (failure == WriteResult::Failure::Refused)
            QCOMPARE(readAll(path), kOld);
    }
    if (target == Target::FifoWithReader)
        QCOMPARE(readBack, kNew);

    QStringList keep = othersIn(folder, name);
    keep.removeAll(QStringLiteral("linked"));
    keep.removeAll(QStringLiteral("closed"));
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
        QCOMPARE(read.bytes.size(), qsizetype(64) << 20);
    } else {
        QVERIFY(read.bytes.isEmpty());
        QVERIFY2(read.sentence().contains(path), qPrintable(read.sentence()));
        QVERIFY(!read.reason.isEmpty());
    }
}

QTEST_GUILESS_MAIN(TestFiles)
#include "test_files.moc"
