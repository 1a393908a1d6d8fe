#include "savevariants.h"

#include "files/messages.h"
#include "support/childrun.h"
#include "support/fileflags.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>

using namespace velmorquin;
using savevariants::Kind;

Q_DECLARE_METATYPE(savevariants::Kind)

namespace {

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

QString systemError()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

// A file system mounted on a folder for one test, taken away again however the test
// ends. Mounting needs root; `error` says why it did not happen.
class Mount
{
public:
    // A tmpfs of `size` bytes.
    static Mount tmpfs(const QString &dir, qint64 size)
    {
        const QByteArray options = "size=" + QByteArray::number(size);
        return Mount(
            dir, ::mount("tmpfs", QFile::encodeName(dir).constData(), "tmpfs", 0, options.constData()));
    }
    // The folder mounted on itself, so that it can be made read-only on its own.
    static Mount bind(const QString &dir)
    {
        const QByteArray path = QFile::encodeName(dir);
        return Mount(dir, ::mount(path.constData(), path.constData(), nullptr, MS_BIND, nullptr));
    }

    Mount(Mount &&other) noexcept
        : m_dir(other.m_dir)
        , m_error(other.m_error)
    {
        other.m_dir.clear();
    }
    Mount &operator=(Mount &&) = delete;
    ~Mount()
    {
        if (!m_dir.isEmpty())
            ::umount2(QFile::encodeName(m_dir).constData(), MNT_DETACH);
    }

    bool mounted() const { return m_error.isEmpty(); }
    QString error() const { return m_error; }

    bool makeReadOnly(bool bound)
    {
        const unsigned long flags = MS_REMOUNT | MS_RDONLY | (bound ? MS_BIND : 0);
        return ::mount(nullptr, QFile::encodeName(m_dir).constData(), nullptr, flags, nullptr) == 0;
    }

private:
    Mount(const QString &dir, int result)
        : m_dir(result == 0 ? dir : QString())
        , m_error(result == 0 ? QString() : systemError())
    { }

    QString m_dir;
    QString m_error;
};

// Fills the file system that holds `path` to the last byte, then gives `room` bytes back.
bool fill(const QString &path, qint64 room)
{
    QFile filler(path);
    if (!filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return false;
    const QByteArray block(4096, 'x');
    while (filler.write(block) > 0) { }
    // The last block may have gone in part; one byte at a time takes the rest.
    while (filler.write("x", 1) == 1) { }
    return room == 0 || filler.resize(filler.size() - room);
}

// The names in `dir` other than `keep`.
QStringList othersIn(const QString &dir, const QStringList &keep)
{
    QStringList names = QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString &name : keep)
        names.removeAll(name);
    return names;
}

QString suffixOf(Kind kind)
{
    switch (kind) {
    case Kind::DataFile:
        return QStringLiteral(".dat");
    case Kind::Bmp:
    case Kind::BatchChart:
        return QStringLiteral(".bmp");
    case Kind::Settings:
        return QStringLiteral(".ini");
    }
    return {};
}

void addKindRows(const char *suffix = "")
{
    QTest::newRow(qPrintable(QStringLiteral("data file%1").arg(QLatin1String(suffix)))) << Kind::DataFile;
    QTest::newRow(qPrintable(QStringLiteral("bmp%1").arg(QLatin1String(suffix)))) << Kind::Bmp;
    QTest::newRow(qPrintable(QStringLiteral("settings%1").arg(QLatin1String(suffix)))) << Kind::Settings;
    QTest::newRow(qPrintable(QStringLiteral("batch chart%1").arg(QLatin1String(suffix)))) << Kind::BatchChart;
}

// A failure names the file and gives the system's own reason.
void checkFailureText(const QString &error, const QString &target)
{
    QVERIFY2(error.contains(QDir::toNativeSeparators(target)), qPrintable(error));
    QVERIFY2(!error.contains(QLatin1String("Unknown error")), qPrintable(error));
}

} // namespace

class TestSaveFaults : public QObject
{
    Q_OBJECT

private slots:
    void killedWhileSaving_data();
    void killedWhileSaving();
    void fullFileSystem_data();
    void fullFileSystem();
    void fileSizeLimit_data();
    void fileSizeLimit();
    void folderTurnsReadOnly_data();
    void folderTurnsReadOnly();
    void appendOnlyFolder_data();
    void appendOnlyFolder();
};

void TestSaveFaults::killedWhileSaving_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<int>("signal");
    QTest::newRow("data file") << Kind::DataFile << SIGKILL;
    QTest::newRow("bmp") << Kind::Bmp << SIGKILL;
    QTest::newRow("settings") << Kind::Settings << SIGKILL;
    QTest::newRow("batch chart") << Kind::BatchChart << SIGKILL;
    // Signals that can be caught take the temporary file away with them.
    QTest::newRow("data file, SIGINT") << Kind::DataFile << SIGINT;
    QTest::newRow("data file, SIGTERM") << Kind::DataFile << SIGTERM;
    QTest::newRow("data file, SIGHUP") << Kind::DataFile << SIGHUP;
    QTest::newRow("data file, SIGQUIT") << Kind::DataFile << SIGQUIT;
    QTest::newRow("data file, SIGUSR1") << Kind::DataFile << SIGUSR1;
    QTest::newRow("data file, SIGUSR2") << Kind::DataFile << SIGUSR2;
    QTest::newRow("batch chart, SIGALRM") << Kind::BatchChart << SIGALRM;
}

void TestSaveFaults::killedWhileSaving()
{
    QFETCH(Kind, kind);
    QFETCH(int, signal);
    const QByteArray earlier = savevariants::bytes(kind, 0);
    const QByteArray later = savevariants::bytes(kind, 1);
    QVERIFY(earlier != later);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString name = QStringLiteral("target") + suffixOf(kind);
    const QString target = dir.filePath(name);

    // The kills are spread over about three saves, so that they land before, during
    // and between the child's saves.
    QElapsedTimer timer;
    timer.start();
    QVERIFY(savevariants::save(kind, dir.filePath(QStringLiteral("timing")), 0).ok);
    const qint64 saveMicroseconds = qMax<qint64>(timer.nsecsElapsed() / 1000, 200);
    QFile::remove(dir.filePath(QStringLiteral("timing")));

    constexpr int kKills = 30;
    int sawEarlier = 0;
    int sawLater = 0;
    QStringList leftBehind;
    for (int k = 0; k < kKills; ++k) {
        QFile::remove(target);
        QProcess child;
        // No core file from SIGQUIT in the build folder.
        child.setChildProcessModifier([] {
            const rlimit none = {};
            ::setrlimit(RLIMIT_CORE, &none);
        });
        child.start(qEnvironmentVariable("VELMORQUIN_SAVECHILD"), { QString::number(int(kind)), target });
        QVERIFY2(child.waitForStarted(), qPrintable(child.errorString()));
        QVERIFY2(child.waitForReadyRead(60000), "the child never finished its first save");
        QCOMPARE(child.readLine().trimmed(), QByteArray("ready"));

        QThread::usleep(quint64(saveMicroseconds * 3 * k / kKills));
        ::kill(pid_t(child.processId()), signal);
        QVERIFY(child.waitForFinished(30000));
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);

        const QByteArray found = readAll(target);
        QVERIFY2(found == earlier || found == later,
            qPrintable(
                QStringLiteral("kill %1 left %2 bytes that are neither save").arg(k).arg(found.size())));
        ++(found == earlier ? sawEarlier : sawLater);

        // Nothing can clean up after SIGKILL; what is left must not pass for the file.
        for (const QString &other : othersIn(dir.path(), { name })) {
            QVERIFY2(!other.endsWith(suffixOf(kind)), qPrintable(other));
            QVERIFY2(signal == SIGKILL, qPrintable(QStringLiteral("kill %1 left %2").arg(k).arg(other)));
            leftBehind.append(other);
            QFile::remove(dir.filePath(other));
        }
    }
    qInfo("%d kills about %lld us apart: %d found the earlier file, %d the new one; %lld temporary files "
          "left behind",
        kKills, saveMicroseconds * 3 / kKills, sawEarlier, sawLater, qint64(leftBehind.size()));
}

void TestSaveFaults::fullFileSystem_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<bool>("withRoom");

    QTest::newRow("data file, full") << Kind::DataFile << false;
    QTest::newRow("data file, room for part") << Kind::DataFile << true;
    QTest::newRow("bmp, full") << Kind::Bmp << false;
    QTest::newRow("bmp, room for part") << Kind::Bmp << true;
    QTest::newRow("settings, full") << Kind::Settings << false;
    QTest::newRow("batch chart, room for part") << Kind::BatchChart << true;
}

void TestSaveFaults::fullFileSystem()
{
    QFETCH(Kind, kind);
    QFETCH(bool, withRoom);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QByteArray earlier = savevariants::bytes(kind, 0);
    const qint64 later = savevariants::bytes(kind, 1).size();
    // The earlier file, a little more for the filler to take, and the room left over.
    const qint64 room = withRoom ? later / 2 : 0;
    const qint64 size = (earlier.size() / 4096 + 16) * 4096 + room;
    Mount mount = Mount::tmpfs(dir.path(), size);
    if (!mount.mounted())
        QSKIP(qPrintable(QStringLiteral("cannot mount a small tmpfs here: ") + mount.error()));

    const QString name = QStringLiteral("target") + suffixOf(kind);
    const QString target = dir.filePath(name);
    QVERIFY(savevariants::save(kind, target, 0).ok);
    QCOMPARE(readAll(target), earlier);

    // Half of the new file fits, so its save fails part-way through.
    QVERIFY(fill(dir.filePath(QStringLiteral("filler")), room));
    const savevariants::Outcome outcome = savevariants::save(kind, target, 1);
    QVERIFY(!outcome.ok);
    QVERIFY2(!outcome.error.trimmed().isEmpty(), "the failure gives no reason");
    checkFailureText(outcome.error, target);
    QVERIFY2(outcome.error.contains(systemReason(ENOSPC)), qPrintable(outcome.error));
    QCOMPARE(readAll(target), earlier);
    QCOMPARE(othersIn(dir.path(), { name, QStringLiteral("filler") }), QStringList());
}

void TestSaveFaults::fileSizeLimit_data()
{
    QTest::addColumn<Kind>("kind");
    addKindRows();
}

// Under a file size limit (ulimit -f) below the new file, the save fails with the
// system's reason instead of the process ending by SIGXFSZ, and takes its temporary
// file away.
void TestSaveFaults::fileSizeLimit()
{
    QFETCH(Kind, kind);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString name = QStringLiteral("target") + suffixOf(kind);
    const QString target = dir.filePath(name);
    QVERIFY(savevariants::save(kind, target, 0).ok);
    const rlim_t limit = rlim_t(savevariants::bytes(kind, 1).size() / 2);

    // A child of its own, with the signal's default as a program has it, so that
    // this process keeps its own limit.
    const ChildRun run = runInChild([&] {
        std::signal(SIGXFSZ, SIG_DFL);
        rlimit fsize = {};
        ::getrlimit(RLIMIT_FSIZE, &fsize);
        fsize.rlim_cur = limit;
        ::setrlimit(RLIMIT_FSIZE, &fsize);
        const savevariants::Outcome outcome = savevariants::save(kind, target, 1);
        return (outcome.ok ? "ok\n" : "failed\n") + outcome.error.toUtf8();
    });
    QVERIFY(run.started);
    const int status = run.status;
    QVERIFY2(WIFEXITED(status),
        qPrintable(
            QStringLiteral("the save ended by signal %1").arg(WIFSIGNALED(status) ? WTERMSIG(status) : 0)));

    const QString error = QString::fromUtf8(run.output);
    QVERIFY2(error.startsWith(QLatin1String("failed\n")), qPrintable(error));
    checkFailureText(error, target);
    QVERIFY2(error.contains(systemReason(EFBIG)), qPrintable(error));
    QCOMPARE(readAll(target), savevariants::bytes(kind, 0));
    QCOMPARE(othersIn(dir.path(), { name }), QStringList());
}

void TestSaveFaults::folderTurnsReadOnly_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<bool>("bound");

    QTest::newRow("data file, tmpfs remounted") << Kind::DataFile << false;
    QTest::newRow("data file, bind mount") << Kind::DataFile << true;
    QTest::newRow("bmp, tmpfs remounted") << Kind::Bmp << false;
    QTest::newRow("bmp, bind mount") << Kind::Bmp << true;
    QTest::newRow("settings, tmpfs remounted") << Kind::Settings << false;
    QTest::newRow("settings, bind mount") << Kind::Settings << true;
    QTest::newRow("batch chart, bind mount") << Kind::BatchChart << true;
}

void TestSaveFaults::folderTurnsReadOnly()
{
    QFETCH(Kind, kind);
    QFETCH(bool, bound);

    // Root writes into a folder whatever its mode says, so the folder is made read-only
    // the way a file system is: by mounting it so.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString folder = dir.filePath(QStringLiteral("folder"));
    QVERIFY(QDir().mkpath(folder));
    Mount mount = bound ? Mount::bind(folder) : Mount::tmpfs(folder, 64 << 20);
    if (!mount.mounted())
        QSKIP(qPrintable(QStringLiteral("cannot mount here: ") + mount.error()));

    const QString target = QDir(folder).filePath(QStringLiteral("target") + suffixOf(kind));
    QVERIFY(savevariants::save(kind, target, 0).ok);
    QVERIFY2(mount.makeReadOnly(bound), qPrintable(systemError()));

    const savevariants::Outcome outcome = savevariants::save(kind, target, 1);
    QVERIFY(!outcome.ok);
    QVERIFY2(!outcome.error.trimmed().isEmpty(), "the failure gives no reason");
    checkFailureText(outcome.error, target);
    QCOMPARE(readAll(target), savevariants::bytes(kind, 0));
}

void TestSaveFaults::appendOnlyFolder_data()
{
    QTest::addColumn<Kind>("kind");
    addKindRows();
}

// A folder that takes new names but lets none be renamed over or removed (chattr +a): the
// file is written in place, and no temporary file is left there for good.
void TestSaveFaults::appendOnlyFolder()
{
    QFETCH(Kind, kind);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString name = QStringLiteral("target") + suffixOf(kind);
    const QString target = dir.filePath(name);
    QVERIFY(savevariants::save(kind, target, 0).ok);
    const AppendOnlyFolder appendOnly(dir.path());
    if (!appendOnly.isSet())
        QSKIP(qPrintable(
            QStringLiteral("cannot make a folder append-only here (chattr +a needs CAP_LINUX_IMMUTABLE): ")
            + appendOnly.error()));

    const savevariants::Outcome outcome = savevariants::save(kind, target, 1);
    QVERIFY2(outcome.ok, qPrintable(outcome.error));
    QCOMPARE(readAll(target), savevariants::bytes(kind, 1));
    QCOMPARE(othersIn(dir.path(), { name }), QStringList());
}

QTEST_GUILESS_MAIN(TestSaveFaults)
#include "test_savefaults.moc"
