/*
 * Drives the built program as a child process and checks its exit status, its standard error and
 * the files it leaves, while a few tests call the argument parser, the text escaping and the
 * progress line directly. The helpers write small herd files or tables into temporary folders, run
 * the program that VELMORQUIN_BIN names, and compare charts byte by byte with the same drawing
 * done in this process. initTestCase writes the inputs that the later tests share through m_dir,
 * m_good and m_table, so those files have to stay as they are and outputs placed in m_dir need
 * names of their own. Most tests come as a pair, a _data function that lists the cases and a test
 * that runs once for each row. Tests that need root or an outside tool skip themselves where it is
 * missing.
 */
#include "app/outsidetext.h"
#include "chart/paintersurface.h"
#include "chart/picturesize.h"
#include "chart/radarchart.h"
#include "cli/commandline.h"
#include "cli/progress.h"
#include "files/chartexport.h"
#include "files/cp932.h"
#include "files/datafile.h"
#include "files/filereader.h"
#include "files/herdtable.h"
#include "files/targetfile.h"
#include "report/report.h"
#include "support/childrun.h"
#include "support/datafiles.h"
#include "support/fileflags.h"
#include "support/testfiles.h"
#include "support/tooloutput.h"
#include "testconfig.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QLibraryInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>
#include <QtEndian>

#include <QElapsedTimer>
#include <QThread>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <optional>
#include <thread>

// peakKilobytes hands this to posix_spawn, so the measured program gets the test's environment
// unchanged, display variables included. POSIX leaves the declaration to the program that uses it.
extern char **environ;

using namespace velmorquin;

namespace {

using Run = ProgramRun;

// The program under test (or `program`), by default without a display.
Run runProgram(const QStringList &args, bool withoutPlatform = true, const QStringList &unset = {},
    const QString &workingDirectory = {}, const QString &program = {})
{
    // The caller's unset list and the display variables are joined, so a test can take away more
    // variables without giving up the run without a display. Passing false for withoutPlatform
    // keeps whatever platform the test itself runs under.
    ProgramSetup setup;
    setup.unset = unset;
    setup.workingDirectory = workingDirectory;
    if (withoutPlatform) {
        // The program must pick a platform that needs no display by itself.
        setup.unset += { QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("DISPLAY"),
            QStringLiteral("WAYLAND_DISPLAY") };
    }
    // The qualified name picks the support library's runner instead of this wrapper of the same
    // name. An empty program means the one under test; the terminal tests pass the path of the
    // script tool here to wrap the program in a pseudo-terminal.
    return velmorquin::runProgram(
        program.isEmpty() ? qEnvironmentVariable("VELMORQUIN_BIN") : program, args, setup);
}

// A complete herd with unremarkable values: exported against the standard goals it gives no
// warning, so tests can demand an empty standard error and change single values to provoke one
// message at a time. Only the first graph gets a legend and values; a test that wants the second
// one switches it on itself.
DataFileContent herd(const QString &title)
{
    DataFileContent c;
    c.title = title;
    c.dataSets[0].legend = QStringLiteral("今年");
    // The position decides the item: 1 is 平均搾乳日数 (175 here), 2 平均乾乳日数, 3 平均分娩間隔, 4 平均初産月齢, 5
    // 平均空胎日数, 6 the number of inseminations and 7 分娩後初回受精平均日数. Item 0, 未経産牛初回受精平均月齢, comes last in
    // the report and in the herd table, so an index here is not a row number there.
    const char *values[] = { "16", "175", "58", "395", "25", "120", "1.9", "85" };
    for (int i = 0; i < kItemCount; ++i)
        c.dataSets[0].values[i] = QString::fromLatin1(values[i]);
    return c;
}

// Returns the path on success and an empty string when saving fails, which lets callers fold the
// check into QVERIFY(!writeHerd(...).isEmpty()). The name may hold a folder, as in x/北.dat, but
// that folder has to exist already. An existing file of the same name is replaced, which
// exportAgainReplacesCharts relies on.
QString writeHerd(const QTemporaryDir &dir, const QString &name, const DataFileContent &content)
{
    const QString path = dir.filePath(name);
    if (!saveDataFile(path, content).ok())
        return QString();
    return path;
}

// `count` herds that differ in their title and one value, as h0.dat, h1.dat, ...
QStringList writeHerds(const QTemporaryDir &dir, int count)
{
    // The order of the returned list is the order of the arguments in a run, and the names h0, h1
    // and so on are what compareCharts looks for with .bmp in place of .dat. A file that could not
    // be written leaves an empty entry in the list.
    QStringList files;
    for (int i = 0; i < count; ++i) {
        DataFileContent c = herd(QStringLiteral("牛群%1").arg(i));
        // Item 1 is 100 for h0.dat, 117 for h1.dat and 287 for h11.dat. With a different title and
        // value in each file, a chart written under another herd's name would differ from the
        // expected one.
        c.dataSets[0].values[1] = QString::number(100 + 17 * i);
        files.append(writeHerd(dir, QStringLiteral("h%1.dat").arg(i), c));
    }
    return files;
}

// The charts of writeHerds() in two folders are the same bytes, and there are some.
void compareCharts(const QString &folder, const QString &expected, int count)
{
    // A failing check here returns from this helper alone, not from the test that called it, but
    // the test is still marked as failed. That is why the calls stand at the end of their tests.
    for (int i = 0; i < count; ++i) {
        const QString name = QStringLiteral("h%1.bmp").arg(i);
        const QByteArray a = readAll(QDir(expected).filePath(name));
        // Two empty byte arrays would compare equal, so the expected chart must first be shown to
        // hold something.
        QVERIFY(!a.isEmpty());
        QCOMPARE(readAll(QDir(folder).filePath(name)), a);
    }
}

// The BMP the draw command puts in the picture for these file contents.
QByteArray expectedBmp(const QString &dataFile, const TargetSet &set = standardSet())
{
    // The file has to load, since its content is used without a further check. Drawing goes
    // through the same RadarChart and encodeBmp that this test program links, so a comparison with
    // it shows that the command line, the platform and the threads change nothing; it does not
    // judge whether the picture itself is right. The set is the goals and levels drawn into the
    // chart.
    const DataFileRead read = loadDataFile(dataFile);
    const ChartInputs in = ChartInputs::of(*read.content, set);
    RasterSurface surface(pictureInnerSize());
    RadarChart chart;
    chart.DrawChart(surface, in, {});
    return encodeBmp(surface.image());
}

QString pageText(const QString &pdf, int page)
{
    // Giving the same number as first and last page limits the text to that one page, counted from
    // 1. The -layout option keeps the cells of a table row on one line, which hasRow depends on,
    // and the closing - sends the text to standard output, where tool() picks it up.
    const QString n = QString::number(page);
    return tool(QStringLiteral("pdftotext"),
        { QStringLiteral("-layout"), QStringLiteral("-f"), n, QStringLiteral("-l"), n, pdf,
            QStringLiteral("-") });
}

// True when some line holds all the parts in order, blanks between them.
bool hasRow(const QString &text, const QStringList &parts)
{
    // Each part is escaped so that it is matched literally: the parts 160 and 1.6 become
    // 160\s+1\.6, where an unescaped dot would also accept 1x6. Text before the first part and
    // after the last is allowed, so a row can be asked for without its mark or its last columns.
    QStringList quoted;
    for (const QString &part : parts)
        quoted.append(QRegularExpression::escape(part));
    return QRegularExpression(QStringLiteral("(^|\\n)[^\\n]*") + quoted.join(QStringLiteral("\\s+"))
        + QStringLiteral("[^\\n]*(\\n|$)"))
        .match(text)
        .hasMatch();
}

// The program's peak resident memory in kilobytes for one run, or -1 when it failed.
long peakKilobytes(const QStringList &args)
{
    // The pointers in argv lead into these byte arrays, so the list has to be complete and stay
    // alive until the program has been started. It begins with the program's own path, which
    // becomes argv[0].
    QList<QByteArray> owned{ QFile::encodeName(qEnvironmentVariable("VELMORQUIN_BIN")) };
    for (const QString &arg : args)
        owned.append(QFile::encodeName(arg));
    std::vector<char *> argv;
    for (QByteArray &arg : owned)
        argv.push_back(arg.data());
    // posix_spawn finds the end of the arguments by this null pointer.
    argv.push_back(nullptr);
    pid_t child = 0;
    // posix_spawn takes the path as it is, with no search through PATH, so VELMORQUIN_BIN has to
    // be a path that can be opened from the test's working directory.
    if (::posix_spawn(&child, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        return -1;
    int status = 0;
    rusage usage = {};
    // wait4 gives the resource usage of exactly this child. The usage of all children together
    // would keep the greatest peak of any earlier run and hide the difference that
    // longTitleInBoundedMemory looks for. An end by a signal or an exit status other than 0 counts
    // as failure, since the peak of a run that broke off says nothing.
    if (::wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1;
    // Linux gives this field in kilobytes.
    return usage.ru_maxrss;
}

// A set of the user's own, unlike either built-in one: days open flagged from 150.
TargetSet ownTargetSet()
{
    // Built on the example set, whose level for 平均空胎日数 is 160. A herd at 170 is over both levels,
    // so the number in the warning, 150 or 160, tells which of the two sets was really used.
    TargetSet set = exampleSet();
    set.name = QStringLiteral("自家基準");
    set.items[5].intervention = QStringLiteral("150");
    return set;
}

// Sets an environment variable for the programs started while the object lives.
class EnvironmentOverride
{
public:
    // The old state is read in the member initialisers, which run before the body sets the new
    // value. Programs started later inherit the change, because the environment belongs to the
    // whole test process.
    EnvironmentOverride(const char *name, const QByteArray &value)
        : m_name(name)
        , m_had(qEnvironmentVariableIsSet(name))
        , m_old(qgetenv(name))
    {
        qputenv(name, value);
    }
    // A variable that was not set before is removed again rather than set to an empty value, since
    // programs can treat the two differently.
    ~EnvironmentOverride()
    {
        if (m_had)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
    }
    // A copy would restore the old value a second time, possibly after another override had been
    // put in place.
    EnvironmentOverride(const EnvironmentOverride &) = delete;
    EnvironmentOverride &operator=(const EnvironmentOverride &) = delete;

private:
    // Only the pointer is kept, so the name must outlive the object; the tests pass string
    // literals.
    const char *m_name;
    // qgetenv gives an empty array both for an unset variable and for an empty one, so the
    // difference has to be remembered separately.
    bool m_had;
    QByteArray m_old;
};

// The data files the table tests gather, in `dir`: by name, the file's inputs.
QMap<QString, DataFileContent> tableHerds()
{
    // Each entry is built for one rule of the table command, and tableOfDataFiles_data refers to
    // the entries by their key. The key is a path relative to the run's folder, so x/北.dat needs
    // the folder x before it is written.
    QMap<QString, DataFileContent> herds;
    DataFileContent north = herd(QStringLiteral("北"));
    north.dataSets[0].legend = QStringLiteral("2024年");
    north.dataSets[1].on = true;
    // Two graphs that are on with different legends give two rows of the table, 2024年 and then
    // 2023年, for the same herd.
    north.dataSets[1].legend = QStringLiteral("2023年");
    north.dataSets[1].values = north.dataSets[0].values;
    north.dataSets[1].values[2] = QStringLiteral("1,5"); // quoted in both files
    north.dataSets[1].values[0].clear(); // item 0 has no value
    herds.insert(QStringLiteral("北.dat"), north);

    DataFileContent south = herd(QStringLiteral("南"));
    // With no legend the row needs a period from elsewhere: the table test expects グラフ1. The text
    // 30日 below is not a plain number and has to arrive in the table just as it was typed.
    south.dataSets[0].legend.clear();
    south.dataSets[0].values[4] = QStringLiteral("30日");
    // Graph 2's texts are left behind while it is off.
    south.dataSets[1].legend = QStringLiteral("昔");
    herds.insert(QStringLiteral("南.dat"), south);

    // A legend of one blank counts as no legend. The second graph is on but gets no legend here
    // either, so the two rows are expected as グラフ1 and グラフ2.
    DataFileContent west = herd(QStringLiteral("西"));
    west.dataSets[0].legend = QStringLiteral(" ");
    west.dataSets[1].on = true;
    west.dataSets[1].values = south.dataSets[0].values;
    herds.insert(QStringLiteral("西.dat"), west);

    // Both graphs claim the period R6. A herd can have a period once in the table, so the first
    // graph is kept and the second one is reported and left out.
    DataFileContent same = herd(QStringLiteral("同"));
    same.dataSets[0].legend = QStringLiteral("R6");
    same.dataSets[1].on = true;
    same.dataSets[1].legend = QStringLiteral("R6");
    same.dataSets[1].values = south.dataSets[0].values;
    herds.insert(QStringLiteral("同.dat"), same);

    // A legend that would set the terminal's title and clear its screen.
    DataFileContent controls = herd(QStringLiteral("制御"));
    // In C++ source \a is the bell, byte 07, so the text holds ESC ] 0 ; X BEL followed by ESC [ 2
    // J. Graph 2 gets the same legend, which makes the program quote it in the message about equal
    // periods; that is the way it could reach the terminal.
    controls.dataSets[0].legend = QStringLiteral("2024\x1b]0;X\a\x1b[2J");
    controls.dataSets[1].on = true;
    controls.dataSets[1].legend = controls.dataSets[0].legend;
    controls.dataSets[1].values = south.dataSets[0].values;
    herds.insert(QStringLiteral("esc.dat"), controls);

    // These three try the herd name that comes from the file name. The first gives 北 a second
    // time, a.b.out has to give a.b because just the last extension goes, and .dat leaves nothing
    // in front of its extension.
    herds.insert(QStringLiteral("x/北.dat"), herd(QStringLiteral("別の北")));
    herds.insert(QStringLiteral("a.b.out"), herd(QStringLiteral("点")));
    herds.insert(QStringLiteral(".dat"), herd(QStringLiteral("名なし")));
    return herds;
}

// Targets and limits at which an output used to end the whole program, or leave a
// temporary file behind.
enum class Edge { StdoutIntoHead, FifoReaderLeaves, FileSizeLimit, AppendOnlyFolder };

// Data files that cannot be read, and a standard output that cannot be written, each of
// which must be told with its reason.
enum class Input {
    Missing,
    Unreadable,
    // Shares the steps of Unreadable in readsAtTheEdges, where its case falls through after
    // copying the table; the message differs because the file is told as a herd table.
    UnreadableTable,
    ProcFile,
    // The three bytes of the UTF-8 mark in front of text in code page 932: the mark promises an
    // encoding that the rest does not keep.
    MarkedCodePage932,
    StandardOutputClosed,
    TableStandardOutputClosed
};

// Serves as user id and as group id alike, for setpriv and for chown, and is not looked up by
// name.
constexpr uid_t kNobody = 65534;

// Runs `script` with bash and its arguments; bash shows a program ended by a signal as 128
// and the signal.
Run runScript(const QStringList &script)
{
    // The list is all of bash's arguments, so it starts with -c and the command text. The entry
    // after the command becomes $0, the next ones $1, $2 and so on; the tests pass the program's
    // path as $0. The environment is passed on untouched, so a script that must run without a
    // display has to unset the variables itself.
    return velmorquin::runProgram(QStringLiteral("bash"), script);
}

// The least address space, to 2 MiB, in which `args` goes through; -1 when not even 2 GiB will do.
long leastAddressSpace(const QStringList &args)
{
    // A search by halving. At each step the program goes through in high MiB, which is tried
    // first, while low stands for a size taken as too small; 16 itself is not tried. The search
    // assumes that what fits in some size fits in any greater one.
    long low = 16;
    long high = 2048;
    const auto fits = [&args](long megabytes) {
        // prlimit wants bytes, and a shift by 20 turns MiB into them: 16 becomes 16777216. The
        // same arguments are run again and again, so they must be repeatable, and whatever the
        // program writes is left over from the last run that went through.
        return velmorquin::runProgram(QStringLiteral("prlimit"),
            QStringList{
                QStringLiteral("--as=%1").arg(megabytes << 20), qEnvironmentVariable("VELMORQUIN_BIN") }
                + args)
            .succeeded();
    };
    if (!fits(high))
        return -1;
    // The first middle is (16 + 2048) / 2 = 1032; when that fits, high becomes 1032, otherwise low
    // does. Each run halves the gap of 2032, so it is down to 2 or less after ten runs, and the
    // result is then at most 2 MiB above the true limit.
    while (high - low > 2) {
        const long middle = (low + high) / 2;
        (fits(middle) ? high : low) = middle;
    }
    return high;
}

// Why a run in a limited address space cannot be tried here; empty when it can.
QString addressLimitUnusable()
{
#if defined(__SANITIZE_ADDRESS__)
    return QStringLiteral("an address-space limit breaks the sanitizer's shadow memory");
#else
    // Both leastAddressSpace and runWithin go through this tool, so a test has to ask here first
    // and skip itself with the text returned.
    if (QStandardPaths::findExecutable(QStringLiteral("prlimit")).isEmpty())
        return QStringLiteral("prlimit is missing");
    return QString();
#endif
}

// In the script $0 is the program, $1 the limit in bytes and "${@:2}" the program's own arguments,
// each kept whole even with blanks in it. prlimit puts the limit on itself and then becomes the
// program, so bash is not held by it.
Run runWithin(long megabytes, const QStringList &args)
{
    return runScript(QStringList{ QStringLiteral("-c"), QStringLiteral(R"(prlimit --as=$1 "$0" "${@:2}")"),
                         qEnvironmentVariable("VELMORQUIN_BIN"), QString::number(megabytes << 20) }
        + args);
}

// A herd table of `herds` herds, 牧場0 onwards, each with `periods` years to 2026 whose
// values differ by herd and year.
QString writeHerdTable(const QTemporaryDir &dir, const QString &name, int herds, int periods)
{
    // The table has herds times periods rows. With 5 periods the years run from 2022 to 2026, the
    // upper bound 2027 being excluded, and the rows of one herd stand together with the oldest
    // first.
    QList<HerdTableRow> rows;
    for (int h = 0; h < herds; ++h) {
        for (int year = 2027 - periods; year < 2027; ++year) {
            HerdTableRow r;
            r.herd = QStringLiteral("牧場%1").arg(h);
            r.period = QString::number(year);
            // Herd 0 in 2026 gets 150 + 2026 % 40 = 176 for item 1. Item 5 depends on the herd
            // alone: herd 3 gets 100 + 3 * 30 = 190, and herd 7 is back at 100. These are whole
            // numbers so that QString::number writes them plainly.
            const int values[] = { 15, 150 + (h + year) % 40, 60, 380, 24, 100 + h % 7 * 30, 2, 80 };
            for (int i = 0; i < kItemCount; ++i)
                r.values[size_t(i)] = QString::number(values[i]);
            rows.append(r);
        }
    }
    const QString path = dir.filePath(name);
    // An empty path tells the caller that the table was not saved, as with writeHerd.
    return saveHerdTable(path, rows).ok() ? path : QString();
}

} // namespace

// Needed for the test columns that carry these enums. The macro specialises a template of Qt's, so
// it stands at global scope, after the enums are complete and before their first use in a column.
Q_DECLARE_METATYPE(Edge)
Q_DECLARE_METATYPE(Input)

class TestCli : public QObject
{
    Q_OBJECT

private slots:
    // QTest runs the private slots in the order they are declared here, initTestCase ahead of the
    // rest and each _data function just before the test that bears its name. A _data function
    // whose name does not match its test would be left out.
    void initTestCase();
    void versionAndHelp();
    void manualPageInACLocale();
    void separateLabelsForExport();
    void usageErrors_data();
    void usageErrors();
    void outsideTextEscaped_data();
    void outsideTextEscaped();
    void pathNotUtf8_data();
    void pathNotUtf8();
    void optionsInTheirModes_data();
    void optionsInTheirModes();
    void qtOptionsLeftForTheWindow_data();
    void qtOptionsLeftForTheWindow();
    void outputThatIsAnInput_data();
    void outputThatIsAnInput();
    void targetSetChosen_data();
    void targetSetChosen();
    void ownItemSetRefused_data();
    void ownItemSetRefused();
    void levelLinesNameTheirGraph();
    void reportWithTargetSet();
    void reportTargets_data();
    void reportTargets();
    void oneFile_data();
    void oneFile();
    void chosenSize_data();
    void chosenSize();
    void bmpEqualsTheDrawnPicture();
    void folderWithABadFile();
    void refusedAndWarnedOnStandardError();
    void quietWithoutRuntimeFolder();
    void qtTextsJapaneseAndOptional();
    void threadsDoNotChangeCharts();
    void threadsThatCannotStart();
    void exportAgainReplacesCharts();
    void reportOfSeveralHerds();
    void reportWithoutAGoodFileWritesNothing();
    void toStandardOutput_data();
    void toStandardOutput();
    void interruptedExportLeavesNoTemporaryFile();
    void outputAtTheEdges_data();
    void outputAtTheEdges();
    void longTitleInBoundedMemory();
    void tableOfDataFiles_data();
    void tableOfDataFiles();
    void tableToStandardOutput();
    void herdTableTold_data();
    void herdTableTold();
    void herdTableReadOnce();
    void tableWithinTheReadersLimits_data();
    void tableWithinTheReadersLimits();
    void roundAsTable_data();
    void roundAsTable();
    void roundOfOwnItems_data();
    void roundOfOwnItems();
    void readsAtTheEdges_data();
    void readsAtTheEdges();
    void outOfMemory_data();
    void outOfMemory();
    void roundOutOfMemory_data();
    void roundOutOfMemory();
    void progressLineTiming_data();
    void progressLineTiming();
    void progressOnATerminal_data();
    void progressOnATerminal();
    void roundProgressOnATerminal();

private:
    // Shared by the tests for inputs and for many outputs, and removed with the object. A new test
    // should take an output name that no other uses, or a QTemporaryDir of its own when it looks
    // at everything a run leaves behind.
    QTemporaryDir m_dir;
    // Path of the plain herd that most tests export or report; it is written once and only read
    // after that.
    QString m_good;
    // Path of a herd table with one herd and one period, holding the same values as m_good.
    QString m_table;
};

void TestCli::initTestCase()
{
    // An unset variable gives an empty path, which does not exist either, so a wrong setup stops
    // here. When initTestCase fails, QTest runs none of the tests.
    QVERIFY(QFile::exists(qEnvironmentVariable("VELMORQUIN_BIN")));
    m_good = writeHerd(m_dir, QStringLiteral("good.dat"), herd(QStringLiteral("北牧場")));
    QVERIFY(!m_good.isEmpty());
    // The usage errors name these two by their bare file names, as a user in that folder would,
    // and check afterwards that their bytes are unchanged.
    QVERIFY(!writeHerd(m_dir, QStringLiteral("keep1.dat"), herd(QStringLiteral("一"))).isEmpty());
    QVERIFY(!writeHerd(m_dir, QStringLiteral("keep2.dat"), herd(QStringLiteral("二"))).isEmpty());
    m_table = m_dir.filePath(QStringLiteral("herds.csv"));
    HerdTableRow row;
    row.herd = QStringLiteral("北牧場");
    row.period = QStringLiteral("2026");
    // The values are taken over in the order of the data file; saveHerdTable puts them under the
    // columns they belong to.
    row.values = herd(QString()).dataSets[0].values;
    QVERIFY(saveHerdTable(m_table, { row }).ok());
}

void TestCli::versionAndHelp()
{
    const Run version = runProgram({ QStringLiteral("--version") });
    QCOMPARE(version.exitCode, 0);
    // The macro is a string literal joined to its neighbours, so the whole output is compared, the
    // line end included.
    QCOMPARE(version.out, QStringLiteral("Velmorquin " VELMORQUIN_VERSION "\n"));
    const Run help = runProgram({ QStringLiteral("--help") });
    QCOMPARE(help.exitCode, 0);
    QVERIFY(help.out.contains(QStringLiteral("--export <OUT>")));
    QVERIFY(help.out.contains(QStringLiteral("--format")));
    QVERIFY(help.out.contains(QStringLiteral("--report <OUT>")));
    QVERIFY(help.out.contains(QStringLiteral("--targets <NAME|FILE>")));
    QVERIFY(help.out.contains(QStringLiteral("--table <OUT>")));
}

// The English manual page reads whole where no Japanese can be shown: its examples come
// out as they are written, and every Japanese word stands in a string that has an ASCII
// stand-in, so that none is left out as blanks.
void TestCli::manualPageInACLocale()
{
    if (QStandardPaths::findExecutable(QStringLiteral("man")).isEmpty())
        QSKIP("man is missing");
    // The page is taken from the source tree, next to the examples folder, not from an installed
    // copy.
    const QString page = QStringLiteral(VELMORQUIN_EXAMPLES "/../man/velmorquin.1");
    const QString source = QString::fromUtf8(readAll(page));
    QVERIFY(!source.isEmpty());
    ProgramSetup setup;
    // LC_ALL outranks LANG, so with it set the choice of the C locale would have no effect.
    setup.unset = { QStringLiteral("LC_ALL") };
    setup.environment = { { QStringLiteral("LANG"), QStringLiteral("C") },
        { QStringLiteral("MANWIDTH"), QStringLiteral("80") } };
    // With --warnings the formatter reports what it stumbles over on standard error, and that is
    // why standard error has to be empty below. The -l option makes man read a file instead of
    // looking up a page.
    const Run man = velmorquin::runProgram(
        QStringLiteral("man"), { QStringLiteral("--warnings"), QStringLiteral("-l"), page }, setup);
    QVERIFY(man.ending == Ending::Exited);
    QCOMPARE(man.exitCode, 0);
    QCOMPARE(man.err, QString());
    const QString shown = man.out;

    // The page's source is walked line by line. The flag is true between the .EX and .EE macros,
    // and the macro lines themselves are passed over.
    bool inExample = false;
    int examples = 0;
    const QStringList lines = source.split(u'\n');
    for (const QString &line : lines) {
        if (line == QLatin1String(".EX") || line == QLatin1String(".EE")) {
            inExample = line == QLatin1String(".EX");
            continue;
        }
        if (inExample) {
            ++examples;
            // The source writes a hyphen that can be copied as \-, while the shown page has a
            // plain one. After this change a source line must be found unbroken in the output,
            // which the width of 80 set above has to leave room for.
            const QString example = QString(line).replace(QStringLiteral("\\-"), QStringLiteral("-"));
            QVERIFY2(shown.contains(example), qPrintable(example));
        }
        // Text outside ASCII may stand only in a .ds line, which defines a string; a Japanese word
        // anywhere else would fail with that line as the message.
        const bool ascii = std::all_of(line.begin(), line.end(), [](QChar c) { return c.unicode() < 0x80; });
        QVERIFY2(ascii || line.startsWith(QLatin1String(".ds ")), qPrintable(line));
    }
    // Without this, a page whose examples had lost their macros would pass with nothing compared.
    QVERIFY(examples > 0);
}

void TestCli::usageErrors_data()
{
    // In the arguments @good and @table stand for the shared data file and herd table, and a name
    // that begins with x is moved into the shared folder. The message needs to be just a part of
    // the one line the program writes.
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("message");

    // The rows are grouped by mode, and most break a single rule, so that the part of the message
    // looked for can come from one check. Here the output is given but the input is missing.
    QTest::newRow("no data file") << QStringList{ "--export", "x.bmp" } << "データファイルを指定してください";
    QTest::newRow("unknown extension")
        << QStringList{ "--export", "x.jpg", "@good" } << "出力形式が分かりません";
    QTest::newRow("unknown format") << QStringList{ "--export", "x", "--format", "gif", "@good" }
                                    << "--format";
    QTest::newRow("bad threads") << QStringList{ "--export", "x.bmp", "--threads", "0", "@good" }
                                 << "--threads";
    QTest::newRow("report without data file")
        << QStringList{ "--report", "x.pdf" } << "--report: データファイルを指定してください";
    QTest::newRow("report with threads")
        << QStringList{ "--report", "x.pdf", "--threads", "2", "@good" } << "--report";
    // Standard output has no extension to tell the format by, so --format is needed. The next row
    // gives it, but two charts cannot share one stream.
    QTest::newRow("standard output without a format")
        << QStringList{ "--export", "-", "@good" } << "出力形式が分かりません";
    QTest::newRow("standard output for two charts")
        << QStringList{ "--export", "-", "--format", "png", "@good", "@good" } << "標準出力";
    // Without a display, too: none of these may need one to be told.
    QTest::newRow("format alone") << QStringList{ "--format", "png" } << "--format";
    QTest::newRow("unknown option") << QStringList{ "--bogus" } << "--bogus";
    QTest::newRow("two files for the window") << QStringList{ "a.dat", "b.dat" } << "データファイルは1つ";
    QTest::newRow("threads alone") << QStringList{ "--threads", "2" } << "--threads";
    QTest::newRow("export without its value") << QStringList{ "--export" } << "--export";
    // The report's name forgotten: the first data file must not become the report.
    QTest::newRow("report onto a data file")
        << QStringList{ "--report", "keep1.dat", "keep2.dat" } << "--report";
    // The report's output must be named .pdf unless it is standard output, a device or a pipe;
    // reportTargets has the cases that are taken.
    QTest::newRow("report without an extension") << QStringList{ "--report", "x", "@good" } << "--report";
    QTest::newRow("targets for the window") << QStringList{ "--targets", "標準", "keep1.dat" } << "--targets";
    QTest::newRow("targets without its value")
        << QStringList{ "--export", "x.bmp", "@good", "--targets" } << "--targets";
    // With the output's name forgotten, keep1.dat would be taken as the table to write. The
    // refusal names the file, and the bytes of both are compared afterwards.
    QTest::newRow("table onto a data file")
        << QStringList{ "--table", "keep1.dat", "keep2.dat" } << "--table: 「keep1.dat」には書き出しません";
    QTest::newRow("table without data file")
        << QStringList{ "--table", "x.csv" } << "--table: データファイルを指定してください";
    QTest::newRow("table with an export")
        << QStringList{ "--table", "x.csv", "--export", "x.bmp", "@good" } << "--table";
    QTest::newRow("table without its value") << QStringList{ "--table" } << "--table";
    // A herd table is a report of its own.
    QTest::newRow("table and a data file")
        << QStringList{ "--report", "x.pdf", "@table", "@good" } << "牛群一覧は1つだけ";
    QTest::newRow("data file and a table")
        << QStringList{ "--report", "x.pdf", "@good", "@table" } << "牛群一覧は1つだけ";
    QTest::newRow("two tables") << QStringList{ "--report", "x.pdf", "@table", "@table" }
                                << "牛群一覧は1つだけ";
    QTest::newRow("no peers for data files")
        << QStringList{ "--report", "x.pdf", "--no-peers", "@good" } << "--no-peers";
    QTest::newRow("no peers for an export")
        << QStringList{ "--export", "x.bmp", "--no-peers", "@good" } << "--no-peers";
    QTest::newRow("no peers alone") << QStringList{ "--no-peers" } << "--no-peers";
    QTest::newRow("order for data files") << QStringList{ "--report", "x.pdf", "--order", "table", "@good" }
                                          << "--order は牛群一覧のレポートで使います";
    QTest::newRow("order of no kind") << QStringList{ "--report", "x.pdf", "--order", "name", "@table" }
                                      << "--order には table か marked を指定してください。";
    QTest::newRow("order without its value")
        << QStringList{ "--report", "x.pdf", "@table", "--order" } << "--order";
    QTest::newRow("no peers for a table of data files")
        << QStringList{ "--table", "x.csv", "--no-peers", "@good" } << "--no-peers は --table";
    // 99 and 4001 lie just outside the allowed range; chosenSize covers 100 and 4000 themselves.
    QTest::newRow("size below the least") << QStringList{ "--export", "x.png", "--size", "99", "@good" }
                                          << "--size には 100 から 4000 までの整数";
    QTest::newRow("size above the greatest") << QStringList{ "--export", "x.png", "--size", "4001", "@good" }
                                             << "--size には 100 から 4000 までの整数";
    // The number 500 would be in range, so it is the sign alone that makes this value wrong.
    QTest::newRow("size with a sign") << QStringList{ "--export", "x.png", "--size", "+500", "@good" }
                                      << "--size には 100 から 4000 までの整数";
    QTest::newRow("size not a number") << QStringList{ "--export", "x.png", "--size", "2k", "@good" }
                                       << "--size には 100 から 4000 までの整数";
    QTest::newRow("size for a bmp") << QStringList{ "--export", "x.bmp", "--size", "2000", "@good" }
                                    << "--size は BMP には使えません";
    // Two data files make the output x a folder, and a folder gets BMP files when no format is
    // given. The size is therefore refused although no extension names BMP.
    QTest::newRow("size for a folder of bmp") << QStringList{ "--export", "x", "--size", "2000", "@good",
        "@good" } << "--size は BMP には使えません";
    QTest::newRow("size for a report") << QStringList{ "--report", "x.pdf", "--size", "2000", "@good" }
                                       << "--size は --report と一緒に使えません";
    QTest::newRow("size alone") << QStringList{ "--size", "2000" } << "--size は --export と";
    QTest::newRow("no peers for the round's table")
        << QStringList{ "--round-table", "x.csv", "--no-peers", "@table" } << "--no-peers";
    // The table of a round is worked out from exactly one herd table: a data file, as here, and
    // two tables, as in the next row, end with the same sentence.
    QTest::newRow("round's table of a data file")
        << QStringList{ "--round-table", "x.csv", "@good" } << "--round-table: 牛群一覧 (CSV) を1つ";
    QTest::newRow("round's table of two tables") << QStringList{ "--round-table", "x.csv", "@table",
        "@table" } << "--round-table: 牛群一覧 (CSV) を1つ";
    QTest::newRow("round's table onto a data file") << QStringList{ "--round-table", "keep1.dat", "@table" }
                                                    << "--round-table: 「keep1.dat」には書き出しません";
    QTest::newRow("round's table with a report")
        << QStringList{ "--round-table", "x.csv", "--report", "x.pdf", "@table" } << "--round-table";
    QTest::newRow("round's table with a table")
        << QStringList{ "--table", "x.csv", "--round-table", "y.csv", "@good" } << "--round-table";
    // The report keeps its labels apart always; the window has its menu item.
    QTest::newRow("separate labels for a report")
        << QStringList{ "--report", "x.pdf", "--separate-labels", "@good" } << "--separate-labels";
    QTest::newRow("separate labels for a table")
        << QStringList{ "--table", "x.csv", "--separate-labels", "@good" } << "--separate-labels";
    QTest::newRow("separate labels alone")
        << QStringList{ "--separate-labels", "@good" } << "--separate-labels";
}

// The export asks the chart for value labels kept apart only when told.
void TestCli::separateLabelsForExport()
{
    for (const bool on : { false, true }) {
        // The parser is called in this process, so x.png and a.dat are names only and no chart is
        // drawn.
        QStringList args{ QStringLiteral("--export"), QStringLiteral("x.png"), QStringLiteral("a.dat") };
        // Index 2 lies between the output and the data file, so the switch appears in the middle
        // of the arguments rather than at their end.
        if (on)
            args.insert(2, QStringLiteral("--separate-labels"));
        const CommandLine line = parseCommandLine(args);
        QCOMPARE(int(line.action), int(CommandLine::Action::Export));
        // The request is filled for an export, and has to be checked before its field is read.
        QVERIFY(line.exportRequest);
        QCOMPARE(line.exportRequest->separateLabels, on);
    }
}

// Each usage error is one line on standard error, told before anything is read or
// written, with no display to be had.
void TestCli::usageErrors()
{
    QFETCH(QStringList, args);
    QFETCH(QString, message);
    // Both placeholders are replaced by absolute paths, while names such as keep1.dat stay
    // relative and are found through the working directory given to the run.
    args.replaceInStrings(QStringLiteral("@good"), m_good);
    args.replaceInStrings(QStringLiteral("@table"), m_table);
    // The anchor matters: without it the x inside --export would be replaced too, and the option
    // would no longer be one.
    args.replaceInStrings(QRegularExpression(QStringLiteral("^x")), m_dir.filePath(QStringLiteral("x")));
    const QStringList inputs{ m_good, m_table, m_dir.filePath(QStringLiteral("keep1.dat")),
        m_dir.filePath(QStringLiteral("keep2.dat")) };
    // The bytes are taken before the run and compared after it, so an input that was emptied or
    // overwritten is caught even though the program reported an error.
    QList<QByteArray> before;
    for (const QString &input : inputs)
        before.append(readAll(input));
    const Run run = runProgram(args, true, {}, m_dir.path());
    QCOMPARE(run.exitCode, 2);
    // One line means exactly one line end, and that at the very end. Text from the options is part
    // of some messages, so this also shows that nothing else, such as a warning of Qt's, slipped
    // in.
    QVERIFY2(run.err.startsWith(QStringLiteral("velmorquin: ")) && run.err.count(QLatin1Char('\n')) == 1
            && run.err.endsWith(QLatin1Char('\n')) && run.err.contains(message),
        qPrintable(run.err));
    for (qsizetype i = 0; i < inputs.size(); ++i)
        QVERIFY2(readAll(inputs[i]) == before[i], qPrintable(inputs[i]));
    // A report opened before the arguments were fully checked would leave this file.
    QVERIFY(!QFile::exists(m_dir.filePath(QStringLiteral("x.pdf"))));
}

void TestCli::outsideTextEscaped_data()
{
    // The three columns are the raw bytes, what must be printed for them, and whether some of them
    // had to be kept as bytes. In the expected text a doubled backslash is one backslash on the
    // terminal.
    QTest::addColumn<QByteArray>("bytes"); // a name or cell as the system or a file gave it
    QTest::addColumn<QString>("escaped");
    QTest::addColumn<bool>("stray"); // holds bytes that are not UTF-8

    // ESC is shown as \e and the bell as \x07, so the rest of each sequence becomes harmless plain
    // text that can still be read.
    QTest::newRow("title and screen sequences")
        << QByteArray("2024\x1b]0;X\x07\x1b[2J") << "2024\\e]0;X\\x07\\e[2J" << false;
    // The length 7 is given because the text holds a NUL, at which a plain C string would end: a,
    // tab, b, CR, LF, NUL and DEL. Tab has a short form, while CR and LF are written as \x0d and
    // \x0a.
    QTest::newRow("tab, line ends, NUL and DEL")
        << QByteArray("a\tb\r\n\0\x7f", 7) << "a\\tb\\x0d\\x0a\\x00\\x7f" << false;
    // A backslash in the name is doubled. A name that really holds the characters \x41 thus reads
    // \\x41 and cannot be taken for an escaped byte.
    QTest::newRow("a backslash cannot forge an escape")
        << QByteArray("C:\\x41\\e") << "C:\\\\x41\\\\e" << false;
    // U+0080, U+009B and U+009F are in the range of the C1 controls and are escaped; U+00A0 comes
    // right after its end and passes through.
    QTest::newRow("C1 controls") << QByteArray("\xc2\x80\xc2\x9b\xc2\x9f\xc2\xa0")
                                 << "\\u0080\\u009b\\u009f\u00a0" << false;
    // The characters lie on both sides of two ranges. U+202A to U+202E and U+2066 to U+2069 are
    // escaped, while their neighbours U+2029, U+202F, U+2065 and U+206A come out as they are.
    QTest::newRow("bidirectional controls at their ends")
        << QByteArray("\xe2\x80\xa9\xe2\x80\xaa\xe2\x80\xae\xe2\x80\xaf\xe2\x81\xa5\xe2\x81\xa6\xe2\x81\xa9"
                      "\xe2\x81\xaa")
        << "\u2029\\u202a\\u202e\u202f\u2065\\u2066\\u2069\u206a" << false;
    QTest::newRow("Japanese and a character of four bytes")
        << QByteArray("北牧場🐮.dat") << "北牧場🐮.dat" << false;
    QTest::newRow("a byte that is not UTF-8") << QByteArray("\xff.png") << "\\xff.png" << true;
    // E3 81 begins a character of three bytes, but another E3 follows instead of the third. The
    // two bytes are named one by one, and decoding starts again at the complete E3 81 82, which is
    // U+3042.
    QTest::newRow("a cut sequence before a whole one")
        << QByteArray("\xe3\x81\xe3\x81\x82") << "\\xe3\\x81\u3042" << true;
    // C0 AF would be a slash written in two bytes and ED B2 80 the surrogate U+DC80; UTF-8 allows
    // neither, so each byte is named.
    QTest::newRow("overlong and surrogate forms")
        << QByteArray("\xc0\xaf\xed\xb2\x80") << "\\xc0\\xaf\\xed\\xb2\\x80" << true;
    // F4 90 80 80 would be U+110000, one past the last code point U+10FFFF.
    QTest::newRow("beyond the last code point")
        << QByteArray("\xf4\x90\x80\x80") << "\\xf4\\x90\\x80\\x80" << true;
}

// What the program writes to standard error from outside stays one line the terminal acts
// on nowhere, and a name that is not UTF-8 is named by its bytes.
void TestCli::outsideTextEscaped()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, escaped);
    QFETCH(bool, stray);
    // The text carries the stray bytes in a form that escapedText can turn back into their
    // hexadecimal names and that holdsStrayBytes recognises; a plain decoding would have put
    // U+FFFD in their place and lost them.
    const QString text = textOfBytes(bytes);
    QCOMPARE(escapedText(text), escaped);
    QCOMPARE(holdsStrayBytes(text), stray);
    // For well-formed input the result has to be no different from the ordinary decoding, controls
    // included: escaping is a separate step, done for the message alone.
    if (!stray)
        QCOMPARE(text, QString::fromUtf8(bytes));
}

void TestCli::pathNotUtf8_data()
{
    // Byte arrays are used since a QString cannot hold these arguments unchanged. The second
    // column is the name as the message must show it, with each stray byte as \xNN.
    QTest::addColumn<QByteArrayList>("args"); // as the shell passes them, in the run's folder
    QTest::addColumn<QString>("named");

    QTest::newRow("a chart") << QByteArrayList{ "--export", "\xff.png", "good.dat" } << "\\xff.png";
    // All three names are bad; the message names the first of them and the run ends there, with
    // one line.
    QTest::newRow("the first of several")
        << QByteArrayList{ "--export", "out\xfe", "--format", "png", "a\xff.dat", "b\xfe.dat" } << "out\\xfe";
    // The value is joined to its option by an equals sign, so the name has to be cut out of the
    // argument before it is quoted.
    QTest::newRow("a report joined to its option")
        << QByteArrayList{ "--report=\xe3\x81.pdf", "good.dat" } << "\\xe3\\x81.pdf";
    QTest::newRow("a data file") << QByteArrayList{ "--report", "r.pdf", "good.dat", "\xff.dat" }
                                 << "\\xff.dat";
    // A target file is a path as well, and is held to the same rule as the inputs and outputs. The
    // folder in front of the bad name is kept in the message.
    QTest::newRow("a target file") << QByteArrayList{ "--export", "c.png", "--targets", "sets/\xff.csv",
        "good.dat" } << "sets/\\xff.csv";
    QTest::newRow("a table") << QByteArrayList{ "--table", "\xff.csv", "good.dat" } << "\\xff.csv";
    QTest::newRow("the window's data file") << QByteArrayList{ "\xff.dat" } << "\\xff.dat";
    QTest::newRow("with a terminal's control as well")
        << QByteArrayList{ "--export", "\x1b[2J\xff.png", "good.dat" } << "\\e[2J\\xff.png";
}

// A path whose bytes are not UTF-8 would be read or written under the name with U+FFFD in
// their place: it is refused by its bytes before anything is read or written.
void TestCli::pathNotUtf8()
{
    QFETCH(QByteArrayList, args);
    QFETCH(QString, named);

    QTemporaryDir work;
    QVERIFY(work.isValid());
    QVERIFY(!writeHerd(work, QStringLiteral("good.dat"), herd(QStringLiteral("北"))).isEmpty());
    // What the bytes would be read as; it must stay as it is.
    for (const char *name : { "\xef\xbf\xbd.png", "\xef\xbf\xbd.dat", "\xef\xbf\xbd.csv" })
        writeAll(work.filePath(QString::fromUtf8(name)), "keep");
    // Names and sizes together: a new file, a missing one or one that changed its length shows as
    // a difference. The decoys are compared by content as well, since a rewrite could keep the
    // size.
    const auto listing = [&work] {
        QStringList entries;
        for (const QFileInfo &info : QDir(work.path()).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot))
            entries.append(info.fileName() + QLatin1Char(' ') + QString::number(info.size()));
        return entries;
    };
    const QStringList before = listing();

    // Every byte through bash's $'\xNN', so that the program gets them as they are.
    QString command
        = QStringLiteral("unset QT_QPA_PLATFORM DISPLAY WAYLAND_DISPLAY; cd \"$1\" && exec \"$0\"");
    for (const QByteArray &arg : args) {
        command += QStringLiteral(" $'");
        // The byte goes through uchar first because char may be signed: FF would otherwise widen
        // to ffffffff. As an example, the argument FF followed by .png is written
        // $'\xff\x2e\x70\x6e\x67'.
        for (const char byte : arg)
            command += QStringLiteral("\\x%1").arg(uint(uchar(byte)), 2, 16, QLatin1Char('0'));
        command += QLatin1Char('\'');
    }
    const Run run
        = runScript({ QStringLiteral("-c"), command, qEnvironmentVariable("VELMORQUIN_BIN"), work.path() });
    QCOMPARE(run.exitCode, 2);
    // The whole of standard error is compared, so a second complaint about another argument or a
    // missing file would fail.
    QCOMPARE(run.err,
        QStringLiteral("velmorquin: ファイル名「%1」は UTF-8 ではないため使えません。\n").arg(named));
    QCOMPARE(listing(), before);
    for (const char *name : { "\xef\xbf\xbd.png", "\xef\xbf\xbd.dat", "\xef\xbf\xbd.csv" })
        QCOMPARE(readAll(work.filePath(QString::fromUtf8(name))), QByteArray("keep"));
}

void TestCli::optionsInTheirModes_data()
{
    QTest::addColumn<QString>("option");
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("taken");

    using Action = CommandLine::Action;
    // The actions paired with the names that appear in the row tags. The known cases below look up
    // their action in this list, so a mode used there has to be listed here.
    const std::array<std::pair<Action, const char *>, 5> modes{ { { Action::Window, "window" },
        { Action::Export, "export" }, { Action::Report, "report" }, { Action::Table, "table" },
        { Action::RoundTable, "round-table" } } };
    const QStringList modeOptions{ QStringLiteral("export"), QStringLiteral("report"),
        QStringLiteral("table"), QStringLiteral("round-table") };
    // Every option in every mode, as the option table has it...
    for (const OptionModes &option : optionModes()) {
        // Answered before any mode is looked at (versionAndHelp).
        if (option.name == QLatin1String("help") || option.name == QLatin1String("version"))
            continue;
        // The expectation is read from the same table that the parser's answer is held against. A
        // wrong entry in it could therefore agree with itself, and the fixed cases further down
        // are there for that.
        for (const auto &[mode, name] : modes) {
            // An option that chooses a mode leaves the window behind.
            if (mode == Action::Window && modeOptions.contains(option.name))
                continue;
            // addRow formats its tag as printf does, hence the conversion to plain C strings.
            QTest::addRow("--%s in the %s", qPrintable(option.name), name)
                << option.name << int(mode) << option.modes.contains(mode);
        }
    }
    // ...and the cases known to matter written out, so that the table itself is held.
    const auto known = [&modes](const char *option, Action mode, bool taken) {
        // Finds the mode's name for the tag. Unlike the loop above, these rows state the answer by
        // hand: no-peers and order belong to the report, while format, threads and size belong to
        // the export.
        const auto named
            = std::find_if(modes.begin(), modes.end(), [mode](const auto &m) { return m.first == mode; });
        QTest::addRow("known: --%s in the %s", option, named->second)
            << QString::fromLatin1(option) << int(mode) << taken;
    };
    known("no-peers", Action::Table, false);
    known("no-peers", Action::Export, false);
    known("no-peers", Action::Window, false);
    known("no-peers", Action::Report, true);
    known("order", Action::Report, true);
    known("order", Action::Export, false);
    known("order", Action::Table, false);
    known("targets", Action::Table, false);
    known("targets", Action::Window, false);
    known("targets", Action::Export, true);
    known("targets", Action::Report, true);
    known("format", Action::Report, false);
    known("format", Action::Table, false);
    known("format", Action::Export, true);
    known("threads", Action::Report, false);
    known("threads", Action::Table, false);
    known("threads", Action::Export, true);
    known("export", Action::Report, false);
    known("export", Action::Table, false);
    known("report", Action::Table, false);
    known("no-peers", Action::RoundTable, false);
    // --targets is taken by the round's table, the report and the export, but not by the table of
    // data files, which only copies cells and measures nothing against goals.
    known("targets", Action::RoundTable, true);
    known("size", Action::Export, true);
    known("size", Action::Report, false);
    known("round-table", Action::Report, false);
}

// An option outside its modes is a usage error that names it and the mode; inside them
// it is taken, and the mode is the one asked for.
void TestCli::optionsInTheirModes()
{
    QFETCH(QString, option);
    QFETCH(int, mode);
    QFETCH(bool, taken);

    // Every value is one that its option accepts in the right mode, so a refusal can only come
    // from the mode. The export writes a PNG for this reason: with a .bmp name, --size 500 would
    // be refused on its own account.
    const QMap<QString, QString> values{ { QStringLiteral("export"), QStringLiteral("x.png") },
        { QStringLiteral("report"), QStringLiteral("x.pdf") },
        { QStringLiteral("table"), QStringLiteral("x.csv") },
        { QStringLiteral("round-table"), QStringLiteral("x.csv") },
        { QStringLiteral("size"), QStringLiteral("500") },
        { QStringLiteral("format"), QStringLiteral("png") },
        { QStringLiteral("threads"), QStringLiteral("2") },
        { QStringLiteral("targets"), QStringLiteral("標準") },
        { QStringLiteral("order"), QStringLiteral("table") } };
    const QList<OptionModes> options = optionModes();
    // The entry is needed to know whether the option takes a value, and a name that the table does
    // not have fails the test here.
    const auto row = std::find_if(
        options.begin(), options.end(), [&option](const OptionModes &o) { return o.name == option; });
    QVERIFY(row != options.end());

    QStringList args;
    // Stays empty for the window, which no option asks for; the arguments then begin with the
    // option under test.
    QString modeOption;
    switch (CommandLine::Action(mode)) {
    case CommandLine::Action::Export:
        modeOption = QStringLiteral("export");
        break;
    case CommandLine::Action::Report:
        modeOption = QStringLiteral("report");
        break;
    case CommandLine::Action::Table:
        modeOption = QStringLiteral("table");
        break;
    case CommandLine::Action::RoundTable:
        modeOption = QStringLiteral("round-table");
        break;
    default:
        break;
    }
    if (!modeOption.isEmpty())
        args << QStringLiteral("--") + modeOption << values.value(modeOption);
    // When the option is the one that chooses the mode it already stands in the arguments and must
    // not be given twice. An option missing from the values above would get x as its value.
    if (option != modeOption) {
        args << QStringLiteral("--") + option;
        if (row->takesValue)
            args << values.value(option, QStringLiteral("x"));
    }
    // A herd table: the one input every mode takes, --no-peers included.
    args << m_table;

    // Nothing is run or written, so x.png and the other outputs are just names; the herd table is
    // the real one.
    const CommandLine commandLine = parseCommandLine(args);
    if (taken) {
        QVERIFY2(commandLine.error.isEmpty(), qPrintable(commandLine.error));
        QCOMPARE(int(commandLine.action), mode);
    } else {
        // Named with the mode's own option, whichever of two modes wins.
        QCOMPARE(commandLine.action, CommandLine::Action::UsageError);
        // The blank after the first name keeps a longer option that begins in the same way from
        // passing for it.
        QVERIFY2(commandLine.error.contains(QStringLiteral("--%1 ").arg(option))
                && commandLine.error.contains(QStringLiteral("--%1").arg(modeOption)),
            qPrintable(commandLine.error));
    }
}

void TestCli::qtOptionsLeftForTheWindow_data()
{
    // The files column lists what must be left as data files once Qt's options and their values
    // have been passed over.
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("action");
    QTest::addColumn<QStringList>("files");

    const int window = int(CommandLine::Action::Window);
    const int exportCharts = int(CommandLine::Action::Export);
    QTest::newRow("platform") << QStringList{ "-platform", "offscreen", "herd.dat" } << window
                              << QStringList{ "herd.dat" };
    QTest::newRow("two dashes") << QStringList{ "--platform", "offscreen", "herd.dat" } << window
                                << QStringList{ "herd.dat" };
    // A value joined by an equals sign uses up one argument, and -reverse and -nograb have none.
    // Were either of them taken to have a value, herd.dat would vanish from the files.
    QTest::newRow("joined style and switches") << QStringList{ "-style=fusion", "-reverse", "-nograb",
        "herd.dat" } << window << QStringList{ "herd.dat" };
    QTest::newRow("display and name") << QStringList{ "-display", ":1", "-name", "herds", "herd.dat" }
                                      << window << QStringList{ "herd.dat" };
    // a.qss belongs to -stylesheet. Counted as a data file it would make two inputs and turn the
    // output into a folder.
    QTest::newRow("beside an export") << QStringList{ "--export", "x.bmp", "-stylesheet", "a.qss", "a.dat" }
                                      << exportCharts << QStringList{ "a.dat" };
    QTest::newRow("joined value") << QStringList{ "--export=x.bmp", "a.dat" } << exportCharts
                                  << QStringList{ "a.dat" };
    // After -- nothing is an option any more, so -style is the name of a file.
    QTest::newRow("after the end of options")
        << QStringList{ "--", "-style" } << window << QStringList{ "-style" };
}

// The window's application takes Qt's own options out of the arguments itself; the
// program reads its own past them, before that application exists.
void TestCli::qtOptionsLeftForTheWindow()
{
    QFETCH(QStringList, args);
    QFETCH(int, action);
    QFETCH(QStringList, files);
    const CommandLine commandLine = parseCommandLine(args);
    QVERIFY2(commandLine.error.isEmpty(), qPrintable(commandLine.error));
    QCOMPARE(int(commandLine.action), action);
    // An export carries its files in the request; the window has one file in fileToLoad. The
    // request is there only for the rows that ask for an export.
    if (commandLine.exportRequest) {
        QCOMPARE(commandLine.exportRequest->out, QStringLiteral("x.bmp"));
        QCOMPARE(commandLine.exportRequest->files, files);
    } else {
        QCOMPARE(QStringList{ commandLine.fileToLoad }, files);
    }
}

void TestCli::outputThatIsAnInput_data()
{
    // The arguments are relative to a folder made anew for each row. The refused column is the
    // output's name just as the message must print it, with the ./ or folder that the program puts
    // in front.
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("refused"); // "-": standard output
    QTest::addColumn<QStringList>("written");
    QTest::addColumn<QString>("standardOutput"); // the file it is appended to; empty: a pipe

    // sel.bmp is a data file; the folder export would name its chart sel.bmp.
    QTest::newRow("folder export onto its own input")
        << QStringList{ "--export", ".", "--format", "bmp", "sel.bmp", "b.dat" } << "./sel.bmp"
        << QStringList{ "b.bmp" } << "";
    QTest::newRow("hard link as the output")
        << QStringList{ "--export", "link.bmp", "./a.dat" } << "link.bmp" << QStringList{} << "";
    // Only the chart of a.dat meets its input, since out/a.bmp is a hard link to it; out/b.bmp
    // does not exist yet and is written.
    QTest::newRow("hard link in the folder") << QStringList{ "--export", "out", "a.dat", "b.dat" }
                                             << "out/a.bmp" << QStringList{ "out/b.bmp" } << "";
    QTest::newRow("symbolic link to an input")
        << QStringList{ "--export", "sym.png", "a.dat" } << "sym.png" << QStringList{} << "";
    QTest::newRow("report onto a hard link")
        << QStringList{ "--report", "linked.pdf", "a.dat", "b.dat" } << "linked.pdf" << QStringList{} << "";
    QTest::newRow("table onto a hard link")
        << QStringList{ "--table", "linked.csv", "a.dat", "b.dat" } << "linked.csv" << QStringList{} << "";
    // The target file is read as the data files are.
    QTest::newRow("chart onto the target file")
        << QStringList{ "--export", "t2.csv", "--format", "png", "--targets", "./t2.csv", "a.dat" }
        << "t2.csv" << QStringList{} << "";
    QTest::newRow("report onto the target file")
        << QStringList{ "--report", "tp.pdf", "--targets", "./tp.pdf", "a.dat" } << "tp.pdf" << QStringList{}
        << "";
    // The set is given by name, and the program finds its file in the user's data folder. The
    // output is compared with that file although its path never stood behind --targets.
    QTest::newRow("chart onto a user's set named")
        << QStringList{ "--export", "data/Velmorquin/targets/自家基準.csv", "--format", "png", "--targets",
               "自家基準", "a.dat" }
        << "data/Velmorquin/targets/自家基準.csv" << QStringList{} << "";
    QTest::newRow("report appended to its own herd table")
        << QStringList{ "--report", "-", "herds.csv" } << "-" << QStringList{} << "herds.csv";
    QTest::newRow("chart appended to its own data file")
        << QStringList{ "--export", "-", "--format", "png", "a.dat" } << "-" << QStringList{} << "a.dat";
    // Standard output is linked.csv, a second name of a.dat: the program sees an open file and no
    // name at all, so the comparison has to be by the file itself.
    QTest::newRow("table appended to the data file by a link")
        << QStringList{ "--table", "-", "a.dat", "b.dat" } << "-" << QStringList{} << "linked.csv";
}

// An output that is the same file as an input, by whatever name, is left alone; every
// other output is written.
void TestCli::outputThatIsAnInput()
{
    QFETCH(QStringList, args);
    QFETCH(QString, refused);
    QFETCH(QStringList, written);
    QFETCH(QString, standardOutput);

    // A folder for each row, because a failure could damage the inputs and spoil the rows that
    // follow.
    QTemporaryDir work;
    QVERIFY(work.isValid());
    QVERIFY(QDir(work.path()).mkdir(QStringLiteral("out")));
    const QString a = writeHerd(work, QStringLiteral("a.dat"), herd(QStringLiteral("A")));
    QVERIFY(!writeHerd(work, QStringLiteral("b.dat"), herd(QStringLiteral("B"))).isEmpty());
    QVERIFY(!writeHerd(work, QStringLiteral("sel.bmp"), herd(QStringLiteral("選択"))).isEmpty());
    // The hard links share one file with a.dat, and no comparison of paths can tell that. link
    // returns 0 on success.
    for (const char *link : { "link.bmp", "out/a.bmp", "linked.pdf", "linked.csv" })
        QCOMPARE(
            ::link(QFile::encodeName(a).constData(), QFile::encodeName(work.filePath(link)).constData()), 0);
    QVERIFY(QFile::link(a, work.filePath(QStringLiteral("sym.png"))));
    QVERIFY(saveTargetFile(work.filePath(QStringLiteral("t2.csv")), ownTargetSet()).ok());
    QVERIFY(saveTargetFile(work.filePath(QStringLiteral("tp.pdf")), ownTargetSet()).ok());
    // This layout is where the program looks for the user's own sets when XDG_DATA_HOME points at
    // the data folder.
    const QString data = work.filePath(QStringLiteral("data"));
    QVERIFY(QDir().mkpath(data + QStringLiteral("/Velmorquin/targets")));
    QVERIFY(saveTargetFile(data + QStringLiteral("/Velmorquin/targets/自家基準.csv"), ownTargetSet()).ok());
    QVERIFY(QFile::copy(m_table, work.filePath(QStringLiteral("herds.csv"))));
    // Taken after all files and links are in place. Reading every name afterwards shows an input
    // changed through any of its names, and a link that was replaced by a new file.
    QMap<QString, QByteArray> before;
    for (const char *name :
        { "a.dat", "b.dat", "sel.bmp", "link.bmp", "out/a.bmp", "linked.pdf", "linked.csv", "sym.png",
            "t2.csv", "tp.pdf", "data/Velmorquin/targets/自家基準.csv", "herds.csv" })
        before.insert(QString::fromUtf8(name), readAll(work.filePath(QString::fromUtf8(name))));

    // Lives to the end of the test, and so covers both ways of starting the program below; after
    // that the old value returns.
    const EnvironmentOverride dataHome("XDG_DATA_HOME", QFile::encodeName(data));
    Run run;
    if (standardOutput.isEmpty()) {
        run = runProgram(args, true, {}, work.path());
    } else {
        ProgramSetup setup;
        setup.workingDirectory = work.path();
        // Here the program's standard output is one of its inputs, so even a single byte written
        // would show in the comparison below.
        setup.outputFile = work.filePath(standardOutput);
        run = velmorquin::runProgram(qEnvironmentVariable("VELMORQUIN_BIN"), args, setup);
        QVERIFY(run.ending != Ending::DidNotFinish && run.ending != Ending::DidNotStart);
    }
    // The status is 1, not 2: the arguments are well formed and the conflict is found only when
    // the files are looked at.
    QCOMPARE(run.exitCode, 1);
    const QString sentence = refused == QLatin1String("-")
        ? QStringLiteral("標準出力が入力ファイルと同じファイルを指しているため書き込みません。")
        : QStringLiteral("「%1」は入力ファイルと同じファイルなので書き込みません。").arg(refused);
    // One sentence and nothing more, also for the runs that write other charts.
    QCOMPARE(run.err, QStringLiteral("velmorquin: ") + sentence + QLatin1Char('\n'));
    for (auto it = before.cbegin(); it != before.cend(); ++it)
        QVERIFY2(readAll(work.filePath(it.key())) == it.value(), qPrintable(it.key()));
    // The rows that expect a written file all expect BMP charts, which begin with the letters BM.
    for (const QString &name : written)
        QVERIFY2(readAll(work.filePath(name)).startsWith("BM"), qPrintable(name));
}

void TestCli::targetSetChosen_data()
{
    // An empty drawnWith marks a row that must be refused. The herd in use has 35 for 平均乾乳日数 and
    // 170 for 平均空胎日数, and the messages follow from these two values.
    QTest::addColumn<QString>("targets"); // in the run's working folder; none when empty
    QTest::addColumn<QString>("drawnWith"); // the set the chart must show; empty: refused
    QTest::addColumn<QString>("message"); // a line on standard error

    const QString example = exampleSetName();
    const QString own = QStringLiteral("自家基準");
    QTest::newRow("without it the standard set") << "" << standardSetName() << "";
    QTest::newRow("a built-in set by name")
        << example << example << "[平均空胎日数] 170 は要注意水準 160 を超えています。";
    // The standard set has goals but gives no such warnings, so the same herd leaves standard
    // error empty, as it does without the option.
    QTest::newRow("the standard set by name") << standardSetName() << standardSetName() << "";
    QTest::newRow("a file by its path")
        << "sets/自家基準.csv" << own << "[平均空胎日数] 170 は要注意水準 150 を超えています。";
    // The extension makes the argument a file in the working folder; without it, 自家基準 is looked up
    // as the name of a set, as the row after the next one does.
    QTest::newRow("a file by its extension")
        << "自家基準.csv" << own << "[平均乾乳日数] 35 は下限 40 を下回っています。";
    QTest::newRow("a file by its extension in capitals")
        << "自家基準2.CSV" << own << "[平均乾乳日数] 35 は下限 40 を下回っています。";
    QTest::newRow("a user's set by name")
        << own << own << "[平均空胎日数] 170 は要注意水準 150 を超えています。";
    // The message has to give the file, the line and the item whose level is wrong, since a user
    // corrects the file by hand.
    QTest::newRow("a damaged file")
        << "sets/damaged.csv"
        << ""
        << "--targets: 目標ファイル「sets/damaged.csv」の2行目：「平均搾乳日数」の要注意水準";
    // The item's name was changed by putting ESC [2J inside it. The name must be reported as
    // unknown, with the ESC shown as \e.
    QTest::newRow("terminal controls in an item's cell")
        << "sets/controls.csv"
        << ""
        << "--targets: "
           "目標ファイル「sets/controls.csv」の2行目の「平均\\e[2J搾乳日数」は項目の名前ではありません。";
    // Just the beginning of the message is compared here.
    QTest::newRow("a missing file") << "sets/nowhere.csv"
                                    << ""
                                    << "--targets: ";
    QTest::newRow("an unknown name") << "ない"
                                     << ""
                                     << "--targets: 目標セット「ない」はありません。";
    // A data file holds the eight items.
    QTest::newRow("the built-in set of rates")
        << rateSetName() << ""
        << "--targets: 「繁殖率（参考）」は8項目の目標セットではないため、データファイルには使えません。";
    QTest::newRow("a file of items of its own")
        << "sets/率.csv"
        << ""
        << "--targets: 「率」は8項目の目標セットではないため、データファイルには使えません。";
}

// --targets names a set for the export: a built-in or user's set by its name, or a file.
// A set that cannot be had stops the run before any chart is written.
void TestCli::targetSetChosen()
{
    QFETCH(QString, targets);
    QFETCH(QString, drawnWith);
    QFETCH(QString, message);

    QTemporaryDir work;
    QVERIFY(work.isValid());
    QVERIFY(QDir(work.path()).mkdir(QStringLiteral("sets")));
    // The same set is stored under three names, so the rows differ only in how the set is found,
    // and all of them have to lead to the same chart.
    QVERIFY(saveTargetFile(work.filePath(QStringLiteral("sets/自家基準.csv")), ownTargetSet()).ok());
    QVERIFY(saveTargetFile(work.filePath(QStringLiteral("自家基準.csv")), ownTargetSet()).ok());
    QVERIFY(saveTargetFile(work.filePath(QStringLiteral("自家基準2.CSV")), ownTargetSet()).ok());
    // The user's data folder, where the program's own sets lie.
    const QString data = work.filePath(QStringLiteral("data"));
    QVERIFY(QDir().mkpath(data + QStringLiteral("/Velmorquin/targets")));
    QVERIFY(saveTargetFile(data + QStringLiteral("/Velmorquin/targets/自家基準.csv"), ownTargetSet()).ok());
    QByteArray damaged = *encodeTargetFile(ownTargetSet());
    damaged.replace(",160,180,", ",160,150,"); // 平均搾乳日数's level below its goal, on line 2
    writeAll(work.filePath(QStringLiteral("sets/damaged.csv")), damaged);
    // The encoded text is a temporary that lives until writeAll has returned, so it can be changed
    // and passed on in one expression.
    writeAll(work.filePath(QStringLiteral("sets/controls.csv")),
        encodeTargetFile(ownTargetSet())->replace("平均搾乳日数", "平均\x1b[2J搾乳日数"));
    QVERIFY(saveTargetFile(work.filePath(QStringLiteral("sets/率.csv")), rateSet()).ok());

    // Beyond the example set's lower limit for the dry period and its level for days open.
    DataFileContent beyond = herd(QStringLiteral("水準超え"));
    // Item 2 is 平均乾乳日数, below its lower limit of 40, and item 5 is 平均空胎日数, above the level of 160
    // and of 150 alike.
    beyond.dataSets[0].values[2] = QStringLiteral("35");
    beyond.dataSets[0].values[5] = QStringLiteral("170");
    const QString dataFile = writeHerd(work, QStringLiteral("beyond.dat"), beyond);
    const QString out = work.filePath(QStringLiteral("chart.bmp"));

    QStringList args{ QStringLiteral("--export"), out, dataFile };
    if (!targets.isEmpty())
        args << QStringLiteral("--targets") << targets;
    const EnvironmentOverride dataHome("XDG_DATA_HOME", QFile::encodeName(data));
    const Run run = runProgram(args, true, {}, work.path());

    // Refused sets end with status 2, like any usage error. The message column is then the
    // beginning of the whole line, and no chart may exist.
    if (drawnWith.isEmpty()) {
        QCOMPARE(run.exitCode, 2);
        QVERIFY2(run.err.startsWith(QStringLiteral("velmorquin: ") + message)
                && run.err.count(QLatin1Char('\n')) == 1,
            qPrintable(run.err));
        QVERIFY(!QFile::exists(out));
        return;
    }
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    // The user's own set is not a built-in one, so it is taken from the helper that also wrote its
    // file.
    const TargetSet set = drawnWith == QStringLiteral("自家基準") ? ownTargetSet() : *builtInSet(drawnWith);
    // Equal bytes show that the levels drawn are those of the chosen set, not merely that its
    // warnings were printed.
    QCOMPARE(readAll(out), expectedBmp(dataFile, set));
    if (message.isEmpty())
        QCOMPARE(run.err, QString());
    else
        QVERIFY2(run.err.contains(QStringLiteral("velmorquin: %1: %2\n").arg(dataFile, message)),
            qPrintable(run.err));
}

void TestCli::ownItemSetRefused_data()
{
    // The report and the export each read the set on their own way to the data files, so both are
    // tried with the same sentence.
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("out");
    QTest::addColumn<QString>("message");
    const QString dataFiles
        = "--targets: 「繁殖率（参考）」は8項目の目標セットではないため、データファイルには使えません。";
    QTest::newRow("report of a data file") << "--report"
                                           << "out.pdf" << dataFiles;
    QTest::newRow("export of a data file") << "--export"
                                           << "out.png" << dataFiles;
}

// A set of its own items is a usage error for a data file, which holds the eight items,
// before anything is written. A herd table takes it (roundOfOwnItems).
void TestCli::ownItemSetRefused()
{
    QFETCH(QString, mode);
    QFETCH(QString, out);
    QFETCH(QString, message);
    const QString path = m_dir.filePath(out);
    // The set is known and well formed; it is the pair of this set and a data file that is
    // refused, before the output is opened.
    const Run run = runProgram({ mode, path, m_good, "--targets", rateSetName() });
    QCOMPARE(run.exitCode, 2);
    QCOMPARE(run.err, "velmorquin: " + message + "\n");
    QVERIFY(!QFile::exists(path));
}

// With both data sets drawn, each level line says whose it is; the problem warning's
// lines stay as they are.
void TestCli::levelLinesNameTheirGraph()
{
    DataFileContent both = herd(QStringLiteral("二年分"));
    // 800 is more than twice the goal of 380, so this value gives the problem warning as well as a
    // line for exceeding its level of 440.
    both.dataSets[0].values[3] = QStringLiteral("800");
    both.dataSets[0].values[5] = QStringLiteral("170");
    both.dataSets[1].on = true;
    both.dataSets[1].legend = QStringLiteral("昨年");
    // Graph 2 takes the ordinary values and then gets a single one that is too low, so each graph
    // has lines that only it can have caused.
    both.dataSets[1].values = herd(QString()).dataSets[0].values;
    both.dataSets[1].values[2] = QStringLiteral("35");
    const QString file = writeHerd(m_dir, QStringLiteral("both.dat"), both);
    const Run run = runProgram({ QStringLiteral("--export"), m_dir.filePath(QStringLiteral("both.svg")), file,
        QStringLiteral("--targets"), exampleSetName() });
    QCOMPARE(run.exitCode, 0);
    // The first arg call fills %1 with the file and leaves %2, which becomes the lowest number
    // left; each line.arg below then fills in the text.
    const QString line = QStringLiteral("velmorquin: %1: %2\n").arg(file);
    // The order is fixed: the three lines of the problem warning, then the level lines of graph 1
    // in item order, then those of graph 2. None of this makes the run fail, so the status is 0.
    QCOMPARE(run.err,
        QString(line.arg(QStringLiteral("[平均分娩間隔]"))
            + line.arg(QStringLiteral("が深刻な問題となっています。"))
            + line.arg(QStringLiteral("早急な改善が必要です。"))
            + line.arg(QStringLiteral("グラフ1：[平均分娩間隔] 800 は要注意水準 440 を超えています。"))
            + line.arg(QStringLiteral("グラフ1：[平均空胎日数] 170 は要注意水準 160 を超えています。"))
            + line.arg(QStringLiteral("グラフ2：[平均乾乳日数] 35 は下限 40 を下回っています。"))));
}

// Each page's chart is drawn against the set: its legend names the levels.
void TestCli::reportWithTargetSet()
{
    const QString plain = m_dir.filePath(QStringLiteral("plain-report.pdf"));
    const QString example = m_dir.filePath(QStringLiteral("example-report.pdf"));
    QCOMPARE(runProgram({ QStringLiteral("--report"), plain, m_good }).exitCode, 0);
    const Run run = runProgram(
        { QStringLiteral("--report"), example, QStringLiteral("--targets"), exampleSetName(), m_good });
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    // The standard set has no levels to name in the legend, so the word must be missing there.
    // Without this check its presence in the second report would prove nothing.
    QVERIFY(!pageText(plain, 1).contains(QStringLiteral("要注意")));
    QVERIFY(pageText(example, 1).contains(QStringLiteral("要注意")));

    const QString refused = m_dir.filePath(QStringLiteral("refused-report.pdf"));
    const Run bad = runProgram(
        { QStringLiteral("--report"), refused, QStringLiteral("--targets"), QStringLiteral("ない"), m_good });
    // A set that cannot be found ends the run before the report is opened, so no empty or partial
    // PDF is left.
    QCOMPARE(bad.exitCode, 2);
    QVERIFY(!QFile::exists(refused));
}

void TestCli::reportTargets_data()
{
    // The targets are relative to a folder of the row's own, apart from the device.
    QTest::addColumn<QString>("out");
    QTest::newRow("upper-case extension") << "REPORT.PDF";
    QTest::newRow("standard output") << "-";
    QTest::newRow("character device") << "/dev/null";
    QTest::newRow("fifo") << "fifo";
}

// Besides a .pdf name, the report goes where a script points it: standard output, a
// device or a pipe.
void TestCli::reportTargets()
{
    QFETCH(QString, out);
    QTemporaryDir work;
    QVERIFY(work.isValid());
    // The pipe's reader; should the program not write, it goes with the test.
    QProcess reader;
    // The reader has to be there before the program starts, because opening a pipe for writing
    // waits for a reader or fails without one. cat ends by itself once the program closes its end.
    if (out == QLatin1String("fifo")) {
        QCOMPARE(::mkfifo(QFile::encodeName(work.filePath(out)).constData(), 0600), 0);
        reader.start(QStringLiteral("cat"), { work.filePath(out) });
        QVERIFY(reader.waitForStarted());
    }
    ProgramSetup setup;
    setup.workingDirectory = work.path();
    const Run p = velmorquin::runProgram(
        qEnvironmentVariable("VELMORQUIN_BIN"), { QStringLiteral("--report"), out, m_good }, setup);
    // A program that could not be started or hung is told apart from one that ended badly, so that
    // the message of the next check is about the program's own errors.
    QVERIFY(p.ending != Ending::DidNotFinish && p.ending != Ending::DidNotStart);
    QVERIFY2(p.succeeded(), qPrintable(p.err));
    QCOMPARE(p.err, QString());
    if (out == QLatin1String("-")) {
        QVERIFY(p.output.startsWith("%PDF"));
        // The - must not be taken for a file name, or the report would land in the folder instead
        // of the stream.
        QVERIFY2(!QFile::exists(work.filePath(out)), "a file named - was written");
    } else if (out == QLatin1String("fifo")) {
        QVERIFY(reader.waitForFinished(60000));
        QVERIFY(reader.readAllStandardOutput().startsWith("%PDF"));
    } else if (!out.startsWith(QLatin1Char('/'))) {
        QVERIFY(readAll(work.filePath(out)).startsWith("%PDF"));
    }
}

void TestCli::oneFile_data()
{
    QTest::addColumn<QString>("name");
    // The first bytes that mark each format. They show that the extension really chose the writer,
    // in capital letters too, and not just the file's name.
    QTest::addColumn<QByteArray>("magic");

    QTest::newRow("bmp") << "one.bmp" << QByteArray("BM");
    QTest::newRow("png") << "one.png" << QByteArray("\x89PNG");
    QTest::newRow("svg") << "one.svg" << QByteArray("<?xml");
    QTest::newRow("pdf") << "one.pdf" << QByteArray("%PDF");
    QTest::newRow("upper-case extension") << "ONE.PNG" << QByteArray("\x89PNG");
}

void TestCli::oneFile()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, magic);
    const QString out = m_dir.filePath(name);
    const Run run = runProgram({ QStringLiteral("--export"), out, m_good });
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.err, QString());
    QVERIFY(readAll(out).startsWith(magic));
}

void TestCli::chosenSize_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("size");
    // What the file says of its size, read back from its bytes.
    QTest::addColumn<QString>("expected");

    // The expected text is put together from the numbers found in the file, so a PNG that is drawn
    // large but says another size would fail.
    QTest::newRow("png 2000") << "big.png"
                              << "2000"
                              << "png 2000 x 2000";
    QTest::newRow("png at the least") << "small.png"
                                      << "100"
                                      << "png 100 x 100";
    QTest::newRow("png at the greatest") << "huge.png"
                                         << "4000"
                                         << "png 4000 x 4000";
    // Without --size the picture has its own size of 472, which is also the view box of the SVG
    // below.
    QTest::newRow("png without a size") << "plain.png"
                                        << ""
                                        << "png 472 x 472";
    // The view box stays the picture's: the drawing scales as a whole.
    QTest::newRow("svg 2000") << "big.svg"
                              << "2000"
                              << "svg 2000 x 2000 in 0 0 472 472";
    // 2000 / 96 inch is 1500 points.
    QTest::newRow("pdf 2000") << "big.pdf"
                              << "2000"
                              << "pdf 0 0 1500.000000 1500.000000";
}

void TestCli::chosenSize()
{
    QFETCH(QString, name);
    QFETCH(QString, size);
    QFETCH(QString, expected);
    QTemporaryDir work;
    QVERIFY(work.isValid());
    const QString out = work.filePath(name);
    QStringList args{ QStringLiteral("--export"), out, m_good };
    // An empty size leaves the option out altogether, since an empty value would be a usage error.
    if (!size.isEmpty())
        args += { QStringLiteral("--size"), size };
    const Run run = runProgram(args);
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.err, QString());
    const QByteArray bytes = readAll(out);
    QString got;
    if (name.endsWith(QLatin1String(".png"))) {
        // A PNG begins with 8 bytes of signature, 4 of chunk length and 4 of chunk type. The width
        // is therefore at byte 16 and the height at byte 20, both with the highest byte first.
        const auto word = [&bytes](int at) { return qFromBigEndian<quint32>(bytes.constData() + at); };
        got = QStringLiteral("png %1 x %2").arg(word(16)).arg(word(20));
    } else if (name.endsWith(QLatin1String(".svg"))) {
        // The two sizes and the view box are read from the opening tag. When the pattern does not
        // match, the captures are empty and the comparison below fails.
        const QRegularExpressionMatch m = QRegularExpression(
            QStringLiteral("<svg width=\"([^\"]*)\" height=\"([^\"]*)\"\\s+viewBox=\"([^\"]*)\""))
                                              .match(QString::fromUtf8(bytes));
        got = QStringLiteral("svg %1 x %2 in %3").arg(m.captured(1), m.captured(2), m.captured(3));
    } else {
        // The PDF holds compressed bytes as well; read as Latin-1 each byte becomes one character,
        // so the plain text of the page box can be searched.
        const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("/MediaBox \\[([^\\]]*)\\]"))
                                              .match(QString::fromLatin1(bytes));
        got = QStringLiteral("pdf ") + m.captured(1);
    }
    QCOMPARE(got, expected);
}

void TestCli::bmpEqualsTheDrawnPicture()
{
    const QString out = m_dir.filePath(QStringLiteral("same.bmp"));
    QCOMPARE(runProgram({ QStringLiteral("--export"), out, m_good }).exitCode, 0);
    // Compares every byte, header included, between a chart drawn without a display by the program
    // and one drawn in this process.
    QCOMPARE(readAll(out), expectedBmp(m_good));
}

void TestCli::folderWithABadFile()
{
    QTemporaryDir inputs;
    const QString a = writeHerd(inputs, QStringLiteral("a.dat"), herd(QStringLiteral("A")));
    // A name with two dots: the chart must be called b.herd.png, since only the last extension is
    // replaced.
    const QString b = writeHerd(inputs, QStringLiteral("b.herd.dat"), herd(QStringLiteral("B")));
    const QString bad = inputs.filePath(QStringLiteral("bad.dat"));
    QFile f(bad);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("#  Velmorquin\r\n\r\n[x]\r\n 0 \r\n"); // ends long before the herd averages
    f.close();

    const QString folder = m_dir.filePath(QStringLiteral("charts"));
    // The broken file stands between the two good ones, so its failure must neither stop the batch
    // nor keep the chart after it from being written.
    const Run run = runProgram(
        { QStringLiteral("--export"), folder, QStringLiteral("--format"), QStringLiteral("png"), a, bad, b });
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.contains(bad), qPrintable(run.err));
    // The good files draw no comment; only the one that failed is named.
    QVERIFY(!run.err.contains(a));
    const QStringList written = QDir(folder).entryList(QDir::Files, QDir::Name);
    QCOMPARE(written, (QStringList{ "a.png", "b.herd.png" }));

    // Without --format a folder gets BMP files.
    const QString bmpFolder = m_dir.filePath(QStringLiteral("bmps"));
    QCOMPARE(runProgram({ QStringLiteral("--export"), bmpFolder, a, b }).exitCode, 0);
    QCOMPARE(readAll(QDir(bmpFolder).filePath(QStringLiteral("a.bmp"))), expectedBmp(a));
}

void TestCli::refusedAndWarnedOnStandardError()
{
    DataFileContent missing = herd(QStringLiteral("欠け"));
    // The item is filled in, but not with a number. For the chart that counts the same as an item
    // left out, and the message is the one for incomplete input.
    missing.dataSets[0].values[4] = QStringLiteral("abc");
    const QString refused = writeHerd(m_dir, QStringLiteral("missing.dat"), missing);
    const Run r1
        = runProgram({ QStringLiteral("--export"), m_dir.filePath(QStringLiteral("m.bmp")), refused });
    QCOMPARE(r1.exitCode, 1);
    QCOMPARE(r1.err, QStringLiteral("velmorquin: %1: すべての項目を入力してください。\n").arg(refused));
    QVERIFY(!QFile::exists(m_dir.filePath(QStringLiteral("m.bmp"))));

    DataFileContent over = herd(QStringLiteral("超過"));
    // 800 against a goal of 380 is beyond twice the goal, which brings the problem warning without
    // any target set being chosen.
    over.dataSets[0].values[3] = QStringLiteral("800");
    const QString warned = writeHerd(m_dir, QStringLiteral("over.dat"), over);
    const Run r2
        = runProgram({ QStringLiteral("--export"), m_dir.filePath(QStringLiteral("w.svg")), warned });
    QCOMPARE(r2.exitCode, 0); // a warning is no failure: the chart is written
    QVERIFY(r2.err.contains(QStringLiteral("%1: [平均分娩間隔]\n").arg(warned)));
    QVERIFY(r2.err.contains(QStringLiteral("%1: 早急な改善が必要です。\n").arg(warned)));
}

// Run from cron or as root there is no runtime folder, and Qt would say so on standard
// error; only the program's own messages may appear there.
void TestCli::quietWithoutRuntimeFolder()
{
    // Added to the display variables that runProgram removes by default, which comes close to the
    // bare environment of a scheduled job.
    const QStringList unset{ QStringLiteral("XDG_RUNTIME_DIR") };
    const QString out = m_dir.filePath(QStringLiteral("quiet.png"));
    const Run good = runProgram({ QStringLiteral("--export"), out, m_good }, true, unset);
    QCOMPARE(good.exitCode, 0);
    QCOMPARE(good.err, QString());
    QVERIFY(readAll(out).startsWith("\x89PNG"));

    const QString missing = m_dir.filePath(QStringLiteral("nowhere.dat"));
    const Run bad = runProgram(
        { QStringLiteral("--export"), m_dir.filePath(QStringLiteral("n.png")), missing }, true, unset);
    // A missing file is an error of its own, so standard error is not empty here; it must hold the
    // program's message and nothing about the runtime folder.
    QCOMPARE(bad.exitCode, 1);
    QVERIFY2(bad.err.startsWith(QStringLiteral("velmorquin: ")) && bad.err.contains(missing)
            && !bad.err.contains(QStringLiteral("XDG_RUNTIME_DIR")),
        qPrintable(bad.err));

    // When Qt gives up, the warnings held back tell why.
    const Run noDisplay = runProgram({}, true, unset);
    QCOMPARE(noDisplay.exitCode, -1);
    QVERIFY2(
        noDisplay.err.contains(QStringLiteral("could not connect to display")), qPrintable(noDisplay.err));
}

// Qt's own texts on the command line come from its Japanese translation; a copy of the
// program whose Qt finds no translations still exports, with Qt's texts in English.
void TestCli::qtTextsJapaneseAndOptional()
{
    const Run help = runProgram({ QStringLiteral("--help") });
    QCOMPARE(help.exitCode, 0);
    QVERIFY2(help.out.startsWith(QStringLiteral("使い方: ")), qPrintable(help.out));
    // Every description is Japanese: past the usage line, with option names and their
    // values taken out, no English word is left.
    QString descriptions = help.out.section(QLatin1Char('\n'), 1);
    descriptions.remove(QRegularExpression(QStringLiteral("--?[a-z-]+|<[^>]*>|\\[[^]]*\\]")));
    // Runs of four lower-case letters count as an English word. Shorter ones such as png or csv
    // may stay, as they are names of formats.
    QVERIFY2(
        !descriptions.contains(QRegularExpression(QStringLiteral("[a-z]{4,}"))), qPrintable(descriptions));

    QTemporaryDir bare;
    QVERIFY(bare.isValid());
    // Qt reads a qt.conf that lies beside the program, so the program is copied into a folder
    // where one can be put without touching the build.
    const QString program = bare.filePath(QStringLiteral("velmorquin"));
    QVERIFY(QFile::copy(qEnvironmentVariable("VELMORQUIN_BIN"), program));
    QFile conf(bare.filePath(QStringLiteral("qt.conf")));
    QVERIFY(conf.open(QIODevice::WriteOnly));
    // The prefix and the plugins stay those of the Qt in use, because the platform plugin is still
    // needed to draw. Only the translations point to a folder that does not exist.
    conf.write(QStringLiteral("[Paths]\nPrefix=%1\nPlugins=%2\nTranslations=%3\n")
                   .arg(QLibraryInfo::path(QLibraryInfo::PrefixPath),
                       QLibraryInfo::path(QLibraryInfo::PluginsPath), bare.filePath(QStringLiteral("none")))
                   .toUtf8());
    conf.close();

    const Run english = velmorquin::runProgram(program, { QStringLiteral("--help") });
    QVERIFY(english.ending == Ending::Exited);
    QCOMPARE(english.exitCode, 0);
    // Shows that the setup works: were the translation still found, the export below would not
    // test what it is meant to.
    QVERIFY2(english.output.startsWith("Usage: "), "the translation was found after all");

    const QString out = bare.filePath(QStringLiteral("chart.bmp"));
    const Run exported = velmorquin::runProgram(program, { QStringLiteral("--export"), out, m_good });
    QVERIFY(exported.ending == Ending::Exited);
    QCOMPARE(exported.exitCode, 0);
    QCOMPARE(exported.err, QString());
    // The chart's own texts do not come from Qt's translations, so it has to be the same picture
    // as ever.
    QCOMPARE(readAll(out), expectedBmp(m_good));
}

void TestCli::threadsDoNotChangeCharts()
{
    QTemporaryDir inputs;
    // Twelve files for eight threads, so that some threads have to take more than one chart.
    const QStringList files = writeHerds(inputs, 12);
    const QString one = m_dir.filePath(QStringLiteral("t1"));
    const QString many = m_dir.filePath(QStringLiteral("t8"));
    QCOMPARE(runProgram(QStringList{ QStringLiteral("--export"), one, QStringLiteral("--threads"),
                            QStringLiteral("1") }
                 + files)
                 .exitCode,
        0);
    QCOMPARE(runProgram(QStringList{ QStringLiteral("--export"), many, QStringLiteral("--threads"),
                            QStringLiteral("8") }
                 + files)
                 .exitCode,
        0);
    // The run with a single thread is the reference. Each chart differs from its neighbours, so
    // threads that mixed up their inputs or shared some drawing state would show.
    compareCharts(many, one, 12);
}

// With too few threads to be had (a user at its process limit), the export carries on in the
// threads it has and still writes every chart, the same as with one thread.
void TestCli::threadsThatCannotStart()
{
    if (::geteuid() != 0)
        QSKIP("needs root, to run the program as another user with a process limit");
    if (QStandardPaths::findExecutable(QStringLiteral("prlimit")).isEmpty()
        || QStandardPaths::findExecutable(QStringLiteral("setpriv")).isEmpty())
        QSKIP("prlimit or setpriv is missing");
    QTemporaryDir work;
    QVERIFY(work.isValid());
    // A temporary folder is open to its owner alone. The other user has to pass through it, read
    // the data files and the program, and reach the output folder inside.
    QVERIFY(QFile::setPermissions(work.path(),
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner | QFileDevice::ReadOther
            | QFileDevice::WriteOther | QFileDevice::ExeOther));
    // A copy, so that the other user can reach the program wherever the build is.
    const QString program = work.filePath(QStringLiteral("velmorquin"));
    QVERIFY(QFile::copy(qEnvironmentVariable("VELMORQUIN_BIN"), program));
    const QStringList files = writeHerds(work, 4);
    // The reference charts come from an ordinary run as the present user, so they are written
    // outside the shared folder.
    const QString one = m_dir.filePath(QStringLiteral("one"));
    QCOMPARE(runProgram(QStringList{ QStringLiteral("--export"), one, QStringLiteral("--threads"),
                            QStringLiteral("1") }
                 + files)
                 .exitCode,
        0);

    const QString limited = work.filePath(QStringLiteral("limited"));
    QVERIFY(QDir().mkpath(limited));
    // mkpath uses the umask, which as a rule keeps others from writing, so the folder gets the
    // same open permissions as its parent.
    QVERIFY(QFile::setPermissions(limited, QFile::permissions(work.path())));
    ProgramSetup setup;
    // The runtime folder belongs to the user who runs the test and HOME may too; the other user
    // gets neither, and has the work folder as home.
    setup.unset
        = { QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("DISPLAY"), QStringLiteral("XDG_RUNTIME_DIR") };
    setup.environment = { { QStringLiteral("HOME"), work.path() } };
    // Two processes for the user: the program and one thread, so the others cannot start
    // (and the leak checker of a sanitizer build can still start its own at the end). The
    // user is one of this test process's own, since every process of it counts and other
    // tests run beside this one.
    const QString user = QString::number(60000 + ::getpid() % 5000);
    // prlimit runs while still root and sets the limit, then setpriv gives up root and becomes the
    // program. The change of user is needed because the kernel does not hold root to this limit.
    const Run p = velmorquin::runProgram(QStringLiteral("prlimit"),
        QStringList{ QStringLiteral("--nproc=2"), QStringLiteral("setpriv"),
            QStringLiteral("--reuid=") + user, QStringLiteral("--regid=") + user,
            QStringLiteral("--clear-groups"), program, QStringLiteral("--export"), limited,
            QStringLiteral("--threads"), QStringLiteral("4") }
            + files,
        setup);
    QVERIFY(p.ending != Ending::DidNotFinish && p.ending != Ending::DidNotStart);
    QVERIFY2(p.succeeded(), qPrintable(p.err));
    // The program must have drawn all four charts, although three of the four threads asked for
    // could not be had.
    compareCharts(limited, one, 4);
}

// A second export into the same folder replaces each chart whole, with the permissions
// of a new file, and leaves nothing else behind, neither the first time nor the second.
void TestCli::exportAgainReplacesCharts()
{
    QTemporaryDir inputs;
    const QString a = writeHerd(inputs, QStringLiteral("a.dat"), herd(QStringLiteral("初回")));
    const QString b = writeHerd(inputs, QStringLiteral("b.dat"), herd(QStringLiteral("B")));
    const QString folder = m_dir.filePath(QStringLiteral("again"));
    const QStringList expected{ "a.bmp", "b.bmp" };
    // Hidden entries are listed too, since a temporary file could have a name that begins with a
    // dot. The lambda reads the folder anew at each call.
    const auto everything = [&folder] {
        return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    };
    QCOMPARE(runProgram({ QStringLiteral("--export"), folder, a, b }).exitCode, 0);
    QCOMPARE(everything(), expected);
    const QByteArray first = readAll(QDir(folder).filePath(QStringLiteral("a.bmp")));

    // The same input with another title, so the second chart has to differ from the first. The
    // file keeps its path, and the variable a stays right.
    writeHerd(inputs, QStringLiteral("a.dat"), herd(QStringLiteral("二回目")));
    QCOMPARE(runProgram({ QStringLiteral("--export"), folder, a, b }).exitCode, 0);
    QCOMPARE(everything(), expected);
    const QString chart = QDir(folder).filePath(QStringLiteral("a.bmp"));
    QCOMPARE(readAll(chart), expectedBmp(a));
    // Together with the comparison above this shows a real replacement; an export that kept old
    // charts would fail here.
    QVERIFY(readAll(chart) != first);
    // The umask can only be read by setting it, so it is set to 0 and at once put back.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    for (const QString &name : expected) {
        struct stat st = {};
        QCOMPARE(::stat(QFile::encodeName(QDir(folder).filePath(name)).constData(), &st), 0);
        // A new file gets 0666 without the bits of the umask, for example 0644 with a umask of
        // 022. A chart that came from a private temporary file would have kept 0600.
        QCOMPARE(st.st_mode & 0777, 0666 & ~mask);
    }
}

// Two good herds around a broken file and an incomplete one: the good ones get a page
// each, in order, and the others are named on standard error.
void TestCli::reportOfSeveralHerds()
{
    QTemporaryDir inputs;
    DataFileContent north = herd(QStringLiteral("北牧場"));
    // Item 1 is 400 against a goal of 160 and item 7 is 200 against 80, both 250 percent; the
    // other values stay below twice their goals and get no mark.
    const char *northValues[] = { "16", "400", "58", "395", "25", "120", "1.8", "200" };
    for (int i = 0; i < kItemCount; ++i)
        north.dataSets[0].values[i] = QString::fromLatin1(northValues[i]);
    const QString a = writeHerd(inputs, QStringLiteral("north.dat"), north);

    const QString broken = inputs.filePath(QStringLiteral("broken.dat"));
    QFile f(broken);
    QVERIFY(f.open(QIODevice::WriteOnly));
    // The file begins as a data file should and breaks off after a few lines, so it fails while it
    // is read. The next one reads well but lacks an item, and the two are refused with different
    // sentences.
    f.write("#  Velmorquin\r\n\r\n[x]\r\n 0 \r\n");
    f.close();

    DataFileContent gap = herd(QStringLiteral("欠け"));
    gap.dataSets[0].values[3].clear();
    const QString incomplete = writeHerd(inputs, QStringLiteral("gap.dat"), gap);

    // The startup values equal the goals, so the first graph stands at 100.0% throughout and only
    // the second, with 800 for 平均分娩間隔, has something to warn about.
    DataFileContent south = startupInputs();
    south.title = QStringLiteral("南牧場");
    south.dataSets[1].on = true;
    south.dataSets[1].legend = QStringLiteral("昨年");
    south.dataSets[1].values = south.dataSets[0].values;
    south.dataSets[1].values[3] = QStringLiteral("800");
    const QString b = writeHerd(inputs, QStringLiteral("south.dat"), south);

    const QString out = m_dir.filePath(QStringLiteral("report.pdf"));
    // The failing files stand between the good ones. South must then become page 2 with no empty
    // page for those left out.
    const Run run = runProgram({ QStringLiteral("--report"), out, a, broken, incomplete, b });
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.contains(QStringLiteral("velmorquin: %1: ").arg(broken)), qPrintable(run.err));
    QVERIFY2(
        run.err.contains(QStringLiteral("velmorquin: %1: すべての項目を入力してください。").arg(incomplete)),
        qPrintable(run.err));
    // One line for each refused file. The warnings about high values go onto the pages instead of
    // standard error.
    QCOMPARE(run.err.count(QLatin1Char('\n')), 2);

    const QString info = tool(QStringLiteral("pdfinfo"), { out });
    QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+2\\n"))), qPrintable(info));
    QVERIFY2(info.contains(QStringLiteral("595 x 842 pts (A4)")), qPrintable(info));

    const QString date = reportDateText(QDate::currentDate());
    const QString one = pageText(out, 1);
    for (const QString &part : { QStringLiteral("北牧場"), QStringLiteral("データファイル：north.dat"), date,
             QStringLiteral("グラフ1の警告"), QStringLiteral("[平均搾乳日数]"),
             QStringLiteral("[分娩後初回受精平均日数]"), QStringLiteral("が深刻な問題となっています。"),
             QStringLiteral("早急な改善が必要です。") })
        QVERIFY2(one.contains(part), qPrintable(part + QLatin1Char('\n') + one));
    QVERIFY(!one.contains(QStringLiteral("グラフ2の警告")));
    // The footer; the text tool may drop the narrow blanks around the slash.
    const QRegularExpression firstOfTwo(QStringLiteral("\\n\\s*1 ?/ ?2\\s*\\n"));
    QVERIFY2(one.contains(firstOfTwo), qPrintable(one.right(200)));
    // Caption, target, herd average and percentage, in the window's row order; the two
    // items beyond twice their target carry the mark.
    const QList<QStringList> rows{
        { "▲", "平均搾乳日数", "160", "400", "▲250.0%" },
        { "平均乾乳日数", "60", "58", "96.7%" },
        { "平均分娩間隔", "380", "395", "103.9%" },
        { "平均初産月齢", "24", "25", "104.2%" },
        { "平均空胎日数", "100", "120", "120.0%" },
        { "受胎までに要した平均受精回数", "1.6", "1.8", "112.5%" },
        { "▲", "分娩後初回受精平均日数", "80", "200", "▲250.0%" },
        { "未経産牛初回受精平均月齢", "15", "16", "106.7%" },
    };
    // Each caption is searched for from where the one before was found, so the rows have to come
    // in the order of the list. A row whose first part is the mark has its caption in second
    // place.
    qsizetype at = 0;
    for (const QStringList &row : rows) {
        QVERIFY2(hasRow(one, row), qPrintable(row.join(QLatin1Char(' ')) + QLatin1Char('\n') + one));
        const QString caption = row.first() == QStringLiteral("▲") ? row[1] : row.first();
        const qsizetype next = one.indexOf(caption, at);
        QVERIFY2(next > at, qPrintable(caption));
        at = next;
    }
    QCOMPARE(one.count(QStringLiteral("▲")), 5); // two rows, two percentages, the note

    const QString two = pageText(out, 2);
    for (const QString &part : { QStringLiteral("南牧場"), QStringLiteral("south.dat"),
             QStringLiteral("グラフ2の警告"), QStringLiteral("[平均分娩間隔]") })
        QVERIFY2(two.contains(part), qPrintable(part + QLatin1Char('\n') + two));
    // The first graph of this herd meets every goal, so its heading for warnings is left out
    // altogether, not printed empty.
    QVERIFY(!two.contains(QStringLiteral("グラフ1の警告")));
    QVERIFY2(two.contains(QRegularExpression(QStringLiteral("\\n\\s*2 ?/ ?2\\s*\\n"))),
        qPrintable(two.right(200)));
    // With two graphs a row has the goal and then a value and percentage for each: 380 is 100.0%
    // and 800 / 380 is 210.5%.
    QVERIFY2(hasRow(two, { "▲", "平均分娩間隔", "380", "380", "100.0%", "800", "▲210.5%" }), qPrintable(two));
    QVERIFY2(hasRow(two, { "平均搾乳日数", "160", "160", "100.0%", "160", "100.0%" }), qPrintable(two));

    // Every font embedded; no raster image, so the chart is vectors.
    const QStringList fonts
        = tool(QStringLiteral("pdffonts"), { out }).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // pdffonts prints two header lines first, so more than two lines are needed for there to be a
    // font at all; the loop alone would pass on an empty list.
    QVERIFY2(fonts.size() > 2, qPrintable(fonts.join(QLatin1Char('\n'))));
    for (const QString &line : fonts.mid(2))
        QVERIFY2(line.contains(
                     QRegularExpression(QStringLiteral("\\s+yes\\s+(yes|no)\\s+(yes|no)\\s+\\d+\\s+\\d+$"))),
            qPrintable(line));
    const QStringList images = tool(QStringLiteral("pdfimages"), { QStringLiteral("-list"), out })
                                   .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(images.size(), 2); // the two header lines only
}

void TestCli::reportWithoutAGoodFileWritesNothing()
{
    DataFileContent gap = herd(QStringLiteral("欠け"));
    // The only input lacks an item, so there is no page to print. The report must then not be
    // created, rather than come out empty.
    gap.dataSets[0].values[1].clear();
    const QString incomplete = writeHerd(m_dir, QStringLiteral("only-gap.dat"), gap);
    const QString out = m_dir.filePath(QStringLiteral("none.pdf"));
    const Run run = runProgram({ QStringLiteral("--report"), out, incomplete });
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.contains(incomplete), qPrintable(run.err));
    QVERIFY(!QFile::exists(out));
}

void TestCli::toStandardOutput_data()
{
    QTest::addColumn<QString>("format");
    // /dev/full takes a write and answers that no space is left, which tries the failure path
    // without filling a disk.
    QTest::addColumn<bool>("fullDevice");
    QTest::newRow("png into a pipe") << "png" << false;
    QTest::newRow("bmp into a pipe") << "bmp" << false;
    QTest::newRow("png into a full device") << "png" << true;
}

void TestCli::toStandardOutput()
{
    QFETCH(QString, format);
    QFETCH(bool, fullDevice);

    const QString file = m_dir.filePath(QStringLiteral("stdout.") + format);
    // The chart is first written to a file, which then serves as the reference for the bytes sent
    // to the pipe.
    QCOMPARE(runProgram({ QStringLiteral("--export"), file, m_good }).exitCode, 0);

    ProgramSetup setup;
    if (fullDevice)
        setup.outputFile = QStringLiteral("/dev/full");
    const Run p = velmorquin::runProgram(qEnvironmentVariable("VELMORQUIN_BIN"),
        { QStringLiteral("--export"), QStringLiteral("-"), QStringLiteral("--format"), format, m_good },
        setup);
    QVERIFY(p.ending != Ending::DidNotFinish && p.ending != Ending::DidNotStart);
    QCOMPARE(p.ending, Ending::Exited);
    const QString err = p.err;
    if (fullDevice) {
        QCOMPARE(p.exitCode, 1);
        // The stream has no file name, so the message calls it 標準出力.
        QVERIFY2(err.contains(QStringLiteral("標準出力")), qPrintable(err));
    } else {
        QCOMPARE(p.exitCode, 0);
        QCOMPARE(p.output, readAll(file));
        QVERIFY2(!QFile::exists(QStringLiteral("-")), "a file named - was written");
    }
}

// Ctrl+C during a re-export, at moments spread over the export: the charts that are
// there are whole, and no temporary file is left beside them.
void TestCli::interruptedExportLeavesNoTemporaryFile()
{
    QTemporaryDir inputs;
    QStringList args{ QStringLiteral("--export"), m_dir.filePath(QStringLiteral("interrupted")) };
    QStringList expected;
    for (int i = 0; i < 200; ++i) {
        // The number is padded to three digits, herd000 to herd199, so that sorting by name gives
        // the order in which expected was filled.
        const QString name = QStringLiteral("herd%1").arg(i, 3, 10, QLatin1Char('0'));
        args.append(writeHerd(inputs, name + QStringLiteral(".dat"), herd(name)));
        expected.append(name + QStringLiteral(".bmp"));
    }
    const QDir folder(args[1]);
    QElapsedTimer timer;
    timer.start();
    // The first run goes through to the end. It supplies the complete set of charts and the time
    // that the interruptions are spread over.
    QCOMPARE(runProgram(args).exitCode, 0);
    // At least one millisecond is assumed, so the delays worked out below do not all shrink to
    // nothing.
    const qint64 exportMicroseconds = qMax<qint64>(timer.nsecsElapsed() / 1000, 1000);
    QMap<QString, QByteArray> charts;
    for (const QString &name : expected)
        charts.insert(name, readAll(folder.filePath(name)));

    int interrupted = 0;
    for (int k = 0; k < 10; ++k) {
        QProcess p;
        p.start(qEnvironmentVariable("VELMORQUIN_BIN"), args);
        QVERIFY(p.waitForStarted());
        // The delay grows by a tenth of the measured time: if the export took 2 seconds, the
        // signals come after 0, 0.2 and so on up to 1.8 seconds.
        QThread::usleep(quint64(exportMicroseconds * k / 10));
        ::kill(pid_t(p.processId()), SIGINT);
        QVERIFY(p.waitForFinished(60000));
        // QProcess calls an end by a signal a crash. The program is expected to tidy up and still
        // end by the signal, so that a shell sees the interruption; an export that finished first
        // is not counted.
        if (p.exitStatus() == QProcess::CrashExit)
            ++interrupted;
        // All the names exist from the first run, so a missing chart, one named differently or a
        // hidden temporary file shows in the list. The inputs have not changed, so old and new
        // charts are the same bytes and any difference is a torn file.
        QCOMPARE(
            folder.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name), expected);
        for (const QString &name : expected)
            QVERIFY2(readAll(folder.filePath(name)) == charts[name], qPrintable(name));
    }
    // If no export was interrupted, the checks in the loop would have tested nothing but ten
    // complete runs.
    QVERIFY2(interrupted > 0, "no export was caught before it finished");
}

void TestCli::outputAtTheEdges_data()
{
    // The enum picks the preparation, the script and the checks at the end; the other two columns
    // are compared in the same way for every row.
    QTest::addColumn<Edge>("edge");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("words"); // in the one line on standard error; none when empty

    QTest::newRow("standard output into head -c 10")
        << Edge::StdoutIntoHead << 1 << QStringLiteral("「標準出力」への保存が途中で失敗");
    QTest::newRow("fifo whose reader leaves, in a batch")
        << Edge::FifoReaderLeaves << 1 << QStringLiteral("読み出す側がパイプを閉じました。");
    QTest::newRow("past ulimit -f") << Edge::FileSizeLimit << 1 << QStringLiteral("ファイルが大きすぎます。");
    QTest::newRow("append-only folder") << Edge::AppendOnlyFolder << 0 << QString();
}

void TestCli::outputAtTheEdges()
{
    QFETCH(Edge, edge);
    QFETCH(int, exitCode);
    QFETCH(QString, words);

    QTemporaryDir work;
    QVERIFY(work.isValid());
    const QString a = writeHerd(work, QStringLiteral("a.dat"), herd(QStringLiteral("A")));
    const QString b = writeHerd(work, QStringLiteral("b.dat"), herd(QStringLiteral("B")));
    const QString folder = work.filePath(QStringLiteral("charts"));
    QVERIFY(QDir().mkpath(folder));
    const QString chartA = QDir(folder).filePath(QStringLiteral("a.bmp"));
    const QString chartB = QDir(folder).filePath(QStringLiteral("b.bmp"));
    const QString bin = qEnvironmentVariable("VELMORQUIN_BIN");
    // Through bash, so that a program that ends by a signal shows as 128 and the signal.
    QStringList script{ QStringLiteral("-c"), QStringLiteral(R"("$0" --export "$1" "$2" "$3")"), bin, folder,
        a, b };
    // Filled in only for the append-only case. It is declared after work and therefore destroyed
    // before the temporary folder is.
    std::optional<AppendOnlyFolder> appendOnly;
    // A jthread joins when it is destroyed, so a check that returns early does not leave a running
    // thread behind.
    std::jthread reader;
    QByteArray before;

    switch (edge) {
    case Edge::StdoutIntoHead:
        // head leaves after ten bytes and the program goes on writing into a closed pipe.
        // PIPESTATUS[0] gives the program's exit status, where the pipeline's own would be that of
        // head.
        script = QStringList{ QStringLiteral("-c"),
            QStringLiteral(
                R"("$0" --export - --format bmp "$1" | head -c 10 >/dev/null; exit "${PIPESTATUS[0]}")"),
            bin, a };
        break;
    case Edge::FifoReaderLeaves: {
        // A reader from the start, which takes ten bytes and goes.
        const QByteArray fifo = QFile::encodeName(chartA);
        // The pipe has the name that the chart of a.dat will get, so the export finds its output
        // there already.
        QVERIFY(::mkfifo(fifo.constData(), 0600) == 0);
        const int fd
            = ::open(fifo.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC); // the program must not hold it too
        QVERIFY(fd >= 0);
        reader = std::jthread([fd] {
            QElapsedTimer waited;
            waited.start();
            char buffer[10];
            qsizetype taken = 0;
            // Until the program opens the pipe a read gives 0, and with a writer but no data it
            // gives -1, so both mean to wait a little. The bytes themselves are not looked at, and
            // the time limit ends the thread if no writer comes.
            while (taken < qsizetype(sizeof buffer) && waited.elapsed() < 60000) {
                const ssize_t n = ::read(fd, buffer, sizeof buffer - size_t(taken));
                if (n > 0)
                    taken += n;
                else
                    QThread::msleep(1); // no writer yet
            }
            ::close(fd);
        });
        break;
    }
    case Edge::FileSizeLimit:
    case Edge::AppendOnlyFolder:
        // An earlier chart of another herd, so that its replacement shows.
        QCOMPARE(runProgram({ QStringLiteral("--export"), chartA, b }).exitCode, 0);
        // The old chart shows herd B and the new one would show herd A, so the bytes tell at the
        // end whether the file was replaced or left alone.
        before = readAll(chartA);
        QVERIFY(before == expectedBmp(b));
        if (edge == Edge::FileSizeLimit) {
            // Only the soft limit is lowered. bash counts it in blocks of 1024 bytes, so writing
            // ends at 102400 bytes, which is less than a chart needs.
            script = QStringList{ QStringLiteral("-c"),
                QStringLiteral(R"(ulimit -S -f 100 && "$0" --export "$1" "$2")"), bin, chartA, a };
        } else {
            // In such a folder files can be created, but none can be renamed or removed. A chart
            // written beside the old one and then moved over it would be stuck there, so the
            // program has to find another way.
            appendOnly.emplace(folder);
            if (!appendOnly->isSet())
                QSKIP(qPrintable(
                    QStringLiteral(
                        "cannot make a folder append-only here (chattr +a needs CAP_LINUX_IMMUTABLE): ")
                    + appendOnly->error()));
        }
        break;
    }

    const Run p = runScript(script);
    QVERIFY(p.ending != Ending::DidNotFinish && p.ending != Ending::DidNotStart);
    // The thread closes its end of the pipe before it finishes, so after the join nothing in this
    // process holds the pipe any more.
    if (reader.joinable())
        reader.join();
    const QString err = p.err;
    // Through bash an end by SIGPIPE or SIGXFSZ would show as 141 or 153, so the plain comparison
    // of the exit status rules them out.
    QVERIFY2(p.ending == Ending::Exited && p.exitCode == exitCode,
        qPrintable(QStringLiteral("exit %1\n%2").arg(p.exitCode).arg(err)));
    if (words.isEmpty()) {
        QCOMPARE(err, QString());
    } else {
        QVERIFY2(err.count(QLatin1Char('\n')) == 1 && err.contains(words), qPrintable(err));
    }

    // QDir::System is needed to have the pipe listed, since QDir leaves special files out without
    // it.
    const QStringList left = QDir(folder).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    switch (edge) {
    case Edge::StdoutIntoHead:
        QCOMPARE(left, QStringList());
        break;
    case Edge::FifoReaderLeaves:
        // The batch goes on with its other files.
        QVERIFY2(err.contains(chartA), qPrintable(err));
        // a.bmp is still the pipe. It was there before the run and is not the program's to remove.
        QCOMPARE(left, (QStringList{ "a.bmp", "b.bmp" }));
        QCOMPARE(readAll(chartB), expectedBmp(b));
        break;
    case Edge::FileSizeLimit:
        // b.dat was not exported in this case, so the one old chart is all there may be; a partly
        // written new one would appear as a second entry.
        QCOMPARE(left, QStringList{ "a.bmp" });
        QCOMPARE(readAll(chartA), before);
        break;
    case Edge::AppendOnlyFolder:
        QCOMPARE(left, (QStringList{ "a.bmp", "b.bmp" }));
        QCOMPARE(readAll(chartA), expectedBmp(a));
        QCOMPARE(readAll(chartB), expectedBmp(b));
        break;
    }
}

// A title of ten megabytes costs about what a short one does, and the part of it that
// shows is drawn exactly as the short title is.
void TestCli::longTitleInBoundedMemory()
{
    // The two titles agree in their first two hundred characters, and those already reach past the
    // edge of the picture, so the visible parts are the same.
    const QString start = QString(200, QChar(u'牛'));
    const QString shortFile = writeHerd(m_dir, QStringLiteral("short title.dat"), herd(start));
    const QString longFile
        = writeHerd(m_dir, QStringLiteral("long title.dat"), herd(QString(5'000'000, QChar(u'牛'))));
    // Makes sure the title was really stored whole: the character takes at least two bytes in the
    // file, so five million of them come to ten million bytes or more.
    QVERIFY(QFileInfo(longFile).size() > 10'000'000);
    const QString shortChart = m_dir.filePath(QStringLiteral("short title.bmp"));
    const QString longChart = m_dir.filePath(QStringLiteral("long title.bmp"));

    const long shortPeak = peakKilobytes({ QStringLiteral("--export"), shortChart, shortFile });
    const long longPeak = peakKilobytes({ QStringLiteral("--export"), longChart, longFile });
    QVERIFY(shortPeak > 0 && longPeak > 0);
    // The margin is 100 MiB. Reading the ten megabytes and holding them as text is allowed for,
    // laying out glyphs for every character is not.
    QVERIFY2(longPeak - shortPeak < 100 * 1024,
        qPrintable(QStringLiteral("%1 KB against %2 KB").arg(longPeak).arg(shortPeak)));
    // Two hundred characters already run past the picture's right edge.
    QCOMPARE(readAll(longChart), readAll(shortChart));
    QCOMPARE(readAll(longChart), expectedBmp(shortFile));

    // The report's heading is laid out only as far as the page reaches, too.
    const long shortReport = peakKilobytes(
        { QStringLiteral("--report"), m_dir.filePath(QStringLiteral("short.pdf")), shortFile });
    const long longReport
        = peakKilobytes({ QStringLiteral("--report"), m_dir.filePath(QStringLiteral("long.pdf")), longFile });
    QVERIFY(shortReport > 0 && longReport > 0);
    QVERIFY2(longReport - shortReport < 100 * 1024,
        qPrintable(QStringLiteral("%1 KB against %2 KB").arg(longReport).arg(shortReport)));
}

void TestCli::tableOfDataFiles_data()
{
    // The rows column gives file and graph joined by a colon, 北.dat:2 for the second graph of
    // 北.dat, and periods runs parallel to it. Each entry of errors stands for one line of standard
    // error.
    QTest::addColumn<QStringList>("files");
    // Each row of the table in order: the data file and the graph it came from.
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QStringList>("periods");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QStringList>("errors");

    QTest::newRow("both graphs, one graph, empty legends")
        << QStringList{ "北.dat", "南.dat", "西.dat" }
        << QStringList{ "北.dat:1", "北.dat:2", "南.dat:1", "西.dat:1", "西.dat:2" }
        << QStringList{ "2024年", "2023年", "グラフ1", "グラフ1", "グラフ2" } << 0 << QStringList{};
    QTest::newRow("base name without the last extension")
        << QStringList{ "a.b.out" } << QStringList{ "a.b.out:1" } << QStringList{ "今年" } << 0
        << QStringList{};
    // The herd name comes from the base name alone, so two files called 北 in different folders
    // collide. The first one given wins and the run goes on with status 1.
    QTest::newRow("same base name in another folder")
        << QStringList{ "北.dat", "x/北.dat", "南.dat" } << QStringList{ "北.dat:1", "北.dat:2", "南.dat:1" }
        << QStringList{ "2024年", "2023年", "グラフ1" } << 1
        << QStringList{ "velmorquin: x/北.dat: 北.dat と同じ牧場名「北」になるため使いません" };
    // The first of the two is refused, so the second is the only 北.
    QTest::newRow("same base name after a refused file")
        << QStringList{ "missing/北.dat", "x/北.dat" } << QStringList{ "x/北.dat:1" } << QStringList{ "今年" }
        << 1 << QStringList{ "velmorquin: missing/北.dat: " };
    QTest::newRow("graph 2 with graph 1's period")
        << QStringList{ "同.dat" } << QStringList{ "同.dat:1" } << QStringList{ "R6" } << 1
        << QStringList{ "velmorquin: 同.dat: グラフ2の年度「R6」がグラフ1と同じため、グラフ2は使いません" };
    // The message quotes the legend, escaped, while the table keeps the raw text, as the periods
    // column shows.
    QTest::newRow("graph 2's period with terminal controls")
        << QStringList{ "esc.dat" } << QStringList{ "esc.dat:1" } << QStringList{ "2024\x1b]0;X\a\x1b[2J" }
        << 1
        << QStringList{ "velmorquin: esc.dat: グラフ2の年度「2024\\e]0;X\\x07\\e[2J」がグラフ1と同じため" };
    QTest::newRow("a file name with terminal controls")
        << QStringList{ "missing/\x1b[2J\t\u202e北\\.dat", "南.dat" } << QStringList{ "南.dat:1" }
        << QStringList{ "グラフ1" } << 1 << QStringList{ "velmorquin: missing/\\e[2J\\t\\u202e北\\\\.dat: " };
    QTest::newRow("no base name") << QStringList{ ".dat", "南.dat" } << QStringList{ "南.dat:1" }
                                  << QStringList{ "グラフ1" } << 1
                                  << QStringList{ "velmorquin: .dat: ファイル名に牧場名にする部分がない" };
    // Two lines: one for the file, and one that says nothing is left to write. With no rows the
    // table must not be created at all.
    QTest::newRow("nothing to write")
        << QStringList{ "missing.dat" } << QStringList{} << QStringList{} << 1
        << QStringList{ "velmorquin: missing.dat: ", "牛群一覧に載せられるデータファイルがありません" };
}

// The table's cells are the data files' texts, one row a graph that is on, and every
// file left out is named; the file is the writer's UTF-8 with its mark and CR LF.
void TestCli::tableOfDataFiles()
{
    QFETCH(QStringList, files);
    QFETCH(QStringList, rows);
    QFETCH(QStringList, periods);
    QFETCH(int, exitCode);
    QFETCH(QStringList, errors);

    QTemporaryDir work;
    QVERIFY(work.isValid());
    // The entry x/北.dat is written into this folder, and all the herds are written for every row,
    // even those its arguments do not name.
    QVERIFY(QDir(work.path()).mkdir(QStringLiteral("x")));
    const QMap<QString, DataFileContent> herds = tableHerds();
    for (auto it = herds.cbegin(); it != herds.cend(); ++it)
        QVERIFY(!writeHerd(work, it.key(), it.value()).isEmpty());

    const Run run = runProgram(
        QStringList{ QStringLiteral("--table"), QStringLiteral("out.csv") } + files, true, {}, work.path());
    QCOMPARE(run.exitCode, exitCode);
    // Each expected message accounts for one line, so an unexpected further line fails even if
    // every expected text is found.
    QCOMPARE(run.err.count(QLatin1Char('\n')), errors.size());
    // Nothing from the files reaches the terminal as a control.
    QVERIFY2(!run.err.contains(QRegularExpression(QStringLiteral("[\\x00-\\x09\\x0b-\\x1f\\x7f\\x{202e}]"))),
        qPrintable(run.err));
    for (const QString &error : errors)
        QVERIFY2(run.err.contains(error), qPrintable(run.err));

    const QByteArray bytes = readAll(work.filePath(QStringLiteral("out.csv")));
    if (rows.isEmpty()) {
        QVERIFY(!QFile::exists(work.filePath(QStringLiteral("out.csv"))));
        return;
    }
    const QByteArray header = "\xef\xbb\xbf" + herdTableHeader().join(u',').toUtf8() + "\r\n";
    QVERIFY2(bytes.startsWith(header), bytes.left(200).constData());
    // Equal counts mean that no line feed stands without a carriage return before it. None of the
    // cells holds a line end, so the next check can count rows by line ends, plus one for the
    // header.
    QCOMPARE(bytes.count('\n'), bytes.count("\r\n"));
    QCOMPARE(bytes.count("\r\n"), rows.size() + 1);

    // No row check: every row the program wrote is read back as it stands.
    const HerdTableRead read = readHerdTable(bytes, {});
    QVERIFY2(read.complete(), qPrintable(read.status.message()));
    // The reader groups the rows by herd. Flattened and sorted by line number, they are back in
    // the order of the file and can be compared one by one with the expected list.
    QList<HerdTableRow> got;
    for (const HerdTableHerd &h : read.herds)
        got += h.periods;
    std::sort(
        got.begin(), got.end(), [](const HerdTableRow &a, const HerdTableRow &b) { return a.line < b.line; });
    QCOMPARE(got.size(), rows.size());
    for (qsizetype r = 0; r < rows.size(); ++r) {
        // Splits an entry such as x/北.dat:1 at the colon into the file and the graph number, which
        // counts from 1 while the data sets count from 0.
        const QString file = rows[r].section(u':', 0, 0);
        const int graph = rows[r].section(u':', 1).toInt();
        const DataFileRead source = loadDataFile(work.filePath(file));
        QVERIFY(source.content);
        QCOMPARE(got[r].herd, QFileInfo(file).completeBaseName());
        QCOMPARE(got[r].period, periods[r]);
        // Compared as text, so 1,5 and 30日 and the empty item have to come back unchanged and not
        // as numbers.
        QCOMPARE(got[r].values, source.content->dataSets[size_t(graph - 1)].values);
    }
}

void TestCli::tableWithinTheReadersLimits_data()
{
    // The limit is 50,000 rows. Half of it plus one is 25,001 files, which at two rows each makes
    // 50,002, the first count past the limit that whole files can give.
    QTest::addColumn<int>("files"); // each with graph 2: two rows
    QTest::addColumn<QString>("out");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("error"); // the whole of standard error

    QTest::newRow("one row too many") << kMostHerdTableRows / 2 + 1 << "out.csv" << 1
                                      << "velmorquin: 「out.csv」には書き込みません：行が多すぎます（50,002 "
                                         "行。50,000 行まで）。\n";
    QTest::newRow("one row too many, to standard output")
        << kMostHerdTableRows / 2 + 1 << "-" << 1
        << "velmorquin: 「標準出力」には書き込みません：行が多すぎます（50,002 行。50,000 行まで）。\n";
    // 25,000 files give exactly 50,000 rows, which is still allowed.
    QTest::newRow("as many rows as the reader takes") << kMostHerdTableRows / 2 << "out.csv" << 0 << "";
}

// The table the program writes is one its own reader takes: past the reader's limits
// nothing is written.
void TestCli::tableWithinTheReadersLimits()
{
    QFETCH(int, files);
    QFETCH(QString, out);
    QFETCH(int, exitCode);
    QFETCH(QString, error);

    QTemporaryDir work;
    QVERIFY(work.isValid());
    DataFileContent both = herd(QStringLiteral("北"));
    both.dataSets[1].on = true;
    both.dataSets[1].legend = QStringLiteral("去年");
    both.dataSets[1].values = both.dataSets[0].values;
    const QString first = writeHerd(work, QStringLiteral("h0.dat"), both);
    QVERIFY(!first.isEmpty());
    const QByteArray bytes = readAll(first);
    // The other files are copies of the first one's bytes. The herd name comes from the file name,
    // so each copy is a herd of its own although the contents are the same.
    QStringList names{ QStringLiteral("h0.dat") };
    for (int i = 1; i < files; ++i) {
        names.append(QStringLiteral("h%1.dat").arg(i));
        QFile file(work.filePath(names.last()));
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
    }

    // The names are relative, so that tens of thousands of them stay short on the command line.
    const Run run = runProgram(QStringList{ QStringLiteral("--table"), out } + names, true, {}, work.path());
    QCOMPARE(run.exitCode, exitCode);
    QCOMPARE(run.err, error);
    if (out == QLatin1String("-")) {
        // The limit must be noticed before the first row goes out: what has been written to a
        // stream cannot be taken back.
        QCOMPARE(run.out, QString());
        return;
    }
    const QString table = work.filePath(out);
    if (exitCode != 0) {
        QVERIFY(!QFile::exists(table));
        return;
    }
    const HerdTableRead read = loadHerdTable(table);
    QVERIFY2(read.complete(), qPrintable(read.status.message()));
    // Each file became one herd with two periods, and all of them have to come through the reader.
    QCOMPARE(read.herds.size(), files);
}

void TestCli::roundAsTable_data()
{
    QTest::addColumn<QStringList>("targets");
    QTest::addColumn<QString>("firstRow");
    // The cells after 175 are empty because there is no earlier period to compare with. Then come
    // the goal 160, 175 / 160 = 109.4 percent and rank 1 of 1 herd; the last cell, for the mark,
    // is empty.
    QTest::newRow("standard goals") << QStringList{} << "北牧場,2026,平均搾乳日数,175,,,,160,109.4,1,1,";
    QTest::newRow("a target file") << QStringList{ "--targets", "own.csv" }
                                   << "北牧場,2026,平均搾乳日数,175,,,,175,100.0,1,1,";
}

// The round's table of the one-herd table: its eight rows against the chosen goals.
void TestCli::roundAsTable()
{
    QFETCH(QStringList, targets);
    QFETCH(QString, firstRow);
    QTemporaryDir work;
    QVERIFY(work.isValid());
    // The standard set with one goal changed to the herd's own value, so the same 175 now gives
    // 100.0 percent.
    TargetSet own = standardSet();
    own.name = QStringLiteral("自家基準");
    own.items[1].goal = QStringLiteral("175");
    QVERIFY(saveTargetFile(work.filePath(QStringLiteral("own.csv")), own).ok());
    const Run run = runProgram(
        QStringList{ QStringLiteral("--round-table"), QStringLiteral("out.csv"), m_table } + targets, true,
        {}, work.path());
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.err, QString());
    const QByteArray bytes = readAll(work.filePath(QStringLiteral("out.csv")));
    QVERIFY(bytes.startsWith("\xef\xbb\xbf"));
    const QStringList lines = QString::fromUtf8(bytes.mid(3)).split(QStringLiteral("\r\n"));
    // The heading, eight items and the empty piece behind the last line end make ten. The three
    // bytes cut off before are the UTF-8 mark.
    QCOMPARE(lines.size(), 1 + kItemCount + 1);
    QCOMPARE(lines.first(),
        QStringLiteral("牧場名,年度,項目,今期,前期,増減,評価,目標数値,目標比,順位,対象牧場数,印"));
    QCOMPARE(lines[1], firstRow);
    QCOMPARE(lines.last(), QString());
}

void TestCli::roundOfOwnItems_data()
{
    // Placeholders starting with @ are replaced in the test, where the paths are known. The first
    // argument decides whether a PDF or a CSV file is expected.
    QTest::addColumn<QStringList>("args"); // after the output; "@rates" is the table of rates
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("err");
    QTest::addColumn<QString>("firstRow"); // of the round's table

    const QString rates = rateSetName();
    // 18 against a goal of 20 % is 90.0 percent. The goal is repeated in the table with its unit,
    // while the herd's value has none.
    QTest::newRow("round's table, the built-in set") << QStringList{ "--round-table", "@out", "@rates",
        "--targets", rates } << 0 << QString() << "北牧場,2026,21日妊娠率,18,,,,20 %,90.0,1,1,";
    // The file holds the same set as the built-in one, so the two rows must give the same line.
    QTest::newRow("round's table, a set's file") << QStringList{ "--round-table", "@out", "@rates",
        "--targets", "率.csv" } << 0 << QString() << "北牧場,2026,21日妊娠率,18,,,,20 %,90.0,1,1,";
    QTest::newRow("round's PDF") << QStringList{ "--report", "@out", "@rates", "--targets", rates } << 0
                                 << QString() << QString();
    // A table of the eight items has no column of the set's first item.
    QTest::newRow("a table of the eight items")
        << QStringList{ "--round-table", "@out", "@table", "--targets", rates } << 1
        << "velmorquin: 牛群一覧「@table」に「21日妊娠率」の列がないため読み込めません。\n"
        << QString();
}

// A set of its own items measures a herd table with its items' columns.
void TestCli::roundOfOwnItems()
{
    QFETCH(QStringList, args);
    QFETCH(int, exitCode);
    QFETCH(QString, err);
    QFETCH(QString, firstRow);
    QTemporaryDir work;
    QVERIFY(work.isValid());
    QVERIFY(saveTargetFile(work.filePath(QStringLiteral("率.csv")), rateSet()).ok());
    const QString table = work.filePath(QStringLiteral("rates.csv"));
    // The columns are the items of the set instead of the usual eight, and the lines end with a
    // bare LF, which the reader takes as well.
    writeAll(table,
        QStringLiteral(
            "牧場名,年度,21日妊娠率,発情発見率,受胎率,初回受胎率,空胎150日超の牛の割合,平均空胎日数,"
            "分娩後初回受精平均日数\n北牧場,2026,18,0,45,50,8,110,70\n")
            .toUtf8());
    const bool pdf = args.first() == QLatin1String("--report");
    const QString out = work.filePath(pdf ? QStringLiteral("out.pdf") : QStringLiteral("out.csv"));
    args.replaceInStrings(QStringLiteral("@out"), out);
    args.replaceInStrings(QStringLiteral("@rates"), table);
    args.replaceInStrings(QStringLiteral("@table"), m_table);
    const Run run = runProgram(args, true, {}, work.path());
    QVERIFY2(run.exitCode == exitCode, qPrintable(run.err));
    // The expected text is empty for the runs that succeed, and the replacement then changes
    // nothing.
    QCOMPARE(run.err, QString(err).replace(QStringLiteral("@table"), m_table));
    if (exitCode != 0) {
        QVERIFY(!QFile::exists(out));
        return;
    }
    const QByteArray bytes = readAll(out);
    if (pdf) {
        QVERIFY(bytes.startsWith("%PDF-"));
        return;
    }
    const QStringList lines = QString::fromUtf8(bytes.mid(3)).split(QStringLiteral("\r\n"));
    // Seven items, the header and the empty end; 0 is 発情発見率's value.
    QCOMPARE(lines.size(), 1 + 7 + 1);
    QCOMPARE(lines[1], firstRow);
    // A value of 0 is a value, not a gap: it is compared with its goal of 70 %, gives 0.0 percent
    // and earns the mark.
    QCOMPARE(lines[2], QStringLiteral("北牧場,2026,発情発見率,0,,,,70 %,0.0,1,1,▲"));
}

void TestCli::tableToStandardOutput()
{
    QTemporaryDir work;
    QVERIFY(work.isValid());
    const QString file = writeHerd(work, QStringLiteral("東.dat"), herd(QStringLiteral("東")));
    const Run p = velmorquin::runProgram(
        qEnvironmentVariable("VELMORQUIN_BIN"), { QStringLiteral("--table"), QStringLiteral("-"), file });
    QVERIFY(p.ending == Ending::Exited);
    QCOMPARE(p.exitCode, 0);
    const QByteArray bytes = p.output;
    // What arrived on the stream is given to the program's own table reader; the herd's name must
    // be that of the file and the period the legend of its graph.
    const HerdTableRead read = readHerdTable(bytes);
    QVERIFY2(read.complete(), qPrintable(read.status.message()));
    QCOMPARE(read.herds.size(), 1);
    QCOMPARE(read.herds.first().name, QStringLiteral("東"));
    QCOMPARE(read.herds.first().periods.first().period, QStringLiteral("今年"));
}

void TestCli::herdTableTold_data()
{
    // The bytes are written as t.csv in a folder of the row's own. The words have to be found in
    // the message one after another.
    QTest::addColumn<QString>("option");
    QTest::addColumn<QByteArray>("bytes"); // of t.csv; empty for no file
    QTest::addColumn<QStringList>("lines"); // words of each line on standard error, in order

    const QString header = herdTableHeader().join(u',');
    // Columns are the herd, the period and the eight items in the table's order, which ends with
    // the item that has index 0 in a data file.
    const QString row = QStringLiteral("北牧場,2025,160,60,380,24,100,1.6,80,15");
    const auto utf8
        = [](const QStringList &lines) { return (lines.join(QStringLiteral("\r\n")) + "\r\n").toUtf8(); };
    const auto cp932 = [](const QStringList &lines) {
        return *cp932::encode(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).bytes;
    };
    // Taking the name out of the heading leaves the data row with one cell more than there are
    // columns; the missing column has to be what is reported.
    const QString periodMissing = QString(header).replace(QStringLiteral("年度,"), QString());
    const QString herdMissing = QString(header).replace(QStringLiteral("牧場名,"), QString());
    // Each is a herd table whose own reader names what is missing, not a data file.
    QTest::newRow("年度 missing from the header")
        << "--report" << utf8({ periodMissing, row }) << QStringList{ "「年度」の列がない" };
    QTest::newRow("牧場名 missing from the header, code page 932")
        << "--report" << cp932({ herdMissing, row }) << QStringList{ "「牧場名」の列がない" };
    QTest::newRow("header without a herd column below a title row")
        << "--report" << utf8({ QStringLiteral("2025年 巡回,,"), herdMissing, row })
        << QStringList{ "「牧場名」の列がない" };
    QTest::newRow("one code page 932 cell in a utf-8 table")
        << "--report" << utf8({ header, row }) + cp932({ QString(row).replace(u'北', u'南') })
        << QStringList{ "t.csv: 3行目は使いません：読めない文字があります。" };
    QTest::newRow("table that is not there")
        << "--report" << QByteArray() << QStringList{ "t.csv", "ファイルまたはフォルダがありません。" };
    // The file itself is in order here. The message has to give the command that does work for it.
    QTest::newRow("table given to the export")
        << "--export" << utf8({ header, row })
        << QStringList{ "t.csv: 牛群一覧はグラフにできません。", "--report OUT.pdf t.csv" };
}

// A .csv that is a herd table by any of its first rows is told as a herd table: one line
// that says what is wrong with it, exit status 1, and nothing written.
void TestCli::herdTableTold()
{
    QFETCH(QString, option);
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, lines);

    QTemporaryDir work;
    QVERIFY(work.isValid());
    if (!bytes.isEmpty())
        writeAll(work.filePath(QStringLiteral("t.csv")), bytes);
    const QString out
        = option == QLatin1String("--report") ? QStringLiteral("r.pdf") : QStringLiteral("c.bmp");
    const Run run = runProgram({ option, out, QStringLiteral("t.csv") }, true, {}, work.path());
    QCOMPARE(run.exitCode, 1);
    const bool written = QFile::exists(work.filePath(out));
    // Only a table with a row left out still gives the round of the others.
    QCOMPARE(written, QByteArrayView(QTest::currentDataTag()) == "one code page 932 cell in a utf-8 table");
    QVERIFY2(run.err.count(u'\n') == 1, qPrintable(run.err));
    // Each search starts where the last text was found, so the texts have to appear in the order
    // of the list.
    qsizetype at = 0;
    for (const QString &words : lines) {
        at = run.err.indexOf(words, at);
        QVERIFY2(at >= 0, qPrintable(run.err));
    }
}

// One report of a herd table opens it once: what told it from a data file is what is
// read.
void TestCli::herdTableReadOnce()
{
    if (QStandardPaths::findExecutable(QStringLiteral("strace")).isEmpty())
        QSKIP("strace is missing");
    QTemporaryDir work;
    QVERIFY(work.isValid());
    const QString log = work.filePath(QStringLiteral("opens"));
    const QString pdf = work.filePath(QStringLiteral("round.pdf"));
    // In the script $0 is the program, $1 the log, $2 the report and $3 the table. strace follows
    // threads and child processes with -f and records only the calls that open files.
    const Run run = runScript({ QStringLiteral("-c"),
        // LeakSanitizer cannot stop a traced process's threads; the leak check has its own runs.
        QStringLiteral(R"(ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" )"
                       R"(exec strace -f -qq -e trace=open,openat -o "$1" "$0" --report "$2" "$3")"),
        qEnvironmentVariable("VELMORQUIN_BIN"), log, pdf, m_table });
    // Tracing can be forbidden, for example in a container. With no report and a failed run the
    // cause is taken to be strace, and the test is skipped; any other failure is checked below.
    if (run.exitCode != 0 && !QFile::exists(pdf))
        QSKIP(qPrintable(QStringLiteral("strace cannot trace here: ") + run.err));
    QCOMPARE(run.exitCode, 0);
    const QStringList opens = QString::fromUtf8(readAll(log)).split(u'\n');
    // strace prints paths between quotes, and with the quotes in the pattern a longer path that
    // merely contains this one does not count.
    const QString name = QStringLiteral("\"%1\"").arg(m_table);
    QCOMPARE(std::count_if(
                 opens.begin(), opens.end(), [&name](const QString &line) { return line.contains(name); }),
        1);
}

void TestCli::readsAtTheEdges_data()
{
    QTest::addColumn<Input>("input");
    // FILE in the expected words is replaced by the full path once the test has settled which file
    // the program is given.
    QTest::addColumn<QString>("words"); // in the one line on standard error; FILE is the data file

    QTest::newRow("missing data file")
        << Input::Missing << QStringLiteral("ファイルまたはフォルダがありません。");
    QTest::newRow("data file without read permission")
        << Input::Unreadable << QStringLiteral("アクセスが許可されていません。");
    // A table, told as one: not as no data file for the report.
    QTest::newRow("herd table without read permission")
        << Input::UnreadableTable
        << QStringLiteral("「FILE」を開けませんでした。 アクセスが許可されていません。");
    // The file can be opened, and it is the first read that fails. Reading therefore has to be
    // checked apart from opening.
    QTest::newRow("/proc file that fails to read")
        << Input::ProcFile << QStringLiteral("入出力エラーが発生しました。");
    QTest::newRow("code page 932 behind a utf-8 byte-order mark")
        << Input::MarkedCodePage932
        << QStringLiteral("「FILE」は UTF-8 の印で始まっていますが、UTF-8 として読めません。");
    QTest::newRow("standard output closed at the start")
        << Input::StandardOutputClosed << QStringLiteral("標準出力が開いていません。");
    QTest::newRow("standard output closed for the table")
        << Input::TableStandardOutputClosed << QStringLiteral("標準出力が開いていません。");
}

// A data file that cannot be read is named with the system's reason, as an output is; and
// no chart is written.
void TestCli::readsAtTheEdges()
{
    QFETCH(Input, input);
    QFETCH(QString, words);

    QTemporaryDir work;
    QVERIFY(work.isValid());
    // These are the defaults for the plain case of an export; each case below changes what it
    // needs, and Missing needs nothing because the file was not written.
    QString file = work.filePath(QStringLiteral("herd.dat"));
    QString out = work.filePath(QStringLiteral("chart.bmp"));
    QString mode = QStringLiteral("--export");
    QString program = qEnvironmentVariable("VELMORQUIN_BIN");
    QString command = QStringLiteral(R"("$0" --export "$1" "$2")");

    switch (input) {
    case Input::Missing:
        break;
    case Input::UnreadableTable:
        file = work.filePath(QStringLiteral("herds.csv"));
        QVERIFY(QFile::copy(m_table, file));
        out = work.filePath(QStringLiteral("round.pdf"));
        mode = QStringLiteral("--report");
        [[fallthrough]];
    case Input::Unreadable:
        // Root may read any file whatever its permissions, so the program has to run as somebody
        // else; and only root can change the user and give a folder away.
        if (::geteuid() != 0)
            QSKIP("needs root, to run the program as another user than the file's owner");
        if (QStandardPaths::findExecutable(QStringLiteral("setpriv")).isEmpty())
            QSKIP("setpriv is missing");
        if (input == Input::Unreadable)
            QVERIFY(!writeHerd(work, QStringLiteral("herd.dat"), herd(QStringLiteral("A"))).isEmpty());
        // Only the owner may read the file, while the folder is open to all. The failure can then
        // come from the input alone, not from writing the output beside it.
        QVERIFY(::chmod(QFile::encodeName(file).constData(), 0600) == 0);
        QVERIFY(::chmod(QFile::encodeName(work.path()).constData(), 0777) == 0);
        // A copy, so that the other user can reach the program wherever the build is.
        program = work.filePath(QStringLiteral("velmorquin"));
        QVERIFY(QFile::copy(qEnvironmentVariable("VELMORQUIN_BIN"), program));
        {
            // And a runtime folder of its own: the test's is root's, and may lie in a
            // folder the other user cannot even pass through.
            const QString runtime = work.filePath(QStringLiteral("runtime"));
            QVERIFY(QDir().mkdir(runtime));
            QVERIFY(::chown(QFile::encodeName(runtime).constData(), kNobody, kNobody) == 0);
            QVERIFY(::chmod(QFile::encodeName(runtime).constData(), 0700) == 0);
            // The first arg call fills both places of %1, the user and the group, and the last one
            // fills %2 and %3 together. The $0, $1 and $2 are left for bash.
            command
                = QStringLiteral(R"(XDG_RUNTIME_DIR='%2' exec setpriv --reuid=%1 --regid=%1 --clear-groups )"
                                 R"("$0" %3 "$1" "$2")")
                      .arg(kNobody)
                      .arg(runtime, mode);
        }
        break;
    case Input::ProcFile:
        // Its first page is never mapped.
        file = QStringLiteral("/proc/self/mem");
        break;
    case Input::MarkedCodePage932:
        // The mark is put in front of a fixture that is stored in code page 932.
        writeAll(file, "\xef\xbb\xbf" + fixture("datafile-graph2.dat"));
        break;
    case Input::StandardOutputClosed:
        QVERIFY(!writeHerd(work, QStringLiteral("herd.dat"), herd(QStringLiteral("A"))).isEmpty());
        // The >&- closes standard output before the program starts. A file opened later could then
        // be given descriptor 1, so the program has to notice the closed stream at once.
        command = QStringLiteral(R"("$0" --export - --format bmp "$2" >&-)");
        break;
    case Input::TableStandardOutputClosed:
        QVERIFY(!writeHerd(work, QStringLiteral("herd.dat"), herd(QStringLiteral("A"))).isEmpty());
        command = QStringLiteral(R"("$0" --table - "$2" >&-)");
        break;
    }

    // All scripts get the same arguments, $0 the program, $1 the output and $2 the input, even
    // those that write to standard output and do not use $1.
    const Run run = runScript({ QStringLiteral("-c"), command, program, out, file });
    words.replace(QStringLiteral("FILE"), file);
    QVERIFY2(run.exitCode == 1 && run.err.startsWith(QStringLiteral("velmorquin: "))
            && run.err.count(QLatin1Char('\n')) == 1 && run.err.contains(words),
        qPrintable(QStringLiteral("exit %1\n%2").arg(run.exitCode).arg(run.err)));
    // Whatever is left after the inputs and the helpers are taken off the list was made by the
    // run. Hidden names are included, so a temporary file shows as well as a chart.
    QStringList left = QDir(work.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    left.removeAll(QStringLiteral("herd.dat"));
    left.removeAll(QStringLiteral("herds.csv"));
    left.removeAll(QStringLiteral("velmorquin"));
    left.removeAll(QStringLiteral("runtime"));
    QCOMPARE(left, QStringList());
}

void TestCli::outOfMemory_data()
{
    QTest::addColumn<bool>("report");
    QTest::newRow("export, one chart of three") << false;
    QTest::newRow("report, one herd of three") << true;
}

// In an address space that a small herd's chart fits in but a herd at the reader's size
// limit does not, that one herd fails with a sentence and the others are written.
void TestCli::outOfMemory()
{
    QFETCH(bool, report);
    if (const QString why = addressLimitUnusable(); !why.isEmpty())
        QSKIP(qPrintable(why));
    QTemporaryDir work;
    QVERIFY(work.isValid());
    const QString a = writeHerd(work, QStringLiteral("a.dat"), herd(QStringLiteral("A")));
    const QString c = writeHerd(work, QStringLiteral("c.dat"), herd(QStringLiteral("C")));
    // The size of a herd file with an empty title. Filling the rest up to the limit with the
    // letter A, one byte each, makes a file of exactly the greatest size that the reader takes.
    const qsizetype around = encodeDataFile(herd(QString())).bytes.size();
    const QString big = writeHerd(
        work, QStringLiteral("big.dat"), herd(QString(qsizetype(kLargestReadFile) - around, u'A')));
    QCOMPARE(QFileInfo(big).size(), kLargestReadFile);

    const QString folder = work.filePath(QStringLiteral("charts"));
    QVERIFY(QDir().mkpath(folder));
    const QString pdf = work.filePath(QStringLiteral("herds.pdf"));
    // One thread for the export, so that the memory needed does not depend on which charts are
    // drawn at the same time.
    const QStringList one = report ? QStringList{ QStringLiteral("--report"), pdf, a }
                                   : QStringList{ QStringLiteral("--export"), folder,
                                         QStringLiteral("--threads"), QStringLiteral("1"), a };
    const long least = leastAddressSpace(one);
    QVERIFY(least > 0);
    // The output of the search for the limit is removed, or it could pass for something the real
    // run wrote.
    QVERIFY(QFile::remove(report ? pdf : QDir(folder).filePath(QStringLiteral("a.bmp"))));

    // The 24 MiB are room for a small herd's needs to vary from run to run, but not nearly enough
    // for the herd with the huge title.
    const long limit = least + 24;
    // The arguments already end with a.dat, so the large herd comes second and c.dat after it.
    // That c.dat is still handled shows that the memory was given back.
    const Run run = runWithin(limit, one + QStringList{ big, c });
    // The report runs out either reading the large herd, which is then left out, or while
    // the pages are drawn, and then there is no report; it never ends by a signal.
    const bool pageLeftOut = run.err.contains(big);
    // The message names what could not be finished: the data file when reading it or drawing its
    // chart failed, and the report when its pages could not be drawn.
    const QString named = report && !pageLeftOut ? pdf : big;
    QVERIFY2(
        run.exitCode == 1 && run.err == QStringLiteral("velmorquin: %1: メモリが足りません。\n").arg(named),
        qPrintable(QStringLiteral("%1 MiB: exit %2\n%3").arg(limit).arg(run.exitCode).arg(run.err)));
    if (report && pageLeftOut) {
        // With the large herd left out the report has the pages of the two others.
        const QString info = tool(QStringLiteral("pdfinfo"), { pdf });
        QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+2\\n"))), qPrintable(info));
    } else if (report) {
        QVERIFY(!QFile::exists(pdf));
    } else {
        QCOMPARE(QDir(folder).entryList(QDir::Files, QDir::Name), (QStringList{ "a.bmp", "c.bmp" }));
        // The charts made under the limit must be the usual ones, not ones simplified for want of
        // memory.
        QCOMPARE(readAll(QDir(folder).filePath(QStringLiteral("a.bmp"))), expectedBmp(a));
        QCOMPARE(readAll(QDir(folder).filePath(QStringLiteral("c.bmp"))), expectedBmp(c));
    }
}

void TestCli::roundOutOfMemory_data()
{
    QTest::addColumn<bool>("replaced");
    QTest::newRow("new report") << false;
    QTest::newRow("report replaced") << true;
}

// In an address space that the round of one herd fits in but one of 10,000 herds does
// not, the run says so naming the report, and leaves no report, no part of one, and an
// old report as it was.
void TestCli::roundOutOfMemory()
{
    QFETCH(bool, replaced);
    if (const QString why = addressLimitUnusable(); !why.isEmpty())
        QSKIP(qPrintable(why));
    QTemporaryDir work;
    QVERIFY(work.isValid());
    const QString small = writeHerdTable(work, QStringLiteral("small.csv"), 1, 5);
    // 10,000 herds with 5 periods make 50,000 rows, just what the table reader allows, so a
    // refusal can only be about memory and not about the number of rows.
    const QString large = writeHerdTable(work, QStringLiteral("large.csv"), 10000, 5);
    QVERIFY(!small.isEmpty() && !large.isEmpty());
    // Found with an output of its own: a run that ends by a signal may leave its part.
    const long least = leastAddressSpace(
        { QStringLiteral("--report"), work.filePath(QStringLiteral("least.pdf")), small });
    QVERIFY(least > 0);
    const QString folder = work.filePath(QStringLiteral("out"));
    QVERIFY(QDir().mkdir(folder));
    const QString pdf = QDir(folder).filePath(QStringLiteral("round.pdf"));
    // Any recognisable bytes will do, since the old report is never opened as a PDF.
    const QByteArray old = "an old report";
    if (replaced)
        writeAll(pdf, old);

    const long limit = least + 24;
    const Run run = runWithin(limit, { QStringLiteral("--report"), pdf, large });
    QVERIFY2(
        run.exitCode == 1 && run.err == QStringLiteral("velmorquin: %1: メモリが足りません。\n").arg(pdf),
        qPrintable(QStringLiteral("%1 MiB: exit %2\n%3").arg(limit).arg(run.exitCode).arg(run.err)));
    if (replaced)
        QCOMPARE(readAll(pdf), old);
    // The folder was empty or held the old report alone, and has to be so again; a partly written
    // report would show under any name, hidden or not.
    QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
        replaced ? QStringList{ QStringLiteral("round.pdf") } : QStringList());
}

void TestCli::progressLineTiming_data()
{
    QTest::addColumn<qsizetype>("total");
    QTest::addColumn<bool>("terminal");
    // Milliseconds of each update; -1 clears the line instead.
    QTest::addColumn<QList<int>>("steps");
    QTest::addColumn<QString>("written");

    // The carriage return goes back to the start of the line, and ESC [K then erases from there to
    // its end.
    const QString erase = QStringLiteral("\r\x1b[K");
    const auto line = [&](int done) { return erase + QStringLiteral("%1/3").arg(done); };
    QTest::newRow("first update at once") << qsizetype(3) << true << QList<int>{ 0 } << line(1) + erase;
    // 199 ms after the first drawing is still too soon, so the counts 2 and 3 are not shown; the
    // last erase comes when the object goes.
    QTest::newRow("within 0.2 s skipped")
        << qsizetype(3) << true << QList<int>{ 0, 150, 199 } << line(1) + erase;
    // At 200 ms the line is drawn again and jumps from 1/3 to 3/3, because the update at 150 ms
    // was counted but not shown.
    QTest::newRow("after 0.2 s redrawn")
        << qsizetype(3) << true << QList<int>{ 0, 150, 200 } << line(1) + line(3) + erase;
    // Clearing does not start a new interval: the update at 100 ms is still within 0.2 s of the
    // drawing at 0 and is skipped, and the one at 250 ms draws 3/3.
    QTest::newRow("cleared for a line, drawn when due")
        << qsizetype(3) << true << QList<int>{ 0, -1, 100, 250 } << line(1) + erase + line(3) + erase;
    QTest::newRow("cleared twice erases once")
        << qsizetype(3) << true << QList<int>{ 0, -1, -1 } << line(1) + erase;
    // With a single file there is no progress to speak of, and the line stays away even on a
    // terminal.
    QTest::newRow("one file") << qsizetype(1) << true << QList<int>{ 0, 500 } << QString();
    QTest::newRow("not a terminal") << qsizetype(3) << false << QList<int>{ 0, 500, -1 } << QString();
}

void TestCli::progressLineTiming()
{
    QFETCH(qsizetype, total);
    QFETCH(bool, terminal);
    QFETCH(QList<int>, steps);
    QFETCH(QString, written);

    QString out;
    QTextStream err(&out);
    std::chrono::steady_clock::time_point now{};
    {
        // The line is given its text and its time as functions. The clock returns the variable now
        // by reference, so the loop can move time on without waiting.
        ProgressLine progress(
            err, total, terminal,
            [](qsizetype done, qsizetype all, qsizetype, qsizetype) {
                return QStringLiteral("%1/%2").arg(done).arg(all);
            },
            [&now] { return now; });
        qsizetype done = 0;
        for (const int step : steps) {
            if (step < 0) {
                progress.clear();
                continue;
            }
            now = std::chrono::steady_clock::time_point{} + std::chrono::milliseconds(step);
            ++done;
            // The counts after the number of files are what the program shows as finished items
            // and refusals; the text function of this test leaves them out.
            progress.update(done, done, 0);
        }
    }
    err.flush();
    // Compared only after the inner block has closed, since the destructor writes the final erase.
    QCOMPARE(out, written);
}

void TestCli::progressOnATerminal_data()
{
    // The wording differs by mode, as an export counts charts, a report pages and a table rows;
    // the numbers are those after one good file.
    QTest::addColumn<QString>("option");
    QTest::addColumn<QString>("firstLine"); // after the first of four files
    QTest::newRow("export") << "--export"
                            << "1/4 ファイル  グラフ 1 枚  拒否 0 件";
    QTest::newRow("report") << "--report"
                            << "1/4 ファイル  ページ 1 枚  拒否 0 件";
    QTest::newRow("table") << "--table"
                           << "1/4 ファイル  行 1 件  拒否 0 件";
}

// Under a pseudo-terminal the line shows and is gone before every other line and at the
// end; through a pipe standard error holds only the problem lines.
void TestCli::progressOnATerminal()
{
    QFETCH(QString, option);
    QFETCH(QString, firstLine);
    const QString scriptTool = QStandardPaths::findExecutable(QStringLiteral("script"));
    if (scriptTool.isEmpty())
        QSKIP("script (bsdutils) is needed for a pseudo-terminal");

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QStringList files = writeHerds(dir, 3);
    const QString missing = dir.filePath(QStringLiteral("missing.dat"));
    // The missing file comes second of four. The first file's line is therefore on the screen when
    // the problem has to be told.
    files.insert(1, missing);
    const QString out = dir.filePath(option == QLatin1String("--export") ? QStringLiteral("charts")
            : option == QLatin1String("--report")                        ? QStringLiteral("report.pdf")
                                                                         : QStringLiteral("herds.csv"));
    const QStringList args = QStringList{ option, out } + files;
    const QString problem = QStringLiteral("velmorquin: ") + missing + QStringLiteral(": ");

    const Run piped = runProgram(args);
    QCOMPARE(piped.exitCode, 1);
    // Through a pipe there is just the one problem line, with no carriage return or escape
    // sequence that would end up in a log.
    QCOMPARE(piped.err.count(QLatin1Char('\n')), 1);
    QVERIFY2(piped.err.startsWith(problem), qPrintable(piped.err));
    QVERIFY(!piped.err.contains(QLatin1Char('\r')));
    QVERIFY(!piped.err.contains(QLatin1Char('\x1b')));

    QStringList quoted;
    // script takes the command as one string for a shell, so each argument is put in single
    // quotes; that holds as long as no path contains such a quote itself.
    for (const QString &a : QStringList{ qEnvironmentVariable("VELMORQUIN_BIN") } + args)
        quoted.append(QLatin1Char('\'') + a + QLatin1Char('\''));
    // script runs the command on a pseudo-terminal and copies what appears there to its own
    // output. With -e it passes on the command's exit status, -q drops its own remarks and the
    // recording goes to /dev/null.
    const Run onTerminal
        = runProgram({ QStringLiteral("-qec"), quoted.join(QLatin1Char(' ')), QStringLiteral("/dev/null") },
            true, {}, {}, scriptTool);
    QCOMPARE(onTerminal.exitCode, 1);
    const QString erase = QStringLiteral("\r\x1b[K");
    const QString shown = onTerminal.out;
    // The first file's line, then erased before the problem, which starts its own line.
    QVERIFY2(shown.startsWith(erase + firstLine + erase + problem), qPrintable(shown));
    // Whatever was drawn later is erased at the end: nothing follows the last erase.
    const qsizetype lastLine = shown.lastIndexOf(QStringLiteral(" ファイル  "));
    QVERIFY(lastLine >= 0);
    QVERIFY2(shown.indexOf(erase, lastLine) >= 0, qPrintable(shown));
}

// The round's line counts the herds whose pages are drawn; it is gone at the end, and
// through a pipe there is none.
void TestCli::roundProgressOnATerminal()
{
    const QString scriptTool = QStandardPaths::findExecutable(QStringLiteral("script"));
    if (scriptTool.isEmpty())
        QSKIP("script (bsdutils) is needed for a pseudo-terminal");
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // Three herds with one year each, so the count runs to 3 and each herd has little to draw.
    const QString table = writeHerdTable(dir, QStringLiteral("herds.csv"), 3, 1);
    QVERIFY(!table.isEmpty());
    const QStringList args{ QStringLiteral("--report"), dir.filePath(QStringLiteral("round.pdf")), table };

    const Run piped = runProgram(args);
    QCOMPARE(piped.exitCode, 0);
    // The run has no problem to report, so through a pipe standard error is empty altogether.
    QCOMPARE(piped.err, QString());

    QStringList quoted;
    for (const QString &a : QStringList{ qEnvironmentVariable("VELMORQUIN_BIN") } + args)
        quoted.append(QLatin1Char('\'') + a + QLatin1Char('\''));
    const Run onTerminal
        = runProgram({ QStringLiteral("-qec"), quoted.join(QLatin1Char(' ')), QStringLiteral("/dev/null") },
            true, {}, {}, scriptTool);
    QCOMPARE(onTerminal.exitCode, 0);
    const QString erase = QStringLiteral("\r\x1b[K");
    const QString shown = onTerminal.out;
    // The first herd's line is drawn at once and then erased, whether for the next count or for
    // the end.
    QVERIFY2(shown.startsWith(erase + QStringLiteral("巡回レポート：1 / 3 牧場") + erase), qPrintable(shown));
    QVERIFY2(shown.endsWith(erase), qPrintable(shown));
}

// The macro supplies main, which creates the application object and runs the tests. The class is
// declared in a source file, so the code that moc makes for it has to be included here, after the
// class.
QTEST_MAIN(TestCli)
#include "test_cli.moc"
