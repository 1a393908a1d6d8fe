// One whole run of the main window, as a user would go through it. Each step checks what
// it must leave; under the sanitizer build the leak checker then looks at everything the
// run allocated when the process ends.

#include "cli/batchexport.h"
#include "files/chartexport.h"
#include "files/datafile.h"
#include "files/messages.h"
#include "files/settingsfile.h"
#include "items/itemtable.h"
#include "items/leadingnumber.h"
#include "shell/dialogs.h"
#include "shell/form1.h"
#include "shell/frmabout.h"
#include "shell/splashhold.h"
#include "support/form1controls.h"
#include "support/instantclock.h"
#include "support/scripteddialogs.h"
#include "support/testfiles.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGroupBox>
#include <QImage>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>
#include <QTimer>

using namespace velmorquin;

namespace {

// Digits as key presses; Japanese as an input method commits it.
void type(QLineEdit *box, const QString &text)
{
    box->setFocus();
    box->selectAll();
    bool ascii = true;
    for (QChar c : text)
        ascii = ascii && c.unicode() < 0x80;
    if (ascii) {
        QTest::keyClicks(box, text);
        return;
    }
    QInputMethodEvent commit;
    commit.setCommitString(text);
    QApplication::sendEvent(box, &commit);
}

// The picture comes inside the window only in the wide chart view.
bool chartView(const Form1 &f)
{
    const Form1Controls ui(f);
    return ui.Picture1->geometry().right() < f.width() && !ui.Frame1->isEnabled()
        && ui.Command2->text() == Form1::backCaption();
}

bool inputView(const Form1 &f)
{
    const Form1Controls ui(f);
    return ui.Picture1->geometry().right() >= f.width() && ui.Frame1->isEnabled()
        && ui.Command2->text() == Form1::drawCaption();
}

} // namespace

class TestSession : public QObject
{
    Q_OBJECT

private slots:
    void fullSession();
};

void TestSession::fullSession()
{
    QTemporaryDir program;
    QTemporaryDir work;
    QVERIFY(program.isValid() && work.isValid());
    qputenv("XDG_CONFIG_HOME", work.filePath(QStringLiteral("config")).toLocal8Bit());
    ScriptedDialogs dialogs;

    Form1 f;
    const Form1Controls ui(f);
    InstantClock clock;
    f.Form_Load(program.path(), clock);
    QVERIFY(QTest::qWaitForWindowExposed(&f));
    QVERIFY(inputView(f));

    // Draw with values typed in, then go back.
    type(ui.Text8, QStringLiteral("年間のまとめ"));
    type(ui.Text3, QStringLiteral("本年"));
    for (int i = 1; i < kItemCount; ++i)
        type(ui.Text2[i], QString::number(leadingNumberValue(itemTarget(i)) * (0.8 + 0.05 * i)));
    QTest::mouseClick(ui.Command2, Qt::LeftButton);
    QVERIFY(chartView(f));
    QVERIFY(dialogs.messages.isEmpty());
    const QImage oneGraph = ui.Picture1->image().copy();
    QTest::mouseClick(ui.Command2, Qt::LeftButton);
    QVERIFY(inputView(f));

    // Graph 2 with an item beyond the chart's extent: the warning is answered and the
    // chart is drawn with both graphs.
    QTest::mouseClick(ui.Check2, Qt::LeftButton);
    QVERIFY(ui.Check2->isChecked());
    QVERIFY(ui.Text7[1]->isVisible());
    QCOMPARE(ui.Text7[1]->text(), itemTarget(1));
    type(ui.Text4, QStringLiteral("前年"));
    type(ui.Text7[2], QString::number(leadingNumberValue(itemTarget(2)) * 3));
    QTest::mouseClick(ui.Command2, Qt::LeftButton);
    QVERIFY(chartView(f));
    QCOMPARE(dialogs.messages.size(), 1);
    QVERIFY(dialogs.messages.first().text.startsWith(itemHeader(2)));
    QCOMPARE(dialogs.messages.first().icon, DialogBackend::Icon::Exclamation);
    QVERIFY(ui.Picture1->image() != oneGraph);
    dialogs.messages.clear();

    // The chart in every format the window writes.
    const auto chartFile = [&work](const char *suffix) {
        return work.filePath(QStringLiteral("chart.") + QLatin1String(suffix));
    };
    for (const ChartFormatRow &row : chartFormats()) {
        QAction *action = ui.saveAction(row.format);
        QVERIFY(action->isEnabled());
        const QString path = chartFile(row.suffix);
        dialogs.answers = { path };
        action->trigger();
        QVERIFY2(QFile::exists(path), qPrintable(path));
    }
    const QString bmp = chartFile("bmp");
    const QString png = chartFile("png");
    const QString svg = chartFile("svg");
    const QString pdf = chartFile("pdf");
    QVERIFY(dialogs.messages.isEmpty());
    const QImage shown = ui.Picture1->image().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(QImage(bmp).convertToFormat(QImage::Format_RGB32), shown);
    QCOMPARE(QImage(png).convertToFormat(QImage::Format_RGB32), shown);
    QVERIFY(readAll(svg).contains("<svg"));
    QVERIFY(readAll(pdf).startsWith("%PDF-"));

    // The data file: saved from the input view, loaded back over changed boxes.
    QTest::mouseClick(ui.Command2, Qt::LeftButton);
    QVERIFY(inputView(f));
    const QString data = work.filePath(QStringLiteral("herd.dat"));
    const QByteArray saved = encodeDataFile(f.inputs()).bytes;
    QVERIFY(!saved.isEmpty());
    dialogs.answers = { data };
    ui.mnuAveSave->trigger();
    QCOMPARE(dialogs.messages.size(), 1);
    QCOMPARE(dialogs.messages.first().text, dataFileSavedMessage());
    QCOMPARE(readAll(data), saved);
    dialogs.messages.clear();

    type(ui.Text8, QStringLiteral("別の題"));
    type(ui.Text2[3], QStringLiteral("1"));
    QTest::mouseClick(ui.Check2, Qt::LeftButton);
    QVERIFY(encodeDataFile(f.inputs()).bytes != saved);
    dialogs.answers = { data };
    ui.mnuAveOpen->trigger();
    QVERIFY(dialogs.messages.isEmpty());
    QCOMPARE(encodeDataFile(f.inputs()).bytes, saved);

    // The same file exported without a window gives the window's chart and warning.
    const QString exported = work.filePath(QStringLiteral("batch.bmp"));
    QString errors;
    QTextStream err(&errors);
    QCOMPARE(runBatchExport({ exported, { data }, std::nullopt, 1 }, err), 0);
    // The warning the window showed goes to standard error, naming the file.
    QVERIFY2(errors.contains(itemHeader(2)) && errors.contains(data), qPrintable(errors));
    QCOMPARE(readAll(exported), readAll(bmp));

    // The about box, closed by its OK button once it is the active modal window. One
    // that never becomes active is closed after a while so that the test fails, not hangs.
    QString aboutTitle;
    QTimer closer;
    QElapsedTimer waited;
    waited.start();
    connect(&closer, &QTimer::timeout, &f, [&] {
        if (auto *box = qobject_cast<frmAbout *>(QApplication::activeModalWidget())) {
            aboutTitle = box->windowTitle();
            QTest::mouseClick(box->cmdOK, Qt::LeftButton);
        } else if (waited.elapsed() > 10000) {
            for (QWidget *w : QApplication::topLevelWidgets()) {
                if (auto *box = qobject_cast<frmAbout *>(w))
                    box->reject();
            }
        }
    });
    closer.start(10);
    ui.mnuShowAbout->trigger();
    closer.stop();
    QCOMPARE(aboutTitle, QStringLiteral("ﾊﾞｰｼﾞｮﾝ情報"));
    QVERIFY(!QApplication::activeModalWidget());

    // Closing keeps the window's position beside the program.
    QVERIFY(f.close());
    QVERIFY(readSettingsFile(f.settingsFile()).has_value());
}

QTEST_MAIN(TestSession)
#include "test_session.moc"
