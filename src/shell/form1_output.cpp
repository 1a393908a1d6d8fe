#include "form1.h"

#include "chart/paintersurface.h"
#include "charttext.h"
#include "files/chartexport.h"
#include "files/chartformats.h"
#include "messages.h"
#include "printing.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QKeySequence>
#include <QMenu>
#include <QMimeData>
#include <QPrintPreviewDialog>
#include <QPrinter>

#include <algorithm>
#include <array>
#include <functional>

namespace velmorquin {

namespace {

QSize innerLogicalSize(const PictureBox &picture)
{
    return picture.image().deviceIndependentSize().toSize();
}

QSizeF outerTwips(const PictureBox &picture)
{
    return QSizeF(picture.widthTwips(), picture.heightTwips());
}

// The chart as a file or another program gets it: one pixel a logical pixel. On a
// screen of one device pixel a pixel that is the persistent image itself; on a denser
// screen the chart is drawn once more at ratio 1 from the same inputs, which gives
// exactly the image a ratio-1 screen would hold. Its warnings were shown when the
// chart was drawn and are not repeated.
QImage logicalImage(const Form1 &form, const PictureBox &picture)
{
    const QImage &shown = picture.image();
    if (shown.devicePixelRatio() == 1.0)
        return shown;
    RasterSurface surface(innerLogicalSize(picture), 1.0, picture.logicalDpiY());
    RadarChart chart;
    chart.DrawChart(surface, form.chartInputs(), {});
    return surface.image();
}

// The File menu's save item of each format, by its row in the format table. BMP's
// stands with the print item; the others follow the separator after Exit.
struct SaveItem
{
    ChartFormat format;
    const char *name;
    const char *caption;
};

// One row per format, in enum order: a format without its row does not compile.
constexpr std::array<SaveItem, kChartFormatCount> kSaveItems{ {
    { ChartFormat::Bmp, "mnuPicSave", "グラフをbmpファイルとして保存(&V)" },
    { ChartFormat::Png, "mnuPicPng", "グラフをpngファイルとして保存(&G)" },
    { ChartFormat::Svg, "mnuPicSvg", "グラフをsvgファイルとして保存(&E)" },
    { ChartFormat::Pdf, "mnuPicPdf", "グラフをpdfファイルとして保存(&D)" },
} };

constexpr bool inFormatOrder()
{
    for (size_t i = 0; i < kSaveItems.size(); ++i) {
        if (chartFormatIndex(kSaveItems[i].format) != int(i))
            return false;
    }
    return true;
}
static_assert(inFormatOrder(), "kSaveItems holds every format once, in enum order");

const SaveItem &saveItem(ChartFormat format)
{
    return kSaveItems[size_t(chartFormatIndex(format))];
}

} // namespace

QString Form1::saveActionName(ChartFormat format)
{
    return QString::fromLatin1(saveItem(format).name);
}

QAction *Form1::addSaveAction(ChartFormat format)
{
    const SaveItem &item = saveItem(format);
    return addChartAction(item.name, QString::fromUtf8(item.caption), [this, format] { saveChart(format); });
}

void Form1::buildOutputMenu()
{
    mnuFile->addSeparator()->setObjectName(QStringLiteral("mnuSeparator3"));
    const auto add = [this](const char *name, const QString &caption, void (Form1::*handler)()) {
        return addChartAction(name, caption, handler);
    };
    for (const ChartFormatRow &row : chartFormats()) {
        if (row.format != ChartFormat::Bmp)
            mnuPicSaveAs.append(addSaveAction(row.format));
    }
    mnuPicPreview = add("mnuPicPreview", QStringLiteral("印刷プレビュー(&R)"), &Form1::mnuPicPreview_Click);
    mnuPicCopy = add("mnuPicCopy", QStringLiteral("グラフをコピー(&C)"), &Form1::mnuPicCopy_Click);
    mnuPicCopy->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_C));
}

QAction *Form1::addChartAction(const char *name, const QString &caption, const std::function<void()> &run)
{
    QAction *action = mnuFile->addAction(caption);
    action->setObjectName(QString::fromLatin1(name));
    action->setEnabled(false);
    connect(action, &QAction::triggered, this, run);
    return action;
}

void Form1::setChartOutputEnabled(bool on)
{
    for (QAction *action : mnuPicSaveAs)
        action->setEnabled(on);
    for (QAction *action : { mnuPicPreview, mnuPicCopy, mnuReportPdf, mnuReportPrint })
        action->setEnabled(on);
}

void Form1::mnuPicSave_Click()
{
    saveChart(ChartFormat::Bmp);
}

void Form1::mnuPicPrint_Click()
{
    const PrintResult printed = printChart(CommonDialog1, Printer, chartInputs(),
        QSizeF(innerLogicalSize(*Picture1)), outerTwips(*Picture1), Picture1->logicalDpiY());
    if (printed.outcome == PrintResult::Failed)
        showMessage(this, chartPrintFailedMessage(printed.error), DialogBackend::Icon::Critical);
}

// The save dialog for one format, then the bytes that `encode` makes, written under
// the chosen name with the format's extension added as for BMP files.
void Form1::saveAs(ChartFormat format, const std::function<QByteArray()> &encode)
{
    const ChartFormatRow &row = chartFormatRow(format);
    const QString chosen
        = CommonDialog1.chooseFile(CommonDialog::FileDialog::Save, QString::fromLatin1(row.filter));
    if (chosen.isEmpty())
        return;
    const SaveResult saved
        = saveImageBytes(fileNameWithSuffix(chosen, QString::fromLatin1(row.suffix)), encode());
    if (!saved.ok())
        showMessage(this, saved.error, DialogBackend::Icon::Critical);
}

void Form1::saveChart(ChartFormat format)
{
    saveAs(format, [this, format] {
        const ChartInputs inputs = chartInputs();
        const ChartSource source{ inputs, innerLogicalSize(*Picture1), double(Picture1->logicalDpiY()),
            [this] { return logicalImage(*this, *Picture1); }, {} };
        return chartFormatRow(format).write(source);
    });
}

void Form1::mnuPicPreview_Click()
{
    QPrintPreviewDialog preview(&Printer.printer(), this);
    preview.setObjectName(QStringLiteral("printPreview"));
    const ChartInputs inputs = chartInputs();
    const QSizeF logical(innerLogicalSize(*Picture1));
    const QSizeF outer = outerTwips(*Picture1);
    const double dpi = Picture1->logicalDpiY();
    // The page the print command would send, drawn by the same placement code.
    connect(&preview, &QPrintPreviewDialog::paintRequested, &preview, [&](QPrinter *target) {
        printPicture(
            *target, printJobName(inputs.title), logical, outer, dpi, chartPainter(inputs, logical, dpi));
    });
    preview.exec();
}

void Form1::mnuPicCopy_Click()
{
    // A disabled action's shortcut does nothing, but the slot can still be called.
    if (!mnuPicCopy->isEnabled())
        return;
    // The picture for a document, the values for a spreadsheet, in one copy.
    auto *mime = new QMimeData;
    mime->setImageData(logicalImage(*this, *Picture1));
    const QList<QStringList> table = valueTable(chartInputs());
    mime->setText(valueTableText(table));
    mime->setHtml(valueTableHtml(table));
    QGuiApplication::clipboard()->setMimeData(mime);
}

} // namespace velmorquin
