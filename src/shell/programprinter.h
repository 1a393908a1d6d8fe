#pragma once

#include <memory>

class QPrinter;

namespace velmorquin {

class CommonDialog;

// The program's printer object: one for the whole run. It starts on the system's
// default printer; a confirmed print dialog leaves in it the printer chosen there,
// with the copies and page settings, so that every later print dialog and the print
// preview start from the printer chosen last. Every print path takes its printer
// from here.
class ProgramPrinter
{
public:
    ProgramPrinter();
    ~ProgramPrinter();
    ProgramPrinter(const ProgramPrinter &) = delete;
    ProgramPrinter &operator=(const ProgramPrinter &) = delete;

    // The kept printer, in high resolution. Made at the first use, as looking up the
    // default printer can take a while.
    QPrinter &printer();

    // Sets `dialog`'s Flags to `flags` and shows the print dialog over its parent on
    // the kept printer, with the kept choices preselected. True when confirmed: the
    // choices made stay in the kept printer. A cancelled dialog leaves it as it was.
    bool choose(CommonDialog &dialog, int flags);

private:
    std::unique_ptr<QPrinter> m_printer;
};

} // namespace velmorquin
