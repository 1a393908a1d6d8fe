#include "form1.h"

#include "files/chartexport.h"
#include "files/chartformats.h"
#include "files/report.h"
#include "printing.h"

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

QString reportPrintFailed(const QString &reason)
{
    return QStringLiteral("レポートを印刷できませんでした。\r%1").arg(reason);
}

QString printerName(const QPrinter &printer)
{
    if (!printer.outputFileName().isEmpty())
        return printer.outputFileName();
    return printer.printerName().isEmpty() ? QStringLiteral("プリンター") : printer.printerName();
}

// The print dialog as the chart's print command shows it, then the page on the sheet
// of paper itself: its layout is measured from the paper's corner.
PrintResult printReport(CommonDialog &dialog, QPrinter &printer, const ReportPage &page)
{
    printer.setPageLayout(QPageLayout(
        QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter));
    dialog.Flags = CommonDialog::PD_NOSELECTION | CommonDialog::PD_DISABLEPRINTTOFILE;
    if (!dialog.ShowPrinter(printer))
        return { PrintResult::Cancelled, {} };
    printer.setFullPage(true);

    QPainter painter;
    if (!painter.begin(&printer))
        return { PrintResult::Failed,
            QStringLiteral("「%1」で印刷を始められません。").arg(printerName(printer)) };
    paintReportPage(painter, printer.resolution(), page, 1, 1, QDate::currentDate());
    if (!painter.end() || printer.printerState() == QPrinter::Error)
        return { PrintResult::Failed,
            QStringLiteral("「%1」への印刷が失敗しました。").arg(printerName(printer)) };
    return {};
}

} // namespace

void Form1::buildReportMenu()
{
    const auto add = [this](const char *name, const QString &caption, void (Form1::*handler)()) {
        QAction *action = mnuFile->addAction(caption);
        action->setObjectName(QString::fromLatin1(name));
        action->setEnabled(false);
        connect(action, &QAction::triggered, this, handler);
        return action;
    };
    mnuReportPdf = add(
        "mnuReportPdf", QStringLiteral("レポートをpdfファイルとして保存(&T)"), &Form1::mnuReportPdf_Click);
    mnuReportPrint
        = add("mnuReportPrint", QStringLiteral("レポートを印刷(&Y)"), &Form1::mnuReportPrint_Click);
}

ReportPage Form1::reportPage() const
{
    return { chartInputs(), m_lastDataFile.isEmpty() ? QString() : QFileInfo(m_lastDataFile).fileName() };
}

QPrinter &Form1::reportPrinter()
{
    // Kept for the run, so that a second report starts from the printer chosen for the first.
    if (!m_reportPrinter)
        m_reportPrinter = std::make_shared<QPrinter>(QPrinter::HighResolution);
    return *m_reportPrinter;
}

void Form1::mnuReportPdf_Click()
{
    if (!mnuReportPdf->isEnabled())
        return;
    const QString suffix = chartFormatSuffix(ChartFormat::Pdf);
    CommonDialog1.Filter = imageSaveFilter(suffix);
    CommonDialog1.FilterIndex = 1;
    CommonDialog1.ShowSave();
    const QString chosen = CommonDialog1.FileName;
    CommonDialog1.FileName = QString();
    if (chosen.isEmpty())
        return;
    const SaveResult saved = saveReportFile(
        fileNameWithSuffix(chosen, suffix), renderReport({ reportPage() }, QDate::currentDate()));
    if (!saved.ok())
        showMessage(this, saved.error, DialogBackend::Icon::Critical);
}

void Form1::mnuReportPrint_Click()
{
    if (!mnuReportPrint->isEnabled())
        return;
    const PrintResult printed = printReport(CommonDialog1, reportPrinter(), reportPage());
    if (printed.outcome == PrintResult::Failed)
        showMessage(this, reportPrintFailed(printed.error), DialogBackend::Icon::Critical);
}

} // namespace velmorquin
