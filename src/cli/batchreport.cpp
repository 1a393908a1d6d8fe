#include "batchreport.h"
#include "runinputs.h"

#include "app/standarderror.h"
#include "cli/messages.h"
#include "files/datafile.h"
#include "files/filewriter.h"
#include "files/herdtable.h"
#include "report/report.h"
#include "report/round.h"
#include "report/roundreport.h"

#include <QDate>
#include <QFileInfo>
#include <QList>
#include <QTextStream>

namespace velmorquin {

namespace {

int written(const ReportRequest &request, const QByteArray &bytes, bool complete, QTextStream &err)
{
    WriteOptions options;
    options.dashIsStdout = true;
    const WriteResult saved = writeFile(request.out, bytes, options);
    if (!saved.ok()) {
        writeErrorLine(err, saved.lineText());
        err.flush();
        return 1;
    }
    err.flush();
    return complete ? 0 : 1;
}

// The round over one herd table: its left-out rows named as the reader names them.
int runTableReport(const ReportRequest &request, QTextStream &err)
{
    const QString &path = request.files.first();
    const HerdTableRead read = loadHerdTable(path);
    if (!read.status.ok()) {
        writeErrorLine(err, read.status.message());
        err.flush();
        return 1;
    }
    for (const HerdTableLeftOut &row : read.leftOut)
        writeErrorLine(err, fileProblem(path, row.message()));
    Round round = computeRound(read.herds, request.targets);
    if (!request.peers)
        round.band.reset();
    if (round.herds.isEmpty()) {
        writeErrorLine(err, noPagesForReportMessage(request.out));
        err.flush();
        return 1;
    }
    return written(
        request, renderRoundReport(round, request.targets, QDate::currentDate()), read.complete(), err);
}

} // namespace

int runBatchReport(const ReportRequest &request, QTextStream &err)
{
    if (request.files.isEmpty() || request.out.isEmpty()) {
        writeErrorLine(err, reportNeedsTargetAndFilesMessage());
        return 2;
    }
    if (RunInputs(request.files).holds(request.out)) {
        writeErrorLine(err, outputIsInputMessage(request.out));
        err.flush();
        return 1;
    }

    if (request.files.size() == 1 && isHerdTableFile(request.files.first()))
        return runTableReport(request, err);

    QList<ReportPage> pages;
    pages.reserve(request.files.size());
    int leftOut = 0;
    for (const QString &path : request.files) {
        const DataFileRead read = loadDataFile(path);
        if (!read.status.ok()) {
            writeErrorLine(err, fileProblem(path, read.status.message()));
            ++leftOut;
            continue;
        }
        ReportPage page{ ChartInputs::of(*read.content), QFileInfo(path).fileName() };
        if (!chartInputsComplete(page.inputs)) {
            writeErrorLine(err, fileProblem(path, missingValueMessage()));
            ++leftOut;
            continue;
        }
        pages.append(std::move(page));
    }
    if (pages.isEmpty()) {
        writeErrorLine(err, noPagesForReportMessage(request.out));
        err.flush();
        return 1;
    }

    return written(request, renderReport(pages, QDate::currentDate()), leftOut == 0, err);
}

} // namespace velmorquin
