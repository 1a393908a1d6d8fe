/*
 * Turns a QPrinter's settings into CUPS job options and sends a finished PDF to its queue with
 * them. The settings are first gathered as name/value pairs that own their bytes, then an array of
 * bare pointers is laid over those pairs for the CUPS call. Nothing is kept between calls, so the
 * printer must already hold the dialog's choices.
 */
#include "printqueue.h"

#include <QByteArray>
#include <QPageLayout>
#include <QPrintEngine>
#include <QPrinter>
#include <QStringList>

#include <cups/cups.h>

#include <utility>
#include <vector>

namespace velmorquin {

namespace {

// The key under which Qt's CUPS engine keeps the options its dialog set (page ranges,
// pages per sheet, banners, the queue's own settings) as name/value pairs.
constexpr auto kCupsOptionsKey = QPrintEngine::PrintEnginePropertyKey(0xfe00);

// The engine's own pairs follow the general settings; a name present in both is added twice, not
// replaced.
std::vector<std::pair<QByteArray, QByteArray>> jobOptions(const QPrinter &printer)
{
    std::vector<std::pair<QByteArray, QByteArray>> options;
    const auto add = [&options](QByteArray name, QByteArray value) {
        options.emplace_back(std::move(name), std::move(value));
    };
    const QPageLayout layout = printer.pageLayout();
    add("media", layout.pageSize().key().toUtf8());
    if (printer.copyCount() > 1) {
        add("copies", QByteArray::number(printer.copyCount()));
        if (printer.collateCopies())
            add("Collate", "True");
    }
    const bool portrait = layout.orientation() == QPageLayout::Portrait;
    switch (printer.duplex()) {
    case QPrinter::DuplexNone:
        add("sides", "one-sided");
        break;
    // Auto follows the orientation, while the two explicit choices keep their edge even in
    // landscape.
    case QPrinter::DuplexAuto:
        add("sides", portrait ? "two-sided-long-edge" : "two-sided-short-edge");
        break;
    case QPrinter::DuplexLongSide:
        add("sides", "two-sided-long-edge");
        break;
    case QPrinter::DuplexShortSide:
        add("sides", "two-sided-short-edge");
        break;
    }
    if (!portrait)
        add("landscape", "");
    if (printer.colorMode() == QPrinter::GrayScale)
        add("print-color-mode", "monochrome");
    if (QPrintEngine *engine = printer.printEngine()) {
        const QStringList own = engine->property(kCupsOptionsKey).toStringList();
        // Names and values alternate, so five entries give two pairs and the unpaired fifth is
        // skipped.
        for (qsizetype i = 0; i + 1 < own.size(); i += 2)
            add(own[i].toUtf8(), own[i + 1].toUtf8());
    }
    return options;
}

} // namespace

bool submitPdfToQueue(const QPrinter &printer, const QString &path, const QString &title)
{
    // A queue's name may carry an instance ("queue/draft") whose settings the dialog
    // already applied; the job goes to the queue itself.
    const QByteArray queue = printer.printerName().section(QLatin1Char('/'), 0, 0).toUtf8();
    if (queue.isEmpty())
        return false;
    std::vector<std::pair<QByteArray, QByteArray>> options = jobOptions(printer);
    // These entries only point into the byte arrays of `options`, which must stay unchanged until
    // cupsPrintFile returns.
    std::vector<cups_option_t> cupsOptions;
    cupsOptions.reserve(options.size());
    for (auto &[name, value] : options)
        cupsOptions.push_back(cups_option_t{ name.data(), value.data() });
    const QByteArray file = path.toLocal8Bit();
    const QByteArray jobTitle = title.toUtf8();
    const int job = cupsPrintFile(queue.constData(), file.constData(), jobTitle.constData(),
        int(cupsOptions.size()), cupsOptions.empty() ? nullptr : cupsOptions.data());
    // cupsPrintFile returns the new job's number, or 0 on failure.
    return job > 0;
}

} // namespace velmorquin
