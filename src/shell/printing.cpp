#include "printing.h"

#include "dialogs.h"
#include "items/twips.h"
#include "messages.h"
#include "programprinter.h"

#include <QPainter>
#include <QPrinter>

namespace velmorquin {

namespace {

QString printerLabel(const QPrinter &printer)
{
    const QString name
        = printer.outputFileName().isEmpty() ? printer.printerName() : printer.outputFileName();
    return name.isEmpty() ? unnamedPrinter() : quotedPrinterName(name);
}

} // namespace

QPointF printOrigin(QSizeF printableTwips, QSizeF outerTwips)
{
    const float x = (float(printableTwips.width()) - float(outerTwips.width())) / 2.0F;
    const float y = (float(printableTwips.height()) - float(outerTwips.height())) / 2.0F;
    return { x, y };
}

QRectF printedImageRect(QPointF originTwips, QSizeF imageLogicalPx, double screenDpi, double printerDpi)
{
    const double twipsToDevice = printerDpi / kTwipsPerInch;
    const QSizeF imageTwips(
        pxToTwips(imageLogicalPx.width(), screenDpi), pxToTwips(imageLogicalPx.height(), screenDpi));
    return { originTwips * twipsToDevice, imageTwips * twipsToDevice };
}

PrintResult printImage(QPrinter &printer, const QImage &image, QSizeF outerTwips, double screenDpi)
{
    const int resolution = printer.resolution();
    // The painter's origin is the printable area's top-left corner.
    const QRect printable = printer.pageLayout().paintRectPixels(resolution);
    const QSizeF printableTwips(
        pxToTwips(printable.width(), resolution), pxToTwips(printable.height(), resolution));
    const QRectF target = printedImageRect(
        printOrigin(printableTwips, outerTwips), image.deviceIndependentSize(), screenDpi, resolution);

    QPainter painter;
    if (!painter.begin(&printer))
        return PrintResult::failed(printNotStartedMessage(printerLabel(printer)));
    // PDF-based print paths would otherwise store the chart as JPEG, which smears its
    // thin lines and small text.
    painter.setRenderHint(QPainter::LosslessImageRendering);
    painter.setClipRect(QRect(QPoint(0, 0), printable.size()));
    painter.drawImage(target, image);
    if (!painter.end())
        return PrintResult::failed(pageNotPrintedMessage(printerLabel(printer)));
    if (printer.printerState() == QPrinter::Error)
        return PrintResult::failed(printFailedOnMessage(printerLabel(printer)));
    return {};
}

PrintResult printChart(
    CommonDialog &dialog, ProgramPrinter &printer, const QImage &image, QSizeF outerTwips, double screenDpi)
{
    if (!printer.choose(dialog, CommonDialog::PD_NOSELECTION | CommonDialog::PD_DISABLEPRINTTOFILE))
        return PrintResult::cancelled();
    return printImage(printer.printer(), image, outerTwips, screenDpi);
}

} // namespace velmorquin
