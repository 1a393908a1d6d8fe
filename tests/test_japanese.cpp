/*
 * Opens the real Qt file and print dialogs with Qt's Japanese translation loaded and checks the
 * texts they show, then checks the Japanese reasons given for system error numbers. The
 * translation is loaded in initTestCase, which Qt Test runs before the other slots. Showing a
 * dialog blocks the test, so whenDialogShows has to be called first: its timer fires inside the
 * dialog's own event loop, hands the dialog to a callback and then rejects it. The callbacks
 * mostly copy what they see into local variables, which the test compares once the dialog has
 * returned.
 */
#include "app/qtsetup.h"
#include "files/datafile.h"
#include "files/messages.h"
#include "shell/dialogs.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFile>
#include <QLabel>
#include <QListView>
#include <QPrinter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <cerrno>
#include <clocale>
#include <functional>

using namespace velmorquin;

namespace {

// Runs `inspect` on the next modal dialog, once it is up, then closes it. The real Qt
// dialogs are shown: no scripted backend is installed here.
void whenDialogShows(std::function<void(QDialog &)> inspect)
{
    // The application owns the timer, so it is still cleaned up if no dialog ever appears.
    auto *poll = new QTimer(qApp);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, inspect = std::move(inspect)]() {
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible())
            return;
        // The timer stops before `inspect` runs, because a callback that waits processes events
        // and a further tick would inspect the same dialog again.
        poll->stop();
        // Deletion is deferred because this code runs inside the timer's own signal.
        poll->deleteLater();
        inspect(*dialog);
        dialog->reject();
    });
    poll->start(10);
}

// Must be called while the dialog is on screen, since buttons that are not visible are left out. A
// dialog without a button box gives an empty list.
QStringList buttonTexts(const QDialog &dialog)
{
    QStringList texts;
    const auto *box = dialog.findChild<QDialogButtonBox *>();
    if (!box)
        return texts;
    for (const QAbstractButton *button : box->buttons()) {
        if (button->isVisible())
            texts.append(button->text());
    }
    return texts;
}

QStringList comboTexts(const QComboBox *combo)
{
    QStringList texts;
    // A null combo box gives an empty list, so a widget that was not found shows up as a failed
    // comparison and not as a crash.
    for (int i = 0; combo && i < combo->count(); ++i)
        texts.append(combo->itemText(i));
    return texts;
}

// The names the file dialog lists in its folder, once it has read the folder.
QStringList listedNames(const QDialog &dialog)
{
    QStringList names;
    // Qt's own file dialog gives its widgets these object names, and the lookups here depend on
    // them.
    const auto *list = dialog.findChild<QListView *>(QStringLiteral("listView"));
    if (!list || !list->model())
        return names;
    // The model reaches beyond the folder shown, so only the rows under the view's root index are
    // read.
    const QModelIndex root = list->rootIndex();
    for (int row = 0; row < list->model()->rowCount(root); ++row)
        names.append(list->model()->index(row, 0, root).data().toString());
    // Sorting makes the result independent of the order in which the view lists the files.
    names.sort();
    return names;
}

} // namespace

class TestJapanese : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void fileDialogs_data();
    void fileDialogs();
    void filterEntriesFilter();
    void printDialog();
    void systemReasons_data();
    void systemReasons();
};

void TestJapanese::initTestCase()
{
    // A run meant for ja_JP.UTF-8 must not fall back to C because the locale is missing.
    if (!qEnvironmentVariableIsEmpty("LC_ALL"))
        QVERIFY2(std::setlocale(LC_ALL, "") != nullptr, "locale missing: run scripts/setup.sh");
    // A failure in initTestCase keeps Qt Test from running the other slots, so a missing
    // translation is reported once and not as many wrong texts.
    QVERIFY2(loadQtTranslation(*qApp), "qtbase_ja.qm missing: install qt6-translations-l10n");
}

void TestJapanese::fileDialogs_data()
{
    QTest::addColumn<bool>("save");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QStringList>("buttons");
    QTest::addColumn<QStringList>("entries");

    // The filter string alternates descriptions and patterns, separated by bars. The combo box
    // must list the descriptions only, in the same order: the four parts of the chart filter below
    // give two entries.
    const QStringList dataEntries{ "All Files(*.*)", "Data Files(*.dat)", "Output Files(*.out)",
        "Control FIles(*.ctl)" };
    QTest::newRow("save data file") << true << dataFileFilter() << "名前を付けて保存"
                                    << QStringList{ "保存(&S)", "キャンセル" } << dataEntries;
    QTest::newRow("open data file") << false << dataFileFilter() << "開く"
                                    << QStringList{ "開く(&O)", "キャンセル" } << dataEntries;
    QTest::newRow("save chart") << true << QStringLiteral("BMP Files(*.bmp)|*.bmp|All Files(*.*)|*.*")
                                << "名前を付けて保存" << QStringList{ "保存(&S)", "キャンセル" }
                                << QStringList{ "BMP Files(*.bmp)", "All Files(*.*)" };
}

void TestJapanese::fileDialogs()
{
    QFETCH(bool, save);
    QFETCH(QString, filter);
    QFETCH(QString, title);
    QFETCH(QStringList, buttons);
    QFETCH(QStringList, entries);

    QString seenTitle;
    QStringList seenButtons;
    QStringList seenEntries;
    QString nameLabel;
    // The lambda only records. Its references stay valid because the dialog call below returns
    // only after the dialog has closed.
    whenDialogShows([&](QDialog &dialog) {
        seenTitle = dialog.windowTitle();
        seenButtons = buttonTexts(dialog);
        seenEntries = comboTexts(dialog.findChild<QComboBox *>(QStringLiteral("fileTypeCombo")));
        if (const auto *label = dialog.findChild<QLabel *>(QStringLiteral("fileNameLabel")))
            nameLabel = label->text();
    });
    CommonDialog common;
    common.Filter = filter;
    if (save)
        common.ShowSave();
    else
        common.ShowOpen();

    QCOMPARE(seenTitle, title);
    QCOMPARE(seenButtons, buttons);
    // The label is the same for opening and saving, so it has no column. If it is not found,
    // `nameLabel` stays empty and this fails.
    QCOMPARE(nameLabel, QStringLiteral("ファイル名(&N):"));
    QCOMPARE(seenEntries, entries);
    QCOMPARE(common.FileName, QString()); // cancelled
}

// Each entry shows its description alone but still filters by its pattern, and "*.*"
// takes files without an extension as well.
void TestJapanese::filterEntriesFilter()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // One empty file for each kind, including one that only "*.*" can match.
    for (const char *name : { "herd.dat", "run.out", "chart.bmp", "noextension" }) {
        QFile file(dir.filePath(QLatin1String(name)));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }

    const QStringList all{ "chart.bmp", "herd.dat", "noextension", "run.out" };
    const QStringList data{ "herd.dat" };
    const QStringList output{ "run.out" };
    QList<QStringList> listed;
    whenDialogShows([&](QDialog &dialog) {
        auto *combo = dialog.findChild<QComboBox *>(QStringLiteral("fileTypeCombo"));
        // A failed check leaves only this lambda; the dialog is still rejected afterwards, and
        // `listed` stays too short for the final comparison.
        QVERIFY(combo);
        // The folder is read in the background: wait for the list each entry gives.
        const auto choose = [&](int index, const QStringList &expected) {
            combo->setCurrentIndex(index);
            // setCurrentIndex does not emit `activated`, which Qt sends only for a user's choice
            // and which the file dialog acts on, so it is emitted by hand.
            emit combo->activated(index);
            QTRY_COMPARE(listedNames(dialog), expected);
            listed.append(listedNames(dialog));
        };
        choose(0, all);
        choose(1, data);
        choose(2, output);
        // Going back to the first entry shows that a narrow filter is fully undone.
        choose(0, all);
    });
    CommonDialog common;
    common.Filter = dataFileFilter();
    // The path points the dialog at the temporary folder. new.dat is never created, so it appears
    // in none of the expected lists.
    common.FileName = dir.filePath(QStringLiteral("new.dat"));
    common.ShowOpen();

    QCOMPARE(listed, (QList<QStringList>{ all, data, output, all }));
}

void TestJapanese::printDialog()
{
    QString seenTitle;
    QStringList seenButtons;
    whenDialogShows([&](QDialog &dialog) {
        seenTitle = dialog.windowTitle();
        seenButtons = buttonTexts(dialog);
    });
    QPrinter printer;
    CommonDialog common;
    common.Flags = CommonDialog::PD_NOSELECTION | CommonDialog::PD_DISABLEPRINTTOFILE;
    // The helper rejects the dialog, so ShowPrinter must report that nothing was accepted.
    QVERIFY(!common.ShowPrinter(printer));

    QCOMPARE(seenTitle, QStringLiteral("印刷"));
    // Only the presence of the two buttons is required, since the dialog may have others; a
    // failure prints the whole list.
    QVERIFY2(seenButtons.contains(QStringLiteral("印刷(&P)")), qPrintable(seenButtons.join(u'|')));
    QVERIFY2(seenButtons.contains(QStringLiteral("キャンセル")), qPrintable(seenButtons.join(u'|')));
}

void TestJapanese::systemReasons_data()
{
    QTest::addColumn<int>("errnum");
    QTest::addColumn<QString>("reason");

    QTest::newRow("no such file") << ENOENT << "ファイルまたはフォルダがありません。";
    QTest::newRow("permission denied") << EACCES << "アクセスが許可されていません。";
    // EPERM shares its text with EACCES, as EDQUOT does with ENOSPC below.
    QTest::newRow("operation not permitted") << EPERM << "アクセスが許可されていません。";
    QTest::newRow("read-only file system") << EROFS << "読み取り専用のファイルシステムです。";
    QTest::newRow("no space left") << ENOSPC << "ディスクに空き領域がありません。";
    QTest::newRow("quota exceeded") << EDQUOT << "ディスクに空き領域がありません。";
    QTest::newRow("is a folder") << EISDIR << "フォルダです。";
    QTest::newRow("not a folder") << ENOTDIR << "パスの途中にフォルダでないものがあります。";
    QTest::newRow("name too long") << ENAMETOOLONG << "ファイル名が長すぎます。";
    QTest::newRow("too many symbolic links") << ELOOP << "シンボリックリンクが多すぎます。";
    QTest::newRow("file too large") << EFBIG << "ファイルが大きすぎます。";
    QTest::newRow("input/output error") << EIO << "入出力エラーが発生しました。";
    // EXDEV stands for errors without a text of their own, which get a general sentence with the
    // number. The number is filled in from the constant because its value depends on the platform.
    QTest::newRow("other") << EXDEV
                           << QStringLiteral("システムエラーが発生しました（エラー番号 %1）。").arg(EXDEV);
    // Zero means no error was recorded, so the reason is given as unknown and no number is shown.
    QTest::newRow("none") << 0 << "原因は分かりません。";
}

void TestJapanese::systemReasons()
{
    QFETCH(int, errnum);
    QFETCH(QString, reason);
    QCOMPARE(systemReason(errnum), reason);
}

// Widgets need a QApplication, which this main creates before any slot runs.
QTEST_MAIN(TestJapanese)
#include "test_japanese.moc"
