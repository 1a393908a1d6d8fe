#include "app/appinfo.h"
#include "items/palette.h"
#include "items/twips.h"
#include "shell/dialogs.h"
#include "shell/form2.h"
#include "shell/frmabout.h"
#include "shell/helplauncher.h"
#include "shell/programicon.h"
#include "shell/splashhold.h"
#include "support/instantclock.h"
#include "support/scripteddialogs.h"
#include "support/testfiles.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <optional>

using namespace velmorquin;
using namespace std::chrono_literals;

namespace {

// Converts each coordinate on its own, so expected positions pass through the same twipsToPx
// rounding as a single length does.
QPoint twips(int left, int top)
{
    return QPoint(twipsToPx(left), twipsToPx(top));
}

} // namespace

class TestShell : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls init and cleanup around every test function and again around every data row,
    // even when a check has failed and returned early.
    void init();
    void cleanup();

    void versionText_();
    void aboutControls_data();
    void aboutControls();
    void aboutBox();
    void aboutCloses_data();
    void aboutCloses();

    void splashSize_data();
    void splashSize();
    void splash();

    void helpPath_data();
    void helpPath();
    void helpChoice_data();
    void helpChoice();
    void helpMissing();
    void helpOpens_data();
    void helpOpens();
    void helpFails_data();
    void helpFails();

private:
    // Optional so that it can be destroyed and built again between rows; the message counts below
    // rely on starting at zero.
    std::optional<ScriptedDialogs> m_dialogs;
    // PATH as it stood before the row. helpOpens puts a folder in front of it, helpFails leaves it
    // out altogether.
    QByteArray m_path;
};

void TestShell::init()
{
    m_dialogs.emplace();
    m_path = qgetenv("PATH");
}

void TestShell::cleanup()
{
    m_dialogs.reset();
    qputenv("PATH", m_path);
}

void TestShell::versionText_()
{
    QCOMPARE(versionText(), QStringLiteral("ﾊﾞｰｼﾞｮﾝ 1.2"));
}

// An empty text column does not mean an empty label: it asks only that the label show something.
void TestShell::aboutControls_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QPoint>("position");
    QTest::addColumn<QString>("text");
    QTest::addColumn<quint32>("colour");

    QTest::newRow("lblTitle") << "lblTitle" << twips(1080, 240) << applicationTitle() << palette::kBlue;
    QTest::newRow("lblVersion") << "lblVersion" << twips(2040, 240) << "ﾊﾞｰｼﾞｮﾝ 1.2" << palette::kBlue;
    QTest::newRow("Label1") << "Label1" << twips(1560, 480) << "- 年間管理情報 -" << palette::kBlue;
    QTest::newRow("lblDescription") << "lblDescription" << twips(1050, 720) << QString() << palette::kBlack;
    QTest::newRow("lblDisclaimer") << "lblDisclaimer" << twips(1320, 960) << QString() << palette::kBlack;
}

void TestShell::aboutControls()
{
    QFETCH(QString, name);
    QFETCH(QPoint, position);
    QFETCH(QString, text);
    QFETCH(quint32, colour);

    // The box is never shown here, so these are the positions and sizes it has straight after
    // construction.
    frmAbout box;
    const auto *label = box.findChild<QLabel *>(name);
    QVERIFY(label);
    // The version label is the one label whose x may differ from its design position; the others
    // must match theirs exactly in both directions.
    if (name == QLatin1String("lblVersion")) {
        // It may only move right, to stay clear of a wide title.
        QCOMPARE(label->y(), position.y());
        QVERIFY(label->x() >= position.x());
        QVERIFY(label->x() > box.lblTitle->geometry().right());
        // The program's face sets the title wider than the design's: one blank after it
        // puts the version at 2100 twips.
        QCOMPARE(label->x(), twipsToPx(2100));
    } else {
        QCOMPARE(label->pos(), position);
    }
    if (!text.isEmpty())
        QCOMPARE(label->text(), text);
    else
        QVERIFY(!label->text().isEmpty());
    // The text colour is read from the label's own palette, where WindowText is the role that
    // QLabel draws with.
    QCOMPARE(label->palette().color(QPalette::WindowText), palette::toQColor(colour));
    // Sized to its text, and the text fits inside the box.
    QCOMPARE(label->size(), label->sizeHint());
    // contains() takes in all four edges, so a label too long for the fixed box fails here, and
    // the message gives its text.
    QVERIFY2(box.rect().contains(label->geometry()), qPrintable(label->text()));
}

void TestShell::aboutBox()
{
    QWidget owner;
    // A small owner in the corner has its centre near (150, 100), well away from the centre of an
    // ordinary screen, so the centring check below can tell the two apart.
    owner.setGeometry(0, 0, 300, 200);
    owner.show();

    // The second round builds a new box after the first has been destroyed, so anything left
    // behind by one showing would appear in the next.
    for (int showing = 0; showing < 2; ++showing) {
        frmAbout box(&owner);
        QCOMPARE(box.windowTitle(), QStringLiteral("ﾊﾞｰｼﾞｮﾝ情報"));
        QCOMPARE(box.size(), QSize(twipsToPx(4020), twipsToPx(1785)));
        // Equal minimum and maximum sizes are what keep the user from resizing the box.
        QCOMPARE(box.minimumSize(), box.maximumSize());
        const Qt::WindowFlags flags = box.windowFlags();
        QVERIFY(flags & Qt::WindowCloseButtonHint);
        QVERIFY(!(flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
        QVERIFY(!box.windowIcon().isNull());

        QCOMPARE(box.lblTitle->text(), applicationTitle());
        QCOMPARE(box.lblVersion->text(), versionText());
        QVERIFY(box.lblDescription->autoFillBackground());
        QVERIFY(!box.lblTitle->autoFillBackground());
        // Counting instead of merely searching also rejects a description that repeats the year.
        QCOMPARE(box.lblDescription->text().count(QStringLiteral("2026")), 1);

        QCOMPARE(box.picIcon->pos(), twips(240, 240));
        QCOMPARE(box.picIcon->size(), QSize(twipsToPx(540), twipsToPx(540)));
        QCOMPARE(box.picIcon->pixmap().size(), QSize(32, 32));
        QVERIFY(box.picIcon->autoFillBackground());
        QCOMPARE(
            box.picIcon->palette().color(QPalette::Window), palette::toQColor(palette::kWindowBackground));

        QCOMPARE(box.cmdOK->text(), QStringLiteral("OK"));
        QCOMPARE(box.cmdOK->geometry(), QRect(twips(1320, 1320), QSize(twipsToPx(1380), twipsToPx(345))));
        QVERIFY(box.cmdOK->isDefault());

        // Centred on the screen, not over the window that opened it.
        box.show();
        // The frame is known only once the window system has shown the window, so the position
        // must not be read before this wait ends.
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        const QPoint screenCentre = QGuiApplication::primaryScreen()->geometry().center();
        const QPoint centre = box.frameGeometry().center();
        // Two pixels of total offset are allowed for rounding: one pixel out on both axes gives 2
        // and passes, two on one axis and one on the other gives 3 and fails.
        QVERIFY2((centre - screenCentre).manhattanLength() <= 2,
            qPrintable(QStringLiteral("centre at %1,%2").arg(centre.x()).arg(centre.y())));
    }
}

// Key_Enter is the keypad key and Key_Return the main one; Qt reports them separately, so each has
// its own row.
void TestShell::aboutCloses_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("enter") << "enter";
    QTest::newRow("return") << "return";
    QTest::newRow("escape") << "escape";
    QTest::newRow("close box") << "close";
    QTest::newRow("ok click") << "click";
}

void TestShell::aboutCloses()
{
    QFETCH(QString, how);
    QString seen;
    bool watchdogFired = false;
    // showModal does not return until the box closes, so the action has to be queued first. A zero
    // timer fires once the modal event loop is running.
    QTimer::singleShot(0, this, [&] {
        auto *box = qobject_cast<frmAbout *>(QApplication::activeModalWidget());
        if (!box)
            return;
        // Stays empty when no about box was active as the timer fired, and the comparison after
        // showModal then fails.
        seen = box->lblVersion->text();
        if (how == QLatin1String("enter"))
            QTest::keyClick(box, Qt::Key_Enter);
        else if (how == QLatin1String("return"))
            QTest::keyClick(box, Qt::Key_Return);
        else if (how == QLatin1String("escape"))
            QTest::keyClick(box, Qt::Key_Escape);
        else if (how == QLatin1String("close"))
            box->close();
        else
            QTest::mouseClick(box->cmdOK, Qt::LeftButton);
    });
    // If the box stays open, end it so the test fails instead of hanging.
    QTimer::singleShot(3000, this, [&] {
        if (auto *box = qobject_cast<frmAbout *>(QApplication::activeModalWidget())) {
            watchdogFired = true;
            box->done(QDialog::Rejected);
        }
    });
    // Blocks until one of the two timers above, or the box itself, ends the modal loop.
    frmAbout::showModal(nullptr);
    QVERIFY(!watchdogFired);
    QCOMPARE(seen, versionText());
    QVERIFY(!QApplication::activeModalWidget());
}

// The window must equal the picture pixel for pixel at every resolution: 320x240 stays 320x240 at
// 120 dpi and does not grow to 400x300.
void TestShell::splashSize_data()
{
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<double>("dpi");
    QTest::addColumn<QSize>("window");

    QTest::newRow("320x240 at 96") << QSize(320, 240) << 96.0 << QSize(320, 240);
    QTest::newRow("320x240 at 120") << QSize(320, 240) << 120.0 << QSize(320, 240);
    QTest::newRow("odd sizes at 144") << QSize(333, 77) << 144.0 << QSize(333, 77);
    QTest::newRow("one pixel") << QSize(1, 1) << 96.0 << QSize(1, 1);
}

void TestShell::splashSize()
{
    QFETCH(QSize, picture);
    QFETCH(double, dpi);
    QFETCH(QSize, window);
    QCOMPARE(splashWindowSize(picture, dpi), window);
}

void TestShell::splash()
{
    Form2 splash;
    QCOMPARE(splash.picture().size(), QSize(320, 240));
    QCOMPARE(splash.size(), QSize(320, 240));
    const Qt::WindowFlags flags = splash.windowFlags();
    // The window type is a value spread over several bits that other types share, so it is masked
    // and compared whole; testing with & alone would also accept other types.
    QCOMPARE(flags & Qt::WindowType_Mask, Qt::SplashScreen);
    QVERIFY(flags & Qt::FramelessWindowHint);
    QVERIFY(!programIcon().isNull());
    // Compared as a list, so the order counts as well as the four sizes.
    QCOMPARE(
        programIcon().availableSizes(), (QList<QSize>{ { 16, 16 }, { 32, 32 }, { 48, 48 }, { 64, 64 } }));

    splash.showAndPaint();
    // No event loop turn comes between the two calls, so the splash has to be visible as soon as
    // showAndPaint returns.
    QVERIFY(splash.isVisible());
    QCOMPARE(splash.geometry().center(), QGuiApplication::primaryScreen()->geometry().center());

    // The picture is the whole window, unscaled from the top-left corner.
    const QImage shown = splash.grab().toImage().convertToFormat(QImage::Format_RGB32);
    // Both images are brought to one format first, so that only pixel colours can make them
    // differ.
    QCOMPARE(shown, splash.picture().convertToFormat(QImage::Format_RGB32));

    // Clicks and keys change nothing.
    QTest::mouseClick(&splash, Qt::LeftButton, {}, QPoint(160, 120));
    QTest::keyClick(&splash, Qt::Key_Escape);
    QTest::keyClick(&splash, Qt::Key_F4, Qt::AltModifier);
    QVERIFY(splash.isVisible());
    // Compares with the picture grabbed before the input, so a repaint that altered anything would
    // show.
    QCOMPARE(splash.grab().toImage().convertToFormat(QImage::Format_RGB32), shown);

    // Starts half a second before the 24 hour mark, at 86,399.5 s, so a hold longer than 500 ms
    // runs across it.
    InstantClock clock(HoldClock::time_point(24h - 500ms));
    const HoldClock::time_point before = clock.now();
    splash.unload(clock);
    // Strictly greater: a wait of exactly kSplashHold fails.
    QVERIFY(clock.now() - before > kSplashHold);
    QVERIFY(!splash.isVisible());
}

// The root row guards the join: a folder already ending in a slash must give "/velmorquin.txt",
// not "//velmorquin.txt".
void TestShell::helpPath_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("path");
    QTest::newRow("root") << "/"
                          << "/velmorquin.txt";
    QTest::newRow("folder") << "/opt/Velmorquin"
                            << "/opt/Velmorquin/velmorquin.txt";
}

void TestShell::helpPath()
{
    QFETCH(QString, folder);
    QFETCH(QString, path);
    QCOMPARE(helpFilePath(folder), path);
}

// Paths are relative to a temporary root whose bin folder plays the program folder. An empty
// opened column means that no file may be chosen.
void TestShell::helpChoice_data()
{
    QTest::addColumn<QStringList>("present");
    QTest::addColumn<QString>("opened");
    const QString beside = QStringLiteral("bin/velmorquin.txt");
    const QString installed = QStringLiteral("share/velmorquin/velmorquin.txt");
    QTest::newRow("beside") << QStringList{ beside } << beside;
    QTest::newRow("installed") << QStringList{ installed } << installed;
    // Both files exist here, and the one beside the program must win although it is created last.
    QTest::newRow("beside first") << QStringList{ installed, beside } << beside;
    // A help file directly under share does not count; it has to be in the velmorquin folder below
    // it.
    QTest::newRow("wrong share folder") << QStringList{ QStringLiteral("share/velmorquin.txt") } << QString();
    QTest::newRow("neither") << QStringList{} << QString();
}

void TestShell::helpChoice()
{
    QFETCH(QStringList, present);
    QFETCH(QString, opened);

    QTemporaryDir dir;
    const QDir root(dir.path());
    QVERIFY(root.mkpath(QStringLiteral("bin")));
    for (const QString &file : present) {
        // Creates the file's folder before writing: "share/velmorquin/velmorquin.txt" needs
        // "share/velmorquin". For a folder that already exists mkpath simply succeeds.
        QVERIFY(root.mkpath(QFileInfo(file).path()));
        writeAll(root.filePath(file), "help\n");
    }
    // Compared as text, so the installed file must come back without a "bin/.." step in its path.
    // The empty case is kept apart because joining an empty name to the root would name the root
    // folder itself.
    QCOMPARE(helpFileToOpen(root.filePath(QStringLiteral("bin"))),
        opened.isEmpty() ? QString() : root.filePath(opened));
}

void TestShell::helpMissing()
{
    QTemporaryDir dir;
    // A null result means that no opener was started; the user gets one message, without an icon,
    // unlike the exclamation shown when opening fails.
    QVERIFY(!showHelp(nullptr, dir.path()));
    QCOMPARE(m_dialogs->messages.size(), 1);
    QCOMPARE(m_dialogs->messages[0].title, applicationTitle());
    QCOMPARE(m_dialogs->messages[0].text, QStringLiteral("ヘルプファイルが見つかりません。"));
    QCOMPARE(m_dialogs->messages[0].icon, DialogBackend::Icon::None);
}

void TestShell::helpOpens_data()
{
    QTest::addColumn<QString>("folderName");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("uses");

    QTest::newRow("plain") << "program" << QByteArray("help\n") << 1;
    // The name holds a space, a semicolon, both quotes and a dollar sign, so it survives only if
    // the path reaches the opener as one argument with no shell in between.
    QTest::newRow("shell characters") << "a b;touch x'\"$" << QByteArray("help\n") << 1;
    // A help file of zero bytes still counts as present and must be opened.
    QTest::newRow("empty file") << "program" << QByteArray() << 1;
    QTest::newRow("twice") << "program" << QByteArray("help\n") << 2;
}

void TestShell::helpOpens()
{
    QFETCH(QString, folderName);
    QFETCH(QByteArray, content);
    QFETCH(int, uses);

    QTemporaryDir dir;
    const QDir root(dir.path());
    QVERIFY(
        root.mkpath(QStringLiteral("bin")) && root.mkpath(QStringLiteral("work")) && root.mkpath(folderName));
    // The closing "end" separates calls: two calls with one path each record path, end, path, end,
    // while one call with two paths would record path, path, end.
    const QString record = root.filePath(QStringLiteral("record"));
    // Each call appends its arguments, every one ended by a NUL byte.
    writeAll(root.filePath(QStringLiteral("bin/xdg-open")),
        "#!/bin/sh\nprintf '%s\\0' \"$@\" >> '" + record.toLocal8Bit() + "'\nprintf 'end\\0' >> '"
            + record.toLocal8Bit() + "'\n",
        QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("PATH", root.filePath(QStringLiteral("bin")).toLocal8Bit() + ':' + m_path);
    const QString folder = root.filePath(folderName);
    const QString helpFile = folder + QStringLiteral("/velmorquin.txt");
    writeAll(helpFile, content);

    // A shell that ran the folder name would leave a file in the working folder.
    const QString workFolder = root.filePath(QStringLiteral("work"));
    const QString previous = QDir::currentPath();
    QVERIFY(QDir::setCurrent(workFolder));
    QByteArray expected;
    for (int use = 0; use < uses; ++use) {
        // QPointer turns null when the process object is deleted, which is how the test learns
        // that the opener has finished.
        QPointer<QProcess> opener = showHelp(nullptr, folder);
        QVERIFY(opener);
        // Waiting inside the loop lets each run finish writing before the next starts, so the
        // record has a fixed order.
        QTRY_VERIFY(opener.isNull());
        // The NULs are added as single characters because a plain C string would be appended only
        // up to its first NUL.
        expected += helpFile.toLocal8Bit() + '\0' + "end" + '\0';
    }
    QDir::setCurrent(previous);

    QFile recorded(record);
    QVERIFY(recorded.open(QIODevice::ReadOnly));
    QCOMPARE(recorded.readAll(), expected);
    // Hidden entries are listed too, so a stray file cannot escape notice by a leading dot.
    QCOMPARE(
        QDir(workFolder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
    // Opening must leave nothing beside the help file either, such as a lock or a log.
    QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
        QStringList{ QStringLiteral("velmorquin.txt") });
    QCOMPARE(m_dialogs->messages.size(), 0);
}

// Three ways to fail: the opener exits with a non-zero code, it dies from a signal, or it cannot
// be started at all. An empty script means that no xdg-open is written.
void TestShell::helpFails_data()
{
    QTest::addColumn<QByteArray>("script");
    QTest::newRow("no handler") << QByteArray("#!/bin/sh\nexit 3\n");
    QTest::newRow("killed") << QByteArray("#!/bin/sh\nkill -9 $$\n");
    QTest::newRow("not on path") << QByteArray();
}

void TestShell::helpFails()
{
    QFETCH(QByteArray, script);

    QTemporaryDir dir;
    const QDir root(dir.path());
    QVERIFY(root.mkpath(QStringLiteral("bin")) && root.mkpath(QStringLiteral("program")));
    if (!script.isEmpty())
        writeAll(root.filePath(QStringLiteral("bin/xdg-open")), script,
            QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // The old PATH is left out here; otherwise the "not on path" row could find the system's own
    // xdg-open.
    qputenv("PATH", root.filePath(QStringLiteral("bin")).toLocal8Bit());
    const QString helpFile = root.filePath(QStringLiteral("program/velmorquin.txt"));
    writeAll(helpFile, "help\n");

    QPointer<QProcess> opener = showHelp(nullptr, root.filePath(QStringLiteral("program")));
    // Passes both when the pointer is null at once and when it becomes null later, so it does not
    // matter how soon the failure is noticed.
    QTRY_VERIFY(opener.isNull());
    // Exactly one message for each failure, so an error reported by two routes would fail here.
    QCOMPARE(m_dialogs->messages.size(), 1);
    const ScriptedDialogs::Message &message = m_dialogs->messages[0];
    QCOMPARE(message.title, applicationTitle());
    QVERIFY2(message.text.startsWith(QStringLiteral("ヘルプファイルを開けませんでした。\r")),
        qPrintable(message.text));
    // The message has to name the full path, so that the user can open the file by hand.
    QVERIFY2(message.text.contains(helpFile), qPrintable(message.text));
    QCOMPARE(message.icon, DialogBackend::Icon::Exclamation);
}

// Supplies main() with a QApplication, which the widgets need. The moc file is included below
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestShell)
#include "test_shell.moc"
