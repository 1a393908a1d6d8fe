#include "batchtable.h"
#include "runinputs.h"

#include "app/standarderror.h"
#include "cli/messages.h"
#include "cli/progress.h"
#include "files/datafile.h"
#include "files/filewriter.h"
#include "files/herdtable.h"
#include "files/messages.h"

#include <QFileInfo>
#include <QHash>
#include <QList>
#include <QTextStream>

namespace velmorquin {

namespace {

// The 年度 a graph's row gets: its legend, or the graph's own name when there is none.
QString periodOf(const DataSet &set, int graph)
{
    const QString legend = set.legend.trimmed();
    return legend.isEmpty() ? QStringLiteral("グラフ%1").arg(graph) : legend;
}

// Why the table is not written: the name of OUT comes first in a refusal by the reader's
// limits, as in every sentence about not writing an output.
QString tableRefusal(const QString &out, const HerdTableBytes &table)
{
    if (!table.beyondReader)
        return fileProblem(out, table.refusal);
    return tableNotWrittenMessage(out == QLatin1String("-") ? standardOutputName() : out, table.refusal);
}

} // namespace

int runBatchTable(const TableRequest &request, QTextStream &err)
{
    if (request.files.isEmpty() || request.out.isEmpty()) {
        writeErrorLine(err, tableNeedsTargetAndFilesMessage());
        return 2;
    }
    if (refusedAsInput(request.out, RunInputs(request.files), err))
        return 1;

    QList<HerdTableRow> rows;
    // The reader trims 牧場名, so herds are told apart as it will tell them.
    QHash<QString, QString> fileOfHerd;
    int leftOut = 0;
    ProgressLine progress(
        err, request.files.size(), ProgressLine::standardErrorIsTerminal(), tableProgressText);
    const auto refuse = [&err, &progress, &leftOut](const QString &line) {
        progress.clear();
        writeErrorLine(err, line);
        ++leftOut;
    };
    const auto gather = [&](const QString &path) {
        const QString herd = QFileInfo(path).completeBaseName().trimmed();
        if (herd.isEmpty()) {
            refuse(fileProblem(path, noHerdNameInFileNameMessage()));
            return;
        }
        if (const auto earlier = fileOfHerd.constFind(herd); earlier != fileOfHerd.constEnd()) {
            refuse(sameHerdNameMessage(*earlier, path, herd));
            return;
        }
        const DataFileRead read = loadDataFile(path);
        if (!read.status.ok()) {
            refuse(fileProblem(path, read.status.lineText()));
            return;
        }
        fileOfHerd.insert(herd, path);
        for (int k = 0; k < kDataSetCount; ++k) {
            const DataSetSlot &set = read.content->dataSets[size_t(k)];
            if (!set.on)
                continue;
            HerdTableRow row;
            row.herd = herd;
            row.period = periodOf(set, k + 1);
            row.values = set.values;
            // A second row of the same period would be left out when the table is read.
            if (k > 0 && row.period == rows.constLast().period) {
                refuse(fileProblem(path, samePeriodForGraph2Message(row.period)));
                continue;
            }
            rows.append(std::move(row));
        }
    };
    qsizetype done = 0;
    for (const QString &path : request.files) {
        gather(path);
        progress.update(++done, rows.size(), leftOut);
    }
    progress.clear();
    if (rows.isEmpty()) {
        writeErrorLine(err, noRowsForTableMessage(request.out));
        err.flush();
        return 1;
    }

    const HerdTableBytes table = encodeHerdTable(rows);
    if (!table.refusal.isEmpty()) {
        writeErrorLine(err, tableRefusal(request.out, table));
        err.flush();
        return 1;
    }
    return writeRunOutput(request.out, table.bytes, leftOut == 0, err);
}

} // namespace velmorquin
