#include "pdfdocument.h"

#include "app/appinfo.h"

#include <QBuffer>
#include <QIODevice>
#include <QPdfWriter>

namespace velmorquin {

namespace {

// Gathers the writer's many small writes into chunks for the device, which may write
// each one straight to the system.
class ChunkedOutput : public QIODevice
{
public:
    explicit ChunkedOutput(QIODevice &out)
        : m_out(out)
    {
        open(QIODevice::WriteOnly);
    }

    bool isSequential() const override { return true; }
    // Hands on what is left; false when the device refused any of it.
    bool finish()
    {
        pass();
        return !m_failed;
    }

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *data, qint64 size) override
    {
        if (!m_failed) {
            m_chunk.append(data, size);
            if (m_chunk.size() >= kChunk)
                pass();
        }
        // A failed device takes nothing more, but the writer still has to be led to its
        // end; the caller hears of the failure from finish().
        return size;
    }

private:
    static constexpr qsizetype kChunk = qsizetype(64) << 10;

    void pass()
    {
        if (!m_failed && !m_chunk.isEmpty() && m_out.write(m_chunk) != m_chunk.size())
            m_failed = true;
        m_chunk.clear();
    }

    QIODevice &m_out;
    QByteArray m_chunk;
    bool m_failed = false;
};

void drawDocument(
    QIODevice &device, const QString &title, int dpi, const QPageLayout &layout, const PdfDrawing &draw)
{
    // The writer finishes the file when it is destroyed.
    QPdfWriter writer(&device);
    writer.setCreator(applicationTitle());
    writer.setTitle(title);
    writer.setResolution(dpi);
    writer.setPageLayout(layout);
    draw(writer);
}

} // namespace

QByteArray pdfDocument(const QString &title, int dpi, const QPageLayout &layout, const PdfDrawing &draw)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    drawDocument(buffer, title, dpi, layout, draw);
    return bytes;
}

bool pdfDocument(
    QIODevice &out, const QString &title, int dpi, const QPageLayout &layout, const PdfDrawing &draw)
{
    ChunkedOutput chunked(out);
    drawDocument(chunked, title, dpi, layout, draw);
    return chunked.finish();
}

} // namespace velmorquin
