/*
 * Drives the main window with simulated clicks, keys and input-method, clipboard and drop events,
 * then reads back what the user would see: captions, enabled controls, focus, window width,
 * messages and the pixels of the picture. A new window in its input view is made before a test
 * function or data row runs and is torn down after it, so texts and options do not carry over in
 * the controls. A typical test fills boxes and presses Command2, which either refuses with a
 * message or switches between the input view and the chart view. Messages are recorded by the
 * scripted dialogs, so they can be counted once the press returns.
 */
#include "chart/messages.h"
#include "chart/picturesize.h"
#include "files/settingsfile.h"
#include "items/itemtable.h"
#include "items/leadingnumber.h"
#include "items/twips.h"
#include "shell/dialogs.h"
#include "shell/form1.h"
#include "support/form1controls.h"
#include "support/form1fixture.h"
#include "support/scripteddialogs.h"

#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGroupBox>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QStyleOptionButton>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <array>
#include <memory>
#include <optional>
#include <tuple>

using namespace velmorquin;

namespace {

// Tells a cleared picture from a drawn one: a single pixel of another colour makes it false. An
// image without pixels also counts as white, so a test that relies on this to show a cleared
// picture should check the image's size as well, as startupLayout() does.
bool allWhite(const QImage &image)
{
    // After the conversion a pixel is one 32-bit QRgb whatever format the picture uses, which the
    // cast of the scan line below depends on.
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < rgb.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(rgb.constScanLine(y));
        for (int x = 0; x < rgb.width(); ++x) {
            // The mask drops the top byte, which carries no colour in this format: 0xFFFFFFFF and
            // 0x00FFFFFF both count as white.
            if ((line[x] & 0xFFFFFF) != 0xFFFFFF)
                return false;
        }
    }
    return true;
}

// The herd-average boxes down the rows, then graph 2's when it is on: the start of the
// window's tab order.
QList<QWidget *> valueBoxesInTabOrder(const Form1Controls &ui, bool graph2)
{
    // The control arrays are indexed by item, while the tab order follows the rows on the screen,
    // so itemInRow() translates. Rows count from 1 to kItemCount and items from 0 to kItemCount -
    // 1; using a row number directly as an index would pick the wrong box or run past the end.
    QList<QWidget *> boxes;
    for (int row = 1; row <= kItemCount; ++row)
        boxes.append(ui.Text2[itemInRow(row)]);
    // With graph 2 off its boxes are hidden, and a hidden widget takes no focus, so they must not
    // be expected in the order.
    if (graph2) {
        for (int row = 1; row <= kItemCount; ++row)
            boxes.append(ui.Text7[itemInRow(row)]);
    }
    return boxes;
}

} // namespace

// Qt Test finds the tests through the private slots: a slot ending in _data supplies the rows for
// the slot of the same name without the ending, and init() and cleanup() run around each row as
// well as around a test without rows. A new test therefore needs only a slot here and its body,
// and may count on a window in its starting state.
class TestForm1 : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void separateLabelsOption();

    void startupLayout();
    void drawCommandChecks_data();
    void drawCommandChecks();
    void viewStates_data();
    void viewStates();
    void graph2FillsWithTargets();
    void graph2RestoresTexts();
    void legendLimit_data();
    void legendLimit();
    void menus();
    void shortcuts_data();
    void shortcuts();
    void backClearsAndFocuses();
    void redrawGivesSameImage();
    void chartInputsReadTheControls();
    void tabOrder_data();
    void tabOrder();
    void warningHasExclamation();
    void surfaceColours();
    void optionCaptionsLevelWithLabels();
    void fullWidthInput_data();
    void fullWidthInput();
    void fullWidthInputUndoes_data();
    void fullWidthInputUndoes();
    void focusAfterRefusal_data();
    void focusAfterRefusal();
    void enterThroughTheBoxes_data();
    void enterThroughTheBoxes();

private:
    // The order of these three matters. Members are destroyed in reverse, so the control pointers
    // go before the window they point into, and the window goes before the dialogs it reports to;
    // cleanup() keeps the same order.
    std::optional<ScriptedDialogs> m_dialogs;
    std::unique_ptr<Form1> m_form;
    std::unique_ptr<Form1Controls> m_ui;
};

// The dialogs are set up before the window exists, so that they are in place for anything it
// shows, and the controls are looked up last because they are found in the finished window. A
// failed check here keeps the test function from running on a window that never opened.
void TestForm1::init()
{
    m_dialogs.emplace();
    m_form = std::make_unique<Form1>();
    m_ui = std::make_unique<Form1Controls>(*m_form);
    QVERIFY(openInputView(*m_form));
}

void TestForm1::cleanup()
{
    m_ui.reset();
    m_form.reset();
    m_dialogs.reset();
}

// The state before any press. The window is only as wide as the input view, but the controls of
// the chart view already have their final places and sizes beyond its right edge, so that changing
// views needs no new layout, only a wider window.
void TestForm1::startupLayout()
{
    Form1 &f = *m_form;
    const Form1Controls &ui = *m_ui;
    // A twip is 1/1440 inch, so the pixel sizes depend on the resolution: at 96 dpi a pixel is 15
    // twips, which makes the widths below 269, 763 and 476 pixels. The checks convert with the
    // window's own resolution instead of using such numbers, so they hold on other screens.
    const double dpi = f.logicalDpiY();
    // The widths in twips: the input view, the chart view (client and border) and the
    // square picture.
    QCOMPARE(f.layoutWidths().intFormWidth, 4035);
    QCOMPARE(f.layoutWidths().intFormResize, 11445);
    QCOMPARE(f.layoutWidths().intPictureSize, 7140);
    QCOMPARE(f.windowWidthTwips(), int(f.layoutWidths().intFormWidth));

    // The picture and the upright separator lie beyond the input view's right edge.
    QVERIFY(ui.Picture1->x() >= f.width());
    QVERIFY(ui.Line3->x() >= f.width());
    // The line across the window is already as long as the wide window needs, and the narrow
    // window cuts it off.
    QCOMPARE(ui.Line1->width(), twipsToPx(f.layoutWidths().intFormResize, dpi));
    QCOMPARE(ui.Line3->geometry().bottom(), ui.Command2->geometry().bottom());

    QCOMPARE(ui.Picture1->widthTwips(), int(f.layoutWidths().intPictureSize));
    QCOMPARE(ui.Picture1->heightTwips(), int(f.layoutWidths().intPictureSize));
    // The size is compared in device-independent units, because on a scaled screen the image may
    // hold more pixels than its logical size says.
    QCOMPARE(ui.Picture1->image().deviceIndependentSize(), QSizeF(pictureInnerSize(dpi)));
    QVERIFY(allWhite(ui.Picture1->image()));
    QVERIFY(!ui.Picture1->scaleModeUserDefined());
}

void TestForm1::drawCommandChecks_data()
{
    // The text goes into the box of one item, on graph 2 or graph 1 as `graph2` says, and
    // `checked` is the state of Check2 when the button is pressed. The other boxes keep the texts
    // they start with or are filled with, and those must be acceptable, or the rows that expect a
    // drawing would be refused on account of another item.
    QTest::addColumn<bool>("graph2");
    QTest::addColumn<bool>("checked");
    QTest::addColumn<int>("item");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("refused");

    QTest::newRow("g1 item1 empty") << false << false << 1 << QString() << true;
    QTest::newRow("g1 item4 zero") << false << false << 4 << QStringLiteral("0") << true;
    // What counts is the number at the start of the text. "abc12" starts with a letter, so it has
    // none and is refused in spite of its digits, while "1.8回" further down gives 1.8 and is
    // drawn.
    QTest::newRow("g1 item7 letters") << false << false << 7 << QStringLiteral("abc12") << true;
    QTest::newRow("g1 item3 0.0") << false << true << 3 << QStringLiteral("0.0") << true;
    QTest::newRow("g2 item1 empty") << true << true << 1 << QString() << true;
    QTest::newRow("g2 item7 letters") << true << true << 7 << QStringLiteral("日数") << true;
    // Graph 2 is checked only while it is on: the same zero that would be refused there is ignored
    // when Check2 is off.
    QTest::newRow("g2 zero unchecked") << true << false << 5 << QStringLiteral("0") << false;
    // Item 0 may be empty or zero on either graph; the refusal concerns the items from 1 up.
    // Negative numbers pass too, since only a missing value or zero is refused.
    QTest::newRow("g1 item0 empty") << false << false << 0 << QString() << false;
    QTest::newRow("g1 item0 zero") << false << true << 0 << QStringLiteral("0") << false;
    QTest::newRow("g2 item0 zero") << true << true << 0 << QStringLiteral("0") << false;
    QTest::newRow("g1 negative") << false << false << 2 << QStringLiteral("-60") << false;
    QTest::newRow("g1 unit word") << false << false << 6 << QStringLiteral("1.8回") << false;
}

void TestForm1::drawCommandChecks()
{
    QFETCH(bool, graph2);
    QFETCH(bool, checked);
    QFETCH(int, item);
    QFETCH(QString, text);
    QFETCH(bool, refused);

    Form1 &f = *m_form;
    const Form1Controls &ui = *m_ui;
    // Turning graph 2 on fills its empty boxes with the targets, so it is turned on before the
    // text is set. Otherwise the empty text of "g2 item1 empty" would be replaced by the target
    // and nothing would be refused. The second call then leaves the box alone when `checked` is
    // true and only hides it when it is false.
    ui.Check2->setChecked(true);
    (graph2 ? ui.Text7 : ui.Text2)[item]->setText(text);
    ui.Check2->setChecked(checked);

    QTest::mouseClick(ui.Command2, Qt::LeftButton);

    // Only the missing-value message is counted here, so a row that draws does not fail because of
    // some other message. A refused row is held to more: the size check below allows no second
    // message beside it.
    QCOMPARE(m_dialogs->count(missingValueMessage()), refused ? 1 : 0);
    // A refusal must leave the whole input view as it was: width, caption, menus and white
    // picture. A half-finished switch, such as a widened window with the old caption, would show
    // up in one of these checks.
    if (refused) {
        QCOMPARE(m_dialogs->messages.size(), 1);
        QCOMPARE(m_dialogs->messages.first().icon, DialogBackend::Icon::None);
        QCOMPARE(f.windowWidthTwips(), int(f.layoutWidths().intFormWidth));
        QCOMPARE(ui.Command2->text(), Form1::drawCaption());
        QVERIFY(ui.Frame1->isEnabled());
        QVERIFY(ui.mnuAveOpen->isEnabled());
        QVERIFY(!ui.mnuPicPrint->isEnabled());
        QVERIFY(allWhite(ui.Picture1->image()));
    } else {
        QCOMPARE(ui.Command2->text(), Form1::backCaption());
        QVERIFY(!allWhite(ui.Picture1->image()));
    }
}

void TestForm1::viewStates_data()
{
    // `clicks` counts presses of Command2 from the input view. With an accepted text an odd number
    // ends in the chart view and an even number in the input view; with an empty text the view
    // never changes, however many presses there are. A warning does not stop the drawing, as the
    // row with 10000 shows.
    QTest::addColumn<QString>("average1");
    QTest::addColumn<bool>("keyboard");
    QTest::addColumn<int>("clicks");
    QTest::addColumn<bool>("chartView");

    const QString target = QStringLiteral("160");
    QTest::newRow("start") << target << false << 0 << false;
    QTest::newRow("drawn") << target << false << 1 << true;
    QTest::newRow("back") << target << false << 2 << false;
    QTest::newRow("drawn again") << target << false << 3 << true;
    QTest::newRow("refused") << QString() << false << 1 << false;
    QTest::newRow("refused twice") << QString() << false << 2 << false;
    QTest::newRow("drawn with a warning") << QStringLiteral("10000") << false << 1 << true;
    QTest::newRow("space draws") << target << true << 1 << true;
    QTest::newRow("space goes back") << target << true << 2 << false;
}

void TestForm1::viewStates()
{
    QFETCH(QString, average1);
    QFETCH(bool, keyboard);
    QFETCH(int, clicks);
    QFETCH(bool, chartView);

    Form1 &f = *m_form;
    const Form1Controls &ui = *m_ui;
    ui.Text2[1]->setText(average1);
    const bool refused = average1.isEmpty();
    // The caption is compared after each press and not just at the end, since two wrong switches
    // could cancel out and leave the final state looking right.
    for (int i = 0; i < clicks; ++i) {
        if (keyboard)
            QTest::keyClick(ui.Command2, Qt::Key_Space);
        else
            QTest::mouseClick(ui.Command2, Qt::LeftButton);
        // The caption tells which way the next press goes; the view never says otherwise.
        QCOMPARE(ui.Command2->text(),
            f.view() == Form1::View::Input ? Form1::drawCaption() : Form1::backCaption());
    }
    // The window stays in the input view after a refusal, so the next press tries to draw again
    // and is refused again: two presses give two messages.
    QCOMPARE(m_dialogs->count(missingValueMessage()), refused ? clicks : 0);

    QCOMPARE(f.view(), chartView ? Form1::View::Chart : Form1::View::Input);
    QCOMPARE(f.windowWidthTwips(),
        int(chartView ? f.layoutWidths().intFormResize : f.layoutWidths().intFormWidth));
    QCOMPARE(ui.Command2->text(), chartView ? Form1::backCaption() : Form1::drawCaption());
    QCOMPARE(ui.Frame1->isEnabled(), !chartView);
    QCOMPARE(ui.Frame2->isEnabled(), !chartView);
    QCOMPARE(ui.Text2[1]->isEnabled(), !chartView);
    QCOMPARE(ui.mnuAveOpen->isEnabled(), !chartView);
    QCOMPARE(ui.mnuAveSave->isEnabled(), !chartView);
    QCOMPARE(ui.mnuPicSave->isEnabled(), chartView);
    QCOMPARE(ui.mnuPicPrint->isEnabled(), chartView);
    // The input panel stays visible; the picture comes inside the window only when wide.
    QVERIFY(ui.Frame1->isVisible());
    QCOMPARE(ui.Picture1->geometry().right() < f.width(), chartView);
    QCOMPARE(allWhite(ui.Picture1->image()), !chartView);
    // Unlike the picture's content, the scale outlasts the way back. After two accepted presses
    // the picture is white again but its scale is still user-defined; only a window that has never
    // drawn has the original one.
    QCOMPARE(ui.Picture1->scaleModeUserDefined(), clicks > 0 && !refused);
    // The height never changes.
    QCOMPARE(f.height(), f.minimumHeight());
    // Equal minimum and maximum sizes keep the user from resizing the window. Code that changes
    // the width has to move both limits, or the window would be held at its former width.
    QCOMPARE(f.minimumSize(), f.maximumSize());
}

void TestForm1::graph2FillsWithTargets()
{
    // Showing graph 2 fills just the boxes that are empty. Item 3 gets its text while the boxes
    // are still hidden and must keep 999; the others take their targets. isHidden() is asked
    // because it tells whether the box itself was hidden, whatever the state of the widgets around
    // it.
    const Form1Controls &ui = *m_ui;
    ui.Text7[3]->setText(QStringLiteral("999"));
    QVERIFY(ui.Text7[0]->isHidden());
    QVERIFY(ui.Text4->isHidden());
    QVERIFY(ui.Label12->isHidden());

    QTest::mouseClick(ui.Check2, Qt::LeftButton);
    QVERIFY(ui.Check2->isChecked());

    for (int i = 0; i < kItemCount; ++i) {
        QVERIFY(!ui.Text7[i]->isHidden());
        QCOMPARE(ui.Text7[i]->text(), i == 3 ? QStringLiteral("999") : itemTarget(i));
    }
    QVERIFY(!ui.Text4->isHidden());
    QVERIFY(!ui.Label12->isHidden());
}

void TestForm1::graph2RestoresTexts()
{
    const Form1Controls &ui = *m_ui;
    // Set by the program, as the data-file reader does: the toggle runs all the same.
    ui.Check2->setChecked(true);
    ui.Text7[2]->setText(QStringLiteral("75"));
    ui.Text7[6]->clear();
    ui.Text4->setText(QStringLiteral("前年"));

    // Hiding must not clear: the boxes keep their texts while out of sight, so that switching the
    // graph off and on again loses no input.
    ui.Check2->setChecked(false);
    for (int i = 0; i < kItemCount; ++i)
        QVERIFY(ui.Text7[i]->isHidden());
    QVERIFY(ui.Text4->isHidden());
    QVERIFY(ui.Label12->isHidden());
    QCOMPARE(ui.Text7[2]->text(), QStringLiteral("75"));

    ui.Check2->setChecked(true);
    QCOMPARE(ui.Text7[2]->text(), QStringLiteral("75"));
    // Emptied while shown, so the next showing fills it again.
    QCOMPARE(ui.Text7[6]->text(), itemTarget(6));
    QCOMPARE(ui.Text4->text(), QStringLiteral("前年"));
    QVERIFY(!ui.Text7[2]->isHidden());
}

void TestForm1::legendLimit_data()
{
    // The limit is ten characters over the whole text, and ASCII and Japanese characters count
    // alike. In the two-commit row the first commit brings six characters, so only four of the
    // next six fit: 平成三十年度 plus 牛群検定. In the mixed row H30 takes three places and leaves seven of
    // the eight that follow.
    QTest::addColumn<QString>("box");
    QTest::addColumn<QStringList>("commits");
    QTest::addColumn<QString>("expected");

    const QString ten = QStringLiteral("あいうえおかきくけこ");
    QTest::newRow("text3 japanese over")
        << QStringLiteral("Text3") << QStringList{ ten + QStringLiteral("さし") } << ten;
    QTest::newRow("text4 japanese over")
        << QStringLiteral("Text4") << QStringList{ ten + QStringLiteral("さし") } << ten;
    QTest::newRow("text3 exactly ten") << QStringLiteral("Text3") << QStringList{ ten } << ten;
    QTest::newRow("text4 two commits")
        << QStringLiteral("Text4")
        << QStringList{ QStringLiteral("平成三十年度"), QStringLiteral("牛群検定成績") }
        << QStringLiteral("平成三十年度牛群検定");
    QTest::newRow("text3 mixed") << QStringLiteral("Text3")
                                 << QStringList{ QStringLiteral("H30"), QStringLiteral("年度の牛群平均値") }
                                 << QStringLiteral("H30年度の牛群平均");
}

void TestForm1::legendLimit()
{
    QFETCH(QString, box);
    QFETCH(QStringList, commits);
    QFETCH(QString, expected);

    Form1 &f = *m_form;
    const Form1Controls &ui = *m_ui;
    // Text4 belongs to graph 2 and is hidden without it, so graph 2 is turned on for the rows of
    // both boxes.
    ui.Check2->setChecked(true);
    auto *edit = f.findChild<QLineEdit *>(box);
    QVERIFY(edit);
    edit->setFocus();
    for (const QString &commit : commits) {
        // As an input method does it, the text is first shown as a composition and then committed.
        // The second event has an empty composition, which removes the first one, so the text goes
        // in once. Composed text is not yet part of text(), which is why the limit has to work on
        // what is committed.
        QInputMethodEvent preedit(commit, {});
        QCoreApplication::sendEvent(edit, &preedit);
        QInputMethodEvent event;
        event.setCommitString(commit);
        QCoreApplication::sendEvent(edit, &event);
    }
    QCOMPARE(edit->text(), expected);
}

// Off until checked; checked, the chart is drawn from inputs that keep its labels apart,
// and the choice is kept in velmorquin.conf for the next run.
void TestForm1::separateLabelsOption()
{
    QTemporaryDir config;
    // A null result means that the variable was not set at all, as opposed to set but empty. The
    // end of the test uses the difference to put back exactly what was there.
    const QByteArray oldConfig = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
    auto *item = m_form->findChild<QAction *>(QStringLiteral("mnuSeparateLabels"));
    QVERIFY(item);
    QVERIFY(item->isCheckable());
    QVERIFY(!item->isChecked());
    QVERIFY(!m_form->chartInputs().separateLabels);
    item->trigger();
    QVERIFY(item->isChecked());
    QVERIFY(m_form->chartInputs().separateLabels);
    QVERIFY(readSeparateLabels(Form1::targetChoiceFile()));
    // Switching off is stored as a choice too. The file must still exist afterwards, because a
    // missing file could also read as off and would not prove that the second choice was written.
    item->trigger();
    QVERIFY(!m_form->chartInputs().separateLabels);
    QVERIFY(QFile::exists(Form1::targetChoiceFile()));
    QVERIFY(!readSeparateLabels(Form1::targetChoiceFile()));
    if (oldConfig.isNull())
        qunsetenv("XDG_CONFIG_HOME");
    else
        qputenv("XDG_CONFIG_HOME", oldConfig);
}

// Every menu of the bar and every item, in order, with its shortcut and whether it can
// be used in the input view and in the chart view.
void TestForm1::menus()
{
    // One line of a menu. `input` and `chart` say whether it can be used in that view, so a single
    // table serves both comparisons. Separators count as enabled in both, since that is what a
    // QAction reports for them.
    struct Row
    {
        const char *menu;
        const char *caption; // "-": a separator
        const char *shortcut;
        bool input;
        bool chart;
    };
    const Row expected[] = {
        { "ﾌｧｲﾙ(&F)", "牛群平均値を読み込む(&O)", "Ctrl+O", true, false },
        { "ﾌｧｲﾙ(&F)", "牛群平均値を保存する(&S)", "Ctrl+S", true, false },
        { "ﾌｧｲﾙ(&F)", "-", "", true, true },
        { "ﾌｧｲﾙ(&F)", "グラフをbmpファイルとして保存(&V)", "", false, true },
        { "ﾌｧｲﾙ(&F)", "グラフの印刷(&P)", "Ctrl+P", false, true },
        { "ﾌｧｲﾙ(&F)", "-", "", true, true },
        { "ﾌｧｲﾙ(&F)", "グラフをpngファイルとして保存(&G)", "", false, true },
        { "ﾌｧｲﾙ(&F)", "グラフをsvgファイルとして保存(&E)", "", false, true },
        { "ﾌｧｲﾙ(&F)", "グラフをpdfファイルとして保存(&D)", "", false, true },
        { "ﾌｧｲﾙ(&F)", "印刷プレビュー(&R)", "", false, true },
        { "ﾌｧｲﾙ(&F)", "グラフをコピー(&C)", "Ctrl+C", false, true },
        { "ﾌｧｲﾙ(&F)", "レポートをpdfファイルとして保存(&T)", "", false, true },
        { "ﾌｧｲﾙ(&F)", "レポートを印刷(&Y)", "", false, true },
        { "ﾌｧｲﾙ(&F)", "-", "", true, true },
        { "ﾌｧｲﾙ(&F)", "終了(&X)", "", true, true },
        { "ﾂｰﾙ(&T)", "牛群一覧を開く(&L)…", "", true, false },
        // Only while a herd table's herd is up.
        { "ﾂｰﾙ(&T)", "前の牧場(&B)", "PgUp", false, false },
        { "ﾂｰﾙ(&T)", "次の牧場(&N)", "PgDown", false, false },
        { "ﾂｰﾙ(&T)", "-", "", true, true },
        { "ﾂｰﾙ(&T)", "牛群一覧からレポート(&M)…", "", true, true },
        { "ﾂｰﾙ(&T)", "-", "", true, true },
        { "ﾂｰﾙ(&T)", "目標値の設定(&K)…", "", true, false },
        { "ﾂｰﾙ(&T)", "数値ラベルを重ならないように配置(&W)", "", true, false },
        { "ﾍﾙﾌﾟ(&H)", "ヘルプ(&C)", "", true, true },
        { "ﾍﾙﾌﾟ(&H)", "ﾊﾞｰｼﾞｮﾝ情報(&A)", "", true, true },
    };
    // Flattens the menu bar to one line an entry, such as "ﾌｧｲﾙ(&F)|牛群平均値を読み込む(&O)|Ctrl+O|on",
    // where the last part becomes "off" in the chart view. Comparing whole lists also catches
    // entries that are added, missing or out of order. Shortcuts are taken in portable form, so
    // the user's language does not change their spelling.
    const auto rows = [](QMenuBar *bar) {
        QStringList shown;
        for (const QAction *menu : bar->actions()) {
            for (const QAction *a : menu->menu()->actions()) {
                shown.append(QStringList{ menu->text(), a->isSeparator() ? QStringLiteral("-") : a->text(),
                    a->shortcut().toString(QKeySequence::PortableText),
                    a->isEnabled() ? QStringLiteral("on") : QStringLiteral("off") }
                                 .join(QLatin1Char('|')));
            }
        }
        return shown;
    };
    // Builds the expected lines in the same form as rows(), taking the last part from the column
    // of the view asked for. A change to the format of one must be made in the other as well.
    const auto want = [&](bool chart) {
        QStringList lines;
        for (const Row &r : expected) {
            lines.append(QStringList{ QString::fromUtf8(r.menu), QString::fromUtf8(r.caption),
                QString::fromUtf8(r.shortcut),
                (chart ? r.chart : r.input) ? QStringLiteral("on") : QStringLiteral("off") }
                             .join(QLatin1Char('|')));
        }
        return lines;
    };

    QMenuBar *bar = m_form->menuBar();
    QCOMPARE(rows(bar), want(false));
    QTest::mouseClick(m_ui->Command2, Qt::LeftButton);
    QCOMPARE(m_form->view(), Form1::View::Chart);
    QCOMPARE(rows(bar), want(true));
    // The input view is compared a second time because going back has to restore each entry, not
    // just those that the chart view turned off.
    QTest::mouseClick(m_ui->Command2, Qt::LeftButton);
    QCOMPARE(rows(bar), want(false));
}

void TestForm1::shortcuts_data()
{
    // A shortcut must do nothing while its menu item is disabled, so the same key is expected to
    // trigger once in one view and not at all in the other.
    QTest::addColumn<bool>("chartView");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("triggered");

    QTest::newRow("input ctrl+o") << false << int(Qt::Key_O) << QStringLiteral("mnuAveOpen") << 1;
    QTest::newRow("input ctrl+s") << false << int(Qt::Key_S) << QStringLiteral("mnuAveSave") << 1;
    QTest::newRow("input ctrl+p") << false << int(Qt::Key_P) << QStringLiteral("mnuPicPrint") << 0;
    QTest::newRow("chart ctrl+o") << true << int(Qt::Key_O) << QStringLiteral("mnuAveOpen") << 0;
    QTest::newRow("chart ctrl+s") << true << int(Qt::Key_S) << QStringLiteral("mnuAveSave") << 0;
    QTest::newRow("chart ctrl+p") << true << int(Qt::Key_P) << QStringLiteral("mnuPicPrint") << 1;
}

void TestForm1::shortcuts()
{
    QFETCH(bool, chartView);
    QFETCH(int, key);
    QFETCH(QString, action);
    QFETCH(int, triggered);

    Form1 &f = *m_form;
    const Form1Controls &ui = *m_ui;
    f.activateWindow();
    // Shortcuts are matched only in the active window. Without the wait the key could come too
    // early, and the rows that expect 0 would pass for the wrong reason.
    QVERIFY(QTest::qWaitForWindowActive(&f));
    if (chartView) {
        // Into the chart view and back and forth once, so the states have been switched.
        for (int i = 0; i < 3; ++i)
            QTest::mouseClick(ui.Command2, Qt::LeftButton);
    }
    // The key needs a receiver that is enabled: the value boxes are disabled in the chart view, so
    // there the button takes it.
    QWidget *target = chartView ? static_cast<QWidget *>(ui.Command2) : ui.Text2[1];
    target->setFocus();

    auto *menuAction = f.findChild<QAction *>(action);
    QVERIFY(menuAction);
    // The spy is attached after the views have been switched, so it counts what this one key press
    // triggers and nothing earlier.
    QSignalSpy spy(menuAction, &QAction::triggered);
    QTest::keyClick(target, Qt::Key(key), Qt::ControlModifier);
    QCOMPARE(spy.count(), triggered);
}

void TestForm1::backClearsAndFocuses()
{
    Form1 &f = *m_form;
    const Form1Controls &ui = *m_ui;
    // The focus starts in another box, so finding it in item 1's box at the end shows that going
    // back moved it there. focusWidget() of the window is used, which does not need the window to
    // be active.
    ui.Text2[4]->setFocus();
    QTest::mouseClick(ui.Command2, Qt::LeftButton);
    QVERIFY(!allWhite(ui.Picture1->image()));

    QTest::mouseClick(ui.Command2, Qt::LeftButton);
    QVERIFY(allWhite(ui.Picture1->image()));
    QCOMPARE(f.focusWidget(), ui.Text2[1]);
}

void TestForm1::redrawGivesSameImage()
{
    // Draws three times, with the first inputs, with others and with the first again. The middle
    // drawing must differ, which shows that the inputs matter; the last must equal the first in
    // each pixel, which shows that nothing of the earlier drawing is left over in the picture or
    // its scale.
    const Form1Controls &ui = *m_ui;
    const auto setInputs = [&ui](bool first) {
        ui.Check2->setChecked(first);
        ui.Text3->setText(first ? QStringLiteral("本年") : QStringLiteral("別の凡例"));
        ui.Text4->setText(QStringLiteral("前年"));
        ui.Text2[3]->setText(first ? QStringLiteral("400") : QStringLiteral("1200"));
        ui.Text7[5]->setText(QStringLiteral("140"));
        (first ? ui.Option3 : ui.Option4)->setChecked(true);
        (first ? ui.Option1 : ui.Option2)->setChecked(true);
    };

    setInputs(true);
    QTest::mouseClick(ui.Command2, Qt::LeftButton);
    // copy() gives the kept image pixels of its own, independent of the picture that is cleared
    // and drawn again below.
    const QImage firstDrawing = ui.Picture1->image().copy();

    QTest::mouseClick(ui.Command2, Qt::LeftButton);
    setInputs(false);
    QTest::mouseClick(ui.Command2, Qt::LeftButton);
    QVERIFY(ui.Picture1->image() != firstDrawing);

    QTest::mouseClick(ui.Command2, Qt::LeftButton);
    setInputs(true);
    QTest::mouseClick(ui.Command2, Qt::LeftButton);
    QCOMPARE(ui.Picture1->image(), firstDrawing);
}

void TestForm1::chartInputsReadTheControls()
{
    // chartInputs() is what carries the controls' contents to the drawing, so distinct texts are
    // used to show a mix-up between the two graphs or between title and legends. dataSets[0] is
    // read from Text2 and Text3, dataSets[1] from Text7 and Text4.
    Form1 &f = *m_form;
    const Form1Controls &ui = *m_ui;
    ui.Check2->setChecked(true);
    ui.Text2[0]->setText(QStringLiteral("14"));
    ui.Text7[7]->setText(QStringLiteral("85"));
    ui.Text8->setText(QStringLiteral("題"));
    ui.Text3->setText(QStringLiteral("一"));
    ui.Text4->setText(QStringLiteral("二"));
    ui.Option2->setChecked(true);

    ChartInputs in = f.chartInputs();
    QCOMPARE(in.goals()[6], itemTarget(6));
    QCOMPARE(in.dataSets[0].values[0], QStringLiteral("14"));
    QCOMPARE(in.dataSets[1].values[7], QStringLiteral("85"));
    QCOMPARE(in.title, QStringLiteral("題"));
    QCOMPARE(in.dataSets[0].legend, QStringLiteral("一"));
    QCOMPARE(in.dataSets[1].legend, QStringLiteral("二"));
    QVERIFY(in.dataSets[1].on);
    // Option2 was chosen, so the value labels are off, while the other pair of buttons has not
    // been touched and its labels are still on: the two choices are independent.
    QVERIFY(!in.valueLabels);
    QVERIFY(in.itemLabels);
    QCOMPARE(in.itemHeaders, buildItemHeaders());

    ui.Option4->setChecked(true);
    ui.Check2->setChecked(false);
    in = f.chartInputs();
    QVERIFY(!in.itemLabels);
    QVERIFY(!in.dataSets[1].on);
}

void TestForm1::warningHasExclamation()
{
    Form1 &f = *m_form;
    const Form1Controls &ui = *m_ui;
    // More than twice the target puts the item outside the chart's extent.
    ui.Text2[1]->setText(QString::number(leadingNumberValue(itemTarget(1)) * 3));
    QTest::mouseClick(ui.Command2, Qt::LeftButton);

    // The one message is the warning, which opens with the name of the item concerned. Its icon
    // sets it apart from the refusal, which has none.
    QCOMPARE(m_dialogs->messages.size(), 1);
    QVERIFY(m_dialogs->messages.first().text.startsWith(itemHeader(1)));
    QCOMPARE(m_dialogs->messages.first().icon, DialogBackend::Icon::Exclamation);
    // The box comes up in the chart view, after the window has widened.
    QCOMPARE(m_dialogs->messages.first().windowWidth, f.width());
    QCOMPARE(f.windowWidthTwips(), int(f.layoutWidths().intFormResize));
}

void TestForm1::tabOrder_data()
{
    QTest::addColumn<bool>("graph2");
    QTest::newRow("one graph") << false;
    QTest::newRow("two graphs") << true;
}

void TestForm1::tabOrder()
{
    QFETCH(bool, graph2);

    Form1 &f = *m_form;
    const Form1Controls &ui = *m_ui;
    ui.Check2->setChecked(graph2);
    f.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&f));

    // Down the herd averages, then graph 2, then the panel below; targets are skipped.
    QList<QWidget *> expected = valueBoxesInTabOrder(ui, graph2);
    expected << ui.Check2 << ui.Text8 << ui.Text3;
    if (graph2)
        expected << ui.Text4;
    // Tab stops once in a group of radio buttons, at the one that is chosen. Option1 and Option3
    // are the chosen ones at the start, so Option2 and Option4 do not appear. The first box
    // follows the button again, which closes the circle.
    expected << ui.Option1 << ui.Option3 << ui.Command2 << ui.Text2[itemInRow(1)];

    ui.Text2[itemInRow(1)]->setFocus();
    QList<QWidget *> visited{ QApplication::focusWidget() };
    // The start is already in the list, so one press fewer than there are entries is made. The key
    // goes to whichever widget has the focus by then; a wrong stop therefore shows at its place in
    // the compared lists.
    for (qsizetype i = 1; i < expected.size(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        visited.append(QApplication::focusWidget());
    }
    QCOMPARE(visited, expected);
}

// Widgets need a QApplication, which this main() creates before it runs the slots of the class.
QTEST_MAIN(TestForm1)
void TestForm1::surfaceColours()
{
    Form1 &f = *m_form;
    const Form1Controls &ui = *m_ui;
    QVERIFY(openInputView(f));
    const QColor button(192, 192, 255);
    const QColor window(255, 255, 192);

    // Inside the button's border, clear of the caption.
    const QImage command = ui.Command2->grab().toImage();
    const int w = command.width();
    const int h = command.height();
    // The middle of the four sides, each three pixels in from the edge: columns run from 0 to w -
    // 1, so w - 4 is as far from the right as 3 is from the left. The caption lies around the
    // centre and is not touched.
    for (const QPoint p : { QPoint(3, h / 2), QPoint(w - 4, h / 2), QPoint(w / 2, 3), QPoint(w / 2, h - 4) })
        QCOMPARE(command.pixelColor(p), button);

    // The frames' empty insides: Frame1's bottom corners beside Frame2, Frame2's below Frame4.
    const QImage frame1 = ui.Frame1->grab().toImage();
    QCOMPARE(frame1.pixelColor(4, frame1.height() - 4), window);
    QCOMPARE(frame1.pixelColor(frame1.width() - 4, frame1.height() - 4), window);
    QCOMPARE(frame1.pixelColor(frame1.width() / 2, 4), window);
    const QImage frame2 = ui.Frame2->grab().toImage();
    QCOMPARE(frame2.pixelColor(4, frame2.height() - 4), window);
    QCOMPARE(frame2.pixelColor(frame2.width() - 4, frame2.height() - 4), window);
}

void TestForm1::optionCaptionsLevelWithLabels()
{
    Form1 &f = *m_form;
    const Form1Controls &ui = *m_ui;
    QVERIFY(openInputView(f));

    // The first and last pixel rows that hold dark text within the columns of `area`.
    const auto inkRows = [](const QImage &image, const QRect &area) {
        // Takes only the columns from `area` and looks through all rows of the image, so that a
        // text that sits too high or too low is measured where it really is. This needs label and
        // captions to stand side by side in the frame: one below another in the same columns would
        // be measured together. Both results stay -1 when nothing dark is found.
        int first = -1;
        int last = -1;
        for (int y = 0; y < image.height(); ++y) {
            // The columns are clipped to the image, and `<=` is right because right() of a QRect
            // is its last column, not the one after it.
            for (int x = std::max(area.left(), 0); x <= std::min(area.right(), image.width() - 1); ++x) {
                if (qGray(image.pixel(x, y)) < 100) {
                    if (first < 0)
                        first = y;
                    last = y;
                    break;
                }
            }
        }
        return std::pair{ first, last };
    };
    const std::array groups{ std::tuple{ ui.Frame3, ui.Label13, ui.Option1, ui.Option2 },
        std::tuple{ ui.Frame4, ui.Label14, ui.Option3, ui.Option4 } };
    for (const auto &[frame, label, show, hide] : groups) {
        const QImage image = frame->grab().toImage();
        const auto [labelTop, labelBottom] = inkRows(image, label->geometry());
        // Without this check a label without any dark pixel would give -1 and -1, and captions
        // that are missing as well would count as level with it.
        QVERIFY(labelTop >= 0);
        for (QRadioButton *option : { show, hide }) {
            // The caption only, right of the indicator.
            QStyleOptionButton opt;
            opt.initFrom(option);
            // The style gives the rectangle relative to the button, while the image shows the
            // whole frame, so it is moved by the button's position. Including the indicator would
            // measure its circle instead of the caption.
            const QRect text = option->style()
                                   ->subElementRect(QStyle::SE_RadioButtonContents, &opt, option)
                                   .translated(option->pos());
            const auto [top, bottom] = inkRows(image, text);
            // One row of difference is allowed at the top and at the bottom, as the characters
            // differ in shape. With label rows 10 to 21, caption rows 9 to 22 pass and 8 to 21 do
            // not.
            QVERIFY2(std::abs(top - labelTop) <= 1 && std::abs(bottom - labelBottom) <= 1,
                qPrintable(QStringLiteral("%1: caption rows %2-%3, label rows %4-%5")
                               .arg(option->objectName())
                               .arg(top)
                               .arg(bottom)
                               .arg(labelTop)
                               .arg(labelBottom)));
        }
    }
}

namespace {

// The ways a text comes into a box from the user.
constexpr std::array<const char *, 5> kWaysIn{ "typed", "committed", "pasted", "menu pasted", "dropped" };

// `text` brought into `box` at its cursor one of those ways; false when the way could
// not be taken.
bool enterText(QLineEdit *box, const QString &how, const QString &text)
{
    if (how == QLatin1String("typed")) {
        // One key press a character, as a keyboard layout that types them directly sends.
        for (const QChar c : text)
            QTest::sendKeyEvent(QTest::Click, box, Qt::Key_unknown, QString(c), Qt::NoModifier);
    } else if (how == QLatin1String("committed")) {
        // The composition comes first and the commit replaces it, so this way also shows that a
        // text under composition does not disturb the conversion.
        QInputMethodEvent preedit(text, {});
        QApplication::sendEvent(box, &preedit);
        QInputMethodEvent commit;
        commit.setCommitString(text);
        QApplication::sendEvent(box, &commit);
    } else if (how == QLatin1String("pasted")) {
        QGuiApplication::clipboard()->setText(text);
        QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
    } else if (how == QLatin1String("menu pasted")) {
        QGuiApplication::clipboard()->setText(text);
        const QPoint at(2, 2);
        // A line edit answers this event by opening its standard menu as a child of its own and
        // returning at once, which is why the menu can be searched for right below.
        QContextMenuEvent open(QContextMenuEvent::Mouse, at, box->mapToGlobal(at));
        QApplication::sendEvent(box, &open);
        auto *menu = box->findChild<QMenu *>();
        if (!menu)
            return false;
        const QList<QAction *> actions = menu->actions();
        // The entry's text may go on with its shortcut after the name, so only the beginning is
        // compared. It is translated the same way as Qt's own, so the entry is found in other
        // languages too.
        const auto paste = std::find_if(actions.begin(), actions.end(),
            [](const QAction *action) { return action->text().startsWith(QLineEdit::tr("&Paste")); });
        if (paste == actions.end())
            return false;
        (*paste)->trigger();
        menu->close();
    } else {
        // Dropped where the cursor stands, as a text dragged from another program.
        QMimeData mime;
        mime.setText(text);
        // A line edit inserts a dropped text at the place of the drop and not at its cursor, so
        // the drop is aimed at the cursor's rectangle. Otherwise the tests that insert in the
        // middle would get another result for this way than for the rest.
        const QPoint at = box->inputMethodQuery(Qt::ImCursorRectangle).toRect().center();
        QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(box, &enter);
        QDropEvent drop(QPointF(at), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(box, &drop);
        // A box that does not accept the drop leaves its text as it was; returning false reports
        // that directly instead of as a puzzling difference in text.
        if (!drop.isAccepted())
            return false;
    }
    // True means that the input was delivered, not that the box took it unchanged; callers compare
    // the text themselves.
    return true;
}

} // namespace

void TestForm1::fullWidthInput_data()
{
    // Ten texts for each of the five ways in, fifty rows, because typing, committing, pasting and
    // dropping reach the box along different paths and the conversion has to catch them all.
    // `held` is what the box must contain afterwards.
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("graph2");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("held");

    const QString digits = QStringLiteral("０１２３４５６７８９");
    for (const char *how : kWaysIn) {
        const auto row = [how](const char *name) { return QByteArray(how) + ", " + name; };
        QTest::newRow(row("digits")) << how << false << digits << "0123456789";
        QTest::newRow(row("signs and point")) << how << false << "＋１．５"
                                              << "+1.5";
        // Three different characters stand for a minus here: the full-width hyphen, the
        // mathematical minus sign and the long vowel mark. Each must become the ASCII one, or the
        // leading number would end before its first digit.
        QTest::newRow(row("full-width minus")) << how << true << "－６０"
                                               << "-60";
        QTest::newRow(row("minus sign")) << how << false << "\u2212６０"
                                         << "-60";
        QTest::newRow(row("long vowel mark")) << how << true << "ー６０"
                                              << "-60";
        QTest::newRow(row("ideographic full stop")) << how << false << "１。６"
                                                    << "1.6";
        QTest::newRow(row("exponents")) << how << false << "１ｅ２１Ｅ２"
                                        << "1e21E2";
        QTest::newRow(row("ideographic space")) << how << true << "\u3000１５"
                                                << " 15";
        // Other full-width forms are left as they are: the leading number ends there.
        QTest::newRow(row("unit word")) << how << false << "１．８回"
                                        << "1.8回";
        QTest::newRow(row("full-width letter")) << how << false << "１ａ"
                                                << "1ａ";
    }
}

void TestForm1::fullWidthInput()
{
    QFETCH(QString, how);
    QFETCH(bool, graph2);
    QFETCH(QString, text);
    QFETCH(QString, held);

    const Form1Controls &ui = *m_ui;
    ui.Check2->setChecked(graph2);
    QLineEdit *box = (graph2 ? ui.Text7 : ui.Text2)[itemInRow(3)];
    QVERIFY(box->inputMethodHints().testFlag(Qt::ImhPreferNumbers));
    QVERIFY(box->inputMethodHints().testFlag(Qt::ImhFormattedNumbersOnly));
    box->setFocus();
    // Turning on graph 2 has filled its boxes, and graph 1's have their starting texts, so the box
    // is emptied for `held` to be its whole content.
    box->clear();
    QVERIFY(enterText(box, how, text));
    QCOMPARE(box->text(), held);
    // The conversion replaces characters one for one, so the cursor belongs after the last one. A
    // conversion that set the whole text anew without restoring the cursor could pass here but not
    // in the middle of a text, which fullWidthInputUndoes() covers.
    QCOMPARE(box->cursorPosition(), held.size());
    QCOMPARE(leadingNumberValue(box->text()), leadingNumberValue(held));

    // A text the program puts in, as a data file's is, stays as it is.
    box->setText(text);
    QCOMPARE(box->text(), text);
}

void TestForm1::fullWidthInputUndoes_data()
{
    // The box starts with 160. At cursor 3 a 5 gives 1605, at cursor 1 it gives 1560, and two
    // digits at the end give 16055. The last row mixes both widths, so a typed input there is two
    // key presses that one undo must still take back together.
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("cursor");
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("held");

    for (const char *how : kWaysIn) {
        const auto row = [how](const char *name) { return QByteArray(how) + ", " + name; };
        // The ASCII rows show what the full-width ones must match.
        QTest::newRow(row("ascii at the end")) << how << 3 << "5"
                                               << "1605";
        QTest::newRow(row("full-width at the end")) << how << 3 << "５"
                                                    << "1605";
        QTest::newRow(row("full-width in the middle")) << how << 1 << "５"
                                                       << "1560";
        QTest::newRow(row("full-width with an ascii digit")) << how << 3 << "５5"
                                                             << "16055";
    }
}

// A converted input is one edit: undo takes it back whole, redo brings it back.
void TestForm1::fullWidthInputUndoes()
{
    QFETCH(QString, how);
    QFETCH(int, cursor);
    QFETCH(QString, input);
    QFETCH(QString, held);

    QLineEdit *box = m_ui->Text2[itemInRow(2)];
    box->setFocus();
    // setText() starts a new undo history and clears the modified mark. Undo can therefore go back
    // to 160 and no further, and isModified() speaks only of the input that follows.
    box->setText(QStringLiteral("160"));
    box->setCursorPosition(cursor);
    QVERIFY(enterText(box, how, input));
    QCOMPARE(box->text(), held);
    QCOMPARE(box->cursorPosition(), cursor + int(input.size()));
    QVERIFY(box->isModified());

    // A single undo must reach 160. If the conversion were an edit of its own, the first undo
    // would bring up the full-width text instead, and the box would still count as modified.
    QTest::keyClick(box, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(box->text(), QStringLiteral("160"));
    QVERIFY(!box->isModified());
    box->redo();
    QCOMPARE(box->text(), held);
}

void TestForm1::focusAfterRefusal_data()
{
    // `zeroItems` are the items that get a zero and `item` the one whose box must have the focus
    // afterwards. Their order in the list is the order of filling, not of checking: 6 and 2 are
    // both zero, and 2 is reported.
    QTest::addColumn<bool>("graph2");
    QTest::addColumn<QList<int>>("zeroItems");
    QTest::addColumn<bool>("refusedOnGraph2");
    QTest::addColumn<int>("item");

    QTest::newRow("graph 1") << false << QList<int>{ 4 } << false << 4;
    QTest::newRow("graph 1, the first item of two") << false << QList<int>{ 6, 2 } << false << 2;
    // Item 1 is in row 1 and item 7 in row 7: the first failed by item, not by row.
    QTest::newRow("graph 1, item order") << false << QList<int>{ 7, 1 } << false << 1;
    QTest::newRow("graph 2") << true << QList<int>{ 5 } << true << 5;
    // Graph 1 is checked first.
    QTest::newRow("both graphs") << true << QList<int>{ 3 } << false << 3;
}

void TestForm1::focusAfterRefusal()
{
    QFETCH(bool, graph2);
    QFETCH(QList<int>, zeroItems);
    QFETCH(bool, refusedOnGraph2);
    QFETCH(int, item);

    Form1 &f = *m_form;
    const Form1Controls &ui = *m_ui;
    f.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&f));
    ui.Check2->setChecked(graph2);
    for (int i : zeroItems) {
        (refusedOnGraph2 ? ui.Text7 : ui.Text2)[i]->setText(QStringLiteral("0"));
        // When graph 1 is to be refused while graph 2 is on, graph 2 gets a zero for the same
        // item. Both would then fail, and only the order of the checks decides that the focus goes
        // to Text2.
        if (graph2 && !refusedOnGraph2)
            ui.Text7[i]->setText(QStringLiteral("0.0"));
    }
    // The focus is put elsewhere first, so that the failed box can have it only through the
    // refusal.
    ui.Text8->setFocus();
    QTest::mouseClick(ui.Command2, Qt::LeftButton);

    // One press brings one message even where several items or both graphs are at fault.
    QCOMPARE(m_dialogs->count(missingValueMessage()), 1);
    QCOMPARE(ui.Command2->text(), Form1::drawCaption());
    QLineEdit *failed = (refusedOnGraph2 ? ui.Text7 : ui.Text2)[item];
    QCOMPARE(QApplication::focusWidget(), failed);
    // The whole text must be selected, so that the next key typed replaces the refused value
    // instead of being added to it.
    QVERIFY(failed->hasSelectedText());
    QCOMPARE(failed->selectedText(), failed->text());
}

void TestForm1::enterThroughTheBoxes_data()
{
    QTest::addColumn<bool>("graph2");
    QTest::addColumn<int>("key");
    QTest::newRow("one graph, Return") << false << int(Qt::Key_Return);
    QTest::newRow("one graph, keypad Enter") << false << int(Qt::Key_Enter);
    QTest::newRow("two graphs, Return") << true << int(Qt::Key_Return);
}

void TestForm1::enterThroughTheBoxes()
{
    QFETCH(bool, graph2);
    QFETCH(int, key);

    Form1 &f = *m_form;
    const Form1Controls &ui = *m_ui;
    ui.Check2->setChecked(graph2);
    f.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&f));

    // The text boxes in tab order; Check2 and the option buttons are passed by.
    QList<QWidget *> expected = valueBoxesInTabOrder(ui, graph2);
    // Tab would also stop at Check2, the options and the button, but Enter moves through text
    // boxes only, so this list is shorter than the one in tabOrder().
    expected << ui.Text8 << ui.Text3;
    if (graph2)
        expected << ui.Text4;

    // The Enter key of the keypad arrives with this modifier on a real keyboard. Code that accepts
    // the key only without modifiers would miss it, and the keypad row would show that.
    const Qt::KeyboardModifiers modifiers = key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier;
    ui.Text2[itemInRow(1)]->setFocus();
    QList<QWidget *> visited{ QApplication::focusWidget() };
    for (qsizetype i = 1; i < expected.size(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(key), modifiers);
        visited.append(QApplication::focusWidget());
    }
    QCOMPARE(visited, expected);
    // None of the presses so far may have drawn: Enter moves on in all boxes but the last.
    QCOMPARE(f.view(), Form1::View::Input);

    // Enter in the last box draws.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key(key), modifiers);
    QCOMPARE(f.view(), Form1::View::Chart);
    QCOMPARE(ui.Command2->text(), Form1::backCaption());
    QVERIFY(m_dialogs->messages.isEmpty());
    // The keyboard goes on: Enter or Space on the button goes back.
    QCOMPARE(QApplication::focusWidget(), ui.Command2);
    // After the drawing the focus sits on the button, since the boxes are disabled in the chart
    // view, so a key is enough to go back.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    QCOMPARE(f.view(), Form1::View::Input);
}

#include "test_form1.moc"
