#pragma once

#include <QByteArray>
#include <QPageLayout>
#include <QString>

#include <functional>

class QPdfWriter;

namespace velmorquin {

// A PDF in memory, made by the program under `title`, its pages laid out as `layout`
// at `dpi` device pixels an inch; `draw` paints on the writer and starts any further
// pages itself.
QByteArray pdfDocument(
    const QString &title, int dpi, const QPageLayout &layout, const std::function<void(QPdfWriter &)> &draw);

} // namespace velmorquin
