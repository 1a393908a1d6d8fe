/*
 * Tests how a herd table gets into the form, through the menu or as a dropped file, and how the
 * chart view then steps from herd to herd. Helpers write small tables whose numbers show which
 * herd and period they came from, and chooseWith leaves a callback that clicks through the chooser
 * once the form opens it. That callback and the queued answers must therefore be set before the
 * menu action or the drop. The tests then compare the boxes, the remembered data file, and the
 * questions and messages recorded. The stepping tests share startStepping, which loads a table of
 * three herds and ends in the chart view.
 */
#include "files/datafile.h"
#include "files/herdtable.h"
#include "items/itemtable.h"
#include "support/testfiles.h"
#include "support/windowtest.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QListWidget>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <fcntl.h>
#include <unistd.h>

using namespace velmorquin;

namespace {

// Item i's value is base + i, so each period's values are told apart by their base.
std::array<QString, kItemCount> valuesFrom(int base)
{
    // The return type matches a data set's values, so the result can be assigned to a data file's
    // graph as well as to a table row.
    std::array<QString, kItemCount> values;
    for (int i = 0; i < kItemCount; ++i)
        values[size_t(i)] = QString::number(base + i);
    return values;
}

HerdTableRow tableRow(const QString &herd, const QString &period, int base)
{
    HerdTableRow row;
    row.herd = herd;
    row.period = period;
    row.values = valuesFrom(base);
    return row;
}

// Lines 2 to 10; line 5 has no herd and line 7 repeats line 2.
QByteArray herdTable()
{
    return encodeHerdTable(
        {
            tableRow(QStringLiteral("東牧場"), QStringLiteral("2026"), 300),
            tableRow(QStringLiteral("東牧場"), QStringLiteral("2024"), 100),
            tableRow(QStringLiteral("東牧場"), QStringLiteral("2025"), 200),
            tableRow(QString(), QStringLiteral("2025"), 900),
            tableRow(QStringLiteral("西牧場"), QStringLiteral("R6"), 400),
            tableRow(QStringLiteral("東牧場"), QStringLiteral("2026"), 950),
            tableRow(QStringLiteral("長い年度の牧場"), QStringLiteral("第9期の検定成績のまとめ"), 500),
            tableRow(QStringLiteral("長い年度の牧場"), QStringLiteral("第11期の検定成績のまとめ"), 600),
            tableRow(QStringLiteral("吉牧場"), QStringLiteral("ｱｲｳｴｵｶｷｸｹ𠮷"), 700),
        })
        .bytes;
}

// The title 西牧場のデータ is close to the table's herd 西牧場 but not equal to it, so the title alone tells
// which kind of file was loaded.
DataFileContent dataFileHerd()
{
    DataFileContent c = startupInputs();
    c.title = QStringLiteral("西牧場のデータ");
    c.dataSets[0].legend = QStringLiteral("今年");
    c.dataSets[0].values = valuesFrom(10);
    return c;
}

std::unique_ptr<QMimeData> fileMime(const QString &path)
{
    // The caller keeps ownership. Drag and drop events merely point to the data, so it has to live
    // until they have been handled.
    auto mime = std::make_unique<QMimeData>();
    mime->setUrls({ QUrl::fromLocalFile(path) });
    return mime;
}

QStringList texts(const QListWidget *list)
{
    QStringList texts;
    for (int i = 0; i < list->count(); ++i)
        texts.append(list->item(i)->text());
    return texts;
}

// Clicks a row of a list as the user does.
void clickRow(QListWidget *list, int row)
{
    // A failed check here leaves only this helper, so the callback that called it carries on with
    // its next step.
    QVERIFY(row < list->count());
    // The rectangle is in the coordinates of the list's viewport, which is why the click goes to
    // the viewport and not to the list itself.
    const QRect rect = list->visualItemRect(list->item(row));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center());
    QCOMPARE(list->currentRow(), row);
}

template <class T> T *child(QDialog &dialog, const char *name)
{
    T *found = dialog.findChild<T *>(QLatin1String(name));
    // Ends the whole run. QVERIFY cannot be used in a function that returns a value, because on
    // failure it does a plain return.
    if (!found)
        qFatal("the chooser has no %s", name);
    return found;
}

} // namespace

// The window, its controls, the scripted dialogs and the temporary folder are members of
// WindowTest; this class adds the helpers for tables, chooser and drops.
class TestForm1HerdTable : public WindowTest
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void chooserLoads_data();
    void chooserLoads();
    void chooserCancelled();
    void refusedTableChangesNothing();
    void menuItemInTheInputViewOnly();
    void droppedFile_data();
    void droppedFile();
    void droppedNameNotUtf8();
    void unsavedTyping_data();
    void unsavedTyping();
    void questionBoxDefaultsToNo();
    void stepThroughHerds();
    void steppingEnds_data();
    void steppingEnds();

private:
    QString writeTable(const QString &name);
    // Three herds chosen at the first, its latest period, and drawn.
    void startStepping();
    // The herd on screen: title, legends and graph 1's and graph 2's first values.
    QString shownHerd() const;
    // Picks herd and period rows in the chooser, then clicks 読み込む.
    void chooseWith(int herdRow, int periodRow);
    void drop(const QString &path);
    void drop(QMimeData *mime);
    // What the chooser showed when it was last run.
    QStringList m_herds;
    QStringList m_periods;
    // Stays empty when the chooser has no list of left-out rows.
    QStringList m_leftOut;
};

void TestForm1HerdTable::init()
{
    // Runs before each data row, so rows do not see one another's boxes, answers or recorded
    // messages.
    openWindow();
}

void TestForm1HerdTable::cleanup()
{
    closeWindow();
}

QString TestForm1HerdTable::writeTable(const QString &name)
{
    const QString path = m_dir->filePath(name);
    writeAll(path, herdTable());
    return path;
}

void TestForm1HerdTable::chooseWith(int herdRow, int periodRow)
{
    // Nothing is clicked yet: this is stored and runs when the form opens the chooser. The row
    // numbers are captured by value because this function has returned by then.
    m_dialogs->onDialog = [this, herdRow, periodRow](QDialog &dialog) {
        dialog.show();
        // Clicks need real positions, so the lists must be on screen first. If the window never
        // appears, the chooser counts as cancelled and the caller's checks fail.
        if (!QTest::qWaitForWindowExposed(&dialog))
            return int(QDialog::Rejected);
        auto *herds = child<QListWidget>(dialog, "herdList");
        auto *periods = child<QListWidget>(dialog, "periodList");
        // Looked up without child(), because a missing list is allowed here and must not end the
        // run.
        auto *leftOut = dialog.findChild<QListWidget *>(QStringLiteral("leftOutList"));
        m_herds = texts(herds);
        // The herd is clicked before the periods are read, since the period list depends on the
        // herd chosen.
        clickRow(herds, herdRow);
        m_periods = texts(periods);
        m_leftOut = leftOut ? texts(leftOut) : QStringList();
        clickRow(periods, periodRow);
        QTest::mouseClick(child<QPushButton>(dialog, "loadButton"), Qt::LeftButton);
        // The result set by the button's click is passed on as the dialog's answer to the form.
        return dialog.result();
    };
}

void TestForm1HerdTable::drop(const QString &path)
{
    // The temporary lives until the end of this statement, so the data outlasts both events sent
    // by the other overload.
    drop(fileMime(path).get());
}

void TestForm1HerdTable::drop(QMimeData *mime)
{
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
    // The events go to one of the value boxes and not to the form, because a user may let go of
    // the file over a box, and that must load it too.
    QApplication::sendEvent(m_ui->Text2[3], &enter);
    QDropEvent event(QPointF(5, 5), Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(m_ui->Text2[3], &event);
    QVERIFY(event.isAccepted());
    // Runs what the drop left queued, so that the caller sees the window after the load and not
    // before it.
    QCoreApplication::processEvents();
}

void TestForm1HerdTable::chooserLoads_data()
{
    QTest::addColumn<int>("herdRow");
    QTest::addColumn<int>("periodRow");
    QTest::addColumn<QStringList>("periods"); // as the chooser lists them
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("legend1");
    QTest::addColumn<int>("base1");
    QTest::addColumn<QString>("legend2"); // empty: graph 2 stays off and untouched
    QTest::addColumn<int>("base2");

    const QStringList east{ "2026", "2025", "2024" };
    // Graph 1 takes the period clicked and graph 2 the next older one: 2026 with base 300 against
    // 2025 with base 200, although the table has 2024 between them.
    QTest::newRow("latest and the one before") << 0 << 0 << east << "東牧場"
                                               << "2026" << 300 << "2025" << 200;
    // 2025 is set against 2024. The newer 2026 is ignored, since the comparison goes back in time.
    QTest::newRow("an earlier period") << 0 << 1 << east << "東牧場"
                                       << "2025" << 200 << "2024" << 100;
    // Nothing is older than 2024, so there is nothing to compare with and graph 2 is switched off.
    QTest::newRow("the oldest period alone") << 0 << 2 << east << "東牧場"
                                             << "2024" << 100 << "" << 0;
    QTest::newRow("a single period") << 1 << 0 << QStringList{ "R6" } << "西牧場"
                                     << "R6" << 400 << "" << 0;
    // The chooser shows the period in full and the cut is made for the legend alone: 第11期の検定成績の is
    // ten characters, and まとめ is left off.
    QTest::newRow("periods cut to ten characters")
        << 2 << 0 << QStringList{ "第11期の検定成績のまとめ", "第9期の検定成績のまとめ" } << "長い年度の牧場"
        << "第11期の検定成績の" << 600 << "第9期の検定成績のま" << 500;
    // The tenth and eleventh code units are one character: it is left out whole.
    QTest::newRow("cut before a character of two units") << 3 << 0 << QStringList{ "ｱｲｳｴｵｶｷｸｹ𠮷" } << "吉牧場"
                                                         << "ｱｲｳｴｵｶｷｸｹ" << 700 << "" << 0;
}

// Through the menu item and its file dialog: the chooser lists the herds, the chosen
// herd's periods newest first and the rows left out; what is chosen lands in the boxes.
void TestForm1HerdTable::chooserLoads()
{
    QFETCH(int, herdRow);
    QFETCH(int, periodRow);
    QFETCH(QStringList, periods);
    QFETCH(QString, title);
    QFETCH(QString, legend1);
    QFETCH(int, base1);
    QFETCH(QString, legend2);
    QFETCH(int, base2);
    const Form1Controls &ui = *m_ui;
    // Known contents to begin with: whatever the table does not replace can be recognised
    // afterwards.
    m_form->setInputs(dataFileHerd());
    ui.Option2->setChecked(true);
    // Entry 0 is graph 2's legend and entry i + 1 the value of item i, which is how the list is
    // read back further down.
    const QStringList graph2Before = [&ui] {
        QStringList texts{ ui.Text4->text() };
        for (const QLineEdit *box : ui.Text7)
            texts.append(box->text());
        return texts;
    }();

    // The answer serves the file dialog and chooseWith serves the chooser that follows it, so both
    // are set up before the menu item is triggered.
    m_dialogs->answers = QStringList{ writeTable(QStringLiteral("herds.csv")) };
    chooseWith(herdRow, periodRow);
    QAction *open = m_form->findChild<QAction *>(QStringLiteral("mnuHerdOpen"));
    QVERIFY(open);
    QCOMPARE(open->text(), QStringLiteral("牛群一覧を開く(&L)…"));
    open->trigger();

    QCOMPARE(m_dialogs->dialogsRun, QStringList{ QStringLiteral("HerdChooser") });
    QVERIFY(m_dialogs->lastFileDialog().filter.contains(QStringLiteral("*.csv")));
    // Herds are listed in the order they first appear in the table, not sorted by name.
    QCOMPARE(m_herds, (QStringList{ "東牧場", "西牧場", "長い年度の牧場", "吉牧場" }));
    QCOMPARE(m_periods, periods);
    // Both rows are reported by their line in the file with a reason, and the repeated one also
    // names the line it repeats.
    QCOMPARE(m_leftOut,
        (QStringList{
            "5行目は使いません：牧場名がありません。", "7行目は使いません：2行目と同じ牧場名と年度です。" }));
    // Rows left out are shown in the chooser and do not lead to a message box.
    QVERIFY2(m_dialogs->messages.isEmpty(), qPrintable(m_dialogs->messages.value(0).text));

    QCOMPARE(ui.Text8->text(), title);
    QCOMPARE(ui.Text3->text(), legend1);
    for (int i = 0; i < kItemCount; ++i)
        QCOMPARE(ui.Text2[i]->text(), valuesFrom(base1)[size_t(i)]);
    QCOMPARE(ui.Check2->isChecked(), !legend2.isEmpty());
    QCOMPARE(ui.Text4->isVisible(), !legend2.isEmpty());
    if (legend2.isEmpty()) {
        // The herd has no second period, so the hidden boxes must still hold what they held before
        // the load.
        QCOMPARE(ui.Text4->text(), graph2Before.first());
        for (int i = 0; i < kItemCount; ++i)
            QCOMPARE(ui.Text7[i]->text(), graph2Before[i + 1]);
    } else {
        QCOMPARE(ui.Text4->text(), legend2);
        for (int i = 0; i < kItemCount; ++i)
            QCOMPARE(ui.Text7[i]->text(), valuesFrom(base2)[size_t(i)]);
    }
    QVERIFY(ui.Option2->isChecked()); // the table has no label options
    // No file name is kept: the next save asks for one, the report names none.
    QVERIFY(m_form->dataFile().isEmpty());
}

void TestForm1HerdTable::chooserCancelled()
{
    const HerdInputs before = m_form->inputs();
    m_dialogs->answers = QStringList{ writeTable(QStringLiteral("herds.csv")) };
    // No chooseWith comes before this, so the chooser opens without being clicked through and ends
    // as cancelled.
    m_form->findChild<QAction *>(QStringLiteral("mnuHerdOpen"))->trigger();
    QCOMPARE(m_dialogs->dialogsRun.size(), 1);
    QCOMPARE(m_form->inputs(), before);
    QVERIFY(m_dialogs->messages.isEmpty());
}

// A table the reader refuses is one message naming the file and the column, and the
// chooser never opens.
void TestForm1HerdTable::refusedTableChangesNothing()
{
    const QString path = m_dir->filePath(QStringLiteral("broken.csv"));
    // The table has one item column, 平均搾乳日数, so the next one the reader looks for, 平均乾乳日数, is
    // missing and is the one named in the message.
    writeAll(path, "牧場名,年度,平均搾乳日数\r\n東,2025,300\r\n");
    const HerdInputs before = m_form->inputs();
    m_dialogs->answers = QStringList{ path };
    m_form->findChild<QAction *>(QStringLiteral("mnuHerdOpen"))->trigger();

    // The file dialog is not counted in dialogsRun, so empty means that the chooser did not open.
    QVERIFY(m_dialogs->dialogsRun.isEmpty());
    QCOMPARE(m_dialogs->messages.size(), 1);
    const ScriptedDialogs::Message shown = m_dialogs->messages.first();
    QCOMPARE(shown.icon, DialogBackend::Icon::Critical);
    QVERIFY2(shown.text.contains(path) && shown.text.contains(QStringLiteral("「平均乾乳日数」の列がない")),
        qPrintable(shown.text));
    QCOMPARE(m_form->inputs(), before);
}

void TestForm1HerdTable::menuItemInTheInputViewOnly()
{
    QAction *open = m_form->findChild<QAction *>(QStringLiteral("mnuHerdOpen"));
    QVERIFY(open && open->isEnabled());
    // Drawing switches to the chart view, where a table cannot be opened. The click on Command2
    // below leads back to the input view.
    draw();
    QVERIFY(!open->isEnabled());
    QTest::mouseClick(m_ui->Command2, Qt::LeftButton);
    QVERIFY(open->isEnabled());
}

void TestForm1HerdTable::droppedFile_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("table"); // the bytes are a herd table, else a data file
    QTest::addColumn<bool>("chooser");
    QTest::addColumn<QString>("title"); // after the drop

    QTest::newRow("herd table") << "herds.csv" << true << true << "東牧場";
    // The ending is compared without regard to case.
    QTest::newRow("herd table, upper-case name") << "HERDS.CSV" << true << true << "東牧場";
    // The ending alone does not make a table: the bytes are those of a data file, so it loads as
    // one and no chooser appears.
    QTest::newRow("data file named .csv") << "herd.csv" << false << false << "西牧場のデータ";
    QTest::newRow("data file") << "herd.dat" << false << false << "西牧場のデータ";
    // Not a table by its name: it is loaded as a data file, which it is not.
    QTest::newRow("herd table named .txt") << "herds.txt" << true << false << "年間管理情報";
}

void TestForm1HerdTable::droppedFile()
{
    QFETCH(QString, name);
    QFETCH(bool, table);
    QFETCH(bool, chooser);
    QFETCH(QString, title);
    const QString path = m_dir->filePath(name);
    if (table)
        writeAll(path, herdTable());
    else
        QVERIFY(saveDataFile(path, dataFileHerd()).ok());
    // Set for all rows, so a chooser that opened where none is expected would load something and
    // be counted.
    chooseWith(0, 0);

    drop(path);
    QCOMPARE(m_dialogs->dialogsRun.size(), chooser ? 1 : 0);
    QCOMPARE(m_ui->Text8->text(), title);
    const bool loadedAsDataFile = !table;
    // A dropped data file is remembered as the chosen one even when it cannot be loaded, as in the
    // .txt row. A table is not remembered.
    QCOMPARE(m_form->dataFile() == path, !chooser);
    // Of these rows only the table named .txt fails, because its bytes are read as a data file.
    QCOMPARE(m_dialogs->messages.size(), table && !chooser ? 1 : 0);
    if (loadedAsDataFile)
        QCOMPARE(m_ui->Text3->text(), QStringLiteral("今年"));
}

// A file whose name is not UTF-8 is refused by its bytes; the file Qt would read in its
// place, with U+FFFD for them, is left alone.
void TestForm1HerdTable::droppedNameNotUtf8()
{
    const QByteArray folder = QFile::encodeName(m_dir->path());
    // The byte FF occurs nowhere in valid UTF-8, so the name cannot be turned into a QString and
    // back without changing.
    const QByteArray name = folder + "/\xff.dat";
    // The decoy is a data file that loads, so opening it by mistake would change the boxes and be
    // noticed.
    QVERIFY(saveDataFile(m_dir->filePath(QStringLiteral("\uFFFD.dat")), dataFileHerd()).ok());
    // Made with the system call, which takes the name as bytes. O_EXCL makes it fail if the name
    // is already there.
    const int raw = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    QVERIFY(raw >= 0);
    ::close(raw);
    const HerdInputs before = m_form->inputs();

    QMimeData mime;
    // The list is written by hand so that the byte reaches the form as %FF. The slashes are kept
    // as they are, since encoding them would break the path.
    mime.setData(QStringLiteral("text/uri-list"), "file://" + name.toPercentEncoding("/") + "\r\n");
    drop(&mime);
    QCOMPARE(m_dialogs->messages.size(), 1);
    QCOMPARE(m_dialogs->messages.first().icon, DialogBackend::Icon::Critical);
    // The message shows the odd byte as the four characters \xff, so the user can tell which file
    // is meant.
    QCOMPARE(m_dialogs->messages.first().text,
        QStringLiteral("ファイル名「%1/\\xff.dat」は UTF-8 ではないため使えません。").arg(m_dir->path()));
    QCOMPARE(m_form->inputs(), before);
    QVERIFY(m_form->dataFile().isEmpty());
    QVERIFY(m_dialogs->dialogsRun.isEmpty());
}

void TestForm1HerdTable::unsavedTyping_data()
{
    // The test reads the route by its beginning and its end: save or load at the start is done
    // first, and drop at the end follows.
    QTest::addColumn<QString>("route");
    QTest::addColumn<QString>("typedInto"); // a box's name; empty for no typing
    QTest::addColumn<int>("answer"); // 1 はい, 0 いいえ, -1 none wanted
    QTest::addColumn<bool>("asked");
    QTest::addColumn<bool>("loaded");

    QTest::newRow("drop, nothing typed") << "drop"
                                         << "" << -1 << false << true;
    QTest::newRow("drop over a value, いいえ") << "drop"
                                               << "Text2_1" << 0 << true << false;
    QTest::newRow("drop over a value, はい") << "drop"
                                             << "Text2_1" << 1 << true << true;
    QTest::newRow("drop over the title, いいえ") << "drop"
                                                 << "Text8" << 0 << true << false;
    QTest::newRow("drop over graph 2's legend, はい") << "drop"
                                                      << "Text4" << 1 << true << true;
    QTest::newRow("chooser, nothing typed") << "chooser"
                                            << "" << -1 << false << true;
    QTest::newRow("chooser over graph 2, いいえ") << "chooser"
                                                  << "Text7_3" << 0 << true << false;
    QTest::newRow("chooser over a legend, はい") << "chooser"
                                                 << "Text3" << 1 << true << true;
    // Saving settles the typing, so the drop that follows has nothing to ask about. Loading a data
    // file over it does the same in the next row.
    QTest::newRow("typing saved, then a drop") << "save, drop"
                                               << "Text2_1" << -1 << false << true;
    QTest::newRow("typing loaded over, then a drop") << "load, drop"
                                                     << "Text2_1" << -1 << false << true;
    // The load command replaces typing as it always did.
    QTest::newRow("load command") << "load"
                                  << "Text2_1" << -1 << false << true;
}

void TestForm1HerdTable::unsavedTyping()
{
    QFETCH(QString, route);
    QFETCH(QString, typedInto);
    QFETCH(int, answer);
    QFETCH(bool, asked);
    QFETCH(bool, loaded);
    const Form1Controls &ui = *m_ui;
    const QString dataFile = m_dir->filePath(QStringLiteral("herd.dat"));
    QVERIFY(saveDataFile(dataFile, dataFileHerd()).ok());
    // Graph 2's boxes are hidden while it is off, so it is switched on before anything is typed
    // into them.
    if (typedInto == QLatin1String("Text4") || typedInto.startsWith(QLatin1String("Text7")))
        ui.Check2->setChecked(true);
    // The program's own changes are not typing.
    ui.Text2[2]->setText(QStringLiteral("77"));
    if (!typedInto.isEmpty()) {
        auto *box = m_form->findChild<QLineEdit *>(typedInto);
        QVERIFY(box);
        QTest::keyClicks(box, QStringLiteral("9"));
    }
    // Taken after the key press, so a load that was declined must leave the typed 9 in its box.
    const HerdInputs typed = m_form->inputs();
    if (route.startsWith(QLatin1String("save"))) {
        m_dialogs->answers = QStringList{ m_dir->filePath(QStringLiteral("saved.dat")) };
        ui.mnuAveSave->trigger();
    }
    if (route.startsWith(QLatin1String("load"))) {
        m_dialogs->answers = QStringList{ dataFile };
        ui.mnuAveOpen->trigger();
        if (route.endsWith(QLatin1String("drop")))
            ui.Text8->setText(QStringLiteral("別")); // not typing; the drop must replace it
    }
    // Rows that expect no question queue no answer. One asked all the same is caught by the
    // comparison of the questions.
    if (answer >= 0)
        m_dialogs->questionAnswers = { answer == 1 };

    QString expectedTitle = QStringLiteral("西牧場のデータ");
    if (route == QLatin1String("chooser")) {
        // Row 1 of the herd list is 西牧場, which has the single period R6.
        chooseWith(1, 0);
        drop(writeTable(QStringLiteral("herds.csv")));
        expectedTitle = QStringLiteral("西牧場");
    } else if (route.endsWith(QLatin1String("drop"))) {
        drop(dataFile);
    }

    const QStringList expectedQuestions = asked
        ? QStringList{ QStringLiteral("入力中の値は保存されていません。読み込みますか？") }
        : QStringList{};
    // Compares the whole list, so asking twice is a failure just as not asking is.
    QCOMPARE(m_dialogs->questions, expectedQuestions);
    if (loaded)
        QCOMPARE(ui.Text8->text(), expectedTitle);
    else
        QCOMPARE(m_form->inputs(), typed);
}

// The real box: Enter takes いいえ, and only はい answers yes.
void TestForm1HerdTable::questionBoxDefaultsToNo()
{
    // Takes the scripted dialogs out, so that askYesNo opens a real message box.
    setDialogBackend(nullptr);
    QStringList seen;
    const auto answerWith = [&seen](bool pressEnter) {
        // Queued before the box exists. askYesNo blocks in the box's own event loop, and that loop
        // runs this once the box is up.
        QTimer::singleShot(0, [&seen, pressEnter] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box)
                return;
            for (const QAbstractButton *button : box->buttons())
                seen.append(button->text());
            // Records the default button, which is the one that Enter presses in the next step.
            seen.append(box->defaultButton() ? box->defaultButton()->text() : QString());
            seen.append(box->text());
            if (pressEnter) {
                QTest::keyClick(box, Qt::Key_Return);
                return;
            }
            for (QAbstractButton *button : box->buttons()) {
                if (button->text() == QStringLiteral("はい"))
                    button->click();
            }
        });
        return askYesNo(nullptr, QStringLiteral("入力中の値は保存されていません。読み込みますか？"));
    };
    const bool enter = answerWith(true);
    const bool yes = answerWith(false);
    // The scripted dialogs are put back before the checks, so a failed check cannot leave the test
    // without them.
    setDialogBackend(&*m_dialogs);
    QVERIFY(!enter);
    QVERIFY(yes);
    const QStringList once{ "はい", "いいえ", "いいえ", "入力中の値は保存されていません。読み込みますか？" };
    // Two boxes were opened, so the same four entries are expected twice: both buttons, the
    // default and the question.
    QCOMPARE(seen, once + once);
}

void TestForm1HerdTable::startStepping()
{
    // The targets, but for 平均搾乳日数, which tells the periods apart: nothing to warn of.
    const auto row = [](const char *herd, const char *period, int days) {
        // The values from base 0 are placeholders: the loop replaces them with the targets, and
        // item 1 then gets the number that marks the row.
        HerdTableRow r = tableRow(QString::fromUtf8(herd), QString::fromUtf8(period), 0);
        for (int i = 0; i < kItemCount; ++i)
            r.values[size_t(i)] = itemTarget(i);
        r.values[1] = QString::number(days);
        return r;
    };
    const QString path = m_dir->filePath(QStringLiteral("three.csv"));
    // Splitting at the line feed leaves the carriage return at the end of a line, so later
    // insertions go one place before the end.
    QList<QByteArray> lines = encodeHerdTable(
        { row("あおば牧場", "2024", 151), row("あおば牧場", "2025", 152), row("さくら牧場", "2025", 153),
            row("かわせ牧場", "2024", 154), row("かわせ牧場", "2025", 155) })
                                  .bytes.split('\n');
    lines.removeLast(); // after the last line end
    // Adds a last column by hand. The line that starts with the byte-order mark is the heading
    // line and gets the name 区分; the others get an empty entry.
    for (QByteArray &line : lines)
        line.insert(line.size() - 1, line.startsWith("\xef\xbb\xbf") ? ",区分" : ",");
    // Reference rows in the middle and at the end: no herds to step to.
    const auto reference = [&lines](qsizetype copied, const char *name) {
        QByteArray line = lines[copied];
        // Replaces the herd's name, up to the first comma, and keeps the period and values of the
        // copied row.
        line.replace(0, line.indexOf(','), name);
        line.insert(line.size() - 1, "参考");
        return line;
    };
    lines.insert(4, reference(3, "地域平均"));
    lines.append(reference(5, "県平均"));
    writeAll(path, lines.join('\n') + '\n');
    m_dialogs->answers = QStringList{ path };
    // The first herd and its latest period: あおば牧場 2025 goes to graph 1 and 2024 to graph 2.
    chooseWith(0, 0);
    m_form->findChild<QAction *>(QStringLiteral("mnuHerdOpen"))->trigger();
    // The keys go where the user's would: to the active window.
    m_form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
    draw();
}

QString TestForm1HerdTable::shownHerd() const
{
    const Form1Controls &ui = *m_ui;
    QString shown = ui.Text8->text() + u' ' + ui.Text3->text() + u' ' + ui.Text2[1]->text();
    // Graph 2's boxes keep old texts while it is off, so they are read only when it is on. さくら牧場,
    // with one period, thus gives no part after the slash.
    if (ui.Check2->isChecked())
        shown += QStringLiteral(" / ") + ui.Text4->text() + u' ' + ui.Text7[1]->text();
    return shown;
}

// Page Down and Page Up in the chart view, as the user presses them: each herd of the
// table in its order, its latest period against the one before, drawn at once; a box
// at either end, the herd on screen staying.
void TestForm1HerdTable::stepThroughHerds()
{
    // Leaves the window active and in the chart view, which the key presses below depend on.
    startStepping();
    QCOMPARE(shownHerd(), QStringLiteral("あおば牧場 2025 152 / 2024 151"));
    struct Step
    {
        Qt::Key key;
        const char *shown;
        const char *message; // empty for none
    };
    // Each step starts from where the last one ended. The third stays put with a message, although
    // a reference row follows in the table, because that row is no herd.
    const Step steps[] = {
        { Qt::Key_PageDown, "さくら牧場 2025 153", "" },
        { Qt::Key_PageDown, "かわせ牧場 2025 155 / 2024 154", "" },
        { Qt::Key_PageDown, "かわせ牧場 2025 155 / 2024 154", "最後の牧場です。" },
        { Qt::Key_PageUp, "さくら牧場 2025 153", "" },
        { Qt::Key_PageUp, "あおば牧場 2025 152 / 2024 151", "" },
        { Qt::Key_PageUp, "あおば牧場 2025 152 / 2024 151", "最初の牧場です。" },
    };
    for (const Step &step : steps) {
        m_dialogs->messages.clear();
        // Drawing writes this description anew, so emptying it before the key press shows
        // afterwards whether the chart was drawn again.
        m_ui->Picture1->setAccessibleDescription(QString());
        QTest::keyClick(m_ui->Command2, step.key);
        QCOMPARE(shownHerd(), QString::fromUtf8(step.shown));
        // Stepping stays in the chart view; the user is not sent back to the input view for each
        // herd.
        QCOMPARE(m_form->view(), Form1::View::Chart);
        QCOMPARE(m_ui->Command2->text(), Form1::backCaption());
        QStringList messages;
        for (const ScriptedDialogs::Message &m : m_dialogs->messages)
            messages.append(m.text);
        QCOMPARE(messages, *step.message ? QStringList{ QString::fromUtf8(step.message) } : QStringList{});
        // Drawn afresh, unless the box said there was nowhere to go.
        QCOMPARE(m_ui->Picture1->accessibleDescription().isEmpty(), *step.message != 0);
    }
}

void TestForm1HerdTable::steppingEnds_data()
{
    QTest::addColumn<QString>("route");
    QTest::newRow("typing in the input view") << "typing";
    QTest::newRow("a data file loaded") << "data file";
}

// After either, Page Down does nothing and the step items are off.
void TestForm1HerdTable::steppingEnds()
{
    QFETCH(QString, route);
    startStepping();
    QAction *next = m_form->findChild<QAction *>(QStringLiteral("mnuNextHerd"));
    // Stepping has to work at first, or finding the item disabled at the end would prove nothing.
    QVERIFY(next->isEnabled());
    QTest::mouseClick(m_ui->Command2, Qt::LeftButton); // back to the input view
    if (route == QLatin1String("typing")) {
        // One typed digit is enough: the boxes then no longer show a herd of the table as it was
        // loaded.
        QTest::keyClicks(m_ui->Text2[1], QStringLiteral("9"));
    } else {
        const QString dataFile = m_dir->filePath(QStringLiteral("herd.dat"));
        QVERIFY(saveDataFile(dataFile, dataFileHerd()).ok());
        m_dialogs->answers = QStringList{ dataFile };
        m_form->findChild<QAction *>(QStringLiteral("mnuAveOpen"))->trigger();
    }
    // Back to the chart view, so that the key is pressed where it would have stepped before.
    draw();
    m_dialogs->messages.clear(); // the chart's own warnings
    const QString before = shownHerd();
    QTest::keyClick(m_ui->Command2, Qt::Key_PageDown);
    QCOMPARE(shownHerd(), before);
    QVERIFY(!next->isEnabled());
    // There is no message either: 最後の牧場です。 belongs to the end of a table, and there is no longer
    // one to step through.
    QVERIFY(m_dialogs->messages.isEmpty());
}

// The application object made here also serves the real message box and the event loops that these
// tests wait on.
QTEST_MAIN(TestForm1HerdTable)
#include "test_form1_herdtable.moc"
