#include "pdfdocument.h"

#include "app/appinfo.h"

#include <QBuffer>
#include <QPdfWriter>

namespace velmorquin {

QByteArray pdfDocument(
    const QString &title, int dpi, const QPageLayout &layout, const std::function<void(QPdfWriter &)> &draw)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        // The writer finishes the file when it is destroyed, before the bytes are handed on.
        QPdfWriter writer(&buffer);
        writer.setCreator(applicationTitle());
        writer.setTitle(title);
        writer.setResolution(dpi);
        writer.setPageLayout(layout);
        draw(writer);
    }
    return bytes;
}

} // namespace velmorquin
