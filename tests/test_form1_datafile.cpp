/*
 * Drives the form's save and load menu commands with scripted dialogs and checks what ends up in
 * the boxes, on disk and in the messages. A test queues the path the file dialog is to return in
 * m_dialogs->answers, triggers the menu action, and then reads the dialogs recorded, the controls
 * and the file's bytes. Before a load the boxes are usually filled with values the file does not
 * hold, so a control that was skipped, or changed by a load that failed, shows up. Rows share one
 * temporary folder but not a form: init builds dialogs, form and control lookup in that order, and
 * cleanup drops them in reverse and clears the folder.
 */
#include "files/chartexport.h"
#include "files/cp932.h"
#include "files/datafile.h"
#include "files/messages.h"
#include "items/itemtable.h"
#include "shell/dialogs.h"
#include "shell/form1.h"
#include "support/datafiles.h"
#include "support/form1controls.h"
#include "support/form1fixture.h"
#include "support/scripteddialogs.h"
#include "support/testfiles.h"
#include "testconfig.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <memory>
#include <optional>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

using namespace velmorquin;

// QTest stores column values in a QVariant, so a type used in addColumn and QFETCH must be
// declared here, outside any namespace.
Q_DECLARE_METATYPE(velmorquin::DataFileContent)
Q_DECLARE_METATYPE(velmorquin::DialogBackend::Icon)

namespace {

using Icon = DialogBackend::Icon;

// Different from `c` in every control, so that a load has to set each one.
DataFileContent unlike(const DataFileContent &c)
{
    // The flags are inverted, but the texts are fixed: a content that already holds 別の値 or 999
    // somewhere would not differ there.
    DataFileContent o;
    o.dataSets[1].on = !c.dataSets[1].on;
    o.title = o.dataSets[0].legend = o.dataSets[1].legend = QStringLiteral("別の値");
    o.valueLabels = !c.valueLabels;
    o.itemLabels = !c.itemLabels;
    o.dataSets[0].values.fill(QStringLiteral("999"));
    o.dataSets[1].values.fill(QStringLiteral("999"));
    return o;
}

// Fills the boxes directly, without going through a load, so that a test can set up a state that
// does not depend on the code it checks.
void setControls(Form1 &f, const DataFileContent &c)
{
    const Form1Controls ui(f);
    // Shown before the texts go in, so that no box is filled with a target afterwards.
    ui.Check2->setChecked(true);
    ui.Text8->setText(c.title);
    ui.Text3->setText(c.dataSets[0].legend);
    ui.Text4->setText(c.dataSets[1].legend);
    (c.valueLabels ? ui.Option1 : ui.Option2)->setChecked(true);
    (c.itemLabels ? ui.Option3 : ui.Option4)->setChecked(true);
    for (int i = 0; i < kItemCount; ++i) {
        ui.Text2[i]->setText(c.dataSets[0].values[i]);
        ui.Text7[i]->setText(c.dataSets[1].values[i]);
    }
    // The tick gets its final state last. With graph 2 off this hides its boxes again but leaves
    // the texts just put in them.
    ui.Check2->setChecked(c.dataSets[1].on);
}

// Everything the input view shows or hides, hidden graph 2 texts included.
QStringList controlState(const Form1 &f)
{
    // Builds a flat list that two calls can compare in one QCOMPARE: three texts, five button
    // states, three entries an item, then graph 2's legend state.
    const Form1Controls ui(f);
    QStringList s{ ui.Text8->text(), ui.Text3->text(), ui.Text4->text() };
    const QList<const QAbstractButton *> buttons{ ui.Check2, ui.Option1, ui.Option2, ui.Option3, ui.Option4 };
    for (const QAbstractButton *b : buttons)
        s.append(b->isChecked() ? QStringLiteral("on") : QStringLiteral("off"));
    // isHidden reports what was set on the box itself, whereas isVisible would also be false
    // whenever the window around it is not shown.
    for (int i = 0; i < kItemCount; ++i)
        s << ui.Text2[i]->text() << ui.Text7[i]->text()
          << (ui.Text7[i]->isHidden() ? QStringLiteral("hidden") : QStringLiteral("shown"));
    s << (ui.Text4->isHidden() ? QStringLiteral("hidden") : QStringLiteral("shown"));
    return s;
}

// A QCOMPARE that fails in here returns from this helper alone; the test is marked as failed, but
// its remaining lines still run.
void compareControls(const Form1 &f, const DataFileContent &expected)
{
    const Form1Controls ui(f);
    QCOMPARE(ui.Check2->isChecked(), expected.dataSets[1].on);
    QCOMPARE(ui.Text8->text(), expected.title);
    QCOMPARE(ui.Text3->text(), expected.dataSets[0].legend);
    QCOMPARE(ui.Option1->isChecked(), expected.valueLabels);
    // Both buttons of a pair are checked, so a load that set one without clearing the other would
    // be noticed.
    QCOMPARE(ui.Option2->isChecked(), !expected.valueLabels);
    QCOMPARE(ui.Option3->isChecked(), expected.itemLabels);
    QCOMPARE(ui.Option4->isChecked(), !expected.itemLabels);
    for (int i = 0; i < kItemCount; ++i) {
        QCOMPARE(ui.Text2[i]->text(), expected.dataSets[0].values[i]);
        QCOMPARE(ui.Text7[i]->isHidden(), !expected.dataSets[1].on);
    }
    QCOMPARE(ui.Text4->isHidden(), !expected.dataSets[1].on);
    QCOMPARE(ui.Label12->isHidden(), !expected.dataSets[1].on);
    // With graph 2 off its texts are not compared, because a load of such a file leaves what the
    // hidden boxes held, as graph2OffFileUnchecks shows.
    if (expected.dataSets[1].on) {
        QCOMPARE(ui.Text4->text(), expected.dataSets[1].legend);
        for (int i = 0; i < kItemCount; ++i)
            QCOMPARE(ui.Text7[i]->text(), expected.dataSets[1].values[i]);
    }
}

DataFileStatus status(DataFileStatus::Code code, DataFileBox box = {}, char32_t c = 0, int line = 0)
{
    DataFileStatus s;
    s.code = code;
    s.box = box;
    s.character = c;
    s.line = line;
    return s;
}

bool isCharacterDevice(const QString &path)
{
    struct stat st
    {
    };
    // A path that cannot be examined counts as no device. stat follows symbolic links, so a link
    // to a device answers true as well.
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 && S_ISCHR(st.st_mode);
}

} // namespace

// QTest finds the tests through the private slots. A slot ending in _data fills the table for the
// slot of the same name, and init and cleanup run around each row of it.
class TestForm1DataFile : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void roundTrip_data();
    void roundTrip();
    void saveChecks_data();
    void saveChecks();
    void cancel_data();
    void cancel();
    void loadFailsChangesNothing_data();
    void loadFailsChangesNothing();
    void nodesRefusedAtOnce_data();
    void nodesRefusedAtOnce();
    void graph2OffFileUnchecks();
    void utf8FileLoadsAndSavesAsCp932_data();
    void utf8FileLoadsAndSavesAsCp932();
    void longLegendKeptWhole();
    void loadedTextsKeptWhole_data();
    void loadedTextsKeptWhole();
    void saveFails_data();
    void saveFails();

private:
    QString path(const QString &name) const { return m_dir.filePath(name); }
    // Opens the start-up inputs from a file of that name through the dialog, so that the
    // window holds it as the data file last chosen; the dialogs it took are forgotten.
    QString chooseDataFile(const QString &name);

    // Optional, so that a row can start with empty records and the object can be ended at a chosen
    // moment, after the form is gone.
    std::optional<ScriptedDialogs> m_dialogs;
    // Made once for the whole run. The _data functions are called before init, so they can build
    // paths from it while there is no form yet.
    QTemporaryDir m_dir;
    std::unique_ptr<Form1> m_form;
    // Looked up from *m_form, so it has to be made after the form and dropped before it.
    std::unique_ptr<Form1Controls> m_ui;
};

void TestForm1DataFile::init()
{
    QVERIFY(m_dir.isValid());
    // The scripted dialogs come first, so they are in place for the whole life of the form.
    m_dialogs.emplace();
    m_form = std::make_unique<Form1>();
    m_ui = std::make_unique<Form1Controls>(*m_form);
    prepareInputView(*m_form);
}

void TestForm1DataFile::cleanup()
{
    // Reverse order of init: the lookup goes before the form it was built from, and the form
    // before the dialogs it uses.
    m_ui.reset();
    m_form.reset();
    m_dialogs.reset();
    // QDir::exists holds for folders alone, so a folder is removed with its contents and other
    // entries as files. Tests such as saveFails compare folder listings, so leftovers of an
    // earlier row would disturb them.
    for (const QString &name : QDir(m_dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries))
        QDir(path(name)).exists() ? void(QDir(path(name)).removeRecursively())
                                  : void(QFile::remove(path(name)));
}

QString TestForm1DataFile::chooseDataFile(const QString &name)
{
    const QString file = path(name);
    // The load has to succeed, so the bytes are those of the start-up fixture, whatever name the
    // test asks for.
    writeAll(file, fixture("datafile-startup.dat"));
    m_dialogs->answers = { file };
    m_ui->mnuAveOpen->trigger();
    // The records are emptied so that the caller can expect exact counts for its own action, such
    // as one message and one file dialog.
    m_dialogs->messages.clear();
    m_dialogs->fileDialogs.clear();
    return file;
}

void TestForm1DataFile::roundTrip_data()
{
    QTest::addColumn<DataFileContent>("typed");
    QTest::addColumn<DataFileContent>("loaded");
    QTest::addColumn<QByteArray>("bytes"); // the exact file, where it is known

    // The one row whose bytes are compared: what is typed equals the fixture's content, so saving
    // must reproduce the fixture exactly.
    QTest::newRow("start-up") << startupInputs() << startupInputs() << fixture("datafile-startup.dat");

    DataFileContent c;
    c.dataSets[1].on = true;
    // The title opens with a quote, holds a comma and ends in a blank, each of which a
    // comma-separated reader could strip or split on. A value that opens with a quote is another
    // matter: saveChecks has one refused.
    c.title = QStringLiteral("\"髙橋\"牧場, ①号舎 ");
    c.dataSets[0].legend = QStringLiteral("ﾊﾝｶｸ ｶﾅ,");
    c.dataSets[1].legend = QStringLiteral(" 前年\"比較\"");
    c.valueLabels = false;
    // Item 0 is empty, which saving accepts. Blanks before and after, a value of a single blank
    // and a quote inside a value all have to come back unchanged.
    c.dataSets[0].values = { QString(), QStringLiteral("1,5"), QStringLiteral(" 7"), QStringLiteral("6\"0"),
        QStringLiteral("ｶﾀｶﾅ"), QStringLiteral(" "), QStringLiteral("420日"), QStringLiteral("1.8回 ") };
    c.dataSets[1].values
        = { QString(), QStringLiteral("170,5"), QStringLiteral("  62"), QStringLiteral("401  "),
              QStringLiteral("２５"), QStringLiteral("120"), QStringLiteral("2.1"), QStringLiteral("90日") };
    QTest::newRow("japanese, kana, commas, quotes, blanks") << c << c << QByteArray();

    // Code page 932 has one code, 81 60, for the wave dash. U+301C is typed and saved as that
    // code, and reading gives U+FF5E, so the content loaded differs from the content typed in
    // these three texts.
    c = startupInputs();
    c.itemLabels = false;
    c.title = QStringLiteral("4月〜3月");
    c.dataSets[0].legend = QStringLiteral("〜");
    c.dataSets[0].values[7] = QStringLiteral("80〜");
    DataFileContent back = c;
    back.title = QStringLiteral("4月～3月");
    back.dataSets[0].legend = QStringLiteral("～");
    back.dataSets[0].values[7] = QStringLiteral("80～");
    QTest::newRow("wave dash") << c << back << QByteArray();
}

void TestForm1DataFile::roundTrip()
{
    QFETCH(DataFileContent, typed);
    QFETCH(DataFileContent, loaded);
    QFETCH(QByteArray, bytes);

    Form1 &f = *m_form;
    const Form1Controls &ui = *m_ui;
    // The name holds Japanese characters and a blank, so the path itself is tested on its way
    // through the dialog and the file system.
    const QString file = path(QStringLiteral("牛群 2024.dat"));
    setControls(f, typed);
    m_dialogs->answers = { file };
    ui.mnuAveSave->trigger();
    QCOMPARE(f.dataFile(), file);
    // The path is kept by dataFile(), while the common dialog's own FileName is empty again after
    // the command.
    QVERIFY(f.commonDialog().FileName.isEmpty());
    if (!bytes.isEmpty())
        QCOMPARE(readAll(file), bytes);

    // Without this the boxes would still hold what was typed, and a load that did nothing would
    // pass the comparison.
    setControls(f, unlike(typed));
    m_dialogs->answers = { file };
    ui.mnuAveOpen->trigger();
    compareControls(f, loaded);
    QCOMPARE(f.dataFile(), file);
    QVERIFY(f.commonDialog().FileName.isEmpty());

    // Two commands, one message: the save reports success and the load is silent.
    QCOMPARE(m_dialogs->messages.size(), 1);
    QCOMPARE(m_dialogs->messages[0].text, dataFileSavedMessage());
    QCOMPARE(m_dialogs->messages[0].icon, Icon::None);
    QCOMPARE(m_dialogs->fileDialogs.size(), 2);
    for (const ScriptedDialogs::FileDialog &d : m_dialogs->fileDialogs) {
        QCOMPARE(d.filter,
            QStringLiteral("All Files(*.*)|*.*|Data Files(*.dat)|*.dat|Output Files(*.out)|*.out|"
                           "Control FIles(*.ctl)|*.ctl"));
        QCOMPARE(d.filterIndex, 1);
    }
    // The save dialog suggests the typed title as the name; the open dialog none.
    QCOMPARE(
        m_dialogs->fileDialogs[0].fileName, suggestedFileName(typed.title, QString(), QStringLiteral("dat")));
    // Keeps the comparison above from passing on two empty names.
    QVERIFY(!m_dialogs->fileDialogs[0].fileName.isEmpty());
    QCOMPARE(m_dialogs->fileDialogs[1].fileName, QString());
    QVERIFY(m_dialogs->fileDialogs[0].save);
    QVERIFY(!m_dialogs->fileDialogs[1].save);
}

void TestForm1DataFile::saveChecks_data()
{
    // The box is given by its object name, graph2 is the state of the tick when saving, and
    // message is the text of the one message expected.
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("graph2");
    QTest::addColumn<QString>("message");
    QTest::addColumn<Icon>("icon");

    using Code = DataFileStatus::Code;
    const QString incomplete = dataFileIncompleteMessage();
    const QString saved = dataFileSavedMessage();
    QTest::newRow("item 3 empty") << "Text2_3" << QString() << false << incomplete << Icon::None;
    QTest::newRow("graph 2 item 7 empty") << "Text7_7" << QString() << true << incomplete << Icon::None;
    // The same empty box as in the row before, with graph 2 off: its values are then not checked,
    // and the save goes through.
    QTest::newRow("graph 2 item 7 empty, off") << "Text7_7" << QString() << false << saved << Icon::None;
    // Item 0 is the exception among graph 1's values, since the row for item 3 is refused when
    // empty.
    QTest::newRow("only item 0 empty") << "Text2_0" << QString() << false << saved << Icon::None;
    // The cow is one character, U+1F404, though it takes two code units in a QString. The status
    // must name the whole character, not half of the pair.
    QTest::newRow("emoji in title") << "Text8" << QStringLiteral("牛🐄") << false
                                    << status(Code::CannotEncode, { DataFileField::Title }, U'🐄').message()
                                    << Icon::Exclamation;
    QTest::newRow("emoji in graph 2 item 4")
        << "Text7_4" << QStringLiteral("😀") << true
        << status(Code::CannotEncode, { DataFileField::Value2, 4 }, U'😀').message() << Icon::Exclamation;
    // Code page 932 has no code for this character either, but with graph 2 off its legend does
    // not stop the save.
    QTest::newRow("emoji in graph 2 legend, off")
        << "Text4" << QStringLiteral("🐄") << false << saved << Icon::None;
    QTest::newRow("quoted with comma")
        << "Text2_5" << QStringLiteral("\"1,5\"") << false
        << status(Code::QuoteAtStart, { DataFileField::Value1, 5 }).message() << Icon::Exclamation;
    QTest::newRow("line break in title")
        << "Text8" << QStringLiteral("上\n下") << false
        << status(Code::LineBreak, { DataFileField::Title }).message() << Icon::Exclamation;
}

void TestForm1DataFile::saveChecks()
{
    QFETCH(QString, box);
    QFETCH(QString, text);
    QFETCH(bool, graph2);
    QFETCH(QString, message);
    QFETCH(Icon, icon);

    Form1 &f = *m_form;
    const Form1Controls &ui = *m_ui;
    // An earlier choice gives the refused rows something to keep: dataFile() must still name this
    // file afterwards.
    const QString earlier = chooseDataFile(QStringLiteral("earlier.dat"));
    QCOMPARE(f.dataFile(), earlier);
    // Graph 2 is switched on before its box is written to and gets the row's state afterwards, the
    // same order as in setControls.
    ui.Check2->setChecked(true);
    auto *edit = f.findChild<QLineEdit *>(box);
    QVERIFY(edit);
    edit->setText(text);
    ui.Check2->setChecked(graph2);

    const QString file = path(QStringLiteral("herd.dat"));
    m_dialogs->answers = { file };
    ui.mnuAveSave->trigger();

    // Whether the save went through is told by the message expected, so the table needs no column
    // of its own for it.
    const bool accepted = message == dataFileSavedMessage();
    QCOMPARE(m_dialogs->messages.size(), 1);
    QCOMPARE(m_dialogs->messages[0].text, message);
    QCOMPARE(m_dialogs->messages[0].icon, icon);
    // A refused save shows no file dialog at all, which means the boxes are checked before the
    // user is asked for a name.
    QCOMPARE(m_dialogs->fileDialogs.size(), accepted ? 1 : 0);
    QCOMPARE(QFile::exists(file), accepted);
    QCOMPARE(f.dataFile(), accepted ? file : earlier);
}

void TestForm1DataFile::cancel_data()
{
    QTest::addColumn<bool>("save");
    QTest::newRow("load") << false;
    QTest::newRow("save") << true;
}

void TestForm1DataFile::cancel()
{
    QFETCH(bool, save);

    Form1 &f = *m_form;
    const Form1Controls &ui = *m_ui;
    // A file that loading would take and saving would replace, were the dialog not cancelled.
    QCOMPARE(f.dataFile(), chooseDataFile(QStringLiteral("herd.dat")));
    // The boxes differ from herd.dat, so a load or a save carried out in spite of the cancel would
    // change the boxes or the file.
    setControls(f, unlike(startupInputs()));
    const QStringList before = controlState(f);

    (save ? ui.mnuAveSave : ui.mnuAveOpen)->trigger();

    // No answer is queued here, and the one chooseDataFile queued has been used, so this dialog
    // ends as cancelled.
    QCOMPARE(m_dialogs->fileDialogs.size(), 1);
    QCOMPARE(m_dialogs->fileDialogs[0].save, save);
    QVERIFY(m_dialogs->messages.isEmpty());
    QCOMPARE(controlState(f), before);
    // Cancelling also drops the earlier choice: herd.dat was the chosen data file before, and now
    // there is none.
    QVERIFY(f.dataFile().isEmpty());
    QVERIFY(f.commonDialog().FileName.isEmpty());
    QCOMPARE(readAll(path(QStringLiteral("herd.dat"))), fixture("datafile-startup.dat"));
}

void TestForm1DataFile::loadFailsChangesNothing_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("exists");
    QTest::addColumn<QString>("reason");

    using Code = DataFileStatus::Code;
    const QByteArray graph2 = fixture("datafile-graph2.dat");
    QTest::newRow("ends after line 20")
        << firstLines(graph2, 20) << true << status(Code::Truncated, {}, 0, 21).message();
    QTest::newRow("bad byte in title")
        << withLine(graph2, 6, "\x85\x40") << true << status(Code::InvalidBytes, {}, 0, 6).message();
    QTest::newRow("bad byte in last value")
        << withLine(graph2, 46, "9\x85\x40") << true << status(Code::InvalidBytes, {}, 0, 46).message();
    QTest::newRow("missing file")
        << QByteArray() << false
        << QStringLiteral("ファイル「%1」を開けませんでした。").arg(path(QStringLiteral("broken.dat")));
}

void TestForm1DataFile::loadFailsChangesNothing()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, exists);
    QFETCH(QString, reason);

    Form1 &f = *m_form;
    const Form1Controls &ui = *m_ui;
    const QString file = path(QStringLiteral("broken.dat"));
    if (exists)
        writeAll(file, bytes);
    // Unlike the file in every control, graph 2 included, so a partial load would show.
    setControls(f, unlike(startupInputs()));
    // unlike() has just ticked graph 2, because the start-up inputs have it off. The broken files
    // have it on, so unticked is the state that differs from them.
    ui.Check2->setChecked(false);
    const QStringList before = controlState(f);

    m_dialogs->answers = { file };
    ui.mnuAveOpen->trigger();

    QCOMPARE(controlState(f), before);
    // The path counts as the chosen data file although loading it failed.
    QCOMPARE(f.dataFile(), file);
    QCOMPARE(m_dialogs->messages.size(), 1);
    QVERIFY2(m_dialogs->messages[0].text.contains(file), qPrintable(m_dialogs->messages[0].text));
    QVERIFY2(m_dialogs->messages[0].text.contains(reason), qPrintable(m_dialogs->messages[0].text));
    QCOMPARE(m_dialogs->messages[0].icon, Icon::Critical);
    // Called directly, without the menu, loadFile reports the failure through its result.
    QVERIFY(!f.loadFile(file));
}

void TestForm1DataFile::nodesRefusedAtOnce_data()
{
    QTest::addColumn<QString>("kind");
    // Each would hang the window or fill its memory if it were read.
    QTest::newRow("fifo without a writer") << "fifo";
    // The kind is used as the path itself in this row; the other two are names that the test turns
    // into something it makes in its folder.
    QTest::newRow("/dev/zero") << "/dev/zero";
    QTest::newRow("folder") << "folder";
}

void TestForm1DataFile::nodesRefusedAtOnce()
{
    QFETCH(QString, kind);

    Form1 &f = *m_form;
    const Form1Controls &ui = *m_ui;
    QString file = kind;
    if (kind == QLatin1String("fifo")) {
        file = path(QStringLiteral("pipe.dat"));
        // Opening a pipe for reading normally waits until someone opens it for writing. Nobody
        // does, so a loader that just opened the path would never return.
        QVERIFY(::mkfifo(QFile::encodeName(file).constData(), 0600) == 0);
    } else if (kind == QLatin1String("folder")) {
        file = path(QStringLiteral("folder.dat"));
        QVERIFY(QDir().mkdir(file));
    }
    setControls(f, unlike(startupInputs()));
    const QStringList before = controlState(f);

    m_dialogs->answers = { file };
    // A loader that tried to read would make this call hang instead of failing a check below.
    ui.mnuAveOpen->trigger();

    QCOMPARE(controlState(f), before);
    QCOMPARE(m_dialogs->messages.size(), 1);
    QVERIFY2(m_dialogs->messages[0].text.contains(file), qPrintable(m_dialogs->messages[0].text));
    // All three kinds must be refused with the same reason, that this is not a regular file.
    QVERIFY2(m_dialogs->messages[0].text.contains(QStringLiteral("通常のファイルではない")),
        qPrintable(m_dialogs->messages[0].text));
    QCOMPARE(m_dialogs->messages[0].icon, Icon::Critical);
}

void TestForm1DataFile::graph2OffFileUnchecks()
{
    Form1 &f = *m_form;
    const Form1Controls &ui = *m_ui;
    // Graph 2 is switched on first, so that its boxes are in use when the texts go in.
    ui.Check2->setChecked(true);
    ui.Text7[2]->setText(QStringLiteral("75"));
    ui.Text4->setText(QStringLiteral("前年"));
    const QString file = path(QStringLiteral("one graph.dat"));
    writeAll(file, fixture("datafile-startup.dat"));

    QVERIFY(f.loadFile(file));
    compareControls(f, startupInputs());
    QVERIFY(m_dialogs->messages.isEmpty());
    // The file has graph 2 off, so loading hides these boxes without emptying them.
    QCOMPARE(ui.Text7[2]->text(), QStringLiteral("75"));

    // Switching graph 2 on again must bring back the user's own texts and not put targets in their
    // place.
    ui.Check2->setChecked(true);
    QCOMPARE(ui.Text7[2]->text(), QStringLiteral("75"));
    QCOMPARE(ui.Text4->text(), QStringLiteral("前年"));
}

void TestForm1DataFile::utf8FileLoadsAndSavesAsCp932_data()
{
    QTest::addColumn<QByteArray>("start");
    QTest::newRow("without byte-order mark") << QByteArray();
    // These three bytes are the UTF-8 byte-order mark. Both rows must load alike, with no trace of
    // the mark in a box.
    QTest::newRow("with byte-order mark") << QByteArray("\xef\xbb\xbf");
}

// As a Linux editor saves it: UTF-8, with the wave dash an input method types. Saving it
// again writes code page 932, the wave dash as the code Windows reads as its own.
void TestForm1DataFile::utf8FileLoadsAndSavesAsCp932()
{
    QFETCH(QByteArray, start);

    const QString typed = QStringLiteral("髙橋牧場 4月〜3月");
    // The decoded result is used without a check, so this relies on the fixture being valid code
    // page 932.
    const QByteArray utf8 = cp932::decode(fixture("datafile-startup.dat"))->toUtf8();
    const QString file = path(QStringLiteral("utf8.dat"));
    writeAll(file, withLine(start + utf8, 6, typed.toUtf8()));

    const Form1Controls &ui = *m_ui;
    m_dialogs->answers = { file };
    ui.mnuAveOpen->trigger();
    QVERIFY(m_dialogs->messages.isEmpty());
    // Read from UTF-8, the wave dash stays U+301C as typed. It becomes U+FF5E only after a trip
    // through code page 932.
    QCOMPARE(ui.Text8->text(), typed);
    QCOMPARE(ui.Text2[1]->text(), QStringLiteral("160"));

    m_dialogs->answers = { file };
    ui.mnuAveSave->trigger();
    // The whole file is compared, so the byte-order mark must be gone and the other lines back in
    // code page 932. The digit 3 is written \x33 because a plain 3 after \x60 would be taken as
    // part of that escape.
    QCOMPARE(readAll(file),
        withLine(fixture("datafile-startup.dat"), 6,
            "\xfb\xfc\x8b\xb4\x96\x71\x8f\xea 4\x8c\x8e\x81\x60\x33\x8c\x8e"));
}

void TestForm1DataFile::longLegendKeptWhole()
{
    // A hand-edited file may hold a longer legend than can be typed; it loads whole
    // and saves whole, typing cannot lengthen it, and once shortened the limit holds.
    Form1 &f = *m_form;
    const Form1Controls &ui = *m_ui;
    const QString legend = QStringLiteral("とても長い凡例のテキストです");
    QCOMPARE(legend.size(), 14);
    const QString file = path(QStringLiteral("long legend.dat"));
    writeAll(file, withLine(fixture("datafile-startup.dat"), 8, *cp932::encode(legend).bytes));
    QVERIFY(f.loadFile(file));
    QCOMPARE(ui.Text3->text(), legend);
    QCOMPARE(f.inputs().dataSets[0].legend, legend);

    ui.Text3->setFocus();
    ui.Text3->end(false);
    // A commit event is how an input method delivers finished text, so this goes the way Japanese
    // typing goes, not through key presses.
    QInputMethodEvent more;
    more.setCommitString(QStringLiteral("追加"));
    QCoreApplication::sendEvent(ui.Text3, &more);
    QCOMPARE(ui.Text3->text(), legend);

    // Six presses take the legend from 14 characters to 8, below the limit for typing.
    for (int i = 0; i < 6; ++i)
        QTest::keyClick(ui.Text3, Qt::Key_Backspace);
    QCOMPARE(ui.Text3->text(), legend.left(8));
    QInputMethodEvent three;
    three.setCommitString(QStringLiteral("一二三"));
    QCoreApplication::sendEvent(ui.Text3, &three);
    // Eight characters leave room for two under the limit of ten, so the third of the three
    // committed characters is dropped.
    QCOMPARE(ui.Text3->text(), legend.left(8) + QStringLiteral("一二"));
}

void TestForm1DataFile::loadedTextsKeptWhole_data()
{
    QTest::addColumn<int>("line"); // of the text in the start-up file
    QTest::addColumn<int>("length");
    QTest::addColumn<bool>("loads");

    // Each past QLineEdit's own 32,767.
    QTest::newRow("title, 40,000") << 6 << 40000 << true;
    QTest::newRow("legend, 40,000") << 8 << 40000 << true;
    QTest::newRow("value, 40,000") << 16 << 40000 << true;
    // The ceiling counts characters, not bytes: 65,536 kana pass here although they take 131,072
    // bytes in code page 932.
    QTest::newRow("title at the ceiling") << 6 << 65536 << true;
    QTest::newRow("title one over") << 6 << 65537 << false;
    QTest::newRow("value one over") << 16 << 65537 << false;
}

void TestForm1DataFile::loadedTextsKeptWhole()
{
    QFETCH(int, line);
    QFETCH(int, length);
    QFETCH(bool, loads);

    Form1 &f = *m_form;
    const Form1Controls &ui = *m_ui;
    // Digits, so that the value is a value; the kana make the title two bytes a character.
    const QString text = line == 16 ? QString(length, u'7') : QString(length, u'ア');
    const QByteArray bytes = withLine(fixture("datafile-startup.dat"), line, *cp932::encode(text).bytes);
    const QString file = path(QStringLiteral("long.dat"));
    writeAll(file, bytes);
    // Taken before the load, for the rows that go one over and must leave the window as it was.
    const QStringList before = controlState(f);

    m_dialogs->answers = { file };
    ui.mnuAveOpen->trigger();
    if (!loads) {
        QCOMPARE(controlState(f), before);
        QCOMPARE(m_dialogs->messages.size(), 1);
        const QString message = m_dialogs->messages[0].text;
        QVERIFY2(message.contains(file), qPrintable(message));
        // The message has to name the line that is too long, for instance 6行目 for the title.
        QVERIFY2(message.contains(QStringLiteral("%1行目").arg(line)), qPrintable(message));
        return;
    }
    QVERIFY(m_dialogs->messages.isEmpty());
    const DataFileContent shown = f.inputs();
    // Follows the line numbers of the table: 6 is the title, 8 graph 1's legend, and 16 the value
    // of item 1.
    QCOMPARE((line == 6          ? shown.title
                     : line == 8 ? shown.dataSets[0].legend
                                 : shown.dataSets[0].values[1])
                 .size(),
        length);

    const QString saved = path(QStringLiteral("saved.dat"));
    m_dialogs->answers = { saved };
    ui.mnuAveSave->trigger();
    QCOMPARE(m_dialogs->messages.size(), 1);
    QCOMPARE(m_dialogs->messages[0].text, dataFileSavedMessage());
    // Equal bytes show that neither loading, showing nor saving cut the text: 40,000 kana must
    // come out as the same 80,000 bytes.
    QVERIFY(readAll(saved) == bytes);
}

void TestForm1DataFile::saveFails_data()
{
    QTest::addColumn<QString>("where");
    QTest::newRow("parent is a file") << "parent is a file";
    QTest::newRow("missing folder") << "missing folder";
    QTest::newRow("over a file, size limit") << "size limit";
    QTest::newRow("full device") << "full device";
}

void TestForm1DataFile::saveFails()
{
    QFETCH(QString, where);

    const Form1Controls &ui = *m_ui;
    QString file = path(QStringLiteral("herd.dat"));
    const QByteArray old = fixture("datafile-graph2.dat");
    if (where == QLatin1String("parent is a file")) {
        // The folder part of this path is an ordinary file named plain, filled with the old bytes,
        // so nothing can be created below it.
        file = unwritablePath(path(QStringLiteral("plain")), QStringLiteral("herd.dat"), old);
    } else if (where == QLatin1String("missing folder")) {
        file = path(QStringLiteral("none/herd.dat"));
    } else if (where == QLatin1String("size limit")) {
        writeAll(file, old);
    } else {
        // A device node of our own: a mistaken replace as root would cost /dev/full.
        file = path(QStringLiteral("full"));
        // On Linux, character device 1,7 is the one behind /dev/full: opening it works, but each
        // write fails for lack of space. Making a node usually takes root's rights.
        if (::mknod(QFile::encodeName(file).constData(), S_IFCHR | 0600, makedev(1, 7)) != 0) {
            // Root that cannot make a node skips the row, because the fallback below relies on
            // /dev being closed to the user who runs the test.
            if (::geteuid() == 0)
                QSKIP("no device node can be made here");
            file = QStringLiteral("/dev/full"); // not root: /dev takes no temporary file
        }
    }
    // Listed before the save, so that a temporary file left behind by the failed save would show
    // as an extra entry.
    const QStringList entries = QDir(m_dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries);

    m_dialogs->answers = { file };
    {
        // The limit lives in this block only. It has to be over before the checks, since it would
        // also hit whatever the test itself writes later.
        std::optional<FileSizeLimit> limit;
        if (where == QLatin1String("size limit"))
            limit.emplace(100);
        ui.mnuAveSave->trigger();
    }

    QCOMPARE(m_dialogs->messages.size(), 1);
    QVERIFY2(m_dialogs->messages[0].text.contains(file), qPrintable(m_dialogs->messages[0].text));
    QCOMPARE(m_dialogs->messages[0].icon, Icon::Critical);
    QCOMPARE(QDir(m_dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), entries);
    // The old contents must survive a save that breaks off partway, so the target may not be
    // emptied before the new bytes are complete.
    if (where == QLatin1String("size limit"))
        QCOMPARE(readAll(file), old);
    // A save that writes a temporary file and renames it over the target would leave an ordinary
    // file here instead of the device.
    if (where == QLatin1String("full device"))
        QVERIFY(isCharacterDevice(file));
    if (where == QLatin1String("parent is a file"))
        QCOMPARE(readAll(path(QStringLiteral("plain"))), old);
}

// Supplies main with the application object that widgets need. The include after it is required
// because a class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(TestForm1DataFile)
#include "test_form1_datafile.moc"
