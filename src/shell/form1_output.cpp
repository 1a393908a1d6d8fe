#include "form1.h"

#include "chart/paintersurface.h"
#include "files/chartexport.h"
#include "files/chartformats.h"
#include "messages.h"
#include "printing.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QKeySequence>
#include <QMenu>
#include <QPrintPreviewDialog>
#include <QPrinter>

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

} // namespace

void Form1::buildOutputMenu()
{
    mnuFile->addSeparator()->setObjectName(QStringLiteral("mnuSeparator3"));
    const auto add = [this](const char *name, const QString &caption, void (Form1::*handler)()) {
        return addChartAction(name, caption, handler);
    };
    mnuPicPng
        = add("mnuPicPng", QStringLiteral("グラフをpngファイルとして保存(&G)"), &Form1::mnuPicPng_Click);
    mnuPicSvg
        = add("mnuPicSvg", QStringLiteral("グラフをsvgファイルとして保存(&E)"), &Form1::mnuPicSvg_Click);
    mnuPicPdf
        = add("mnuPicPdf", QStringLiteral("グラフをpdfファイルとして保存(&D)"), &Form1::mnuPicPdf_Click);
    mnuPicPreview = add("mnuPicPreview", QStringLiteral("印刷プレビュー(&R)"), &Form1::mnuPicPreview_Click);
    mnuPicCopy = add("mnuPicCopy", QStringLiteral("グラフをコピー(&C)"), &Form1::mnuPicCopy_Click);
    mnuPicCopy->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_C));
}

QAction *Form1::addChartAction(const char *name, const QString &caption, void (Form1::*handler)())
{
    QAction *action = mnuFile->addAction(caption);
    action->setObjectName(QString::fromLatin1(name));
    action->setEnabled(false);
    connect(action, &QAction::triggered, this, handler);
    return action;
}

void Form1::setChartOutputEnabled(bool on)
{
    for (QAction *action :
        { mnuPicPng, mnuPicSvg, mnuPicPdf, mnuPicPreview, mnuPicCopy, mnuReportPdf, mnuReportPrint })
        action->setEnabled(on);
}

void Form1::mnuPicSave_Click()
{
    CommonDialog1.Filter = bmpSaveFilter();
    CommonDialog1.FilterIndex = 1;
    CommonDialog1.ShowSave();
    const QString chosen = CommonDialog1.FileName;
    CommonDialog1.FileName = QString();
    if (chosen.isEmpty())
        return;
    const SaveResult saved = saveBmp(bmpFileName(chosen), logicalImage(*this, *Picture1));
    if (!saved.ok())
        showMessage(this, saved.error, DialogBackend::Icon::Critical);
}

void Form1::mnuPicPrint_Click()
{
    const PrintResult printed = printChart(CommonDialog1, Printer, logicalImage(*this, *Picture1),
        outerTwips(*Picture1), Picture1->logicalDpiY());
    if (printed.outcome == PrintResult::Failed)
        showMessage(this, chartPrintFailedMessage(printed.error), DialogBackend::Icon::Critical);
}

// The save dialog for one format, then the bytes that `encode` makes, written under
// the chosen name with the format's extension added as for BMP files.
void Form1::saveAs(ChartFormat format, const std::function<QByteArray()> &encode)
{
    const QString suffix = chartFormatSuffix(format);
    CommonDialog1.Filter = imageSaveFilter(suffix);
    CommonDialog1.FilterIndex = 1;
    CommonDialog1.ShowSave();
    const QString chosen = CommonDialog1.FileName;
    CommonDialog1.FileName = QString();
    if (chosen.isEmpty())
        return;
    const SaveResult saved = saveImageBytes(fileNameWithSuffix(chosen, suffix), encode());
    if (!saved.ok())
        showMessage(this, saved.error, DialogBackend::Icon::Critical);
}

void Form1::mnuPicPng_Click()
{
    saveAs(ChartFormat::Png, [this] { return encodePng(logicalImage(*this, *Picture1)); });
}

void Form1::mnuPicSvg_Click()
{
    saveAs(ChartFormat::Svg,
        [this] { return renderSvg(chartInputs(), innerLogicalSize(*Picture1), Picture1->logicalDpiY()); });
}

void Form1::mnuPicPdf_Click()
{
    saveAs(ChartFormat::Pdf,
        [this] { return renderPdf(chartInputs(), innerLogicalSize(*Picture1), Picture1->logicalDpiY()); });
}

void Form1::mnuPicPreview_Click()
{
    QPrintPreviewDialog preview(&Printer.printer(), this);
    preview.setObjectName(QStringLiteral("printPreview"));
    const QImage image = logicalImage(*this, *Picture1);
    const QSizeF outer = outerTwips(*Picture1);
    const double dpi = Picture1->logicalDpiY();
    // The page the print command would send, drawn by the same placement code.
    connect(&preview, &QPrintPreviewDialog::paintRequested, &preview,
        [&](QPrinter *target) { printImage(*target, image, outer, dpi); });
    preview.exec();
}

void Form1::mnuPicCopy_Click()
{
    // A disabled action's shortcut does nothing, but the slot can still be called.
    if (!mnuPicCopy->isEnabled())
        return;
    QGuiApplication::clipboard()->setImage(logicalImage(*this, *Picture1));
}

} // namespace velmorquin
