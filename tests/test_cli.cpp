#include "chart/paintersurface.h"
#include "chart/picturesize.h"
#include "chart/radarchart.h"
#include "files/chartexport.h"
#include "files/datafile.h"
#include "files/report.h"
#include "support/datafiles.h"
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

#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

extern char **environ;

using namespace velmorquin;

namespace {

struct Run
{
    int exitCode = -1;
    QString out;
    QString err;
};

Run runProgram(const QStringList &args, bool withoutPlatform = true, const QStringList &unset = {})
{
    QProcess p;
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
    c.legend1 = QStringLiteral("今年");
    const char *values[] = { "16", "175", "58", "395", "25", "120", "1.9", "85" };
    for (int i = 0; i < kItemCount; ++i)
        c.values1[i] = QString::fromLatin1(values[i]);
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
        c.values1[1] = QString::number(100 + 17 * i);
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

} // namespace

class TestCli : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void versionAndHelp();
    void usageErrors_data();
    void usageErrors();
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
    void longTitleInBoundedMemory();

private:
    QTemporaryDir m_dir;
    QString m_good;
};

void TestCli::initTestCase()
{
    QVERIFY(QFile::exists(qEnvironmentVariable("VELMORQUIN_BIN")));
    m_good = writeHerd(m_dir, QStringLiteral("good.dat"), herd(QStringLiteral("北牧場")));
    QVERIFY(!m_good.isEmpty());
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
}

void TestCli::usageErrors()
{
    QFETCH(QStringList, args);
    QFETCH(QString, message);
    args.replaceInStrings(QStringLiteral("@good"), m_good);
    args.replaceInStrings(QRegularExpression(QStringLiteral("^x")), m_dir.filePath(QStringLiteral("x")));
    const Run run = runProgram(args);
    QCOMPARE(run.exitCode, 2);
    QVERIFY2(run.err.contains(message), qPrintable(run.err));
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
    missing.values1[4] = QStringLiteral("abc");
    const QString refused = writeHerd(m_dir, QStringLiteral("missing.dat"), missing);
    const Run r1
        = runProgram({ QStringLiteral("--export"), m_dir.filePath(QStringLiteral("m.bmp")), refused });
    QCOMPARE(r1.exitCode, 1);
    QCOMPARE(r1.err, QStringLiteral("velmorquin: %1: すべての項目を入力してください。\n").arg(refused));
    QVERIFY(!QFile::exists(m_dir.filePath(QStringLiteral("m.bmp"))));

    DataFileContent over = herd(QStringLiteral("超過"));
    over.values1[3] = QStringLiteral("800");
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
        north.values1[i] = QString::fromLatin1(northValues[i]);
    const QString a = writeHerd(inputs, QStringLiteral("north.dat"), north);

    const QString broken = inputs.filePath(QStringLiteral("broken.dat"));
    QFile f(broken);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("#  Velmorquin\r\n\r\n[x]\r\n 0 \r\n");
    f.close();

    DataFileContent gap = herd(QStringLiteral("欠け"));
    gap.values1[3].clear();
    const QString incomplete = writeHerd(inputs, QStringLiteral("gap.dat"), gap);

    DataFileContent south = startupInputs();
    south.title = QStringLiteral("南牧場");
    south.graph2 = true;
    south.legend2 = QStringLiteral("昨年");
    south.values2 = south.values1;
    south.values2[3] = QStringLiteral("800");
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
    gap.values1[1].clear();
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
