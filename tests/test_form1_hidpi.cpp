/*
 * Checks the chart on a screen with two device pixels a logical pixel: the window's picture must
 * be drawn at full device resolution, while saved files and the clipboard keep the logical size.
 * Each test starts from a window with a drawn chart and compares its output with a chart drawn
 * directly from the same inputs at a chosen ratio. The scale factor has to be set before the
 * program starts.
 */
#include "chart/paintersurface.h"
#include "chart/picturesize.h"
#include "chart/radarchart.h"
#include "files/chartexport.h"
#include "items/itemtable.h"
#include "shell/dialogs.h"
#include "shell/form1.h"
#include "support/form1controls.h"
#include "support/form1fixture.h"
#include "support/scripteddialogs.h"
#include "support/testfiles.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <optional>

using namespace velmorquin;

// Run with QT_SCALE_FACTOR=2: a screen of two device pixels a logical pixel.
namespace {

// Both sides of a comparison are brought to RGB32, because images of different pixel formats do
// not compare equal.
QImage drawnAt(const ChartInputs &inputs, qreal ratio)
{
    RasterSurface surface(pictureInnerSize(), ratio);
    RadarChart chart;
    chart.DrawChart(surface, inputs, {});
    return surface.image().convertToFormat(QImage::Format_RGB32);
}

} // namespace

class TestForm1HiDpi : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void screenImageAtDeviceResolution();
    void filesKeepLogicalSize_data();
    void filesKeepLogicalSize();

private:
    std::optional<ScriptedDialogs> m_dialogs;
    std::unique_ptr<Form1> m_form;
    std::unique_ptr<Form1Controls> m_ui;
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestForm1HiDpi::init()
{
    // The scripted dialogs exist before the window and are removed after it, so the window never
    // outlives them.
    m_dialogs.emplace();
    m_dir = std::make_unique<QTemporaryDir>();
    m_form = std::make_unique<Form1>();
    m_ui = std::make_unique<Form1Controls>(*m_form);
    Form1 &f = *m_form;
    const Form1Controls &ui = *m_ui;
    // Stops here when the scale factor is not 2, since the sizes below hold for that ratio only.
    QCOMPARE(f.devicePixelRatioF(), 2.0);
    QVERIFY(openInputView(f));
    ui.Text2[5]->setText(QStringLiteral("131"));
    QTest::mouseClick(ui.Command2, Qt::LeftButton);
    QCOMPARE(ui.Command2->text(), Form1::backCaption());
}

void TestForm1HiDpi::cleanup()
{
    // Taken down in reverse: the controls were made from the window, so they go first.
    m_ui.reset();
    m_form.reset();
    m_dir.reset();
    m_dialogs.reset();
}

void TestForm1HiDpi::screenImageAtDeviceResolution()
{
    Form1 &f = *m_form;
    const Form1Controls &ui = *m_ui;
    const QImage &image = ui.Picture1->image();
    // 472 logical pixels at ratio 2 give 944 device pixels.
    QCOMPARE(image.size(), QSize(944, 944));
    QCOMPARE(image.deviceIndependentSize(), QSizeF(472, 472));
    const QImage device = image.convertToFormat(QImage::Format_RGB32);
    QCOMPARE(device, drawnAt(f.chartInputs(), 2.0));
    // Drawn at two pixels a pixel, not the ratio-1 chart blown up.
    const QImage blownUp = drawnAt(f.chartInputs(), 1.0).scaled(944, 944);
    QVERIFY(device != blownUp);

    // The screen shows those device pixels one to one, inside the two-pixel border.
    const QImage shown = ui.Picture1->grab().toImage().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(shown.devicePixelRatio(), 2.0);
    // The copy below counts in device pixels, so the logical border width is doubled.
    const int border = 2 * kPictureBorderPx;
    QCOMPARE(shown.copy(QRect(QPoint(border, border), device.size())), device);
}

void TestForm1HiDpi::filesKeepLogicalSize_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("file");
    QTest::newRow("bmp") << "mnuPicSave"
                         << "chart.bmp";
    QTest::newRow("png") << "mnuPicPng"
                         << "chart.png";
    QTest::newRow("copy") << "mnuPicCopy"
                          << "";
}

void TestForm1HiDpi::filesKeepLogicalSize()
{
    QFETCH(QString, action);
    QFETCH(QString, file);
    Form1 &f = *m_form;
    const QString path = m_dir->filePath(file);
    // The copy row has no file name; its result is read from the clipboard and this answer plays
    // no part.
    m_dialogs->answers = { path };
    f.findChild<QAction *>(action)->trigger();
    QVERIFY(m_dialogs->messages.isEmpty());

    const QImage out = file.isEmpty() ? QGuiApplication::clipboard()->image() : QImage(path);
    QCOMPARE(out.size(), QSize(472, 472));
    // The same chart a ratio-1 screen or a window-less export gives.
    QCOMPARE(out.convertToFormat(QImage::Format_RGB32), drawnAt(f.chartInputs(), 1.0));
    // Only the BMP is compared byte for byte; for the others equal pixels are enough.
    if (action == QLatin1String("mnuPicSave")) {
        RasterSurface surface(pictureInnerSize(), 1.0);
        RadarChart chart;
        chart.DrawChart(surface, f.chartInputs(), {});
        QVERIFY(readAll(path) == encodeBmp(surface.image()));
    }
}

QTEST_MAIN(TestForm1HiDpi)
#include "test_form1_hidpi.moc"
