#include "chart/paintersurface.h"
#include "chart/picturesize.h"
#include "chart/radarchart.h"
#include "cli/commandline.h"
#include "files/chartexport.h"
#include "files/datafile.h"
#include "files/herdtable.h"
#include "report/report.h"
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
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <QElapsedTimer>
#include <QThread>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <optional>
#include <thread>

extern char **environ;

using namespace velmorquin;

namespace {

struct Run
{
    int exitCode = -1;
    QString out;
    QString err;
};

Run runProgram(const QStringList &args, bool withoutPlatform = true, const QStringList &unset = {},
    const QString &workingDirectory = {})
{
    QProcess p;
    p.setWorkingDirectory(workingDirectory);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const QString &name : unset)
        env.remove(name);
    if (withoutPlatform) {
        // The program must pick a platform that needs no display by itself.
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        env.remove(QStringLiteral("DISPLAY"));
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    }
    p.setProcessEnvironment(env);
    p.start(qEnvironmentVariable("VELMORQUIN_BIN"), args);
    if (!p.waitForFinished(60000))
        return {};
    return { p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
        QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError()) };
}

DataFileContent herd(const QString &title)
{
    DataFileContent c;
    c.title = title;
    c.dataSets[0].legend = QStringLiteral("今年");
    const char *values[] = { "16", "175", "58", "395", "25", "120", "1.9", "85" };
    for (int i = 0; i < kItemCount; ++i)
        c.dataSets[0].values[i] = QString::fromLatin1(values[i]);
    return c;
}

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
    QStringList files;
    for (int i = 0; i < count; ++i) {
        DataFileContent c = herd(QStringLiteral("牛群%1").arg(i));
        c.dataSets[0].values[1] = QString::number(100 + 17 * i);
        files.append(writeHerd(dir, QStringLiteral("h%1.dat").arg(i), c));
    }
    return files;
}

// The charts of writeHerds() in two folders are the same bytes, and there are some.
void compareCharts(const QString &folder, const QString &expected, int count)
{
    for (int i = 0; i < count; ++i) {
        const QString name = QStringLiteral("h%1.bmp").arg(i);
        const QByteArray a = readAll(QDir(expected).filePath(name));
        QVERIFY(!a.isEmpty());
        QCOMPARE(readAll(QDir(folder).filePath(name)), a);
    }
}

// The BMP the draw command puts in the picture for these file contents.
QByteArray expectedBmp(const QString &dataFile)
{
    const DataFileRead read = loadDataFile(dataFile);
    const ChartInputs in = ChartInputs::of(*read.content);
    RasterSurface surface(pictureInnerSize());
    RadarChart chart;
    chart.DrawChart(surface, in, {});
    return encodeBmp(surface.image());
}

QString pageText(const QString &pdf, int page)
{
    const QString n = QString::number(page);
    return tool(QStringLiteral("pdftotext"),
        { QStringLiteral("-layout"), QStringLiteral("-f"), n, QStringLiteral("-l"), n, pdf,
            QStringLiteral("-") });
}

// True when some line holds all the parts in order, blanks between them.
bool hasRow(const QString &text, const QStringList &parts)
{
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
    QList<QByteArray> owned{ QFile::encodeName(qEnvironmentVariable("VELMORQUIN_BIN")) };
    for (const QString &arg : args)
        owned.append(QFile::encodeName(arg));
    std::vector<char *> argv;
    for (QByteArray &arg : owned)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    pid_t child = 0;
    if (::posix_spawn(&child, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        return -1;
    int status = 0;
    rusage usage = {};
    if (::wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1;
    return usage.ru_maxrss;
}

// Targets and limits at which an output used to end the whole program, or leave a
// temporary file behind.
enum class Edge { StdoutIntoHead, FifoReaderLeaves, FileSizeLimit, AppendOnlyFolder };

} // namespace

Q_DECLARE_METATYPE(Edge)

class TestCli : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void versionAndHelp();
    void usageErrors_data();
    void usageErrors();
    void qtOptionsLeftForTheWindow_data();
    void qtOptionsLeftForTheWindow();
    void outputThatIsAnInput_data();
    void outputThatIsAnInput();
    void reportTargets_data();
    void reportTargets();
    void oneFile_data();
    void oneFile();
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

private:
    QTemporaryDir m_dir;
    QString m_good;
    QString m_table;
};

void TestCli::initTestCase()
{
    QVERIFY(QFile::exists(qEnvironmentVariable("VELMORQUIN_BIN")));
    m_good = writeHerd(m_dir, QStringLiteral("good.dat"), herd(QStringLiteral("北牧場")));
    QVERIFY(!m_good.isEmpty());
    QVERIFY(!writeHerd(m_dir, QStringLiteral("keep1.dat"), herd(QStringLiteral("一"))).isEmpty());
    QVERIFY(!writeHerd(m_dir, QStringLiteral("keep2.dat"), herd(QStringLiteral("二"))).isEmpty());
    m_table = m_dir.filePath(QStringLiteral("herds.csv"));
    HerdTableRow row;
    row.herd = QStringLiteral("北牧場");
    row.period = QStringLiteral("2026");
    row.values = herd(QString()).dataSets[0].values;
    QVERIFY(saveHerdTable(m_table, { row }).ok());
}

void TestCli::versionAndHelp()
{
    const Run version = runProgram({ QStringLiteral("--version") });
    QCOMPARE(version.exitCode, 0);
    QCOMPARE(version.out, QStringLiteral("Velmorquin " VELMORQUIN_VERSION "\n"));
    const Run help = runProgram({ QStringLiteral("--help") });
    QCOMPARE(help.exitCode, 0);
    QVERIFY(help.out.contains(QStringLiteral("--export <OUT>")));
    QVERIFY(help.out.contains(QStringLiteral("--format")));
    QVERIFY(help.out.contains(QStringLiteral("--report <OUT>")));
}

void TestCli::usageErrors_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("message");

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
    QTest::newRow("report without an extension") << QStringList{ "--report", "x", "@good" } << "--report";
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
}

// Each usage error is one line on standard error, told before anything is read or
// written, with no display to be had.
void TestCli::usageErrors()
{
    QFETCH(QStringList, args);
    QFETCH(QString, message);
    args.replaceInStrings(QStringLiteral("@good"), m_good);
    args.replaceInStrings(QStringLiteral("@table"), m_table);
    args.replaceInStrings(QRegularExpression(QStringLiteral("^x")), m_dir.filePath(QStringLiteral("x")));
    const QStringList inputs{ m_good, m_table, m_dir.filePath(QStringLiteral("keep1.dat")),
        m_dir.filePath(QStringLiteral("keep2.dat")) };
    QList<QByteArray> before;
    for (const QString &input : inputs)
        before.append(readAll(input));
    const Run run = runProgram(args, true, {}, m_dir.path());
    QCOMPARE(run.exitCode, 2);
    QVERIFY2(run.err.startsWith(QStringLiteral("velmorquin: ")) && run.err.count(QLatin1Char('\n')) == 1
            && run.err.endsWith(QLatin1Char('\n')) && run.err.contains(message),
        qPrintable(run.err));
    for (qsizetype i = 0; i < inputs.size(); ++i)
        QVERIFY2(readAll(inputs[i]) == before[i], qPrintable(inputs[i]));
    QVERIFY(!QFile::exists(m_dir.filePath(QStringLiteral("x.pdf"))));
}

void TestCli::qtOptionsLeftForTheWindow_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("action");
    QTest::addColumn<QStringList>("files");

    const int window = int(CommandLine::Action::Window);
    const int exportCharts = int(CommandLine::Action::Export);
    QTest::newRow("platform") << QStringList{ "-platform", "offscreen", "herd.dat" } << window
                              << QStringList{ "herd.dat" };
    QTest::newRow("two dashes") << QStringList{ "--platform", "offscreen", "herd.dat" } << window
                                << QStringList{ "herd.dat" };
    QTest::newRow("joined style and switches") << QStringList{ "-style=fusion", "-reverse", "-nograb",
        "herd.dat" } << window << QStringList{ "herd.dat" };
    QTest::newRow("display and name") << QStringList{ "-display", ":1", "-name", "herds", "herd.dat" }
                                      << window << QStringList{ "herd.dat" };
    QTest::newRow("beside an export") << QStringList{ "--export", "x.bmp", "-stylesheet", "a.qss", "a.dat" }
                                      << exportCharts << QStringList{ "a.dat" };
    QTest::newRow("joined value") << QStringList{ "--export=x.bmp", "a.dat" } << exportCharts
                                  << QStringList{ "a.dat" };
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
    if (commandLine.exportRequest) {
        QCOMPARE(commandLine.exportRequest->out, QStringLiteral("x.bmp"));
        QCOMPARE(commandLine.exportRequest->files, files);
    } else {
        QCOMPARE(QStringList{ commandLine.fileToLoad }, files);
    }
}

void TestCli::outputThatIsAnInput_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("refused");
    QTest::addColumn<QStringList>("written");

    // sel.bmp is a data file; the folder export would name its chart sel.bmp.
    QTest::newRow("folder export onto its own input") << QStringList{ "--export", ".", "--format", "bmp",
        "sel.bmp", "b.dat" } << "./sel.bmp" << QStringList{ "b.bmp" };
    QTest::newRow("hard link as the output")
        << QStringList{ "--export", "link.bmp", "./a.dat" } << "link.bmp" << QStringList{};
    QTest::newRow("hard link in the folder")
        << QStringList{ "--export", "out", "a.dat", "b.dat" } << "out/a.bmp" << QStringList{ "out/b.bmp" };
    QTest::newRow("symbolic link to an input")
        << QStringList{ "--export", "sym.png", "a.dat" } << "sym.png" << QStringList{};
    QTest::newRow("report onto a hard link")
        << QStringList{ "--report", "linked.pdf", "a.dat", "b.dat" } << "linked.pdf" << QStringList{};
}

// An output that is the same file as an input, by whatever name, is left alone; every
// other output is written.
void TestCli::outputThatIsAnInput()
{
    QFETCH(QStringList, args);
    QFETCH(QString, refused);
    QFETCH(QStringList, written);

    QTemporaryDir work;
    QVERIFY(work.isValid());
    QVERIFY(QDir(work.path()).mkdir(QStringLiteral("out")));
    const QString a = writeHerd(work, QStringLiteral("a.dat"), herd(QStringLiteral("A")));
    QVERIFY(!writeHerd(work, QStringLiteral("b.dat"), herd(QStringLiteral("B"))).isEmpty());
    QVERIFY(!writeHerd(work, QStringLiteral("sel.bmp"), herd(QStringLiteral("選択"))).isEmpty());
    for (const char *link : { "link.bmp", "out/a.bmp", "linked.pdf" })
        QCOMPARE(
            ::link(QFile::encodeName(a).constData(), QFile::encodeName(work.filePath(link)).constData()), 0);
    QVERIFY(QFile::link(a, work.filePath(QStringLiteral("sym.png"))));
    QMap<QString, QByteArray> before;
    for (const char *name : { "a.dat", "b.dat", "sel.bmp", "link.bmp", "out/a.bmp", "linked.pdf", "sym.png" })
        before.insert(name, readAll(work.filePath(name)));

    const Run run = runProgram(args, true, {}, work.path());
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(run.err,
        QStringLiteral("velmorquin: 「%1」は入力ファイルと同じファイルなので書き込みません。\n")
            .arg(refused));
    for (auto it = before.cbegin(); it != before.cend(); ++it)
        QVERIFY2(readAll(work.filePath(it.key())) == it.value(), qPrintable(it.key()));
    for (const QString &name : written)
        QVERIFY2(readAll(work.filePath(name)).startsWith("BM"), qPrintable(name));
}

void TestCli::reportTargets_data()
{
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
    if (out == QLatin1String("fifo")) {
        QCOMPARE(::mkfifo(QFile::encodeName(work.filePath(out)).constData(), 0600), 0);
        reader.start(QStringLiteral("cat"), { work.filePath(out) });
        QVERIFY(reader.waitForStarted());
    }
    QProcess p;
    p.setWorkingDirectory(work.path());
    p.start(qEnvironmentVariable("VELMORQUIN_BIN"), { QStringLiteral("--report"), out, m_good });
    QVERIFY(p.waitForFinished(60000));
    const QByteArray err = p.readAllStandardError();
    QVERIFY2(p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0, err.constData());
    QCOMPARE(err, QByteArray());
    if (out == QLatin1String("-")) {
        QVERIFY(p.readAllStandardOutput().startsWith("%PDF"));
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

void TestCli::bmpEqualsTheDrawnPicture()
{
    const QString out = m_dir.filePath(QStringLiteral("same.bmp"));
    QCOMPARE(runProgram({ QStringLiteral("--export"), out, m_good }).exitCode, 0);
    QCOMPARE(readAll(out), expectedBmp(m_good));
}

void TestCli::folderWithABadFile()
{
    QTemporaryDir inputs;
    const QString a = writeHerd(inputs, QStringLiteral("a.dat"), herd(QStringLiteral("A")));
    const QString b = writeHerd(inputs, QStringLiteral("b.herd.dat"), herd(QStringLiteral("B")));
    const QString bad = inputs.filePath(QStringLiteral("bad.dat"));
    QFile f(bad);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("#  Velmorquin\r\n\r\n[x]\r\n 0 \r\n"); // ends long before the herd averages
    f.close();

    const QString folder = m_dir.filePath(QStringLiteral("charts"));
    const Run run = runProgram(
        { QStringLiteral("--export"), folder, QStringLiteral("--format"), QStringLiteral("png"), a, bad, b });
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.contains(bad), qPrintable(run.err));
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
    missing.dataSets[0].values[4] = QStringLiteral("abc");
    const QString refused = writeHerd(m_dir, QStringLiteral("missing.dat"), missing);
    const Run r1
        = runProgram({ QStringLiteral("--export"), m_dir.filePath(QStringLiteral("m.bmp")), refused });
    QCOMPARE(r1.exitCode, 1);
    QCOMPARE(r1.err, QStringLiteral("velmorquin: %1: すべての項目を入力してください。\n").arg(refused));
    QVERIFY(!QFile::exists(m_dir.filePath(QStringLiteral("m.bmp"))));

    DataFileContent over = herd(QStringLiteral("超過"));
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
    const QStringList unset{ QStringLiteral("XDG_RUNTIME_DIR") };
    const QString out = m_dir.filePath(QStringLiteral("quiet.png"));
    const Run good = runProgram({ QStringLiteral("--export"), out, m_good }, true, unset);
    QCOMPARE(good.exitCode, 0);
    QCOMPARE(good.err, QString());
    QVERIFY(readAll(out).startsWith("\x89PNG"));

    const QString missing = m_dir.filePath(QStringLiteral("nowhere.dat"));
    const Run bad = runProgram(
        { QStringLiteral("--export"), m_dir.filePath(QStringLiteral("n.png")), missing }, true, unset);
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
    QVERIFY2(
        !descriptions.contains(QRegularExpression(QStringLiteral("[a-z]{4,}"))), qPrintable(descriptions));

    QTemporaryDir bare;
    QVERIFY(bare.isValid());
    const QString program = bare.filePath(QStringLiteral("velmorquin"));
    QVERIFY(QFile::copy(qEnvironmentVariable("VELMORQUIN_BIN"), program));
    QFile conf(bare.filePath(QStringLiteral("qt.conf")));
    QVERIFY(conf.open(QIODevice::WriteOnly));
    conf.write(QStringLiteral("[Paths]\nPrefix=%1\nPlugins=%2\nTranslations=%3\n")
                   .arg(QLibraryInfo::path(QLibraryInfo::PrefixPath),
                       QLibraryInfo::path(QLibraryInfo::PluginsPath), bare.filePath(QStringLiteral("none")))
                   .toUtf8());
    conf.close();

    QProcess p;
    p.start(program, { QStringLiteral("--help") });
    QVERIFY(p.waitForFinished(60000));
    QCOMPARE(p.exitCode(), 0);
    QVERIFY2(p.readAllStandardOutput().startsWith("Usage: "), "the translation was found after all");

    const QString out = bare.filePath(QStringLiteral("chart.bmp"));
    p.start(program, { QStringLiteral("--export"), out, m_good });
    QVERIFY(p.waitForFinished(60000));
    QCOMPARE(p.exitCode(), 0);
    QCOMPARE(p.readAllStandardError(), QByteArray());
    QCOMPARE(readAll(out), expectedBmp(m_good));
}

void TestCli::threadsDoNotChangeCharts()
{
    QTemporaryDir inputs;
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
    QVERIFY(QFile::setPermissions(work.path(),
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner | QFileDevice::ReadOther
            | QFileDevice::WriteOther | QFileDevice::ExeOther));
    // A copy, so that the other user can reach the program wherever the build is.
    const QString program = work.filePath(QStringLiteral("velmorquin"));
    QVERIFY(QFile::copy(qEnvironmentVariable("VELMORQUIN_BIN"), program));
    const QStringList files = writeHerds(work, 4);
    const QString one = m_dir.filePath(QStringLiteral("one"));
    QCOMPARE(runProgram(QStringList{ QStringLiteral("--export"), one, QStringLiteral("--threads"),
                            QStringLiteral("1") }
                 + files)
                 .exitCode,
        0);

    const QString limited = work.filePath(QStringLiteral("limited"));
    QVERIFY(QDir().mkpath(limited));
    QVERIFY(QFile::setPermissions(limited, QFile::permissions(work.path())));
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    env.remove(QStringLiteral("DISPLAY"));
    env.insert(QStringLiteral("HOME"), work.path());
    env.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    p.setProcessEnvironment(env);
    // Two processes for the user: the program and one thread, so the others cannot start
    // (and the leak checker of a sanitizer build can still start its own at the end). The
    // user is one of this test process's own, since every process of it counts and other
    // tests run beside this one.
    const QString user = QString::number(60000 + ::getpid() % 5000);
    p.start(QStringLiteral("prlimit"),
        QStringList{ QStringLiteral("--nproc=2"), QStringLiteral("setpriv"),
            QStringLiteral("--reuid=") + user, QStringLiteral("--regid=") + user,
            QStringLiteral("--clear-groups"), program, QStringLiteral("--export"), limited,
            QStringLiteral("--threads"), QStringLiteral("4") }
            + files);
    QVERIFY(p.waitForFinished(60000));
    const QByteArray err = p.readAllStandardError();
    QVERIFY2(p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0, err.constData());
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
    const auto everything = [&folder] {
        return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    };
    QCOMPARE(runProgram({ QStringLiteral("--export"), folder, a, b }).exitCode, 0);
    QCOMPARE(everything(), expected);
    const QByteArray first = readAll(QDir(folder).filePath(QStringLiteral("a.bmp")));

    writeHerd(inputs, QStringLiteral("a.dat"), herd(QStringLiteral("二回目")));
    QCOMPARE(runProgram({ QStringLiteral("--export"), folder, a, b }).exitCode, 0);
    QCOMPARE(everything(), expected);
    const QString chart = QDir(folder).filePath(QStringLiteral("a.bmp"));
    QCOMPARE(readAll(chart), expectedBmp(a));
    QVERIFY(readAll(chart) != first);
    const mode_t mask = ::umask(0);
    ::umask(mask);
    for (const QString &name : expected) {
        struct stat st = {};
        QCOMPARE(::stat(QFile::encodeName(QDir(folder).filePath(name)).constData(), &st), 0);
        QCOMPARE(st.st_mode & 0777, 0666 & ~mask);
    }
}

// Two good herds around a broken file and an incomplete one: the good ones get a page
// each, in order, and the others are named on standard error.
void TestCli::reportOfSeveralHerds()
{
    QTemporaryDir inputs;
    DataFileContent north = herd(QStringLiteral("北牧場"));
    const char *northValues[] = { "16", "400", "58", "395", "25", "120", "1.8", "200" };
    for (int i = 0; i < kItemCount; ++i)
        north.dataSets[0].values[i] = QString::fromLatin1(northValues[i]);
    const QString a = writeHerd(inputs, QStringLiteral("north.dat"), north);

    const QString broken = inputs.filePath(QStringLiteral("broken.dat"));
    QFile f(broken);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("#  Velmorquin\r\n\r\n[x]\r\n 0 \r\n");
    f.close();

    DataFileContent gap = herd(QStringLiteral("欠け"));
    gap.dataSets[0].values[3].clear();
    const QString incomplete = writeHerd(inputs, QStringLiteral("gap.dat"), gap);

    DataFileContent south = startupInputs();
    south.title = QStringLiteral("南牧場");
    south.dataSets[1].on = true;
    south.dataSets[1].legend = QStringLiteral("昨年");
    south.dataSets[1].values = south.dataSets[0].values;
    south.dataSets[1].values[3] = QStringLiteral("800");
    const QString b = writeHerd(inputs, QStringLiteral("south.dat"), south);

    const QString out = m_dir.filePath(QStringLiteral("report.pdf"));
    const Run run = runProgram({ QStringLiteral("--report"), out, a, broken, incomplete, b });
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.contains(QStringLiteral("velmorquin: %1: ").arg(broken)), qPrintable(run.err));
    QVERIFY2(
        run.err.contains(QStringLiteral("velmorquin: %1: すべての項目を入力してください。").arg(incomplete)),
        qPrintable(run.err));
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
    QVERIFY(!two.contains(QStringLiteral("グラフ1の警告")));
    QVERIFY2(two.contains(QRegularExpression(QStringLiteral("\\n\\s*2 ?/ ?2\\s*\\n"))),
        qPrintable(two.right(200)));
    QVERIFY2(hasRow(two, { "▲", "平均分娩間隔", "380", "380", "100.0%", "800", "▲210.5%" }), qPrintable(two));
    QVERIFY2(hasRow(two, { "平均搾乳日数", "160", "160", "100.0%", "160", "100.0%" }), qPrintable(two));

    // Every font embedded; no raster image, so the chart is vectors.
    const QStringList fonts
        = tool(QStringLiteral("pdffonts"), { out }).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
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
    QCOMPARE(runProgram({ QStringLiteral("--export"), file, m_good }).exitCode, 0);

    QProcess p;
    if (fullDevice)
        p.setStandardOutputFile(QStringLiteral("/dev/full"));
    p.start(qEnvironmentVariable("VELMORQUIN_BIN"),
        { QStringLiteral("--export"), QStringLiteral("-"), QStringLiteral("--format"), format, m_good });
    QVERIFY(p.waitForFinished(60000));
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    const QString err = QString::fromUtf8(p.readAllStandardError());
    if (fullDevice) {
        QCOMPARE(p.exitCode(), 1);
        QVERIFY2(err.contains(QStringLiteral("標準出力")), qPrintable(err));
    } else {
        QCOMPARE(p.exitCode(), 0);
        QCOMPARE(p.readAllStandardOutput(), readAll(file));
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
        const QString name = QStringLiteral("herd%1").arg(i, 3, 10, QLatin1Char('0'));
        args.append(writeHerd(inputs, name + QStringLiteral(".dat"), herd(name)));
        expected.append(name + QStringLiteral(".bmp"));
    }
    const QDir folder(args[1]);
    QElapsedTimer timer;
    timer.start();
    QCOMPARE(runProgram(args).exitCode, 0);
    const qint64 exportMicroseconds = qMax<qint64>(timer.nsecsElapsed() / 1000, 1000);
    QMap<QString, QByteArray> charts;
    for (const QString &name : expected)
        charts.insert(name, readAll(folder.filePath(name)));

    int interrupted = 0;
    for (int k = 0; k < 10; ++k) {
        QProcess p;
        p.start(qEnvironmentVariable("VELMORQUIN_BIN"), args);
        QVERIFY(p.waitForStarted());
        QThread::usleep(quint64(exportMicroseconds * k / 10));
        ::kill(pid_t(p.processId()), SIGINT);
        QVERIFY(p.waitForFinished(60000));
        if (p.exitStatus() == QProcess::CrashExit)
            ++interrupted;
        QCOMPARE(
            folder.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name), expected);
        for (const QString &name : expected)
            QVERIFY2(readAll(folder.filePath(name)) == charts[name], qPrintable(name));
    }
    QVERIFY2(interrupted > 0, "no export was caught before it finished");
}

void TestCli::outputAtTheEdges_data()
{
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
    std::optional<AppendOnlyFolder> appendOnly;
    std::jthread reader;
    QByteArray before;

    switch (edge) {
    case Edge::StdoutIntoHead:
        script = QStringList{ QStringLiteral("-c"),
            QStringLiteral(
                R"("$0" --export - --format bmp "$1" | head -c 10 >/dev/null; exit "${PIPESTATUS[0]}")"),
            bin, a };
        break;
    case Edge::FifoReaderLeaves: {
        // A reader from the start, which takes ten bytes and goes.
        const QByteArray fifo = QFile::encodeName(chartA);
        QVERIFY(::mkfifo(fifo.constData(), 0600) == 0);
        const int fd
            = ::open(fifo.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC); // the program must not hold it too
        QVERIFY(fd >= 0);
        reader = std::jthread([fd] {
            QElapsedTimer waited;
            waited.start();
            char buffer[10];
            qsizetype taken = 0;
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
        before = readAll(chartA);
        QVERIFY(before == expectedBmp(b));
        if (edge == Edge::FileSizeLimit) {
            script = QStringList{ QStringLiteral("-c"),
                QStringLiteral(R"(ulimit -S -f 100 && "$0" --export "$1" "$2")"), bin, chartA, a };
        } else {
            appendOnly.emplace(folder);
            if (!appendOnly->isSet())
                QSKIP(qPrintable(
                    QStringLiteral(
                        "cannot make a folder append-only here (chattr +a needs CAP_LINUX_IMMUTABLE): ")
                    + appendOnly->error()));
        }
        break;
    }

    QProcess p;
    p.start(QStringLiteral("bash"), script);
    QVERIFY(p.waitForFinished(60000));
    if (reader.joinable())
        reader.join();
    const QString err = QString::fromUtf8(p.readAllStandardError());
    QVERIFY2(p.exitStatus() == QProcess::NormalExit && p.exitCode() == exitCode,
        qPrintable(QStringLiteral("exit %1\n%2").arg(p.exitCode()).arg(err)));
    if (words.isEmpty()) {
        QCOMPARE(err, QString());
    } else {
        QVERIFY2(err.count(QLatin1Char('\n')) == 1 && err.contains(words), qPrintable(err));
    }

    const QStringList left = QDir(folder).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    switch (edge) {
    case Edge::StdoutIntoHead:
        QCOMPARE(left, QStringList());
        break;
    case Edge::FifoReaderLeaves:
        // The batch goes on with its other files.
        QVERIFY2(err.contains(chartA), qPrintable(err));
        QCOMPARE(left, (QStringList{ "a.bmp", "b.bmp" }));
        QCOMPARE(readAll(chartB), expectedBmp(b));
        break;
    case Edge::FileSizeLimit:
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
    const QString start = QString(200, QChar(u'牛'));
    const QString shortFile = writeHerd(m_dir, QStringLiteral("short title.dat"), herd(start));
    const QString longFile
        = writeHerd(m_dir, QStringLiteral("long title.dat"), herd(QString(5'000'000, QChar(u'牛'))));
    QVERIFY(QFileInfo(longFile).size() > 10'000'000);
    const QString shortChart = m_dir.filePath(QStringLiteral("short title.bmp"));
    const QString longChart = m_dir.filePath(QStringLiteral("long title.bmp"));

    const long shortPeak = peakKilobytes({ QStringLiteral("--export"), shortChart, shortFile });
    const long longPeak = peakKilobytes({ QStringLiteral("--export"), longChart, longFile });
    QVERIFY(shortPeak > 0 && longPeak > 0);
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

QTEST_MAIN(TestCli)
#include "test_cli.moc"
