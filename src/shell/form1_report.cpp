#include "form1.h"

#include "files/chartexport.h"
#include "files/chartformats.h"
#include "messages.h"
#include "printing.h"
#include "programprinter.h"
#include "report/report.h"

#include <QAction>
#include <QDate>
#include <QFileInfo>
#include <QMenu>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>

namespace velmorquin {

namespace {

QString printerName(const QPrinter &printer)
{
    if (!printer.outputFileName().isEmpty())
        return printer.outputFileName();
    return printer.printerName().isEmpty() ? unnamedPrinter() : printer.printerName();
}

// The print dialog as the chart's print command shows it, on the program's printer,
// then the page on the sheet of paper itself: its layout is measured from the
// paper's corner. The report is an A4 page, so the dialog offers A4; the chart's print
// command measures from the printable area, so that setting goes back afterwards.
PrintResult printReport(CommonDialog &dialog, ProgramPrinter &kept, const ReportPage &page)
{
    QPrinter &printer = kept.printer();
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageOrientation(QPageLayout::Portrait);
    if (!kept.choose(dialog, CommonDialog::PD_NOSELECTION | CommonDialog::PD_DISABLEPRINTTOFILE))
        return PrintResult::cancelled();
    const bool fullPage = printer.fullPage();
    printer.setFullPage(true);
    printer.setDocName(printJobName(page.inputs.title));

    QPainter painter;
    PrintResult result;
    if (!painter.begin(&printer)) {
        result = PrintResult::failed(reportPrintNotStartedMessage(printerName(printer)));
    } else {
        paintReportPage(painter, printer.resolution(), page, 1, 1, QDate::currentDate());
        if (!painter.end() || printer.printerState() == QPrinter::Error)
            result = PrintResult::failed(reportPrintFailedOnMessage(printerName(printer)));
    }
    printer.setFullPage(fullPage);
    return result;
}

} // namespace

ReportPage Form1::reportPage() const
{
    return { chartInputs(), m_lastDataFile.isEmpty() ? QString() : QFileInfo(m_lastDataFile).fileName() };
}

void Form1::mnuReportPdf_Click()
{
    if (!mnuReportPdf->isEnabled())
        return;
    saveAs(ChartFormat::Pdf, [this] { return renderReport({ reportPage() }, QDate::currentDate()); });
}

void Form1::mnuReportPrint_Click()
{
    if (!mnuReportPrint->isEnabled())
        return;
    const PrintResult printed = printReport(CommonDialog1, Printer, reportPage());
    if (printed.outcome == PrintResult::Failed)
        showMessage(this, reportPrintFailedMessage(printed.error), DialogBackend::Icon::Critical);
}

} // namespace velmorquin
