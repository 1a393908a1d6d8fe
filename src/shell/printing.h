#pragma once

#include "files/outputresult.h"
#include "report/roundreport.h"

#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <functional>

class QDate;
class QPainter;
class QPrinter;

namespace velmorquin {

class CommonDialog;
class ProgramPrinter;
struct ChartInputs;
struct ReportPage;

// Where the picture's top-left corner goes, in twips from the top-left of the
// printable area: centred by the picture's outer size, computed in single precision.
// Negative when the printable area is narrower or lower than the picture.
QPointF printOrigin(QSizeF printableTwips, QSizeF outerTwips);

// The rectangle in printer pixels that an image of `imageLogicalPx` screen pixels
// covers at its physical size, with its top-left corner at `originTwips`.
QRectF printedImageRect(QPointF originTwips, QSizeF imageLogicalPx, double screenDpi, double printerDpi);

// The title a print job carries, which the queue shows and a PDF printer names its
// file after: "Velmorquin - " and the first 80 characters of `title`, or "Velmorquin"
// alone for an empty title.
QString printJobName(const QString &title);

// Draws the picture's inner area with the painter's origin at its top-left corner, in
// the picture's logical pixels.
using PicturePainter = std::function<void(QPainter &)>;

// Prints, as one document of one page named `jobName`, what `paint` draws over a
// picture of `logicalSize` screen pixels: drawn at the printer's own resolution onto
// the rectangle printedImageRect gives it, centred by the outer size, and cut off at
// that rectangle and at the printable area.
PrintResult printPicture(QPrinter &printer, const QString &jobName, QSizeF logicalSize, QSizeF outerTwips,
    double screenDpi, const PicturePainter &paint);

// The chart of `inputs` drawn afresh as vectors; its warnings are not shown again.
PicturePainter chartPainter(const ChartInputs &inputs, QSizeF logicalSize, double screenDpi);

// The print command: the print dialog on the program's printer, without a selection
// range or print-to-file choice, shown over the dialog's parent, then one page on the
// chosen printer, which stays chosen for later prints, named after the chart's title.
// A cancelled dialog prints nothing.
PrintResult printChart(CommonDialog &dialog, ProgramPrinter &printer, const ChartInputs &inputs,
    QSizeF logicalSize, QSizeF outerTwips, double screenDpi);

// The report's print command: the print dialog as the print command shows it, on the
// program's printer with A4 portrait preselected, then the page dated `date` on the
// sheet of paper itself, its layout measured from the paper's corner. The printer's
// page setting goes back afterwards, as the chart's print measures from the printable
// area. A cancelled dialog prints nothing.
PrintResult printReport(CommonDialog &dialog, ProgramPrinter &kept, const ReportPage &page, QDate date);

// The round's print command: the report's print dialog, then every page of `round` as
// vectors in one job named "Velmorquin - 巡回レポート". `drawn` hears of each herd and may
// stop it, which counts as cancelled: the pages are drawn whole before any goes out, so
// a stopped round prints nothing and leaves no file.
PrintResult printRound(CommonDialog &dialog, ProgramPrinter &kept, const Round &round, const TargetSet &set,
    QDate date, const RoundProgress &drawn);

} // namespace velmorquin
