#pragma once

#include <QByteArray>
#include <QPageLayout>
#include <QString>

#include <functional>

class QIODevice;
class QPdfWriter;

namespace velmorquin {

// What draws a PDF's pages: it paints on the writer and starts any further pages itself.
using PdfDrawing = std::function<void(QPdfWriter &)>;

// A PDF in memory, made by the program under `title`, its pages laid out as `layout`
// at `dpi` device pixels an inch.
QByteArray pdfDocument(const QString &title, int dpi, const QPageLayout &layout, const PdfDrawing &draw);

// The same PDF written into `out` as its pages are drawn, so that a long document never
// lies whole in memory. False when `out` refused a write; what follows is then dropped.
bool pdfDocument(
    QIODevice &out, const QString &title, int dpi, const QPageLayout &layout, const PdfDrawing &draw);

} // namespace velmorquin
