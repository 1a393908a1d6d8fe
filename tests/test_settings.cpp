/*
 * Checks the small state the program keeps between runs and the timing of its splash hold. A
 * window position goes from bytes through parseSettings to a range check, and is then saved and
 * loaded through a pair of candidate paths, one beside the program and one in the configuration
 * folder. A second group covers the section-and-key conf file that holds the chosen target, the
 * label switch and the remembered folders, comparing it with what QSettings reads and writes. File
 * tests work in a temporary folder of their own, and FakeClock stands in for real time where exact
 * wake-ups matter.
 */
#include "files/filereader.h"
#include "files/settingsfile.h"
#include "shell/splashhold.h"
#include "support/stderrcapture.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

#include <chrono>
#include <optional>

using namespace velmorquin;
using namespace std::chrono_literals;

namespace velmorquin {
// QCOMPARE finds this overload by argument-dependent lookup, so it has to live in the same
// namespace as WindowPosition. Without it a failed comparison would report no values.
char *toString(const WindowPosition &position)
{
    // QTest frees the returned text with delete[], hence the qstrdup copy of a temporary. The
    // default number format keeps six significant digits, so 1234.5 prints in full but 1E9 prints
    // as 1e+09; this affects the failure message, not the comparison.
    return qstrdup(QByteArray::number(position.left) + ',' + QByteArray::number(position.top));
}
} // namespace velmorquin

// Qt's metatype system has to know both types before addColumn and QFETCH can carry them. The
// macro specialises a Qt template, so it stands outside the namespaces.
Q_DECLARE_METATYPE(WindowPosition)
Q_DECLARE_METATYPE(std::optional<WindowPosition>)

namespace {

// A file that cannot be opened gives the same empty array as an empty file. Comparisons with
// non-empty expected bytes therefore also fail when the file is missing.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The file is closed, and so flushed, when this returns, which lets callers read it back at once.
// A failing check here marks the test as failed but returns from this helper alone, not from the
// calling test.
void writeAll(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

// A folder nobody can write to. Root ignores permission bits, so when a chmod'ed
// folder still takes a file, use a folder below a regular file instead.
QString unwritableFolder(const QTemporaryDir &dir)
{
    const QString locked = dir.filePath(QStringLiteral("locked"));
    QDir().mkpath(locked);
    // Read and execute stay on, so the folder can still be listed and entered; what goes is the
    // right to create an entry in it.
    QFile::setPermissions(locked, QFile::ReadOwner | QFile::ExeOwner);
    QFile probe(locked + QStringLiteral("/probe"));
    // Trying to create a file is the real test of the permission bits, since for root they look
    // right and still do not hold.
    if (!probe.open(QIODevice::WriteOnly))
        return locked;
    probe.close();
    probe.remove();
    const QString plainFile = dir.filePath(QStringLiteral("plain"));
    writeAll(plainFile, "x");
    // No path can exist below a regular file, whoever asks, so creating this folder or a file in
    // it fails for root too. Unlike the locked folder, the returned one does not exist.
    return plainFile + QStringLiteral("/program");
}

// Points the per-user configuration folder somewhere else for one test.
class ConfigHome
{
public:
    // The old value is saved in the initialiser list, before the body overwrites the variable. The
    // object has to be alive before any code asks QStandardPaths for the configuration folder, and
    // for as long as the test uses it.
    explicit ConfigHome(const QString &folder)
        : m_old(qgetenv("XDG_CONFIG_HOME"))
    {
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(folder));
    }
    // A variable that was unset before comes back set but empty, which QStandardPaths treats like
    // an unset one.
    ~ConfigHome() { qputenv("XDG_CONFIG_HOME", m_old); }
    // A copy would restore the old value when it died, while the original was still meant to be in
    // force.
    ConfigHome(const ConfigHome &) = delete;
    ConfigHome &operator=(const ConfigHome &) = delete;

private:
    QByteArray m_old;
};

// A monotonic clock under the test's control; its sleep jumps to the deadline, or
// only part of the way when `wakeEarly` is set, as a real sleep may.
class FakeClock final : public HoldClock
{
public:
    explicit FakeClock(std::chrono::nanoseconds start, bool wakeEarly = false)
        : m_now(start)
        , m_wakeEarly(wakeEarly)
    { }

    time_point now() override
    {
        ++nowCalls;
        return m_now;
    }
    void sleepUntil(time_point deadline) override
    {
        ++sleeps;
        // An early wake covers half of the rest plus 1 ns. With 8 ns left it moves 5, then 2, then
        // 1, and lands exactly on the deadline. Without the extra nanosecond the last step would
        // be 1 / 2 = 0 and a waiting loop would never finish. A deadline already passed leaves the
        // time alone, so the clock never runs backwards.
        if (deadline > m_now)
            m_now = m_wakeEarly ? m_now + (deadline - m_now) / 2 + 1ns : deadline;
    }

    // Counts calls from the test as well as from the code under test; holdAcrossMidnight allows
    // for its own reading in the limit it checks.
    int nowCalls = 0;
    int sleeps = 0;

private:
    time_point m_now;
    bool m_wakeEarly;
};

} // namespace

// QtTest runs the private slots in order. A slot ending in _data fills a table, and the slot of
// the same name without the ending then runs once per row, fetching the columns by name. The class
// is declared in a .cpp file, so its moc output has to be included at the end.
class TestSettings : public QObject
{
    Q_OBJECT

private slots:
    void filePath_data();
    void filePath();
    void parse_data();
    void parse();
    void writtenBytes_data();
    void writtenBytes();
    void rewriteDropsExtraLines();
    void positionCheck_data();
    void positionCheck();
    void readOrder();
    void unwritableFolderFallsBack();
    void nowhereToWrite();
    void unreadableFileIsNamed_data();
    void unreadableFileIsNamed();
    void installedFolder_data();
    void installedFolder();
    void whereKept_data();
    void whereKept();
    void holdAcrossMidnight_data();
    void holdAcrossMidnight();
    void holdOnSteadyClock();
    void targetChoiceMatchesQSettings_data();
    void targetChoiceMatchesQSettings();
    void targetChoiceFile_data();
    void targetChoiceFile();
    void oneKeyWritten_data();
    void oneKeyWritten();
    void separateLabels_data();
    void separateLabels();
    void remembersFolders_data();
    void remembersFolders();
};

void TestSettings::filePath_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("path");

    // The root already ends in a slash, so joining must not give "//velmorquin.ini"; the trailing
    // slash row asks the same of an ordinary folder.
    QTest::newRow("root") << "/"
                          << "/velmorquin.ini";
    QTest::newRow("folder") << "/opt/Velmorquin"
                            << "/opt/Velmorquin/velmorquin.ini";
    QTest::newRow("trailing slash") << "/opt/app/"
                                    << "/opt/app/velmorquin.ini";
}

void TestSettings::filePath()
{
    QFETCH(QString, folder);
    QFETCH(QString, path);
    QCOMPARE(settingsFilePath(folder), path);
}

void TestSettings::parse_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<std::optional<WindowPosition>>("position");

    // Rows must stream exactly the column's type, so a plain WindowPosition is wrapped in the
    // optional here.
    const auto at = [](float left, float top) {
        return std::optional<WindowPosition>(WindowPosition{ left, top });
    };
    const std::optional<WindowPosition> none;

    QTest::newRow("as written") << QByteArray("[Left],[Top]\r\n1200,900\r\n") << at(1200, 900);
    QTest::newRow("empty first line") << QByteArray("\r\n1200,900\r\n") << at(1200, 900);
    QTest::newRow("other first line") << QByteArray("[Oben],[Links]\r\n15,30\r\n") << at(15, 30);
    // The first line is skipped unread, even when it looks like a position: 1,2 is passed over and
    // 3,4 is the result.
    QTest::newRow("numbers on first line") << QByteArray("1,2\r\n3,4\r\n") << at(3, 4);
    QTest::newRow("lf only") << QByteArray("x\n1200,900\n") << at(1200, 900);
    QTest::newRow("no final line end") << QByteArray("x\r\n1200,900") << at(1200, 900);
    QTest::newRow("negative") << QByteArray("x\r\n-60,-60\r\n") << at(-60, -60);
    QTest::newRow("fraction") << QByteArray("x\r\n1234.5,0.25\r\n") << at(1234.5f, 0.25f);
    QTest::newRow("blanks") << QByteArray("x\r\n 1200 , 900 \r\n") << at(1200, 900);
    // A value is the number its field starts with, and text after it is dropped, so "900 twips"
    // reads as 900.
    QTest::newRow("trailing text") << QByteArray("x\r\n1200px,900 twips\r\n") << at(1200, 900);
    QTest::newRow("third value ignored") << QByteArray("x\r\n1200,900,77\r\n") << at(1200, 900);
    QTest::newRow("later lines ignored") << QByteArray("x\r\n1200,900\r\nrubbish\r\n") << at(1200, 900);
    QTest::newRow("exponent") << QByteArray("x\r\n1.2E3,9E2\r\n") << at(1200, 900);
    QTest::newRow("zero") << QByteArray("x\r\n0,0\r\n") << at(0, 0);
    // Beyond a billion twips lies off every screen: that coordinate alone reads as 0.
    QTest::newRow("billion kept") << QByteArray("x\r\n1E9,-1E9\r\n") << at(1e9F, -1e9F);
    QTest::newRow("left far") << QByteArray("x\r\n99999999999,900\r\n") << at(0, 900);
    QTest::newRow("left 1E+30") << QByteArray("x\r\n1E+30,900\r\n") << at(0, 900);
    QTest::newRow("left far negative") << QByteArray("x\r\n-1E+30,900\r\n") << at(0, 900);
    // The far values fail at different places: 1E400 overflows a double, while 1E+39 in the next
    // row fits a double but not a float, whose largest value is about 3.4E38. Both must end as 0
    // and leave the other coordinate as it was read.
    QTest::newRow("left beyond double") << QByteArray("x\r\n1E400,900\r\n") << at(0, 900);
    QTest::newRow("top beyond single") << QByteArray("x\r\n1200,1E+39\r\n") << at(1200, 0);
    QTest::newRow("top far negative") << QByteArray("x\r\n1200,-2000000000\r\n") << at(1200, 0);
    // D works as an exponent letter like E. If it were taken as trailing text, left would read as
    // 4.2, which is in range, and the row would fail.
    QTest::newRow("both far") << QByteArray("x\r\n4.2D20,-1E+30\r\n") << at(0, 0);

    QTest::newRow("empty file") << QByteArray() << none;
    QTest::newRow("first line only") << QByteArray("[Left],[Top]\r\n") << none;
    // The numbers are good, but they are on the first line, which is never read as a position. The
    // difference from a far value matters: that gives a position with a 0 in it, while these rows
    // give no position at all.
    QTest::newRow("no line end") << QByteArray("1200,900") << none;
    // An empty second line is not skipped in search of a better one; the position has to be on
    // line two.
    QTest::newRow("empty second line") << QByteArray("x\r\n\r\n1200,900\r\n") << none;
    QTest::newRow("one value") << QByteArray("x\r\n1200\r\n") << none;
    QTest::newRow("values on two lines") << QByteArray("x\r\n1200\r\n900\r\n") << none;
    QTest::newRow("left not a number") << QByteArray("x\r\nleft,900\r\n") << none;
    QTest::newRow("top not a number") << QByteArray("x\r\n1200,top\r\n") << none;
    QTest::newRow("top empty") << QByteArray("x\r\n1200,\r\n") << none;
    QTest::newRow("sign only") << QByteArray("x\r\n-,900\r\n") << none;
    // The length of 10 counts both line ends and the comma, so the shape is right and the row
    // fails on the unreadable fields alone.
    QTest::newRow("binary") << QByteArray("\xff\xfe\r\n\x01\x02,\x03\r\n", 10) << none;
}

void TestSettings::parse()
{
    QFETCH(QByteArray, bytes);
    QFETCH(std::optional<WindowPosition>, position);
    const std::optional<WindowPosition> parsed = parseSettings(bytes);
    // Compared first because a failed QCOMPARE leaves the function. Past this line both optionals
    // agree, so a set expected position means that parsed may be dereferenced too.
    QCOMPARE(parsed.has_value(), position.has_value());
    if (position)
        QCOMPARE(*parsed, *position);
}

void TestSettings::writtenBytes_data()
{
    QTest::addColumn<WindowPosition>("position");
    QTest::addColumn<QByteArray>("bytes");

    QTest::newRow("whole") << WindowPosition{ 1200, 900 } << QByteArray("[Left],[Top]\r\n1200,900\r\n");
    QTest::newRow("zero") << WindowPosition{ 0, 0 } << QByteArray("[Left],[Top]\r\n0,0\r\n");
    QTest::newRow("negative") << WindowPosition{ -60, -15 } << QByteArray("[Left],[Top]\r\n-60,-15\r\n");
    // Fractions are written with a point and without padding zeros, and 0.5 keeps its leading
    // zero. Both values are exact in a float, so reading them back gives an equal position.
    QTest::newRow("fraction") << WindowPosition{ 1212.5f, 0.5f }
                              << QByteArray("[Left],[Top]\r\n1212.5,0.5\r\n");
}

void TestSettings::writtenBytes()
{
    QFETCH(WindowPosition, position);
    QFETCH(QByteArray, bytes);
    QTemporaryDir dir;
    const QString path = settingsFilePath(dir.path());
    QVERIFY(writeSettingsFile(path, position));
    QCOMPARE(readAll(path), bytes);
    // The reader has to return exactly what the writer was given, so a change to the format must
    // be made on both sides.
    QCOMPARE(readSettingsFile(path), std::optional<WindowPosition>(position));
}

void TestSettings::rewriteDropsExtraLines()
{
    QTemporaryDir dir;
    // The empty second path means there is no fallback, so the load and the save both have to use
    // the file beside the program.
    const SettingsLocations locations{ settingsFilePath(dir.path()), QString() };
    // Holds what a reader tolerates and the writer never produces: another heading, a third value
    // and extra lines. Loading gives 300,450, and saving that rewrites the whole file instead of
    // patching the second line.
    writeAll(locations.besideProgram, "Position\r\n300,450,9\r\nthird\r\nfourth\r\n");
    const std::optional<WindowPosition> read = loadWindowPosition(locations);
    QVERIFY(read);
    QCOMPARE(saveWindowPosition(locations, *read), locations.besideProgram);
    QCOMPARE(readAll(locations.besideProgram), QByteArray("[Left],[Top]\r\n300,450\r\n"));
}

void TestSettings::positionCheck_data()
{
    QTest::addColumn<WindowPosition>("actual");
    QTest::addColumn<WindowPosition>("checked");

    // The screen is 19200 x 10800 twips (1280 x 720 pixels).
    QTest::newRow("inside") << WindowPosition{ 1200, 900 } << WindowPosition{ 1200, 900 };
    QTest::newRow("origin") << WindowPosition{ 0, 0 } << WindowPosition{ 0, 0 };
    QTest::newRow("both negative") << WindowPosition{ -60, -60 } << WindowPosition{ 0, 0 };
    QTest::newRow("left negative") << WindowPosition{ -1, 900 } << WindowPosition{ 0, 900 };
    QTest::newRow("top negative") << WindowPosition{ 1200, -0.5f } << WindowPosition{ 1200, 0 };
    // Both limits belong to the screen: 19200 stays and 19201 becomes 0, and likewise 10800 and
    // 10801 for the top. The size is 1280 x 15 by 720 x 15, at 15 twips a pixel.
    QTest::newRow("left at width") << WindowPosition{ 19200, 900 } << WindowPosition{ 19200, 900 };
    QTest::newRow("left past width") << WindowPosition{ 19201, 900 } << WindowPosition{ 0, 900 };
    QTest::newRow("top at height") << WindowPosition{ 1200, 10800 } << WindowPosition{ 1200, 10800 };
    QTest::newRow("top past height") << WindowPosition{ 1200, 10801 } << WindowPosition{ 1200, 0 };
    QTest::newRow("both past") << WindowPosition{ 30000, 20000 } << WindowPosition{ 0, 0 };
    // Each coordinate is judged alone. Left goes to 0 because it is negative, while top sits
    // exactly on the limit and is kept.
    QTest::newRow("second display left") << WindowPosition{ -19200, 10800 } << WindowPosition{ 0, 10800 };
}

void TestSettings::positionCheck()
{
    QFETCH(WindowPosition, actual);
    QFETCH(WindowPosition, checked);
    QCOMPARE(checkedPosition(actual, QSizeF(19200, 10800)), checked);
}

void TestSettings::readOrder()
{
    QTemporaryDir dir;
    QDir(dir.path()).mkpath(QStringLiteral("program"));
    QDir(dir.path()).mkpath(QStringLiteral("config"));
    const SettingsLocations locations{ settingsFilePath(dir.filePath(QStringLiteral("program"))),
        settingsFilePath(dir.filePath(QStringLiteral("config"))) };

    // With neither file present the path is empty and there is no position; a first start is not
    // an error.
    QCOMPARE(settingsFileToRead(locations), QString());
    QCOMPARE(loadWindowPosition(locations), std::nullopt);

    QVERIFY(writeSettingsFile(locations.fallback, { 15, 30 }));
    QCOMPARE(settingsFileToRead(locations), locations.fallback);
    QCOMPARE(loadWindowPosition(locations), std::optional<WindowPosition>({ 15, 30 }));

    // Once the program's folder can be written again, its file wins over an older fallback.
    QVERIFY(writeSettingsFile(locations.besideProgram, { 45, 60 }));
    const QDateTime now = QDateTime::currentDateTime();
    QFile besideFile(locations.besideProgram);
    // Setting the time needs an open file. ReadWrite keeps the contents, where WriteOnly alone
    // would truncate the file and lose the position just written.
    QVERIFY(besideFile.open(QIODevice::ReadWrite));
    QVERIFY(besideFile.setFileTime(now, QFileDevice::FileModificationTime));
    besideFile.close();
    QFile fallbackFile(locations.fallback);
    QVERIFY(fallbackFile.open(QIODevice::ReadWrite));
    // The two files were written moments apart, perhaps within one tick of the file system's
    // clock. Explicit times a minute apart make the order certain.
    QVERIFY(fallbackFile.setFileTime(now.addSecs(-60), QFileDevice::FileModificationTime));
    fallbackFile.close();
    QCOMPARE(loadWindowPosition(locations), std::optional<WindowPosition>({ 45, 60 }));

    // A fallback written after the file beside the program means that file went stale.
    QVERIFY(fallbackFile.open(QIODevice::ReadWrite));
    // Only the fallback's time moves, from a minute before the other file to a minute after it.
    // Both contents are unchanged, so the switch from 45,60 back to 15,30 comes from the times
    // alone.
    QVERIFY(fallbackFile.setFileTime(now.addSecs(60), QFileDevice::FileModificationTime));
    fallbackFile.close();
    QCOMPARE(loadWindowPosition(locations), std::optional<WindowPosition>({ 15, 30 }));
}

void TestSettings::unwritableFolderFallsBack()
{
    QTemporaryDir dir;
    const QString program = unwritableFolder(dir);
    // The config/velmorquin folder is deliberately not created here, so the save has to make two
    // levels of folders itself.
    const SettingsLocations locations{ settingsFilePath(program),
        settingsFilePath(dir.filePath(QStringLiteral("config/velmorquin"))) };

    // The fallback's folder is made when it is first needed.
    QCOMPARE(saveWindowPosition(locations, { 1200, 900 }), locations.fallback);
    QVERIFY(!QFile::exists(locations.besideProgram));
    QCOMPARE(readAll(locations.fallback), QByteArray("[Left],[Top]\r\n1200,900\r\n"));
    QCOMPARE(loadWindowPosition(locations), std::optional<WindowPosition>({ 1200, 900 }));
}

void TestSettings::nowhereToWrite()
{
    QTemporaryDir dir;
    const QString program = unwritableFolder(dir);
    const QString plain = dir.filePath(QStringLiteral("config-is-a-file"));
    writeAll(plain, "x");
    // The fallback lies below a regular file, so its folder cannot be made either and both places
    // are closed. The file has another name than the one unwritableFolder may create, so the two
    // set-ups do not collide.
    const SettingsLocations locations{ settingsFilePath(program),
        settingsFilePath(plain + QStringLiteral("/app")) };

    StderrCapture err;
    QCOMPARE(saveWindowPosition(locations, { 1200, 900 }), QString());
    const QString said = QString::fromUtf8(err.text());
    // The message has to name both paths that were tried. Ending in a line feed and holding
    // exactly one means it is a single line.
    QVERIFY2(said.startsWith(QStringLiteral("velmorquin: ウィンドウの位置を保存できませんでした"))
            && said.contains(locations.besideProgram) && said.contains(locations.fallback)
            && said.endsWith(QLatin1Char('\n')) && said.count(QLatin1Char('\n')) == 1,
        qPrintable(said));
    QVERIFY(!QFile::exists(locations.besideProgram));
    QVERIFY(!QFile::exists(locations.fallback));
}

void TestSettings::unreadableFileIsNamed_data()
{
    QTest::addColumn<bool>("asFolder");
    QTest::addColumn<QString>("said");

    // The first start has no file yet: nothing to tell.
    QTest::newRow("missing") << false << QString();
    QTest::newRow("folder")
        << true
        << QStringLiteral(
               "velmorquin: 「%1」は通常のファイルではないため読み込めません。 フォルダーです。\n");
}

void TestSettings::unreadableFileIsNamed()
{
    QFETCH(bool, asFolder);
    QFETCH(QString, said);

    QTemporaryDir dir;
    const QString path = settingsFilePath(dir.path());
    // A folder takes the very path where the settings file is expected, so something exists there
    // but cannot be read as a file.
    if (asFolder)
        QVERIFY(QDir().mkdir(path));

    StderrCapture err;
    QCOMPARE(readSettingsFile(path), std::nullopt);
    // The table cannot know the temporary path, so %1 is filled in here. The empty text skips
    // arg(), which would print a warning of its own about the missing placeholder.
    QCOMPARE(QString::fromUtf8(err.text()), said.isEmpty() ? said : said.arg(path));
}

void TestSettings::installedFolder_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("installed");
    QTest::addColumn<bool>("same");

    QTest::newRow("same") << "/usr/bin"
                          << "/usr/bin" << true;
    QTest::newRow("trailing slash") << "/usr/bin/"
                                    << "/usr/bin" << true;
    // Dot segments are resolved before comparing: "/usr/./lib/../bin" is "/usr/bin".
    QTest::newRow("dots") << "/usr/./lib/../bin"
                          << "/usr/bin" << true;
    QTest::newRow("local prefix") << "/usr/local/bin"
                                  << "/usr/bin" << false;
    QTest::newRow("prefix itself") << "/usr"
                                   << "/usr/bin" << false;
    // The match is on the whole path. A folder below the installed one, or one that merely starts
    // with the same letters such as "/usr/bin2", is not the installed folder.
    QTest::newRow("below") << "/usr/bin/velmorquin"
                           << "/usr/bin" << false;
    QTest::newRow("longer name") << "/usr/bin2"
                                 << "/usr/bin" << false;
    QTest::newRow("no program folder") << ""
                                       << "/usr/bin" << false;
    QTest::newRow("nothing installed") << "/usr/bin"
                                       << "" << false;
}

void TestSettings::installedFolder()
{
    QFETCH(QString, program);
    QFETCH(QString, installed);
    QFETCH(bool, same);
    QCOMPARE(isInstalledFolder(program, installed), same);
}

void TestSettings::whereKept_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<bool>("installed");

    // Relative to the test's folder, where "usr/bin" is the installed folder and
    // "link" a link to "usr".
    QTest::newRow("installed") << "usr/bin" << true;
    QTest::newRow("installed, through a link") << "link/bin" << true;
    QTest::newRow("elsewhere") << "opt/velmorquin" << false;
    QTest::newRow("beside the installed folder") << "usr/sbin" << false;
    // The empty name tells whereKept to ask unwritableFolder for a folder instead of creating one.
    QTest::newRow("elsewhere, not writable") << QString() << false;
}

// The installed program keeps its file in the configuration folder even where it could
// write beside itself (the tests run as root, as the package's users may), and never
// looks at a file there; anywhere else the file beside the program comes first.
void TestSettings::whereKept()
{
    QFETCH(QString, program);
    QFETCH(bool, installed);

    QTemporaryDir dir;
    const QString installedFolder = dir.filePath(QStringLiteral("usr/bin"));
    QVERIFY(QDir().mkpath(installedFolder));
    QVERIFY(QFile::link(dir.filePath(QStringLiteral("usr")), dir.filePath(QStringLiteral("link"))));
    const bool locked = program.isEmpty();
    const QString folder = locked ? unwritableFolder(dir) : dir.filePath(program);
    if (!locked) {
        QVERIFY(QDir().mkpath(folder));
        // Shows that the folder would take a file. When the installed rows then save elsewhere,
        // the reason is the rule for installed folders and not a failed write.
        QVERIFY(QFileInfo(folder).isWritable());
    }
    // Has to come before the fallback path is worked out below and before settingsLocations is
    // called, since both depend on the variable.
    const ConfigHome config(dir.filePath(QStringLiteral("config")));
    const QString fallback
        = settingsFilePath(QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation));
    // Stops the test before it writes anything if the redirection did not take effect; otherwise
    // the real user's settings could be overwritten.
    QVERIFY2(fallback.startsWith(dir.filePath(QStringLiteral("config/"))), qPrintable(fallback));

    const SettingsLocations locations = settingsLocations(folder, installedFolder);
    QCOMPARE(locations.fallback, fallback);
    QCOMPARE(locations.besideProgram, installed ? QString() : settingsFilePath(folder));

    // A file left beside the program by some earlier copy.
    const QString beside = settingsFilePath(folder);
    const QByteArray old("[Left],[Top]\r\n45,60\r\n");
    if (!locked)
        writeAll(beside, old);
    // The old file is also planted in the installed rows, where it has to be ignored. 45,60 is
    // expected just when the program is elsewhere and its folder can be written.
    const std::optional<WindowPosition> oldPosition
        = installed || locked ? std::nullopt : std::optional<WindowPosition>({ 45, 60 });
    QCOMPARE(loadWindowPosition(locations), oldPosition);

    const QString written = saveWindowPosition(locations, { 1200, 900 });
    QCOMPARE(written, installed || locked ? fallback : beside);
    QCOMPARE(readAll(written), QByteArray("[Left],[Top]\r\n1200,900\r\n"));
    // Exactly one place receives the new position: no fallback appears when the file beside the
    // program was written.
    QCOMPARE(QFile::exists(fallback), written == fallback);
    // For an installed program the planted file must keep its old bytes, which shows that it was
    // neither updated nor removed.
    if (!locked)
        QCOMPARE(readAll(beside), written == beside ? readAll(written) : old);
    QCOMPARE(loadWindowPosition(locations), std::optional<WindowPosition>({ 1200, 900 }));
}

void TestSettings::holdAcrossMidnight_data()
{
    QTest::addColumn<bool>("wakeEarly");
    QTest::newRow("exact wake") << false;
    QTest::newRow("early wakes") << true;
}

void TestSettings::holdAcrossMidnight()
{
    QFETCH(bool, wakeEarly);
    // Half a second before midnight, read as a time of day.
    const std::chrono::nanoseconds start = 24h - 500ms;
    FakeClock clock(start, wakeEarly);
    holdSplash(clock);

    const auto held = clock.now().time_since_epoch() - start;
    QVERIFY2(held > 1s, "the hold must last strictly more than one second");
    QVERIFY2(held < 1s + 1ms, "the hold must end just after the second");
    // Sleeping, not reading the clock over and over: an exact wake needs one sleep,
    // early wakes halve the rest each time (about 30 for a second in nanoseconds).
    QVERIFY(clock.sleeps >= 1);
    QVERIFY(clock.sleeps <= (wakeEarly ? 32 : 1));
    // The reading a few lines up, for the held time, counts as one call. holdSplash itself may
    // therefore read the clock at most twice more than it sleeps.
    QVERIFY(clock.nowCalls <= clock.sleeps + 3);
}

void TestSettings::holdOnSteadyClock()
{
    const auto start = std::chrono::steady_clock::now();
    // Runs with the default clock, so this test really takes over a second.
    holdSplash();
    const auto held = std::chrono::steady_clock::now() - start;
    // How long past the second a loaded machine wakes is not this test's business; the
    // fake-clock tests pin when the hold ends.
    QVERIFY(held > 1s);
}

// The choice file was written by QSettings before: both must read each other's files.
void TestSettings::targetChoiceMatchesQSettings_data()
{
    QTest::addColumn<QString>("name");

    // Names that the INI syntax could change: a bare comma makes a list, outer blanks are trimmed,
    // a leading @ marks a typed value and a semicolon starts a comment. The control character is
    // followed by "1f" because hex digits after an escape could be read as part of it. The literal
    // is split there for the same reason, as C++ would take those digits into \x01.
    for (const char *name : { "北牧場", "a,b", " lead", "trail ", "@at", "@@two", "back\\slash", "quo\"te",
             "semi;colon", "eq=ual", "🐮 牛", "tab\tin",
             "nul\x01"
             "1f",
             "x" })
        QTest::newRow(name) << QString::fromUtf8(name);
}

void TestSettings::targetChoiceMatchesQSettings()
{
    QFETCH(QString, name);

    QTemporaryDir dir;
    // The inner block matters: QSettings writes its file at the latest when it is destroyed, so
    // the object has to be gone before the file is read.
    const QString byQt = dir.filePath(QStringLiteral("qt.conf"));
    {
        QSettings settings(byQt, QSettings::IniFormat);
        settings.setValue(QStringLiteral("targets/chosen"), name);
    }
    QCOMPARE(parseTargetChoice(readAll(byQt)), std::optional<QString>(name));

    const QString ours = dir.filePath(QStringLiteral("ours.conf"));
    QVERIFY(writeTargetChoice(ours, name));
    // The opposite direction: a file from writeTargetChoice is read by QSettings, then by the
    // program's own reader.
    QCOMPARE(QSettings(ours, QSettings::IniFormat).value(QStringLiteral("targets/chosen")).toString(), name);
    QCOMPARE(readTargetChoice(ours).chosen, std::optional<QString>(name));
}

void TestSettings::targetChoiceFile_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("state");
    QTest::addColumn<bool>("written");

    using State = TargetChoiceRead::State;
    QTest::newRow("missing") << "missing" << int(State::Missing) << true;
    // A file that has the section but not the key was read successfully; it simply holds no
    // choice. Only the state tells it apart from a missing file, as chosen is empty in both.
    QTest::newRow("no key") << "empty" << int(State::Read) << true;
    // A FIFO would hold the start until someone wrote into it.
    QTest::newRow("fifo") << "fifo" << int(State::NotRegular) << false;
    QTest::newRow("folder") << "folder" << int(State::NotRegular) << false;
    // Read whole, it would take memory twice its size and more.
    QTest::newRow("oversized") << "oversized" << int(State::Unreadable) << true;
}

void TestSettings::targetChoiceFile()
{
    QFETCH(QString, kind);
    QFETCH(int, state);
    QFETCH(bool, written);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("velmorquin.conf"));
    if (kind == u"empty")
        writeAll(path, "[targets]\n");
    if (kind == u"fifo")
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    if (kind == u"folder")
        QVERIFY(QDir().mkdir(path));
    if (kind == u"oversized") {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // One byte over the limit is the smallest size that must be refused. Resizing sets the
        // length without writing the contents out.
        QVERIFY(file.resize(kLargestReadFile + 1));
    }

    const TargetChoiceRead read = readTargetChoice(path);
    QCOMPARE(int(read.state), state);
    QCOMPARE(read.chosen, std::nullopt);
    // The problem text accompanies the Unreadable state alone; a missing file and a non-regular
    // one are told by their state.
    QCOMPARE(read.problem.isEmpty(), state != int(TargetChoiceRead::State::Unreadable));
    if (!read.problem.isEmpty())
        QVERIFY2(read.problem.contains(QStringLiteral("大きすぎる")), qPrintable(read.problem));

    // An oversized file may be replaced, but a FIFO or a folder must be refused. The check after
    // it shows that such an object is still there and was not swapped for a regular file.
    QCOMPARE(writeTargetChoice(path, QStringLiteral("北牧場")), written);
    QCOMPARE(isNonRegularFile(path), !written);
    if (written)
        QCOMPARE(readTargetChoice(path).chosen, std::optional<QString>(QStringLiteral("北牧場")));
}

// Writing one key keeps every other line of the file, and QSettings reads the result.
void TestSettings::oneKeyWritten_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value"); // empty: the key is removed
    QTest::addColumn<QByteArray>("after");

    // The expected bytes are the name in plain UTF-8, without escapes. The section heading is
    // created along with the key.
    QTest::newRow("new file") << QByteArray() << "targets"
                              << "chosen"
                              << "北牧場"
                              << QByteArray("[targets]\nchosen=\xe5\x8c\x97\xe7\x89\xa7\xe5\xa0\xb4\n");
    QTest::newRow("another section kept")
        << QByteArray("[folders]\ndata=/home/a\n") << "targets"
        << "chosen"
        << "b" << QByteArray("[folders]\ndata=/home/a\n[targets]\nchosen=b\n");
    QTest::newRow("replaced in place, the rest kept")
        << QByteArray("; mine\n[targets]\nchosen=a\nother=1\n[chart]\nseparateLabels=true\n") << "targets"
        << "chosen"
        << "b" << QByteArray("; mine\n[targets]\nchosen=b\nother=1\n[chart]\nseparateLabels=true\n");
    // The new line goes after the last line of [folders], not at the end of the file, where it
    // would fall under [chart]. The key named chart must also not be mistaken for the section of
    // that name.
    QTest::newRow("new key at its section's end")
        << QByteArray("[folders]\ndata=/a\n[chart]\nx=1\n") << "folders"
        << "chart"
        << "/b" << QByteArray("[folders]\ndata=/a\nchart=/b\n[chart]\nx=1\n");
    // Removing a key takes out its whole line and leaves the heading and the other keys.
    QTest::newRow("removed") << QByteArray("[targets]\nchosen=a\nother=1\n") << "targets"
                             << "chosen" << QString() << QByteArray("[targets]\nother=1\n");
    // The value stays the same, yet the CR LF line ends come out as LF: the lines are written anew
    // even when nothing else differs.
    QTest::newRow("CR LF read") << QByteArray("[targets]\r\nchosen=a\r\n") << "targets"
                                << "chosen"
                                << "a" << QByteArray("[targets]\nchosen=a\n");
}

void TestSettings::oneKeyWritten()
{
    QFETCH(QByteArray, before);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(QByteArray, after);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("velmorquin.conf"));
    if (!before.isEmpty())
        writeAll(path, before);
    // An empty column stands for removal, which writeConfValue takes as nullopt.
    const std::optional<QString> written = value.isEmpty() ? std::nullopt : std::optional<QString>(value);
    QVERIFY(writeConfValue(path, section, key, written));
    QCOMPARE(readAll(path), after);
    QCOMPARE(readConfFile(path).file.value(section, key), written);
    QSettings qt(path, QSettings::IniFormat);
    // For a removed key QSettings returns an invalid value, which becomes an empty string and so
    // equals the empty column.
    QCOMPARE(qt.value(section + QLatin1Char('/') + key).toString(), value);
}

void TestSettings::separateLabels_data()
{
    QTest::addColumn<QByteArray>("file"); // empty: no file
    QTest::addColumn<bool>("on");

    QTest::newRow("no file") << QByteArray() << false;
    QTest::newRow("no key") << QByteArray("[targets]\nchosen=標準\n") << false;
    QTest::newRow("true") << QByteArray("[chart]\nseparateLabels=true\n") << true;
    QTest::newRow("false") << QByteArray("[chart]\nseparateLabels=false\n") << false;
    // The comparison is exact: neither TRUE nor 1 switches the setting on.
    QTest::newRow("other case") << QByteArray("[chart]\nseparateLabels=TRUE\n") << false;
    QTest::newRow("a number") << QByteArray("[chart]\nseparateLabels=1\n") << false;
    QTest::newRow("empty") << QByteArray("[chart]\nseparateLabels=\n") << false;
}

// On for "true" alone; writing keeps the file's other keys.
void TestSettings::separateLabels()
{
    QFETCH(QByteArray, file);
    QFETCH(bool, on);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("velmorquin.conf"));
    if (!file.isEmpty()) {
        QFile out(path);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(file);
    }
    QCOMPARE(readSeparateLabels(path), on);
    // Writing the opposite of what was read takes the rows through both changes, off to on and on
    // to off. In the row without a file it also has to create one.
    QVERIFY(writeSeparateLabels(path, !on));
    QCOMPARE(readSeparateLabels(path), !on);
    if (file.contains("chosen")) {
        QFile in(path);
        QVERIFY(in.open(QIODevice::ReadOnly));
        QVERIFY(in.readAll().contains("chosen="));
    }
    // With no path there is nowhere to write, and the call has to report that.
    QVERIFY(!writeSeparateLabels(QString(), true));
}

// A QCoreApplication is enough, as nothing here opens a window, so the tests run without a
// display. The definitions below can follow the macro because the class has already declared them.
QTEST_GUILESS_MAIN(TestSettings)
void TestSettings::remembersFolders_data()
{
    // The enumeration travels through the table as an int and is cast back in the test.
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("key");

    QTest::newRow("data file") << int(FolderKind::Data) << "data";
    QTest::newRow("chart") << int(FolderKind::Chart) << "chart";
    QTest::newRow("report") << int(FolderKind::Report) << "report";
    QTest::newRow("round") << int(FolderKind::Round) << "round";
    QTest::newRow("table") << int(FolderKind::Table) << "table";
}

// Each kind under its own key, the other kinds and lines kept; home before anything was
// chosen and once the folder is gone.
void TestSettings::remembersFolders()
{
    QFETCH(int, kind);
    QFETCH(QString, key);
    const auto folderKind = FolderKind(kind);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("velmorquin.conf"));
    // This folder is never created. startFolder has to hand back the home it was given without
    // asking whether it exists.
    const QString home = dir.filePath(QStringLiteral("home"));
    // The [chart] section is there to be confused with the chart key under [folders]; the label
    // switch in it must still read true after the folder is stored.
    writeAll(path, QByteArray("[chart]\nseparateLabels=true\n"));
    QCOMPARE(startFolder(path, folderKind, home), home);

    const QString folder = dir.filePath(QStringLiteral("月例 巡回"));
    QVERIFY(QDir().mkpath(folder));
    // Takes the path of a chosen file and stores the folder part. The PDF itself does not exist,
    // so just the folder counts. The blank and the Japanese letters in its name must survive the
    // conf file.
    QVERIFY(rememberFolder(path, folderKind, folder + QStringLiteral("/あおば牧場.pdf")));
    QCOMPARE(readConfFile(path).file.value(QStringLiteral("folders"), key), folder);
    QVERIFY(readSeparateLabels(path));
    QCOMPARE(startFolder(path, folderKind, home), folder);
    for (const FolderKind other :
        { FolderKind::Data, FolderKind::Chart, FolderKind::Report, FolderKind::Round, FolderKind::Table }) {
        if (other != folderKind)
            QCOMPARE(startFolder(path, other, home), home);
    }

    // The stored key still names this folder, so the fallback to home has to come from looking at
    // the disk when the folder is asked for.
    QVERIFY(QDir(folder).removeRecursively());
    QCOMPARE(startFolder(path, folderKind, home), home);
    QCOMPARE(startFolder(QString(), folderKind, home), home);
}

#include "test_settings.moc"
