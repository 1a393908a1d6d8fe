/*
 * Drives the target set dialog with simulated keys and clicks, at first by itself and then through
 * the main window's menu, and compares the controls, the resulting set and the files on disk. init
 * gives each test a folder without sets, no remembered choice and a new record of message boxes,
 * so a test saves the sets it needs before it builds the dialog. DialogControls then finds the
 * widgets by object name and type() edits them. Edits stay inside the dialog until OK, which is
 * why many tests look at the disk both before and after the click. Window tests go through
 * runWindowDialog, since the menu action does not return while the dialog is up.
 */
#include "files/targetfile.h"
#include "items/targetset.h"
#include "shell/form1.h"
#include "shell/targetsdialog.h"
#include "support/form1controls.h"
#include "support/form1fixture.h"
#include "support/scripteddialogs.h"
#include "support/testfiles.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QScopeGuard>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <sys/stat.h>

#include <functional>
#include <memory>
#include <optional>

using namespace velmorquin;

namespace {

// The user's own sets, by name and bytes, as they lie on disk.
QMap<QString, QByteArray> filesOnDisk()
{
    // A QMap sorts by name, so comparing keys() does not depend on the order the directory gives.
    // A folder that does not exist lists no entries and yields an empty map, which is how tests
    // check that nothing was written.
    QMap<QString, QByteArray> files;
    const QDir folder(userTargetFolder());
    for (const QString &name : folder.entryList(QDir::Files))
        files.insert(name, readAll(folder.filePath(name)));
    return files;
}

// Only the goals are replaced; levels and directions stay those of 標準. value(i) gives an empty
// string past the end of the list, so a short list makes empty goals instead of an out-of-range
// read.
TargetSet setWithGoals(const QString &name, const QStringList &goals)
{
    TargetSet set = standardSet();
    set.name = name;
    for (int i = 0; i < kItemCount; ++i)
        set.items[i].goal = goals.value(i);
    return set;
}

// Goals that differ from 標準's in items 2, 3 and 5 only.
TargetSet northSet()
{
    // Item 2 goes from 60 to 55, item 3 from 380 to 400 and item 5 from 100 to 110. The other five
    // goals are equal in both sets, so in the window tests these three are what shows which set is
    // in use.
    return setWithGoals(QStringLiteral("北牧場"), { "15", "160", "55", "400", "24", "110", "1.6", "80" });
}

// Replaces a box's text as the user would: ASCII by keys, anything else as an input
// method commits it.
void type(QLineEdit *box, const QString &text)
{
    // Focus and selection come first because each of the three ways of entering text below acts on
    // the selection: what was in the box is replaced, not added to.
    box->setFocus();
    box->selectAll();
    // all_of is true for an empty text, so the branch below has to ask for emptiness as well.
    const bool ascii = std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; });
    if (ascii && !text.isEmpty()) {
        QTest::keyClicks(box, text);
        return;
    }
    // Sending no keys would leave the old text standing; Delete removes the selected text instead.
    if (text.isEmpty()) {
        QTest::keyClick(box, Qt::Key_Delete);
        return;
    }
    // The whole text arrives as one commit, so the box sees it in a single step and not character
    // by character.
    QInputMethodEvent commit;
    commit.setCommitString(text);
    QApplication::sendEvent(box, &commit);
}

// The dialog's controls, found by the names they carry.
struct DialogControls
{
    // Looks up the named controls at construction, so a test can use the pointers without null
    // checks. They belong to the dialog, which must outlive this object.
    explicit DialogControls(TargetsDialog &d)
        : dialog(d)
    { }

    // Must stay declared ahead of the pointers: members are initialised in order of declaration,
    // and each initialiser below calls find(), which reads this reference.
    TargetsDialog &dialog;
    QListWidget *list = find<QListWidget>("setList");
    QLineEdit *name = find<QLineEdit>("nameEdit");
    QLabel *problems = find<QLabel>("problemLabel");
    QPushButton *newSet = find<QPushButton>("newButton");
    QPushButton *copy = find<QPushButton>("copyButton");
    QPushButton *rename = find<QPushButton>("renameButton");
    QPushButton *remove = find<QPushButton>("deleteButton");
    QPushButton *ok = find<QPushButton>("okButton");
    QPushButton *cancel = find<QPushButton>("cancelButton");

    // kind: "goal", "intervention" or "lower".
    QLineEdit *cell(const char *kind, int item) const
    {
        // Kind "goal" and item 5 look up "goal_5". A kind or item the dialog lacks ends the run in
        // find().
        return find<QLineEdit>(QStringLiteral("%1_%2").arg(QLatin1String(kind)).arg(item));
    }
    // Gives the texts in list order, with new and renamed sets as they stand in the dialog,
    // whether or not a file exists for them yet.
    QStringList names() const
    {
        QStringList shown;
        for (int i = 0; i < list->count(); ++i)
            shown.append(list->item(i)->text());
        return shown;
    }
    void select(const QString &set) const
    {
        // Exactly one match is required, so a name shown twice fails here as well as one that is
        // absent. The check returns from this helper alone: it marks the test as failed, but the
        // calling test runs on.
        const QList<QListWidgetItem *> found = list->findItems(set, Qt::MatchExactly);
        QVERIFY2(found.size() == 1, qPrintable(set));
        list->setCurrentItem(found.first());
    }

private:
    template <class T> T *find(const QString &objectName) const
    {
        // A control that cannot be found, or has another type, aborts the whole run through
        // qFatal. Renaming a widget in the dialog therefore shows up here at once and not as a
        // null pointer later.
        T *found = dialog.findChild<T *>(objectName);
        if (!found)
            qFatal("the dialog has no %s", qPrintable(objectName));
        return found;
    }
    template <class T> T *find(const char *objectName) const
    {
        return find<T>(QString::fromLatin1(objectName));
    }
};

} // namespace

// Qt Test runs the private slots in order of declaration. A slot ending in _data fills the table
// for the slot of the same name without the suffix, and init and cleanup run around each row of
// such a table, not just once per test.
class TestTargetsDialog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void builtInSetsFirstAndReadOnly();
    void setsOfTheirOwnItemsLeftOut();
    void createEditAndChoose();
    void copyBuiltIn();
    void badCellRefused_data();
    void badCellRefused();
    void badNameRefused_data();
    void badNameRefused();
    void fullWidthCells_data();
    void fullWidthCells();
    void renameKeepsTheFile();
    void renameAndEditWritesOneFile();
    void renameOntoADeletedName();
    void deleteOnOk();
    void cancelChangesNothing();
    void failedSaveKeepsDialogOpen();
    void keyboard();

    void menuItem();
    void standardUnchanged();
    void choiceRememberedAcrossRestart();
    void rememberedSetUnusable_data();
    void rememberedSetUnusable();
    void boxesFollowTheSet();
    void okWithNothingChanged_data();
    void okWithNothingChanged();
    // Needs a platform with named pipes, as it makes one with mkfifo.
    void choiceFileNotRegular();

private:
    // Opens the window's dialog, lets `drive` work it while it is up, and returns when
    // it has closed.
    void runWindowDialog(Form1 &form, const std::function<void(DialogControls &)> &drive);

    // Lives as long as the test object and is deleted with it, along with the data and
    // configuration folders made below it.
    QTemporaryDir m_home;
    // An optional, so that init can build a new one and cleanup can destroy it between tests. A
    // count of messages therefore covers one test or one data row.
    std::optional<ScriptedDialogs> m_dialogs;
};

void TestTargetsDialog::initTestCase()
{
    // When initTestCase fails, Qt Test runs none of the tests, so they cannot go on to clear and
    // write folders without a valid temporary home.
    QVERIFY(m_home.isValid());
    // The user's sets and the remembered choice, away from every other test's.
    qputenv("XDG_DATA_HOME", QFile::encodeName(m_home.filePath(QStringLiteral("data"))));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_home.filePath(QStringLiteral("config"))));
}

void TestTargetsDialog::init()
{
    // The results of both removals are ignored, because in the usual case there is nothing to
    // remove. Files are what carries over from one test to the next, so the sets and the
    // remembered choice both have to go.
    QDir(userTargetFolder()).removeRecursively();
    QFile::remove(Form1::targetChoiceFile());
    m_dialogs.emplace();
}

void TestTargetsDialog::cleanup()
{
    m_dialogs.reset();
}

void TestTargetsDialog::builtInSetsFirstAndReadOnly()
{
    // b is saved ahead of a, so a list in order of saving would fail the comparison below.
    TargetSet b = northSet();
    b.name = QStringLiteral("b");
    TargetSet a = northSet();
    a.name = QStringLiteral("a");
    QVERIFY(saveUserTargetSet(b).ok());
    QVERIFY(saveUserTargetSet(a).ok());

    // The name handed to the constructor decides which set is current at first, here b and not the
    // first row.
    TargetsDialog dialog(QStringLiteral("b"));
    DialogControls ui(dialog);
    QCOMPARE(ui.names(), QStringList({ "標準", "参考例（介入水準つき）", "a", "b" }));
    QCOMPARE(ui.list->currentItem()->text(), QStringLiteral("b"));
    QVERIFY(!ui.cell("goal", 2)->isReadOnly());
    QCOMPARE(ui.cell("goal", 2)->text(), QStringLiteral("55"));

    // The example set has levels on both sides of item 2's goal of 60: 70 above and 40 below. The
    // standard set has none, so it could not show that the level cells are filled.
    ui.select(exampleSetName());
    QCOMPARE(ui.cell("intervention", 2)->text(), QStringLiteral("70"));
    QCOMPARE(ui.cell("lower", 2)->text(), QStringLiteral("40"));
    for (const char *kind : { "goal", "intervention", "lower" })
        QVERIFY(ui.cell(kind, 4)->isReadOnly());
    // Each item's direction, shown but not to be changed.
    const auto *dryPeriod = dialog.findChild<QComboBox *>(QStringLiteral("direction_2"));
    // Items 2 and 5 are picked because their directions differ, so one fixed text in all the boxes
    // would not pass.
    const auto *daysOpen = dialog.findChild<QComboBox *>(QStringLiteral("direction_5"));
    QCOMPARE(dryPeriod->currentText(), QStringLiteral("目標に近いほど良い"));
    QCOMPARE(daysOpen->currentText(), QStringLiteral("低いほど良い"));
    QVERIFY(!dryPeriod->isEnabled());
    QVERIFY(ui.name->isReadOnly());
    // Copying is how a built-in set becomes the start of one's own, so it stays enabled while
    // renaming and deleting are not.
    QVERIFY(ui.copy->isEnabled());
    QVERIFY(!ui.rename->isEnabled());
    QVERIFY(!ui.remove->isEnabled());
    // A built-in set cannot be edited but can still be chosen, so OK must not depend on the set
    // being editable.
    QVERIFY(ui.ok->isEnabled());
}

// The window draws the eight items: a set of its own items, built-in or the user's, is
// not in the list, is counted under it, and keeps its file and its name.
void TestTargetsDialog::setsOfTheirOwnItemsLeftOut()
{
    // The saved set takes its items from rateSet(), and with them it is left out of the list under
    // whatever name it has.
    TargetSet own = rateSet();
    own.name = QStringLiteral("率");
    QVERIFY(saveUserTargetSet(own).ok());
    const QByteArray ownBytes = readAll(userTargetPath(QStringLiteral("率")));
    TargetSet gone = northSet();
    gone.name = QStringLiteral("gone");
    QVERIFY(saveUserTargetSet(gone).ok());

    // Opens on a set that the list leaves out, so the dialog has to cope with a current name it
    // cannot select.
    TargetsDialog dialog(QStringLiteral("率"));
    DialogControls ui(dialog);
    QCOMPARE(ui.names(), QStringList({ "標準", "参考例（介入水準つき）", "gone" }));
    const auto *note = dialog.findChild<QLabel *>(QStringLiteral("leftOutNote"));
    QVERIFY(note);
    // Two are counted although this test saved just one such set: 率, and one that is built in.
    QCOMPARE(note->text(),
        QStringLiteral("ほかに、項目を独自に決めたセットが 2 つあります（コマンドラインで使えます）。"));

    // A new set cannot take the left-out set's name, and a removal leaves its file.
    QTest::mouseClick(ui.newSet, Qt::LeftButton);
    type(ui.name, QStringLiteral("率"));
    QVERIFY(!ui.ok->isEnabled());
    QCOMPARE(
        ui.name->toolTip(), QStringLiteral("目標セット「率」はすでにあります。別の名前にしてください。"));
    // Takes away the new set with the refused name. Until it is gone OK stays disabled, because a
    // fault in one set blocks the whole dialog.
    QTest::mouseClick(ui.remove, Qt::LeftButton);
    ui.select(QStringLiteral("gone"));
    QTest::mouseClick(ui.remove, Qt::LeftButton);
    QVERIFY(ui.ok->isEnabled());
    QTest::mouseClick(ui.ok, Qt::LeftButton);
    // The removal of gone is carried out while 率, which the user could not see in the list, keeps
    // its file.
    QCOMPARE(filesOnDisk().keys(), QStringList{ "率.csv" });
    QCOMPARE(readAll(userTargetPath(QStringLiteral("率"))), ownBytes);
}

void TestTargetsDialog::createEditAndChoose()
{
    TargetsDialog dialog(standardSetName());
    DialogControls ui(dialog);
    dialog.show();
    // Focus and key handling need a window that is really on screen, so tests which type or check
    // the focus wait for it first.
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));

    QTest::mouseClick(ui.newSet, Qt::LeftButton);
    QCOMPARE(ui.list->currentItem()->text(), QStringLiteral("新しい目標セット"));
    // The new set's name is ready to be typed over.
    QCOMPARE(QApplication::focusWidget(), ui.name);
    QCOMPARE(ui.name->selectedText(), QStringLiteral("新しい目標セット"));
    type(ui.name, QStringLiteral("北牧場"));
    // The list row follows the name box as it is typed, before OK.
    QCOMPARE(ui.list->currentItem()->text(), QStringLiteral("北牧場"));
    // The values have to satisfy the rules for levels: 150 lies above the new goal of 110, and the
    // lower level of 40 lies below item 2's goal of 60. Otherwise OK would be disabled.
    type(ui.cell("goal", 5), QStringLiteral("110"));
    type(ui.cell("intervention", 5), QStringLiteral("150"));
    type(ui.cell("lower", 2), QStringLiteral("40"));
    // The direction is chosen from the keyboard.
    auto *daysOpen = dialog.findChild<QComboBox *>(QStringLiteral("direction_5"));
    // Enabled here, while the same box is disabled for a built-in set.
    QVERIFY(daysOpen->isEnabled());
    daysOpen->setFocus();
    QTest::keyClick(daysOpen, Qt::Key_Down);
    QCOMPARE(daysOpen->currentText(), QStringLiteral("目標に近いほど良い"));
    // Nothing is written before OK.
    QVERIFY(filesOnDisk().isEmpty());

    QVERIFY(ui.ok->isEnabled());
    QTest::mouseClick(ui.ok, Qt::LeftButton);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));

    // The expected set is built from 標準 because a new set starts with its values; what the test
    // did not type must come out unchanged.
    TargetSet expected = standardSet();
    expected.name = QStringLiteral("北牧場");
    // The order is goal, intervention level, lower level, direction; the empty string means that
    // item 5 has no lower level.
    expected.items[5] = { "110", "150", "", ItemDirection::NearerIsBetter };
    expected.items[2].lower = QStringLiteral("40");
    QCOMPARE(dialog.chosenSet(), expected);
    // Reading the file back checks what was written. chosenSet() alone would pass even if the save
    // had lost a value.
    const TargetFileRead saved = loadTargetSet(QStringLiteral("北牧場"));
    QVERIFY2(saved.set, qPrintable(saved.status.message));
    QCOMPARE(*saved.set, expected);
    QVERIFY(m_dialogs->messages.isEmpty());
}

void TestTargetsDialog::copyBuiltIn()
{
    TargetsDialog dialog(standardSetName());
    DialogControls ui(dialog);
    ui.select(exampleSetName());
    QTest::mouseClick(ui.copy, Qt::LeftButton);
    const QString copyName = QStringLiteral("参考例（介入水準つき）のコピー");
    QCOMPARE(ui.list->currentItem()->text(), copyName);
    // The copy can be edited at once, although the set it came from is read-only.
    QVERIFY(!ui.cell("goal", 0)->isReadOnly());
    // A second copy gets a name of its own.
    ui.select(exampleSetName());
    QTest::mouseClick(ui.copy, Qt::LeftButton);
    QCOMPARE(ui.list->currentItem()->text(), copyName + QStringLiteral("2"));

    QTest::mouseClick(ui.ok, Qt::LeftButton);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    // Both copies must be on disk, not just the one selected when OK was pressed.
    for (const QString &name : { copyName, copyName + QStringLiteral("2") }) {
        const TargetFileRead saved = loadTargetSet(name);
        QVERIFY2(saved.set, qPrintable(name));
        // Only the items are compared, since a copy differs from its source in name.
        QCOMPARE(saved.set->items, exampleSet().items);
    }
    // The chosen set is the row that is current at OK, which here is the second copy.
    QCOMPARE(dialog.chosenSet().name, copyName + QStringLiteral("2"));
}

void TestTargetsDialog::badCellRefused_data()
{
    QTest::addColumn<QString>("cell");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");

    // A new set holds the goals of 標準, so item 2's goal is 60. A level of 60 is refused because it
    // has to be greater; equal is not enough.
    QTest::newRow("level at goal") << "intervention_2"
                                   << "60"
                                   << "「平均乾乳日数」の要注意水準は目標より大きい値にしてください。";
    // Item 5's goal is 100, so 90 lies on the wrong side of it.
    QTest::newRow("level below goal") << "intervention_5"
                                      << "90"
                                      << "「平均空胎日数」の要注意水準は目標より大きい値にしてください。";
    QTest::newRow("level no number") << "intervention_3"
                                     << "abc"
                                     << "「平均分娩間隔」の要注意水準が数として読めません。";
    QTest::newRow("lower at goal")
        << "lower_6"
        << "1.6"
        << "「受胎までに要した平均受精回数」の下限は目標より小さい値にしてください。";
    // Item 1's lower level has to be a number before it can be compared with the goal.
    QTest::newRow("lower no number") << "lower_1"
                                     << "x"
                                     << "「平均搾乳日数」の下限が数として読めません。";
    QTest::newRow("goal zero") << "goal_0"
                               << "0"
                               << "「未経産牛初回受精平均月齢」の目標は0より大きい数にしてください。";
    // An empty goal gets the same message as zero. Levels differ in this: they may be left empty.
    QTest::newRow("goal empty") << "goal_7"
                                << ""
                                << "「分娩後初回受精平均日数」の目標は0より大きい数にしてください。";
}

void TestTargetsDialog::badCellRefused()
{
    QFETCH(QString, cell);
    QFETCH(QString, text);
    QFETCH(QString, message);

    TargetsDialog dialog(standardSetName());
    DialogControls ui(dialog);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QTest::mouseClick(ui.newSet, Qt::LeftButton);
    // The rows carry the full object name, such as "intervention_2", so the box is looked up
    // directly and not through cell().
    auto *box = dialog.findChild<QLineEdit *>(cell);
    QVERIFY(box);
    // Text and colour are noted while the cell is still good, to be restored and compared at the
    // end. For a level cell the text is empty, so putting it back goes through the Delete branch
    // of type().
    const QString before = box->text();
    const QColor good = box->palette().color(QPalette::Base);

    type(box, text);
    QVERIFY(!ui.ok->isEnabled());
    // One fault appears in three places: the label, the cell's tooltip and its background. All of
    // them are checked here, and all must be gone again once the old value is back.
    QCOMPARE(ui.problems->text(), message);
    QCOMPARE(box->toolTip(), message);
    QVERIFY(box->palette().color(QPalette::Base) != good);
    // Pressing Enter does not get past the disabled OK.
    QTest::keyClick(box, Qt::Key_Return);
    QVERIFY(dialog.isVisible());
    QVERIFY(filesOnDisk().isEmpty());

    // Putting the value right must lift the refusal by itself, without pressing a button or
    // changing the set.
    type(box, before);
    QVERIFY(ui.ok->isEnabled());
    QVERIFY(ui.problems->text().isEmpty());
    QVERIFY(box->toolTip().isEmpty());
    QCOMPARE(box->palette().color(QPalette::Base), good);
}

// The rows cover separate rules: an empty name, a forbidden character, a leading dot, the length
// in bytes, a built-in name and a name in use. In the byte row 64 characters of 4 bytes make 256,
// and ".csv" brings the file name to 260, over the limit of 250.
void TestTargetsDialog::badNameRefused_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("message");

    QTest::newRow("empty") << ""
                           << "目標セットの名前を入力してください。";
    QTest::newRow("slash") << "a/b"
                           << "目標セットの名前に「/」は使えません。";
    QTest::newRow("dot first") << ".hidden"
                               << "目標セットの名前を「.」で始めることはできません。";
    // 64 characters, but 256 bytes before ".csv": said as it is typed, not at OK.
    QTest::newRow("too many bytes") << QString::fromUcs4(std::u32string(64, U'🐮').c_str())
                                    << "目標セットの名前が長すぎます（ファイル名が 250 バイトを超えます）。";
    QTest::newRow("built-in") << "標準"
                              << "「標準」は組み込みの目標セットの名前のため使えません。";
    // The test itself saves a set called a before it opens the dialog, so this row has something
    // to clash with.
    QTest::newRow("another set's") << "a"
                                   << "目標セット「a」はすでにあります。別の名前にしてください。";
}

void TestTargetsDialog::badNameRefused()
{
    QFETCH(QString, name);
    QFETCH(QString, message);

    TargetSet a = standardSet();
    a.name = QStringLiteral("a");
    QVERIFY(saveUserTargetSet(a).ok());
    TargetsDialog dialog(standardSetName());
    DialogControls ui(dialog);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QTest::mouseClick(ui.newSet, Qt::LeftButton);
    type(ui.name, name);
    QVERIFY(!ui.ok->isEnabled());
    // The label only has to begin with the message, while the tooltip of the name box must be
    // exactly it.
    QVERIFY2(ui.problems->text().startsWith(message), qPrintable(ui.problems->text()));
    QCOMPARE(ui.name->toolTip(), message);

    // Looking at another set does not let a bad one through.
    ui.list->setCurrentRow(2);
    // Row 2 is a, which comes after the two built-in sets and has no fault itself. OK is judged
    // over all the sets, and the label now says that another set needs correcting.
    QVERIFY(!ui.ok->isEnabled());
    QVERIFY(ui.problems->text().contains(QStringLiteral("にも直すところがあります。")));
}

void TestTargetsDialog::fullWidthCells_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("item");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("held");

    // Item 1's goal is 160, so 190 is a valid level once it has been read as a number.
    QTest::newRow("level") << "intervention" << 1 << "１９０"
                           << "190";
    QTest::newRow("goal with a point") << "goal" << 6 << "１．８"
                                       << "1.8";
    // The full stop that a Japanese input method gives counts as a decimal point: "１。２" becomes
    // 1.2, which is below item 6's goal of 1.6.
    QTest::newRow("lower, ideographic full stop") << "lower" << 6 << "１。２"
                                                  << "1.2";
}

// A cell takes a number typed in full width as the value boxes do.
void TestTargetsDialog::fullWidthCells()
{
    QFETCH(QString, kind);
    QFETCH(int, item);
    QFETCH(QString, text);
    QFETCH(QString, held);

    TargetsDialog dialog(standardSetName());
    DialogControls ui(dialog);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QTest::mouseClick(ui.newSet, Qt::LeftButton);
    // cell() takes a const char pointer; the bytes from qPrintable last until the end of this
    // statement, which is long enough for the lookup.
    QLineEdit *box = ui.cell(qPrintable(kind), item);
    type(box, text);
    // The box itself must show the half width form, already before OK.
    QCOMPARE(box->text(), held);
    QVERIFY2(ui.problems->text().isEmpty(), qPrintable(ui.problems->text()));
    QTest::mouseClick(ui.ok, Qt::LeftButton);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));

    TargetSet expected = standardSet();
    expected.name = QStringLiteral("新しい目標セット");
    // A reference into expected, so the assignment below changes that set. The row's kind picks
    // one of the three strings, and the other two keep the values of 標準.
    ItemTargets &values = expected.items[item];
    (kind == QLatin1String("goal")           ? values.goal
            : kind == QLatin1String("lower") ? values.lower
                                             : values.intervention)
        = held;
    QCOMPARE(dialog.chosenSet(), expected);
    const TargetFileRead saved = loadTargetSet(expected.name);
    QVERIFY2(saved.set, qPrintable(saved.status.message));
    QCOMPARE(*saved.set, expected);
}

void TestTargetsDialog::renameKeepsTheFile()
{
    TargetSet old = northSet();
    old.name = QStringLiteral("old");
    QVERIFY(saveUserTargetSet(old).ok());
    // A note the user keeps beside the values, which only a rename of the file keeps.
    QByteArray bytes = readAll(userTargetPath(QStringLiteral("old")));
    // Adds one more column to each line. Such a file must still load, and the dialog's own values
    // know nothing of the column.
    bytes.replace("\r\n", ",memo\r\n");
    writeAll(userTargetPath(QStringLiteral("old")), bytes);

    TargetsDialog dialog(QStringLiteral("old"));
    DialogControls ui(dialog);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QTest::mouseClick(ui.rename, Qt::LeftButton);
    // Rename opens no prompt of its own: it moves the focus to the name box, where the new name is
    // typed.
    QCOMPARE(QApplication::focusWidget(), ui.name);
    type(ui.name, QStringLiteral("南牧場"));
    QCOMPARE(ui.names().last(), QStringLiteral("南牧場"));
    QTest::mouseClick(ui.ok, Qt::LeftButton);

    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    // Checks three things at once: the old name is gone, the new one is there, and the bytes with
    // the added column are the same.
    QCOMPARE(filesOnDisk(), (QMap<QString, QByteArray>{ { "南牧場.csv", bytes } }));
    QCOMPARE(dialog.chosenSet().name, QStringLiteral("南牧場"));
    QCOMPARE(dialog.chosenSet().items, northSet().items);
}

// A renamed set whose cell changed as well: the file goes by the new name alone.
void TestTargetsDialog::renameAndEditWritesOneFile()
{
    TargetSet a = northSet();
    a.name = QStringLiteral("a");
    QVERIFY(saveUserTargetSet(a).ok());

    TargetsDialog dialog(QStringLiteral("a"));
    DialogControls ui(dialog);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QTest::mouseClick(ui.rename, Qt::LeftButton);
    // A new value means that the file's contents have to change, so moving the file unchanged, as
    // in renameKeepsTheFile, would not do here.
    type(ui.name, QStringLiteral("c"));
    type(ui.cell("goal", 3), QStringLiteral("390"));
    QTest::mouseClick(ui.ok, Qt::LeftButton);

    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    // If OK wrote c and left the old file behind, a.csv would show up in this list.
    QCOMPARE(filesOnDisk().keys(), QStringList{ "c.csv" });
    TargetSet expected = northSet();
    expected.items[3].goal = QStringLiteral("390");
    const std::optional<TargetSet> written = loadTargetFile(userTargetPath(QStringLiteral("c"))).set;
    QVERIFY(written);
    QCOMPARE(written->items, expected.items);
}

// The name of a set deleted in the same session is free for another set's rename.
void TestTargetsDialog::renameOntoADeletedName()
{
    TargetSet a = northSet();
    a.name = QStringLiteral("a");
    QVERIFY(saveUserTargetSet(a).ok());
    // Each of b's eight goals differs from a's, so the contents of the file left over tell whose
    // values it holds.
    const TargetSet b
        = setWithGoals(QStringLiteral("b"), { "16", "170", "65", "390", "25", "120", "1.8", "90" });
    QVERIFY(saveUserTargetSet(b).ok());

    TargetsDialog dialog(QStringLiteral("a"));
    DialogControls ui(dialog);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // The deletion is made first in the dialog, but both changes are still pending when OK is
    // pressed. They must be carried out so that b's old file goes and a's file takes its name;
    // deleting b.csv last would lose the set just renamed.
    ui.select(QStringLiteral("b"));
    QTest::mouseClick(ui.remove, Qt::LeftButton);
    ui.select(QStringLiteral("a"));
    QTest::mouseClick(ui.rename, Qt::LeftButton);
    type(ui.name, QStringLiteral("b"));
    // The deleted b no longer counts as a name in use, though its file is still on disk at this
    // point.
    QCOMPARE(ui.problems->text(), QString());
    QTest::mouseClick(ui.ok, Qt::LeftButton);

    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(filesOnDisk().keys(), QStringList{ "b.csv" });
    const std::optional<TargetSet> written = loadTargetFile(userTargetPath(QStringLiteral("b"))).set;
    QVERIFY(written);
    QCOMPARE(written->items, northSet().items);
    QCOMPARE(dialog.chosenSet().name, QStringLiteral("b"));
    QCOMPARE(dialog.chosenSet().items, northSet().items);
}

void TestTargetsDialog::deleteOnOk()
{
    for (const char *name : { "keep", "gone" }) {
        TargetSet set = northSet();
        set.name = QString::fromLatin1(name);
        QVERIFY(saveUserTargetSet(set).ok());
    }
    TargetsDialog dialog(QStringLiteral("gone"));
    DialogControls ui(dialog);
    // The dialog was opened on gone, so that is the set the button takes away.
    QTest::mouseClick(ui.remove, Qt::LeftButton);
    QCOMPARE(ui.names(), QStringList({ "標準", "参考例（介入水準つき）", "keep" }));
    // The one that took its place is shown.
    QCOMPARE(ui.list->currentItem()->text(), QStringLiteral("keep"));
    QCOMPARE(ui.name->text(), QStringLiteral("keep"));
    // Both files are still there, since a deletion waits for OK.
    QCOMPARE(filesOnDisk().size(), 2);

    ui.select(standardSetName());
    // The button is disabled for a built-in set, so the click does nothing and the three rows
    // stay: two built-in sets and keep.
    QTest::mouseClick(ui.remove, Qt::LeftButton);
    QCOMPARE(ui.names().size(), 3);

    QTest::mouseClick(ui.ok, Qt::LeftButton);
    QCOMPARE(filesOnDisk().keys(), QStringList{ "keep.csv" });
    QCOMPARE(dialog.chosenSet(), standardSet());
}

void TestTargetsDialog::cancelChangesNothing()
{
    for (const char *name : { "x", "y" }) {
        TargetSet set = northSet();
        set.name = QString::fromLatin1(name);
        QVERIFY(saveUserTargetSet(set).ok());
    }
    // Taken after saving, as the bytes of x.csv and y.csv to which the folder has to be equal
    // after Cancel.
    const QMap<QString, QByteArray> before = filesOnDisk();

    TargetsDialog dialog(QStringLiteral("x"));
    DialogControls ui(dialog);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // Leaves one pending change of each kind: an edited value, a new name, a deletion and a new
    // set. None of them may reach the disk.
    type(ui.cell("goal", 3), QStringLiteral("390"));
    QTest::mouseClick(ui.rename, Qt::LeftButton);
    type(ui.name, QStringLiteral("z"));
    ui.select(QStringLiteral("y"));
    QTest::mouseClick(ui.remove, Qt::LeftButton);
    QTest::mouseClick(ui.newSet, Qt::LeftButton);
    QTest::mouseClick(ui.cancel, Qt::LeftButton);

    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    QCOMPARE(filesOnDisk(), before);
}

void TestTargetsDialog::failedSaveKeepsDialogOpen()
{
    // A plain file where the folder of the sets should be: nothing can be written there,
    // not even by root.
    QVERIFY(QDir().mkpath(QFileInfo(userTargetFolder()).path()));
    writeAll(userTargetFolder(), "not a folder");

    TargetsDialog dialog(standardSetName());
    DialogControls ui(dialog);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QTest::mouseClick(ui.newSet, Qt::LeftButton);
    type(ui.cell("goal", 1), QStringLiteral("170"));
    QTest::mouseClick(ui.ok, Qt::LeftButton);

    // A failed save must not close the dialog, or what was typed would be lost with it.
    QVERIFY(dialog.isVisible());
    // Exactly one message box, however many sets or steps the save has.
    QCOMPARE(m_dialogs->messages.size(), 1);
    QCOMPARE(m_dialogs->messages.first().icon, DialogBackend::Icon::Critical);
    QVERIFY2(m_dialogs->messages.first().text.startsWith(QStringLiteral("フォルダー「")),
        qPrintable(m_dialogs->messages.first().text));
    // Once the folder can be made, the same OK saves what was typed.
    QVERIFY(QFile::remove(userTargetFolder()));
    QTest::mouseClick(ui.ok, Qt::LeftButton);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    // Loaded from disk, to show that the second OK really wrote the set and did not just close the
    // dialog.
    const TargetFileRead saved = loadTargetSet(QStringLiteral("新しい目標セット"));
    QVERIFY(saved.set);
    QCOMPARE(saved.set->items[1].goal, QStringLiteral("170"));
}

void TestTargetsDialog::keyboard()
{
    {
        TargetsDialog dialog(standardSetName());
        DialogControls ui(dialog);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        // The list has the focus at first, so the arrow keys can choose a set without a Tab.
        QCOMPARE(QApplication::focusWidget(), ui.list);
        // The name, then the cells and the direction row by row in the input view's order.
        ui.name->setFocus();
        QTest::mouseClick(ui.newSet, Qt::LeftButton);
        // Item 1 comes straight after the name, not item 0: Tab follows the order of the input
        // view and not that of the index. The first four stops form one row, and goal_2 shows that
        // the next row starts with its goal.
        const QStringList order{ "goal_1", "intervention_1", "lower_1", "direction_1", "goal_2" };
        for (const QString &next : order) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget()->objectName(), next);
        }
        // Escape leaves without a word, even in the middle of an edit.
        QTest::mouseClick(ui.newSet, Qt::LeftButton);
        type(ui.cell("goal", 6), QStringLiteral("1.8"));
        QTest::keyClick(ui.cell("goal", 6), Qt::Key_Escape);
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QVERIFY(filesOnDisk().isEmpty());
    }
    {
        // A second dialog in its own scope; the first has been destroyed by now and cannot hold
        // the focus.
        TargetsDialog dialog(standardSetName());
        DialogControls ui(dialog);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        dialog.activateWindow();
        // Qt delivers a mnemonic to the active window only, so being visible is not enough for the
        // Alt+N below.
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        // Alt+N makes a new set; Enter in a cell is OK, with what was just typed.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_N, Qt::AltModifier);
        // A mnemonic presses its button as a click would, after a moment.
        QTRY_COMPARE(ui.names().size(), 3);
        type(ui.cell("goal", 6), QStringLiteral("1.8"));
        // Enter goes to the cell and not to the button. The value just typed has to be in the set
        // before the dialog closes.
        QTest::keyClick(ui.cell("goal", 6), Qt::Key_Return);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(dialog.chosenSet().items[6].goal, QStringLiteral("1.8"));
    }
}

// The caller's function gets the dialog's controls and is expected to end with OK or Cancel.
// Checks that fail inside it are recorded, but they do not stop the test that called.
void TestTargetsDialog::runWindowDialog(Form1 &form, const std::function<void(DialogControls &)> &drive)
{
    bool driven = false;
    // The timer has to be set before the action is triggered, because the trigger does not return
    // until the dialog closes. The timer then fires in the dialog's own event loop, while the
    // locals it refers to still exist.
    QTimer::singleShot(0, &form, [&] {
        auto *dialog = qobject_cast<TargetsDialog *>(QApplication::activeModalWidget());
        // With no dialog up there is nothing to drive; driven stays false and the check at the end
        // fails.
        if (!dialog)
            return;
        DialogControls ui(*dialog);
        drive(ui);
        driven = true;
        // If the caller's function leaves the dialog open, for instance after a refused OK,
        // nothing else would close it and the test would hang.
        if (dialog->isVisible())
            dialog->reject();
    });
    form.findChild<QAction *>(QStringLiteral("mnuTargets"))->trigger();
    QVERIFY(driven);
}

void TestTargetsDialog::menuItem()
{
    Form1 form;
    QVERIFY(openInputView(form));
    const Form1Controls ui(form);
    // In the Tools menu, after a separator (test_form1's menus table pins the whole order).
    const auto *tools = form.findChild<QMenu *>(QStringLiteral("mnuTools"));
    QVERIFY(tools);
    const QList<QAction *> actions = tools->actions();
    // When no action matches, find_if returns the end, and the difference is then the number of
    // actions.
    const qsizetype at = std::find_if(actions.begin(), actions.end(), [](const QAction *a) {
        return a->objectName() == QLatin1String("mnuTargets");
    }) - actions.begin();
    // The upper bound catches an action that was not found. The lower one makes sure that there is
    // an entry before it, which is read at at - 1 below.
    QVERIFY(at > 0 && at < actions.size());
    QCOMPARE(actions.at(at)->text(), QStringLiteral("目標値の設定(&K)…"));
    QVERIFY(actions.at(at - 1)->isSeparator());
    QVERIFY(actions.at(at)->isEnabled());

    // Command2 switches between the input view and the chart view; the menu item is enabled in the
    // first and disabled in the second.
    QTest::mouseClick(ui.Command2, Qt::LeftButton);
    QVERIFY(!actions.at(at)->isEnabled());
    // Not even a direct call opens the dialog in the chart view.
    bool opened = false;
    // Should the dialog open after all, the direct call would block. This notes it and closes it,
    // so the test fails and does not hang.
    QTimer::singleShot(0, &form, [&] {
        if (QWidget *modal = QApplication::activeModalWidget()) {
            opened = true;
            modal->close();
        }
    });
    form.mnuTargets_Click();
    // If the call returned at once, the timer has not fired yet. It is run here, while opened is
    // still in scope, so that the check below rests on a look that really took place.
    QCoreApplication::processEvents();
    QVERIFY(!opened);
    QTest::mouseClick(ui.Command2, Qt::LeftButton);
    QVERIFY(actions.at(at)->isEnabled());
}

void TestTargetsDialog::standardUnchanged()
{
    Form1 form;
    QVERIFY(openInputView(form));
    form.restoreTargetSet();
    const Form1Controls ui(form);
    // Written out and not taken from standardSet(), so that a change to the built-in goals is
    // noticed here.
    const QStringList targets{ "15", "160", "60", "380", "24", "100", "1.6", "80" };
    for (int i = 0; i < kItemCount; ++i) {
        QCOMPARE(ui.Text1[i]->text(), targets[i]);
        QCOMPARE(ui.Text2[i]->text(), targets[i]);
    }
    // Label1 names the set in use in its tooltip, but for 標準 it stays empty.
    QVERIFY(form.findChild<QLabel *>(QStringLiteral("Label1"))->toolTip().isEmpty());
    QCOMPARE(form.chartInputs().targetSet, standardSet());
    QVERIFY(m_dialogs->messages.isEmpty());
    // Nothing is written for a choice nobody made.
    QVERIFY(!QFile::exists(Form1::targetChoiceFile()));
}

void TestTargetsDialog::choiceRememberedAcrossRestart()
{
    QVERIFY(saveUserTargetSet(northSet()).ok());
    {
        Form1 form;
        QVERIFY(openInputView(form));
        form.restoreTargetSet();
        runWindowDialog(form, [](DialogControls &ui) {
            ui.select(QStringLiteral("北牧場"));
            QTest::mouseClick(ui.ok, Qt::LeftButton);
        });
        // OK applies the set to the window at once; no restart is needed.
        QCOMPARE(form.targetSet(), northSet());
        form.close();
    }
    // Reads the file directly, apart from the window, and so pins the key and the value as they
    // are stored.
    QSettings conf(Form1::targetChoiceFile(), QSettings::IniFormat);
    QCOMPARE(conf.value(QStringLiteral("targets/chosen")).toString(), QStringLiteral("北牧場"));
    QVERIFY(Form1::targetChoiceFile().endsWith(QStringLiteral("/velmorquin.conf")));

    // The first window has been closed and destroyed, so a second one in the same process stands
    // for the next start. It can know of the choice only through the file.
    Form1 again;
    QVERIFY(openInputView(again));
    again.restoreTargetSet();
    const Form1Controls ui(again);
    const QStringList goals{ "15", "160", "55", "400", "24", "110", "1.6", "80" };
    for (int i = 0; i < kItemCount; ++i) {
        QCOMPARE(ui.Text1[i]->text(), goals[i]);
        QVERIFY(ui.Text1[i]->isReadOnly());
        // Start-up fills the herd averages with the goals.
        QCOMPARE(ui.Text2[i]->text(), goals[i]);
    }
    QCOMPARE(again.findChild<QLabel *>(QStringLiteral("Label1"))->toolTip(), QStringLiteral("北牧場"));
    QCOMPARE(again.chartInputs().targetSet, northSet());
    QVERIFY(m_dialogs->messages.isEmpty());
}

void TestTargetsDialog::rememberedSetUnusable_data()
{
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QByteArray>("file"); // empty: there is none
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("forgotten");

    // The set's file is gone, so the remembered choice is dropped as well and later starts have
    // nothing to complain about.
    QTest::newRow("deleted") << "北牧場" << QByteArray()
                             << "前回使った目標セット「北牧場」が見つからないため、「標準」を使います。"
                             << true;
    // Holds a heading line and no items, so there is a file but no usable set. The message speaks
    // of this time only, and the choice is kept.
    QTest::newRow("damaged") << "北牧場" << QByteArray("\xef\xbb\xbf項目,目標,要注意,下限\r\n")
                             << "前回使った目標セット「北牧場」を読み込めないため、今回は「標準」を使います。"
                             << false;
    // A name of two million characters, said cut.
    QTest::newRow("huge name") << QString(2'000'000, u'x') << QByteArray()
                               << "前回使った目標セット「" + QString(199, u'x')
            + "…」を読み込めないため、今回は「標準」を使います。\r"
              "目標セットの名前は64文字以内にしてください。"
                               << false;
}

// Each row must end with 標準 in use and a single message. In the row with the huge name the message
// shows 199 of the 2,000,000 characters and an ellipsis, 200 in all, and then gives the limit of
// 64.
void TestTargetsDialog::rememberedSetUnusable()
{
    QFETCH(QString, chosen);
    QFETCH(QByteArray, file);
    QFETCH(QString, message);
    QFETCH(bool, forgotten);

    // Only the damaged row brings a file; for the other two the folder of sets is not even made.
    if (!file.isEmpty()) {
        QVERIFY(QDir().mkpath(userTargetFolder()));
        writeAll(userTargetPath(chosen), file);
    }
    {
        // The scope ends before the window is made, because QSettings writes its changes out at
        // the latest when it is destroyed.
        QSettings conf(Form1::targetChoiceFile(), QSettings::IniFormat);
        conf.setValue(QStringLiteral("targets/chosen"), chosen);
    }

    Form1 form;
    QVERIFY(openInputView(form));
    form.restoreTargetSet();
    QCOMPARE(m_dialogs->messages.size(), 1);
    QVERIFY2(
        m_dialogs->messages.first().text.startsWith(message), qPrintable(m_dialogs->messages.first().text));
    QCOMPARE(form.targetSet(), standardSet());
    const Form1Controls ui(form);
    // The goals shown must be those of 標準 too, not just the set that the window reports.
    for (int i = 0; i < kItemCount; ++i)
        QCOMPARE(ui.Text1[i]->text(), itemTarget(i));

    // Said once: drawing and going back say nothing more.
    QTest::mouseClick(ui.Command2, Qt::LeftButton);
    QTest::mouseClick(ui.Command2, Qt::LeftButton);
    QCOMPARE(m_dialogs->messages.size(), 1);
    QSettings conf(Form1::targetChoiceFile(), QSettings::IniFormat);
    // The key itself is looked for, so an empty value left behind would not count as forgotten.
    QCOMPARE(!conf.contains(QStringLiteral("targets/chosen")), forgotten);
}

// A FIFO as the choice file would hold the start; it is neither read nor written, and
// the window says so once.
void TestTargetsDialog::choiceFileNotRegular()
{
    QVERIFY(saveUserTargetSet(northSet()).ok());
    const QString conf = Form1::targetChoiceFile();
    // The folder may not exist yet, and mkfifo makes no folders.
    QVERIFY(QDir().mkpath(QFileInfo(conf).absolutePath()));
    QCOMPARE(::mkfifo(QFile::encodeName(conf).constData(), 0600), 0);
    // Removes the pipe even when a failed check leaves the test early. conf is declared first and
    // so still exists when the guard runs.
    const auto removing = qScopeGuard([&conf] { QFile::remove(conf); });

    Form1 form;
    QVERIFY(openInputView(form));
    form.restoreTargetSet();
    QCOMPARE(m_dialogs->messages.size(), 1);
    QCOMPARE(m_dialogs->messages.first().text,
        QStringLiteral("「velmorquin.conf」は通常のファイルではないため、既定の設定を使います。"));
    QCOMPARE(form.targetSet(), standardSet());

    runWindowDialog(form, [](DialogControls &ui) {
        ui.select(QStringLiteral("北牧場"));
        QTest::mouseClick(ui.ok, Qt::LeftButton);
    });
    // The choice holds for this window even though it cannot be stored.
    QCOMPARE(form.targetSet(), northSet());
    // Still the one message from the start: the choice that could not be stored brings no second
    // one.
    QCOMPARE(m_dialogs->messages.size(), 1);
    // The path must still be something other than a regular file, which shows that storing the
    // choice did not put an ordinary file in the pipe's place.
    QVERIFY(QFileInfo(conf).isReadable() && !QFileInfo(conf).isFile());
}

void TestTargetsDialog::boxesFollowTheSet()
{
    QVERIFY(saveUserTargetSet(northSet()).ok());
    Form1 form;
    QVERIFY(openInputView(form));
    const Form1Controls ui(form);
    ui.Check2->setChecked(true);
    // A box follows a change of set only while its text is exactly the old set's goal. 130 is not
    // 100, so this one has to stay.
    type(ui.Text2[5], QStringLiteral("130")); // the user's own value
    type(ui.Text7[2], QStringLiteral("50"));
    // Begins with item 3's goal of 380 but is not the same text, so it counts as the user's own.
    type(ui.Text7[3], QStringLiteral("380 日")); // not the goal's text
    // Untouched boxes: Text2[2], Text2[3], Text7[5] still hold 標準's goals.

    runWindowDialog(form, [](DialogControls &ui) {
        ui.select(QStringLiteral("北牧場"));
        QTest::mouseClick(ui.ok, Qt::LeftButton);
    });
    // Text2[2] held 60, the old goal, and becomes 55; in the same way Text2[3] goes from 380 to
    // 400.
    QCOMPARE(ui.Text2[2]->text(), QStringLiteral("55"));
    QCOMPARE(ui.Text2[3]->text(), QStringLiteral("400"));
    QCOMPARE(ui.Text2[5]->text(), QStringLiteral("130"));
    QCOMPARE(ui.Text7[2]->text(), QStringLiteral("50"));
    QCOMPARE(ui.Text7[3]->text(), QStringLiteral("380 日"));
    // Untouched at 100, so it moves to 110, while its neighbours typed by hand above keep their
    // text.
    QCOMPARE(ui.Text7[5]->text(), QStringLiteral("110"));
    QCOMPARE(ui.Text1[5]->text(), QStringLiteral("110"));

    // Back to the example set: only boxes still at 北牧場's goals follow.
    type(ui.Text2[2], QStringLiteral("58"));
    runWindowDialog(form, [](DialogControls &ui) {
        ui.select(exampleSetName());
        QTest::mouseClick(ui.ok, Qt::LeftButton);
    });
    // 58 was typed over 55 and stays, although the box had followed the set the time before.
    QCOMPARE(ui.Text2[2]->text(), QStringLiteral("58"));
    // The comparison is with the goals of the set being left: Text2[3] held 400 from 北牧場 and so
    // goes back to 380.
    QCOMPARE(ui.Text2[3]->text(), QStringLiteral("380"));
    QCOMPARE(ui.Text7[5]->text(), QStringLiteral("100"));
    QCOMPARE(form.findChild<QLabel *>(QStringLiteral("Label1"))->toolTip(), exampleSetName());
    // The chart and the report are drawn against the set, levels included.
    QCOMPARE(form.chartInputs().targetSet, exampleSet());

    // A cancelled dialog changes no box.
    runWindowDialog(form, [](DialogControls &ui) {
        ui.select(standardSetName());
        QTest::mouseClick(ui.cancel, Qt::LeftButton);
    });
    // 標準 was selected in the list when the dialog was cancelled, so this also shows that a
    // selection alone does not change the window's set.
    QCOMPARE(form.targetSet(), exampleSet());
    QCOMPARE(ui.Text1[2]->text(), QStringLiteral("60"));
}

void TestTargetsDialog::okWithNothingChanged_data()
{
    QTest::addColumn<bool>("remembered"); // 北牧場 is the remembered set, else none is

    // Without a choice the window uses 標準, and pressing OK must not turn that into a stored
    // choice.
    QTest::newRow("no choice made") << false;
    QTest::newRow("a remembered set") << true;
}

// OK on the set in use, nothing edited: no file is written and the window stays as it is.
void TestTargetsDialog::okWithNothingChanged()
{
    QFETCH(bool, remembered);

    QVERIFY(saveUserTargetSet(northSet()).ok());
    // Written by hand, spaced as QSettings does not write it: a rewrite shows in the bytes.
    const QByteArray conf("[targets]\nchosen = 北牧場\n");
    // In the other row no file is made, so at the end the test can check that there still is none.
    if (remembered) {
        QVERIFY(QDir().mkpath(QFileInfo(Form1::targetChoiceFile()).path()));
        writeAll(Form1::targetChoiceFile(), conf);
    }
    Form1 form;
    QVERIFY(openInputView(form));
    form.restoreTargetSet();
    const Form1Controls ui(form);
    type(ui.Text2[2], QStringLiteral("58"));
    // Taken after the start and before the dialog, so that the comparison below covers what OK
    // does.
    const QMap<QString, QByteArray> sets = filesOnDisk();
    auto *label1 = form.findChild<QLabel *>(QStringLiteral("Label1"));
    const QString tooltip = label1->toolTip();
    QCOMPARE(tooltip, remembered ? QStringLiteral("北牧場") : QString());

    // Only OK is pressed, with the row selected on which the dialog opened.
    runWindowDialog(form, [](DialogControls &ui) { QTest::mouseClick(ui.ok, Qt::LeftButton); });
    QCOMPARE(form.targetSet(), remembered ? northSet() : standardSet());
    QCOMPARE(label1->toolTip(), tooltip);
    QCOMPARE(ui.Text2[2]->text(), QStringLiteral("58"));
    QCOMPARE(filesOnDisk(), sets);
    // The two rows need different checks: an existing file must be the same byte for byte, and an
    // absent one must stay absent.
    if (remembered)
        QCOMPARE(readAll(Form1::targetChoiceFile()), conf);
    else
        QVERIFY(!QFile::exists(Form1::targetChoiceFile()));
    QVERIFY(m_dialogs->messages.isEmpty());
}

// Supplies main() with a QApplication, which the widgets need. The include after it brings in the
// code moc generates for the Q_OBJECT class, which is defined in this source file and not in a
// header.
QTEST_MAIN(TestTargetsDialog)
#include "test_targetsdialog.moc"
