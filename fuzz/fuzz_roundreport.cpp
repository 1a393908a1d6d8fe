#include "fontsetup.h"
#include "pdfcheck.h"

#include "files/herdtable.h"
#include "items/targetset.h"
#include "report/round.h"
#include "report/roundreport.h"

#include <QDate>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

// The way from a herd table's bytes to the round report's PDF, as --report goes it: the
// read with the draw command's check, the round against the standard set and every page
// drawn. The PDF is then read by qpdf, page by page and operator by operator: a number
// the PDF writer could not write (an infinite coordinate) breaks a content stream there,
// which a viewer shows as a missing drawing and qpdf as a warning (pdfcheck.h).

using namespace velmorquin;

namespace {

// Enough herds for the peer band and for a cover of several lines; more only repeat the
// same pages and slow each run down.
constexpr qsizetype kMostHerds = 6;

[[noreturn]] void brokenPdf(const char *what)
{
    std::fprintf(stderr, "the round's PDF does not parse: %s\n", what);
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    // A table of the eight items against 標準; one with the rate set's columns against it.
    const QByteArrayView bytes(data, qsizetype(size));
    TargetSet set = standardSet();
    HerdTableRead read = readHerdTable(bytes);
    if (!read.status.ok()) {
        set = rateSet();
        read = readHerdTableFor(bytes, set);
    }
    if (!read.status.ok() || read.herds.isEmpty())
        return 0;
    const Round round = computeRound(read.herds.mid(0, kMostHerds), set);
    const QByteArray pdf = renderRoundReport(round, set, QDate(2026, 4, 1));
    if (pdf.isEmpty())
        brokenPdf("no bytes");

    const std::string problems = pdfProblems(pdf.constData(), size_t(pdf.size()));
    if (!problems.empty())
        brokenPdf(problems.c_str());
    return 0;
}
