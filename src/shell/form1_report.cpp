/*
 * Builds the report from the window's chart inputs and the current date, then saves it as a PDF or
 * prints it, with reportPage() feeding both commands.
 */
#include "form1.h"

#include "files/chartexport.h"
#include "files/chartformats.h"
#include "messages.h"
#include "printing.h"
#include "report/report.h"

#include <QAction>
#include <QDate>
#include <QFileInfo>
#include <QMenu>

namespace velmorquin {

ReportPage Form1::reportPage() const
{
    return { chartInputs(), m_lastDataFile.isEmpty() ? QString() : QFileInfo(m_lastDataFile).fileName() };
}

void Form1::mnuReportPdf_Click()
{
    // The slot can also be called while the item is disabled.
    if (!mnuReportPdf->isEnabled())
        return;
    saveAs(
        FolderKind::Report, ChartFormat::Pdf,
        [this] { return renderReport({ reportPage() }, QDate::currentDate()); },
        suggestedName(chartFormatSuffix(ChartFormat::Pdf)));
}

void Form1::mnuReportPrint_Click()
{
    if (!mnuReportPrint->isEnabled())
        return;
    const PrintResult printed = printReport(CommonDialog1, Printer, reportPage(), QDate::currentDate());
    // An outcome other than Failed ends without a message.
    if (printed.outcome == PrintResult::Failed)
        showMessage(this, reportPrintFailedMessage(printed.error), DialogBackend::Icon::Critical);
}

} // namespace velmorquin
