/*
 * Makes a report over the herds of a table the user picks, measured against the window's current
 * target set. mnuRoundReport_Click() reads the table, names the rows left out, computes the round
 * and hands it to one of three outputs: PDF, printer or CSV. The PDF and print paths share
 * roundProgress(), whose returned function both moves the dialog and carries a cancel back to the
 * drawing code. The CSV path shows no progress.
 */
#include "form1.h"

#include "app/appinfo.h"
#include "files/chartexport.h"
#include "files/chartformats.h"
#include "files/filewriter.h"
#include "files/herdtable.h"
#include "messages.h"
#include "printing.h"
#include "report/round.h"
#include "report/roundreport.h"
#include "report/roundtable.h"

#include <QAction>
#include <QCoreApplication>
#include <QDate>
#include <QFileInfo>
#include <QMenu>
#include <QProgressDialog>

#include <algorithm>
#include <limits>

namespace velmorquin {

namespace {

// The round is named after its table: "herds.csv" gives "herds_巡回.pdf".
QString roundFileName(const QString &table, const QString &suffix)
{
    // Only the last suffix is dropped, so "herds.north.csv" keeps "herds.north" in the suggested
    // name.
    return suggestedFileName(QFileInfo(table).completeBaseName(), QStringLiteral("巡回"), suffix);
}

} // namespace

void Form1::mnuRoundReport_Click()
{
    const QString table = chooseFile(FolderKind::Table, CommonDialog::FileDialog::Open, herdTableFilter());
    if (table.isEmpty())
        return;
    const HerdTableRead read = loadHerdTable(table);
    if (!read.status.ok()) {
        showMessage(this, read.status.message(), DialogBackend::Icon::Critical);
        return;
    }
    // Left-out rows are a warning, not an error: once the box is closed, the round goes on with
    // the herds that remain.
    if (!read.leftOut.isEmpty()) {
        QStringList lines;
        for (const HerdTableLeftOut &row : read.leftOut)
            lines.append(row.message());
        showMessage(this, herdRowsLeftOutMessage(lines), DialogBackend::Icon::Exclamation);
    }
    // One copy of the set serves both the computing and the output, so the two cannot differ in
    // their targets.
    const TargetSet set = chartInputs().targetSet;
    const Round round = computeRound(read, set);
    // A table can be read successfully and still give no herds, so this is checked apart from the
    // read status.
    if (round.herds.isEmpty()) {
        showMessage(this, noHerdsForRoundMessage(), DialogBackend::Icon::Exclamation);
        return;
    }
    const QStringList buttons = roundChoiceButtons();
    // Cancel is the fourth button, answer 3, and falls to the default branch with any other
    // answer.
    switch (dialogBackend().choice(this, applicationTitle(), roundChoiceQuestion(), buttons)) {
    case 0:
        saveRoundPdf(round, set, roundFileName(table, chartFormatSuffix(ChartFormat::Pdf)));
        break;
    case 1:
        printRoundReport(round, set);
        break;
    case 2:
        saveRoundTable(round, set, roundFileName(table, QStringLiteral("csv")));
        break;
    default:
        break;
    }
}

// The returned function keeps a reference to the dialog, so the dialog must outlive it. Both
// callers hold the two as locals, the dialog declared first.
RoundProgress Form1::roundProgress(QProgressDialog &dialog, qsizetype herds)
{
    dialog.setWindowTitle(applicationTitle());
    dialog.setCancelButtonText(QStringLiteral("キャンセル"));
    dialog.setLabelText(roundProgressLabel(0, herds));
    // The dialog counts in int while herds are counted in qsizetype, so the range is capped here
    // and each later value is capped to that range.
    dialog.setRange(0, int(std::min<qsizetype>(herds, std::numeric_limits<int>::max())));
    dialog.setWindowModality(Qt::WindowModal);
    dialog.setMinimumDuration(kRoundProgressDelayMs);
    // Setting the minimum value starts the wait for the minimum duration, so a quick round can end
    // before the dialog appears.
    dialog.setValue(0);
    return [&dialog](qsizetype drawn, qsizetype total) {
        dialog.setLabelText(roundProgressLabel(drawn, total));
        dialog.setValue(int(std::min<qsizetype>(drawn, dialog.maximum())));
        // The window keeps repainting, and キャンセル is heard, while the pages are drawn.
        // Until the dialog is up, blocking the window, no click or key may start
        // another command in the middle of this one.
        QCoreApplication::processEvents(
            dialog.isVisible() ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents);
        return !dialog.wasCanceled();
    };
}

void Form1::saveRoundPdf(const Round &round, const TargetSet &set, const QString &suggested)
{
    const ChartFormatRow &row = chartFormatRow(ChartFormat::Pdf);
    const QString chosen = chooseFile(
        FolderKind::Round, CommonDialog::FileDialog::Save, QString::fromLatin1(row.filter), suggested);
    if (chosen.isEmpty())
        return;
    QProgressDialog dialog(this);
    dialog.setObjectName(QStringLiteral("roundProgress"));
    const RoundProgress drawn = roundProgress(dialog, round.herds.size());
    // The cancel is remembered here because dialog.reset() below clears the dialog's own cancelled
    // flag.
    bool stopped = false;
    const QDate today = QDate::currentDate();
    const WriteResult written
        = writeFile(fileNameWithSuffix(chosen, QString::fromLatin1(row.suffix)), [&](QIODevice &out) {
              return writeRoundReport(out, round, set, today, [&](qsizetype done, qsizetype herds) {
                  // On a cancel drawn() gives false, stopped becomes true and false goes back to
                  // the report writer.
                  stopped = !drawn(done, herds);
                  return !stopped;
              });
          });
    // The progress window is taken down before an error box can open.
    dialog.reset();
    // A cancelled round leaves nothing behind and says nothing.
    if (stopped)
        return;
    // Looked at only after the cancel check, so that stopping is not reported as a failed save.
    const SaveResult saved = SaveResult::of(written);
    if (!saved.ok())
        showMessage(this, saved.error, DialogBackend::Icon::Critical);
}

void Form1::printRoundReport(const Round &round, const TargetSet &set)
{
    QProgressDialog dialog(this);
    dialog.setObjectName(QStringLiteral("roundProgress"));
    const RoundProgress drawn = roundProgress(dialog, round.herds.size());
    // No separate cancel flag is needed here: the result is judged by its outcome, and only Failed
    // brings up a message.
    const PrintResult printed = printRound(CommonDialog1, Printer, round, set, QDate::currentDate(), drawn);
    dialog.reset();
    if (printed.outcome == PrintResult::Failed)
        showMessage(this, reportPrintFailedMessage(printed.error), DialogBackend::Icon::Critical);
}

void Form1::saveRoundTable(const Round &round, const TargetSet &set, const QString &suggested)
{
    const QString chosen
        = chooseFile(FolderKind::Round, CommonDialog::FileDialog::Save, roundTableFilter(), suggested);
    if (chosen.isEmpty())
        return;
    const SaveResult saved
        = saveImageBytes(fileNameWithSuffix(chosen, QStringLiteral("csv")), encodeRoundTable(round, set));
    if (!saved.ok())
        showMessage(this, saved.error, DialogBackend::Icon::Critical);
}

} // namespace velmorquin
