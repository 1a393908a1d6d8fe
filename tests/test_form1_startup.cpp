/*
 * Runs Form1 through start-up and close, and checks the window, its controls and the
 * velmorquin.ini file in a temporary program folder. Each test hands that folder and a clock to
 * Form_Load, so the splash hold takes no real time. Positions travel as text in twips from the
 * file, through Form_Load to a pixel position, and back to text on close. The tests share one
 * temporary configuration folder, named by XDG_CONFIG_HOME and emptied after each run, and a
 * dialog recorder renewed before each run.
 */
#include "app/appinfo.h"
#include "files/settingsfile.h"
#include "items/itemtable.h"
#include "items/twips.h"
#include "shell/dialogs.h"
#include "shell/form1.h"
#include "shell/form2.h"
#include "shell/primaryscreen.h"
#include "shell/splashhold.h"
#include "support/form1controls.h"
#include "support/instantclock.h"
#include "support/scripteddialogs.h"
#include "support/stderrcapture.h"
#include "support/testfiles.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

using namespace velmorquin;

namespace {

// Finds a Form2 on screen by scanning the application's top-level widgets, and gives null when
// there is none. The scan also meets hidden windows, hence the isVisible test.
Form2 *visibleSplash()
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (auto *splash = qobject_cast<Form2 *>(w); splash && splash->isVisible())
            return splash;
    }
    return nullptr;
}

// Passes the hold at once, and looks at the screen while the hold is on.
class WatchingClock final : public HoldClock
{
public:
    // The form must outlive the clock, which keeps a plain pointer to it.
    explicit WatchingClock(const Form1 *form)
        : m_form(form)
    { }

    time_point now() override { return m_now; }
    // Samples both windows at the moment Form_Load asks to wait, then jumps the time to the
    // deadline instead of sleeping. The max keeps the time from running backwards if the deadline
    // has already passed.
    void sleepUntil(time_point deadline) override
    {
        splashDuringHold = visibleSplash() != nullptr;
        mainHiddenDuringHold = !m_form->isVisible();
        m_now = std::max(m_now, deadline);
    }

    // Both flags start false, so a start-up that skips the hold fails the checks too.
    bool splashDuringHold = false;
    bool mainHiddenDuringHold = false;

private:
    const Form1 *m_form;
    time_point m_now{};
};

// Gives the pixel position for a place in twips, at the primary screen's own resolution. A twip is
// 1/1440 inch, so at 96 dpi 15 twips make one pixel and (1200, 900) becomes (80, 60).
QPoint twipsPoint(int left, int top)
{
    const double dpi = QGuiApplication::primaryScreen()->logicalDotsPerInch();
    return QPoint(twipsToPx(left, dpi), twipsToPx(top, dpi));
}

} // namespace

// Qt Test runs the private slots in the order they are declared, and calls a slot again for each
// row of its _data partner. init and cleanup surround each of those rows, not just each test
// function.
class TestForm1Startup : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void restorePosition_data();
    void restorePosition();
    void closeWrites_data();
    void closeWrites();
    void closeWithUnwritableFolder();
    // Last: when another window is made after the whole start-up sequence in the same
    // process, the GCC 12 LeakSanitizer's exit-time scan crashes in its own tracer on a
    // garbled thread-local record (not a leak), and the sanitizer run would fail.
    void startup();

private:
    QTemporaryDir m_config;
    // Optional so that init can build a new recorder for each run, leaving no messages from the
    // one before.
    std::optional<ScriptedDialogs> m_dialogs;
    InstantClock m_clock;
};

void TestForm1Startup::initTestCase()
{
    // The per-user fallback goes here, not into the shared test home.
    QVERIFY(m_config.isValid());
    // Must be set before a form looks for its settings, which is why it happens ahead of the first
    // test.
    qputenv("XDG_CONFIG_HOME", m_config.path().toLocal8Bit());
}

void TestForm1Startup::init()
{
    m_dialogs.emplace();
}

void TestForm1Startup::cleanup()
{
    m_dialogs.reset();
    // Removes what a run left in the fallback folder, so that a stored position cannot reach the
    // next run. The folder is then made again at the same path, because XDG_CONFIG_HOME still
    // names it.
    QDir(m_config.path()).removeRecursively();
    QDir().mkpath(m_config.path());
}

void TestForm1Startup::startup()
{
    QTemporaryDir program;
    Form1 form;
    const Form1Controls formUi(form);
    WatchingClock clock(&form);
    // The clock has filled in its flags by the time this returns, so they can be checked straight
    // after.
    form.Form_Load(program.path(), clock);

    QVERIFY(clock.splashDuringHold);
    QVERIFY(clock.mainHiddenDuringHold);
    QVERIFY(!visibleSplash());
    // Stricter than the check before it: a splash that was merely hidden would still be listed
    // here.
    for (QWidget *w : QApplication::topLevelWidgets())
        QVERIFY2(!qobject_cast<Form2 *>(w), "the splash is kept after start-up");

    QVERIFY(form.isVisible());
    QCOMPARE(form.windowTitle(), QStringLiteral("Velmorquin(年間管理情報)"));
    QCOMPARE(form.settingsFile(), program.filePath(QStringLiteral("velmorquin.ini")));
    for (int i = 0; i < kItemCount; ++i)
        QCOMPARE(formUi.Text2[i]->text(), formUi.Text1[i]->text());
    QCOMPARE(formUi.Text2[0]->text(), itemTarget(0));
    QCOMPARE(formUi.Text8->text(), QStringLiteral("年間管理情報"));
    QVERIFY(formUi.Text3->text().isEmpty());
    QVERIFY(!formUi.Check2->isChecked());
    QVERIFY(formUi.Option1->isChecked());
    QVERIFY(formUi.Option3->isChecked());
    // The graph 2 boxes too, which the controls above do not show.
    QCOMPARE(form.inputs(), startupInputs());
    QCOMPARE(form.chartInputs().itemHeaders, buildItemHeaders());
    QCOMPARE(formUi.Command2->text(), Form1::drawCaption());
    QVERIFY(!form.windowIcon().isNull());
    QVERIFY(!QApplication::windowIcon().isNull());
    // Reading the settings file leaves it as it was; only a close writes it.
    QVERIFY(!QFile::exists(form.settingsFile()));
}

void TestForm1Startup::restorePosition_data()
{
    QTest::addColumn<QByteArray>("settings");
    QTest::addColumn<bool>("defaultPlace");
    QTest::addColumn<QPoint>("expected");

    // The limits come from the real screen, so the edge rows hold whatever its size.
    const QSizeF screen = primaryScreenTwips();
    const int w = int(screen.width());
    const int h = int(screen.height());
    const auto file = [](int left, int top) {
        return QByteArray("[Left],[Top]\r\n") + QByteArray::number(left) + ',' + QByteArray::number(top)
            + "\r\n";
    };

    // Each axis is judged alone. A value from 0 up to and including the screen size is kept, and
    // one outside that range becomes 0 while the other axis stands. With left at w + 15 and top at
    // 900, the window goes to (0, 900).
    QTest::newRow("stored") << file(1200, 900) << false << twipsPoint(1200, 900);
    QTest::newRow("both negative") << file(-60, -60) << false << twipsPoint(0, 0);
    QTest::newRow("left beyond width") << file(w + 15, 900) << false << twipsPoint(0, 900);
    QTest::newRow("left at width") << file(w, 900) << false << twipsPoint(w, 900);
    QTest::newRow("top at height") << file(1200, h) << false << twipsPoint(1200, h);
    QTest::newRow("top beyond height") << file(1200, h + 15) << false << twipsPoint(1200, 0);
    QTest::newRow("negative top only") << file(1200, -15) << false << twipsPoint(1200, 0);
    // The first line is skipped whatever it holds, and lines after the second are ignored, so this
    // gives 1500 and 750.
    QTest::newRow("any first line") << QByteArray("\r\n1500,750\r\nmore\r\n") << false
                                    << twipsPoint(1500, 750);
    // Too large for an int, yet still a number, so it counts as beyond the screen and not as
    // unreadable.
    QTest::newRow("left far beyond") << QByteArray("[Left],[Top]\r\n1E+30,900\r\n") << false
                                     << twipsPoint(0, 900);
    // 1E+39 is over the single-precision limit of about 3.4E+38, and still only the top falls back
    // to 0.
    QTest::newRow("top beyond single")
        << QByteArray("[Left],[Top]\r\n1200,1E+39\r\n") << false << twipsPoint(1200, 0);
    QTest::newRow("not a number") << QByteArray("[Left],[Top]\r\nleft,top\r\n") << true << QPoint();
    // One unreadable value discards the pair: the good left of 1200 is not used by itself.
    QTest::newRow("left number, top not") << QByteArray("[Left],[Top]\r\n1200,top\r\n") << true << QPoint();
    QTest::newRow("one line only") << QByteArray("[Left],[Top]\r\n") << true << QPoint();
    // Empty contents tell restorePosition to write no file at all.
    QTest::newRow("no file") << QByteArray() << true << QPoint();
}

void TestForm1Startup::restorePosition()
{
    QFETCH(QByteArray, settings);
    QFETCH(bool, defaultPlace);
    QFETCH(QPoint, expected);

    QTemporaryDir program;
    const QString ini = program.filePath(QStringLiteral("velmorquin.ini"));
    if (!settings.isEmpty())
        writeAll(ini, settings);

    // The default place is measured from a window shown without Form_Load, since it is not a fixed
    // number. The empty point in the row is just a filler.
    if (defaultPlace) {
        Form1 fresh;
        fresh.show();
        expected = fresh.pos();
    }

    Form1 form;
    form.Form_Load(program.path(), m_clock);
    QVERIFY(form.isVisible());
    QCOMPARE(form.pos(), expected);
    // Loading must neither create the file nor change a byte of it.
    QCOMPARE(QFile::exists(ini), !settings.isEmpty());
    if (!settings.isEmpty())
        QCOMPARE(readAll(ini), settings);
    QVERIFY(m_dialogs->messages.isEmpty());
}

void TestForm1Startup::closeWrites_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<QByteArray>("before");

    QTest::newRow("close box") << "close" << QByteArray();
    QTest::newRow("exit command") << "exit" << QByteArray();
    QTest::newRow("minimised") << "minimised" << QByteArray();
    QTest::newRow("chart view") << "chart" << QByteArray();
    // The old contents are longer than the new, so a third line left behind would show in the
    // comparison.
    QTest::newRow("old file replaced") << "close" << QByteArray("old\r\n3000,3000\r\nthird line\r\n");
}

void TestForm1Startup::closeWrites()
{
    QFETCH(QString, how);
    QFETCH(QByteArray, before);

    QTemporaryDir program;
    const QString ini = program.filePath(QStringLiteral("velmorquin.ini"));
    if (!before.isEmpty())
        writeAll(ini, before);

    // Both numbers are multiples of 15, so at 96 dpi they fall on whole pixels and turn back into
    // exactly 1200 and 900 when written.
    const QPoint where = twipsPoint(1200, 900);
    {
        Form1 form;
        const Form1Controls formUi(form);
        form.Form_Load(program.path(), m_clock);
        form.move(where);
        QCOMPARE(form.pos(), where);

        if (how == QLatin1String("minimised")) {
            form.setWindowState(Qt::WindowMinimized);
            QVERIFY(form.isMinimized());
        } else if (how == QLatin1String("chart")) {
            formUi.Command2->click();
            QCOMPARE(formUi.Command2->text(), Form1::backCaption());
        }

        // The menu action returns nothing, unlike close(), so the visibility check below is what
        // proves that this way closes the window.
        if (how == QLatin1String("exit"))
            formUi.mnuExit->trigger();
        else
            QVERIFY(form.close());

        QVERIFY(!form.isVisible());
        QVERIFY(!form.isMinimized());
        // The same text is expected for each row, so a minimised window must store its normal
        // place, and the chart view must not alter it.
        QCOMPARE(readAll(ini), QByteArray("[Left],[Top]\r\n1200,900\r\n"));
    }

    // The next start is at the same place, in the input view.
    Form1 next;
    const Form1Controls nextUi(next);
    next.Form_Load(program.path(), m_clock);
    QCOMPARE(next.pos(), where);
    QCOMPARE(nextUi.Command2->text(), Form1::drawCaption());
    QCOMPARE(next.windowWidthTwips(), int(next.layoutWidths().intFormWidth));
    QVERIFY(m_dialogs->messages.isEmpty());
}

void TestForm1Startup::closeWithUnwritableFolder()
{
    // A folder below a plain file cannot be written, not even by root.
    QTemporaryDir dir;
    const QString plain = dir.filePath(QStringLiteral("plain"));
    const QString program = unwritablePath(plain, QStringLiteral("program"), "x");

    Form1 form;
    form.Form_Load(program, m_clock);
    form.move(twipsPoint(600, 300));
    const QString fallback = settingsLocations(program).fallback;
    QVERIFY(fallback.startsWith(m_config.path()));

    QVERIFY(form.close());
    QVERIFY(!form.isVisible());
    // The program folder refuses the file, so the position lands in the per-user fallback instead.
    QCOMPARE(readAll(fallback), QByteArray("[Left],[Top]\r\n600,300\r\n"));

    // With the fallback out of reach as well, the close still goes on and says so once.
    qputenv("XDG_CONFIG_HOME", (plain + QStringLiteral("/config")).toLocal8Bit());
    Form1 second;
    second.Form_Load(program, m_clock);
    // Capturing starts after loading, so the count covers the close alone.
    StderrCapture err;
    QVERIFY(second.close());
    QVERIFY(!second.isVisible());
    const QString said = QString::fromUtf8(err.text());
    QCOMPARE(said.count(QStringLiteral("ウィンドウの位置を保存できませんでした")), 1);
    qputenv("XDG_CONFIG_HOME", m_config.path().toLocal8Bit());
}

// Supplies a main that creates the QApplication the widgets need. The moc include follows because
// the Q_OBJECT class is defined in this source file, not in a header.
QTEST_MAIN(TestForm1Startup)
#include "test_form1_startup.moc"
