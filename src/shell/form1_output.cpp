#include "form1.h"

#include "chart/paintersurface.h"
#include "charttext.h"
#include "files/chartexport.h"
#include "files/chartformats.h"
#include "messages.h"
#include "printing.h"

#include <QAction>
#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QKeySequence>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPrintPreviewDialog>
#include <QPrinter>

#include <algorithm>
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
QString Form1::suggestedName(const QString &suffix) const
{
    return suggestedFileName(Text8->text(), m_steps ? Text3->text() : QString(), suffix);
}

QString Form1::chooseFile(
    FolderKind kind, CommonDialog::FileDialog dialog, const QString &filter, const QString &suggested)
{
    const QString conf = targetChoiceFile();
    QString chosen
        = CommonDialog1.chooseFile(dialog, filter, suggested, startFolder(conf, kind, QDir::homePath()));
    // Not remembering a folder is no reason to stop what the user asked for.
    if (!chosen.isEmpty())
        rememberFolder(conf, kind, chosen);
    return chosen;
}

void Form1::saveAs(
    FolderKind kind, ChartFormat format, const std::function<QByteArray()> &encode, const QString &suggested)
{
    const ChartFormatRow &row = chartFormatRow(format);
    const QString chosen
        = chooseFile(kind, CommonDialog::FileDialog::Save, QString::fromLatin1(row.filter), suggested);
    if (chosen.isEmpty())
        return;
    const SaveResult saved
        = saveImageBytes(fileNameWithSuffix(chosen, QString::fromLatin1(row.suffix)), encode());
    if (!saved.ok())
        showMessage(this, saved.error, DialogBackend::Icon::Critical);
}

void Form1::saveChart(ChartFormat format)
{
    saveAs(
        FolderKind::Chart, format,
        [this, format] {
            const ChartInputs inputs = chartInputs();
            const ChartSource source{ inputs, innerLogicalSize(*Picture1), double(Picture1->logicalDpiY()),
                [this] { return logicalImage(*this, *Picture1); }, {} };
            return chartFormatRow(format).write(source);
        },
        suggestedName(chartFormatSuffix(format)));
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
