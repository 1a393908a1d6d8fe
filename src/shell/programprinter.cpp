/*
 * Makes the shared printer at its first use and hands that same object to each print dialog.
 */
#include "programprinter.h"

#include "dialogs.h"

#include <QPrinter>

namespace velmorquin {

ProgramPrinter::ProgramPrinter() = default;

// Defined here, where QPrinter is a complete type, as destroying the unique_ptr requires.
ProgramPrinter::~ProgramPrinter() = default;

QPrinter &ProgramPrinter::printer()
{
    if (!m_printer)
        m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    return *m_printer;
}

bool ProgramPrinter::choose(CommonDialog &dialog, int flags)
{
    dialog.Flags = flags;
    return dialog.ShowPrinter(printer());
}

} // namespace velmorquin
