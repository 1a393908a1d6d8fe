/*
 * Runs qpdf over a PDF held in memory, sends each page's content through one shared Walker, and
 * joins its findings and qpdf's warnings into one string, a line for each.
 */
#include "pdfcheck.h"

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFExc.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>

#include <cmath>
#include <exception>

namespace {

// Walks every object of a content stream; qpdf warns of what it cannot read, and a
// number it reads must be finite.
class Walker final : public QPDFObjectHandle::ParserCallbacks
{
public:
    void handleObject(QPDFObjectHandle object) override
    {
        if (object.isReal() && !std::isfinite(object.getNumericValue()))
            problems += "a number that is not finite\n";
    }
    void handleEOF() override { }

    std::string problems;
};

} // namespace

std::string pdfProblems(const char *data, std::size_t size)
{
    try {
        QPDF document;
        // Keeps qpdf from printing its warnings; they are still collected for getWarnings().
        document.setSuppressWarnings(true);
        document.processMemoryFile("memory.pdf", data, size);
        Walker walker;
        for (QPDFPageObjectHelper &page : QPDFPageDocumentHelper(document).getAllPages())
            page.parseContents(&walker);
        std::string problems = walker.problems;
        // Taken after the page loop, since faults in a content stream are warned of only while it
        // is parsed.
        for (const QPDFExc &warning : document.getWarnings())
            problems += std::string(warning.what()) + "\n";
        return problems;
    } catch (const std::exception &e) {
        // Only the exception's text is returned; findings gathered before it are dropped.
        return e.what();
    }
}
