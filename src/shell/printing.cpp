#include "printing.h"

#include "app/appinfo.h"
#include "chart/paintersurface.h"
#include "chart/radarchart.h"
#include "dialogs.h"
#include "files/filewriter.h"
#include "items/twips.h"
#include "messages.h"
#include "printqueue.h"
#include "programprinter.h"
#include "report/report.h"
#include "report/roundreport.h"

#include <QDate>
#include <QDir>
#include <QPageLayout>
#include <QPageSize>
#include <QPaintEngine>
#include <QPainter>
#include <QPrinter>
#include <QTemporaryFile>

namespace velmorquin {

namespace {

// An output file name wins over the printer's name, so a print to file is reported by its file.
QString printerLabel(const QPrinter &printer)
{
    const QString name
        = printer.outputFileName().isEmpty() ? printer.printerName() : printer.outputFileName();
    return name.isEmpty() ? unnamedPrinter() : quotedPrinterName(name);
}

QString reportPrinterName(const QPrinter &printer)
{
    if (!printer.outputFileName().isEmpty())
        return printer.outputFileName();
    return printer.printerName().isEmpty() ? unnamedPrinter() : printer.printerName();
}

// Opens a page on `printer` with the painter in its first state. The printer's paint
// engine outlives each painter and keeps what the last one drew with until the new one
// changes it: a report printed after the chart had its first clips mapped through the
// chart's scale, off the page. So every part of the painter's state is sent again
// before anything is drawn. The clip goes as a region, which clears the last print's
// clip; marked as a path as well, the engine would take the empty path alone and drop
// the first clip set.
bool beginPage(QPainter &painter, QPrinter &printer)
{
    if (!painter.begin(&printer))
        return false;
    painter.paintEngine()->setDirty(
        QPaintEngine::DirtyFlags(QPaintEngine::AllDirty).setFlag(QPaintEngine::DirtyClipPath, false));
    return true;
}

// A queue shows a job's title on one line, and a long one only in part.
constexpr qsizetype kLongestJobTitle = 80;

} // namespace

// Half the spare room goes on each side: 10000 twips of paper and a 7000-twip picture give 1500. A
// picture wider or taller than the page gives a negative origin, and the overhang is clipped on
// both sides.
QPointF printOrigin(QSizeF printableTwips, QSizeF outerTwips)
{
    const float x = (float(printableTwips.width()) - float(outerTwips.width())) / 2.0F;
    const float y = (float(printableTwips.height()) - float(outerTwips.height())) / 2.0F;
    return { x, y };
}

// For example, 480 pixels at 96 dpi are 7200 twips or 5 inches, which at 600 dpi become 3000
// device pixels.
QRectF printedImageRect(QPointF originTwips, QSizeF imageLogicalPx, double screenDpi, double printerDpi)
{
    const double twipsToDevice = printerDpi / kTwipsPerInch;
    const QSizeF imageTwips(
        pxToTwips(imageLogicalPx.width(), screenDpi), pxToTwips(imageLogicalPx.height(), screenDpi));
    return { originTwips * twipsToDevice, imageTwips * twipsToDevice };
}

QString printJobName(const QString &title)
{
    if (title.isEmpty())
        return applicationTitle();
    // Counted in characters, so that a pair of surrogates is never cut in half.
    qsizetype end = 0;
    // `count` counts characters while `end` counts UTF-16 units, so 80 characters outside the
    // basic plane take 160 units.
    for (qsizetype count = 0; end < title.size() && count < kLongestJobTitle; ++count)
        end += title.at(end).isHighSurrogate() && end + 1 < title.size() && title.at(end + 1).isLowSurrogate()
            ? 2
            : 1;
    return applicationTitle() + QStringLiteral(" - ") + title.left(end);
}

PrintResult printPicture(QPrinter &printer, const QString &jobName, QSizeF logicalSize, QSizeF outerTwips,
    double screenDpi, const PicturePainter &paint)
{
    const int resolution = printer.resolution();
    // The painter's origin is the printable area's top-left corner.
    const QRect printable = printer.pageLayout().paintRectPixels(resolution);
    const QSizeF printableTwips(
        pxToTwips(printable.width(), resolution), pxToTwips(printable.height(), resolution));
    const QRectF target
        = printedImageRect(printOrigin(printableTwips, outerTwips), logicalSize, screenDpi, resolution);

    printer.setDocName(jobName);
    QPainter painter;
    if (!beginPage(painter, printer))
        return PrintResult::failed(printNotStartedMessage(printerLabel(printer)));
    painter.setClipRect(QRect(QPoint(0, 0), printable.size()));
    painter.translate(target.topLeft());
    painter.scale(target.width() / logicalSize.width(), target.height() / logicalSize.height());
    // And at the picture's own edges, as the picture cuts its drawing off.
    painter.setClipRect(QRectF(QPointF(0, 0), logicalSize), Qt::IntersectClip);
    paint(painter);
    if (!painter.end())
        return PrintResult::failed(pageNotPrintedMessage(printerLabel(printer)));
    if (printer.printerState() == QPrinter::Error)
        return PrintResult::failed(printFailedOnMessage(printerLabel(printer)));
    return {};
}

PicturePainter chartPainter(const ChartInputs &inputs, QSizeF logicalSize, double screenDpi)
{
    // Captures copies, so the returned function can be run after the caller's inputs are gone.
    return [inputs, logicalSize, screenDpi](QPainter &painter) {
        DeviceSurface surface(painter, logicalSize, screenDpi);
        RadarChart chart;
        chart.DrawChart(surface, inputs, {});
    };
}

PrintResult printChart(CommonDialog &dialog, ProgramPrinter &printer, const ChartInputs &inputs,
    QSizeF logicalSize, QSizeF outerTwips, double screenDpi)
{
    // Cancelling ends here, before a job is named or begun.
    if (!printer.choose(dialog, CommonDialog::PD_NOSELECTION | CommonDialog::PD_DISABLEPRINTTOFILE))
        return PrintResult::cancelled();
    return printPicture(printer.printer(), printJobName(inputs.title), logicalSize, outerTwips, screenDpi,
        chartPainter(inputs, logicalSize, screenDpi));
}

namespace {

// What prints the report's sheet.
using SheetPainter = std::function<void(QPainter &, QPrinter &)>;

// The print dialog with A4 portrait preselected, then what `paint` draws on the sheet of
// paper itself, measured from the paper's corner; the page setting goes back afterwards.
PrintResult printSheets(
    CommonDialog &dialog, ProgramPrinter &kept, const QString &jobName, const SheetPainter &paint)
{
    QPrinter &printer = kept.printer();
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageOrientation(QPageLayout::Portrait);
    if (!kept.choose(dialog, CommonDialog::PD_NOSELECTION | CommonDialog::PD_DISABLEPRINTTOFILE))
        return PrintResult::cancelled();
    const bool fullPage = printer.fullPage();
    printer.setFullPage(true);
    printer.setDocName(jobName);

    QPainter painter;
    PrintResult result;
    if (!beginPage(painter, printer)) {
        result = PrintResult::failed(reportPrintNotStartedMessage(reportPrinterName(printer)));
    } else {
        paint(painter, printer);
        if (!painter.end() || printer.printerState() == QPrinter::Error)
            result = PrintResult::failed(reportPrintFailedOnMessage(reportPrinterName(printer)));
    }
    printer.setFullPage(fullPage);
    return result;
}

} // namespace

PrintResult printReport(CommonDialog &dialog, ProgramPrinter &kept, const ReportPage &page, QDate date)
{
    return printSheets(
        dialog, kept, printJobName(page.inputs.title), [&](QPainter &painter, QPrinter &printer) {
            paintReportPage(painter, printer.resolution(), page, 1, 1, date);
        });
}

PrintResult printRound(CommonDialog &dialog, ProgramPrinter &kept, const Round &round, const TargetSet &set,
    QDate date, const RoundProgress &drawn)
{
    QPrinter &printer = kept.printer();
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageOrientation(QPageLayout::Portrait);
    if (!kept.choose(dialog, CommonDialog::PD_NOSELECTION | CommonDialog::PD_DISABLEPRINTTOFILE))
        return PrintResult::cancelled();
    const QString jobName = printJobName(QStringLiteral("巡回レポート"));
    bool stopped = false;
    const RoundProgress heard = [&](qsizetype done, qsizetype herds) {
        stopped = drawn && !drawn(done, herds);
        return !stopped;
    };

    // A printer set to a file gets the round as a saved one is written: whole, or no file.
    if (printer.outputFormat() == QPrinter::PdfFormat) {
        const WriteResult written = writeFile(printer.outputFileName(),
            [&](QIODevice &out) { return writeRoundReport(out, round, set, date, heard, jobName); });
        if (stopped)
            return PrintResult::cancelled();
        return written.ok() ? PrintResult{}
                            : PrintResult::failed(reportPrintFailedOnMessage(reportPrinterName(printer)));
    }

    // A queue's print engine hands over whatever it was given when it ends, so a round
    // stopped part-way would still print its first pages. The round is drawn whole into
    // a temporary PDF first, which goes to the queue only when it is complete.
    QTemporaryFile spool(QDir(QDir::tempPath()).filePath(QStringLiteral("velmorquin-round-XXXXXX.pdf")));
    if (!spool.open())
        return PrintResult::failed(reportPrintNotStartedMessage(reportPrinterName(printer)));
    const bool whole = writeRoundReport(spool, round, set, date, heard, jobName) && spool.flush();
    if (stopped)
        return PrintResult::cancelled();
    if (!whole || !submitPdfToQueue(printer, spool.fileName(), jobName))
        return PrintResult::failed(reportPrintFailedOnMessage(reportPrinterName(printer)));
    return {};
}

} // namespace velmorquin
