#include "form1.h"

#include "files/chartexport.h"
#include "files/chartformats.h"
#include "files/herdtable.h"
#include "messages.h"
#include "report/round.h"
#include "report/roundreport.h"

#include <QAction>
#include <QDate>
#include <QFileInfo>
#include <QMenu>

namespace velmorquin {

namespace {

// The round is named after its table: "herds.csv" gives "herds_巡回.pdf".
QString roundFileName(const QString &table, const QString &suffix)
{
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
    if (!read.leftOut.isEmpty()) {
        QStringList lines;
        for (const HerdTableLeftOut &row : read.leftOut)
            lines.append(row.message());
        showMessage(this, herdRowsLeftOutMessage(lines), DialogBackend::Icon::Exclamation);
    }
    const TargetSet set = chartInputs().targetSet;
    const Round round = computeRound(read.herds, set);
    if (round.herds.isEmpty()) {
        showMessage(this, noHerdsForRoundMessage(), DialogBackend::Icon::Exclamation);
        return;
    }
    saveAs(
        FolderKind::Round, ChartFormat::Pdf,
        [&] { return renderRoundReport(round, set, QDate::currentDate()); },
        roundFileName(table, chartFormatSuffix(ChartFormat::Pdf)));
}

} // namespace velmorquin
