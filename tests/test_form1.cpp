#include "items/itemtable.h"
#include "items/leadingnumber.h"
#include "items/twips.h"
#include "shell/dialogs.h"
#include "shell/form1.h"
#include "shell/layout.h"
#include "support/form1fixture.h"
#include "support/scripteddialogs.h"

#include <QAction>
#include <QCheckBox>
#include <QGroupBox>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QStyleOptionButton>
#include <QTest>

#include <algorithm>
#include <array>
#include <memory>
#include <optional>
#include <tuple>

using namespace velmorquin;

namespace {

bool allWhite(const QImage &image)
{
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < rgb.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(rgb.constScanLine(y));
        for (int x = 0; x < rgb.width(); ++x) {
            if ((line[x] & 0xFFFFFF) != 0xFFFFFF)
                return false;
        }
    }
    return true;
}

} // namespace

class TestForm1 : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void startupLayout();
    void drawCommandChecks_data();
    void drawCommandChecks();
    void viewStates_data();
    void viewStates();
    void graph2FillsWithTargets();
    void graph2RestoresTexts();
    void legendLimit_data();
    void legendLimit();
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

private:
    std::optional<ScriptedDialogs> m_dialogs;
    std::unique_ptr<Form1> m_form;
};

void TestForm1::init()
{
    m_dialogs.emplace();
    m_form = std::make_unique<Form1>();
    QVERIFY(openInputView(*m_form));
}

void TestForm1::cleanup()
{
    m_form.reset();
    m_dialogs.reset();
}

void TestForm1::startupLayout()
{
    Form1 &f = *m_form;
    const double dpi = f.logicalDpiY();
    QCOMPARE(f.intFormWidth, layout::kInputViewWidth);
    QCOMPARE(f.intFormResize, layout::kClientWidth + layout::kBorderWidth);
    QCOMPARE(f.intPictureSize, layout::kPicture1.width);
    QCOMPARE(f.windowWidthTwips(), int(f.intFormWidth));

    // The picture and the upright separator lie beyond the input view's right edge.
    QVERIFY(f.Picture1->x() >= f.width());
    QVERIFY(f.Line3->x() >= f.width());
    QCOMPARE(f.Line1->width(), twipsToPx(f.intFormResize, dpi));
    QCOMPARE(f.Line3->geometry().bottom(), f.Command2->geometry().bottom());

    QCOMPARE(f.Picture1->widthTwips(), int(f.intPictureSize));
    QCOMPARE(f.Picture1->heightTwips(), int(f.intPictureSize));
    QCOMPARE(f.Picture1->image().deviceIndependentSize(), QSizeF(pictureInnerSize(dpi)));
    QVERIFY(allWhite(f.Picture1->image()));
    QVERIFY(!f.Picture1->scaleModeUserDefined());
}

void TestForm1::drawCommandChecks_data()
{
    QTest::addColumn<bool>("graph2");
    QTest::addColumn<bool>("checked");
    QTest::addColumn<int>("item");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("refused");

    QTest::newRow("g1 item1 empty") << false << false << 1 << QString() << true;
    QTest::newRow("g1 item4 zero") << false << false << 4 << QStringLiteral("0") << true;
    QTest::newRow("g1 item7 letters") << false << false << 7 << QStringLiteral("abc12") << true;
    QTest::newRow("g1 item3 0.0") << false << true << 3 << QStringLiteral("0.0") << true;
    QTest::newRow("g2 item1 empty") << true << true << 1 << QString() << true;
    QTest::newRow("g2 item7 letters") << true << true << 7 << QStringLiteral("日数") << true;
    QTest::newRow("g2 zero unchecked") << true << false << 5 << QStringLiteral("0") << false;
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
    f.Check2->setChecked(true);
    (graph2 ? f.Text7 : f.Text2)[item]->setText(text);
    f.Check2->setChecked(checked);

    QTest::mouseClick(f.Command2, Qt::LeftButton);

    QCOMPARE(m_dialogs->count(missingValueMessage()), refused ? 1 : 0);
    if (refused) {
        QCOMPARE(m_dialogs->messages.size(), 1);
        QCOMPARE(m_dialogs->messages.first().icon, DialogBackend::Icon::None);
        QCOMPARE(f.windowWidthTwips(), int(f.intFormWidth));
        QCOMPARE(f.Command2->text(), Form1::drawCaption());
        QVERIFY(f.Frame1->isEnabled());
        QVERIFY(f.mnuAveOpen->isEnabled());
        QVERIFY(!f.mnuPicPrint->isEnabled());
        QVERIFY(allWhite(f.Picture1->image()));
    } else {
        QCOMPARE(f.Command2->text(), Form1::backCaption());
        QVERIFY(!allWhite(f.Picture1->image()));
    }
}

void TestForm1::viewStates_data()
{
    QTest::addColumn<int>("clicks");
    QTest::addColumn<bool>("chartView");

    QTest::newRow("start") << 0 << false;
    QTest::newRow("drawn") << 1 << true;
    QTest::newRow("back") << 2 << false;
    QTest::newRow("drawn again") << 3 << true;
}

void TestForm1::viewStates()
{
    QFETCH(int, clicks);
    QFETCH(bool, chartView);

    Form1 &f = *m_form;
    for (int i = 0; i < clicks; ++i)
        QTest::mouseClick(f.Command2, Qt::LeftButton);

    QCOMPARE(f.windowWidthTwips(), int(chartView ? f.intFormResize : f.intFormWidth));
    QCOMPARE(f.Command2->text(), chartView ? Form1::backCaption() : Form1::drawCaption());
    QCOMPARE(f.Frame1->isEnabled(), !chartView);
    QCOMPARE(f.Frame2->isEnabled(), !chartView);
    QCOMPARE(f.Text2[1]->isEnabled(), !chartView);
    QCOMPARE(f.mnuAveOpen->isEnabled(), !chartView);
    QCOMPARE(f.mnuAveSave->isEnabled(), !chartView);
    QCOMPARE(f.mnuPicSave->isEnabled(), chartView);
    QCOMPARE(f.mnuPicPrint->isEnabled(), chartView);
    // The input panel stays visible; the picture comes inside the window only when wide.
    QVERIFY(f.Frame1->isVisible());
    QCOMPARE(f.Picture1->geometry().right() < f.width(), chartView);
    QCOMPARE(allWhite(f.Picture1->image()), !chartView);
    QCOMPARE(f.Picture1->scaleModeUserDefined(), clicks > 0);
    // The height never changes.
    QCOMPARE(f.height(), f.minimumHeight());
    QCOMPARE(f.minimumSize(), f.maximumSize());
}

void TestForm1::graph2FillsWithTargets()
{
    Form1 &f = *m_form;
    f.Text7[3]->setText(QStringLiteral("999"));
    QVERIFY(f.Text7[0]->isHidden());
    QVERIFY(f.Text4->isHidden());
    QVERIFY(f.Label12->isHidden());

    QTest::mouseClick(f.Check2, Qt::LeftButton);
    QVERIFY(f.Check2->isChecked());

    for (int i = 0; i < kItemCount; ++i) {
        QVERIFY(!f.Text7[i]->isHidden());
        QCOMPARE(f.Text7[i]->text(), i == 3 ? QStringLiteral("999") : itemTarget(i));
    }
    QVERIFY(!f.Text4->isHidden());
    QVERIFY(!f.Label12->isHidden());
}

void TestForm1::graph2RestoresTexts()
{
    Form1 &f = *m_form;
    // Set by the program, as the data-file reader does: the toggle runs all the same.
    f.Check2->setChecked(true);
    f.Text7[2]->setText(QStringLiteral("75"));
    f.Text7[6]->clear();
    f.Text4->setText(QStringLiteral("前年"));

    f.Check2->setChecked(false);
    for (int i = 0; i < kItemCount; ++i)
        QVERIFY(f.Text7[i]->isHidden());
    QVERIFY(f.Text4->isHidden());
    QVERIFY(f.Label12->isHidden());
    QCOMPARE(f.Text7[2]->text(), QStringLiteral("75"));

    f.Check2->setChecked(true);
    QCOMPARE(f.Text7[2]->text(), QStringLiteral("75"));
    // Emptied while shown, so the next showing fills it again.
    QCOMPARE(f.Text7[6]->text(), itemTarget(6));
    QCOMPARE(f.Text4->text(), QStringLiteral("前年"));
    QVERIFY(!f.Text7[2]->isHidden());
}

void TestForm1::legendLimit_data()
{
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
    f.Check2->setChecked(true);
    auto *edit = f.findChild<QLineEdit *>(box);
    QVERIFY(edit);
    edit->setFocus();
    for (const QString &commit : commits) {
        QInputMethodEvent preedit(commit, {});
        QCoreApplication::sendEvent(edit, &preedit);
        QInputMethodEvent event;
        event.setCommitString(commit);
        QCoreApplication::sendEvent(edit, &event);
    }
    QCOMPARE(edit->text(), expected);
}

void TestForm1::shortcuts_data()
{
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
    f.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&f));
    if (chartView) {
        // Into the chart view and back and forth once, so the states have been switched.
        for (int i = 0; i < 3; ++i)
            QTest::mouseClick(f.Command2, Qt::LeftButton);
    }
    QWidget *target = chartView ? static_cast<QWidget *>(f.Command2) : f.Text2[1];
    target->setFocus();

    auto *menuAction = f.findChild<QAction *>(action);
    QVERIFY(menuAction);
    QSignalSpy spy(menuAction, &QAction::triggered);
    QTest::keyClick(target, Qt::Key(key), Qt::ControlModifier);
    QCOMPARE(spy.count(), triggered);
}

void TestForm1::backClearsAndFocuses()
{
    Form1 &f = *m_form;
    f.Text2[4]->setFocus();
    QTest::mouseClick(f.Command2, Qt::LeftButton);
    QVERIFY(!allWhite(f.Picture1->image()));

    QTest::mouseClick(f.Command2, Qt::LeftButton);
    QVERIFY(allWhite(f.Picture1->image()));
    QCOMPARE(f.focusWidget(), f.Text2[1]);
}

void TestForm1::redrawGivesSameImage()
{
    Form1 &f = *m_form;
    const auto setInputs = [&f](bool first) {
        f.Check2->setChecked(first);
        f.Text3->setText(first ? QStringLiteral("本年") : QStringLiteral("別の凡例"));
        f.Text4->setText(QStringLiteral("前年"));
        f.Text2[3]->setText(first ? QStringLiteral("400") : QStringLiteral("1200"));
        f.Text7[5]->setText(QStringLiteral("140"));
        (first ? f.Option3 : f.Option4)->setChecked(true);
        (first ? f.Option1 : f.Option2)->setChecked(true);
    };

    setInputs(true);
    QTest::mouseClick(f.Command2, Qt::LeftButton);
    const QImage firstDrawing = f.Picture1->image().copy();

    QTest::mouseClick(f.Command2, Qt::LeftButton);
    setInputs(false);
    QTest::mouseClick(f.Command2, Qt::LeftButton);
    QVERIFY(f.Picture1->image() != firstDrawing);

    QTest::mouseClick(f.Command2, Qt::LeftButton);
    setInputs(true);
    QTest::mouseClick(f.Command2, Qt::LeftButton);
    QCOMPARE(f.Picture1->image(), firstDrawing);
}

void TestForm1::chartInputsReadTheControls()
{
    Form1 &f = *m_form;
    f.Check2->setChecked(true);
    f.Text2[0]->setText(QStringLiteral("14"));
    f.Text7[7]->setText(QStringLiteral("85"));
    f.Text8->setText(QStringLiteral("題"));
    f.Text3->setText(QStringLiteral("一"));
    f.Text4->setText(QStringLiteral("二"));
    f.Option2->setChecked(true);

    ChartInputs in = f.chartInputs();
    QCOMPARE(in.targets[6], itemTarget(6));
    QCOMPARE(in.values1[0], QStringLiteral("14"));
    QCOMPARE(in.values2[7], QStringLiteral("85"));
    QCOMPARE(in.title, QStringLiteral("題"));
    QCOMPARE(in.legend1, QStringLiteral("一"));
    QCOMPARE(in.legend2, QStringLiteral("二"));
    QVERIFY(in.graph2);
    QVERIFY(!in.valueLabels);
    QVERIFY(in.itemLabels);
    QCOMPARE(in.itemHeaders, buildItemHeaders());

    f.Option4->setChecked(true);
    f.Check2->setChecked(false);
    in = f.chartInputs();
    QVERIFY(!in.itemLabels);
    QVERIFY(!in.graph2);
}

void TestForm1::warningHasExclamation()
{
    Form1 &f = *m_form;
    // More than twice the target puts the item outside the chart's extent.
    f.Text2[1]->setText(QString::number(leadingNumberValue(itemTarget(1)) * 3));
    QTest::mouseClick(f.Command2, Qt::LeftButton);

    QCOMPARE(m_dialogs->messages.size(), 1);
    QVERIFY(m_dialogs->messages.first().text.startsWith(itemHeader(1)));
    QCOMPARE(m_dialogs->messages.first().icon, DialogBackend::Icon::Exclamation);
    // The box comes up in the chart view, after the window has widened.
    QCOMPARE(m_dialogs->messages.first().windowWidth, f.width());
    QCOMPARE(f.windowWidthTwips(), int(f.intFormResize));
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
    f.Check2->setChecked(graph2);
    f.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&f));

    // Down the herd averages, then graph 2, then the panel below; targets are skipped.
    QList<QWidget *> expected;
    for (int row = 1; row <= kItemCount; ++row)
        expected.append(f.Text2[itemInRow(row)]);
    if (graph2) {
        for (int row = 1; row <= kItemCount; ++row)
            expected.append(f.Text7[itemInRow(row)]);
    }
    expected << f.Check2 << f.Text8 << f.Text3;
    if (graph2)
        expected << f.Text4;
    expected << f.Option1 << f.Option3 << f.Command2 << f.Text2[itemInRow(1)];

    f.Text2[itemInRow(1)]->setFocus();
    QList<QWidget *> visited{ QApplication::focusWidget() };
    for (qsizetype i = 1; i < expected.size(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        visited.append(QApplication::focusWidget());
    }
    QCOMPARE(visited, expected);
}

QTEST_MAIN(TestForm1)
void TestForm1::surfaceColours()
{
    Form1 &f = *m_form;
    QVERIFY(openInputView(f));
    const QColor button(192, 192, 255);
    const QColor window(255, 255, 192);

    // Inside the button's border, clear of the caption.
    const QImage command = f.Command2->grab().toImage();
    const int w = command.width();
    const int h = command.height();
    for (const QPoint p : { QPoint(3, h / 2), QPoint(w - 4, h / 2), QPoint(w / 2, 3), QPoint(w / 2, h - 4) })
        QCOMPARE(command.pixelColor(p), button);

    // The frames' empty insides: Frame1's bottom corners beside Frame2, Frame2's below Frame4.
    const QImage frame1 = f.Frame1->grab().toImage();
    QCOMPARE(frame1.pixelColor(4, frame1.height() - 4), window);
    QCOMPARE(frame1.pixelColor(frame1.width() - 4, frame1.height() - 4), window);
    QCOMPARE(frame1.pixelColor(frame1.width() / 2, 4), window);
    const QImage frame2 = f.Frame2->grab().toImage();
    QCOMPARE(frame2.pixelColor(4, frame2.height() - 4), window);
    QCOMPARE(frame2.pixelColor(frame2.width() - 4, frame2.height() - 4), window);
}

void TestForm1::optionCaptionsLevelWithLabels()
{
    Form1 &f = *m_form;
    QVERIFY(openInputView(f));

    // The first and last pixel rows that hold dark text within the columns of `area`.
    const auto inkRows = [](const QImage &image, const QRect &area) {
        int first = -1;
        int last = -1;
        for (int y = 0; y < image.height(); ++y) {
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
    const std::array groups{ std::tuple{ f.Frame3, f.Label13, f.Option1, f.Option2 },
        std::tuple{ f.Frame4, f.Label14, f.Option3, f.Option4 } };
    for (const auto &[frame, label, show, hide] : groups) {
        const QImage image = frame->grab().toImage();
        const auto [labelTop, labelBottom] = inkRows(image, label->geometry());
        QVERIFY(labelTop >= 0);
        for (QRadioButton *option : { show, hide }) {
            // The caption only, right of the indicator.
            QStyleOptionButton opt;
            opt.initFrom(option);
            const QRect text = option->style()
                                   ->subElementRect(QStyle::SE_RadioButtonContents, &opt, option)
                                   .translated(option->pos());
            const auto [top, bottom] = inkRows(image, text);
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

#include "test_form1.moc"
