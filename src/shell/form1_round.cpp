#include "form1.h"

#include "files/chartformats.h"
#include "files/herdtable.h"
#include "messages.h"
#include "report/round.h"
#include "report/roundreport.h"

#include <QAction>
#include <QDate>
#include <QMenu>

namespace velmorquin {

void Form1::mnuRoundReport_Click()
{
    const QString table = CommonDialog1.chooseFile(CommonDialog::FileDialog::Open, herdTableFilter());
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
    const Round round = computeRound(read, set);
    if (round.herds.isEmpty()) {
        showMessage(this, noHerdsForRoundMessage(), DialogBackend::Icon::Exclamation);
        return;
    }
    saveAs(
        ChartFormat::Pdf, [&] { return renderRoundReport(round, set, QDate::currentDate()); }, QString());
}

} // namespace velmorquin
