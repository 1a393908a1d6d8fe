#pragma once

#include "files/outputresult.h"

#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>

class QPrinter;

namespace velmorquin {

class CommonDialog;
class ProgramPrinter;

// Where the picture's top-left corner goes, in twips from the top-left of the
// printable area: centred by the picture's outer size, computed in single precision.
// Negative when the printable area is narrower or lower than the picture.
QPointF printOrigin(QSizeF printableTwips, QSizeF outerTwips);

// The rectangle in printer pixels that an image of `imageLogicalPx` screen pixels
// covers at its physical size, with its top-left corner at `originTwips`.
QRectF printedImageRect(QPointF originTwips, QSizeF imageLogicalPx, double screenDpi, double printerDpi);

// Prints the image as one document of one page on a printer already chosen, centred
// on the printable area by the picture's outer size and cut off at its edges.
PrintResult printImage(QPrinter &printer, const QImage &image, QSizeF outerTwips, double screenDpi);

// The print command: the print dialog on the program's printer, without a selection
// range or print-to-file choice, shown over the dialog's parent, then one page on the
// chosen printer, which stays chosen for later prints. A cancelled dialog prints nothing.
PrintResult printChart(
    CommonDialog &dialog, ProgramPrinter &printer, const QImage &image, QSizeF outerTwips, double screenDpi);

} // namespace velmorquin
