#include "batchreport.h"
#include "runinputs.h"

#include "app/standarderror.h"
#include "chart/messages.h"
#include "cli/messages.h"
#include "cli/progress.h"
#include "files/datafile.h"
#include "files/filewriter.h"
#include "files/herdtable.h"
#include "report/report.h"
#include "report/round.h"
#include "report/roundreport.h"
#include "report/roundtable.h"

#include <QDate>
#include <QFileInfo>
#include <QList>
#include <QScopeGuard>
#include <QTextStream>

#include <new>
#include <optional>

namespace velmorquin {

namespace {

// A page for each data file that loads and can be drawn, in the order given, measured
// against the request's target set; each one left out is named on standard error and
// counted.
QList<ReportPage> readPages(
    const ReportRequest &request, QTextStream &err, ProgressLine &progress, int &leftOut)
{
    const auto leaveOut = [&err, &progress, &leftOut](const QString &path, const QString &text) {
        // The progress text has to go first, or the error line would run into it.
        progress.clear();
        writeErrorLine(err, fileProblem(path, text));
        ++leftOut;
    };
    QList<ReportPage> pages;
    pages.reserve(request.files.size());
    for (const QString &path : request.files) {
        // A herd that runs out of memory is left out like one that cannot be read.
        try {
            const DataFileRead read = loadDataFile(path);
            if (!read.status.ok()) {
                leaveOut(path, read.status.lineText());
                continue;
            }
            ReportPage page{ ChartInputs::of(*read.content, request.targetSet), QFileInfo(path).fileName() };
            if (!chartInputsComplete(page.inputs)) {
                leaveOut(path, missingValueMessage());
                continue;
            }
            pages.append(std::move(page));
        } catch (const std::bad_alloc &) {
            leaveOut(path, outOfMemoryMessage());
        }
        // Pages plus left-out files is the number handled so far: three pages and one file left
        // out give 4, 3, 1.
        progress.update(pages.size() + leftOut, pages.size(), leftOut);
    }
    return pages;
}

// The herd table read for a round against `set`, from the bytes that told it a table,
// its left-out rows named as the reader names them; nothing when it cannot be read.
std::optional<HerdTableRead> readRoundTable(
    const QString &path, const ReadResult &file, const TargetSet &set, QTextStream &err)
{
    HerdTableRead read = loadHerdTableFor(file, set);
    if (!read.status.ok()) {
        writeErrorLine(err, read.status.message());
        err.flush();
        return std::nullopt;
    }
    for (const HerdTableLeftOut &row : read.leftOut)
        writeErrorLine(err, fileProblem(path, row.message()));
    return read;
}

// The round over one herd table. Its pages go into the output as they are drawn, the
// progress line counting the herds.
int runTableReport(const ReportRequest &request, const ReadResult &file, QTextStream &err)
{
    std::optional<HerdTableRead> read = readRoundTable(request.files.first(), file, request.targetSet, err);
    if (!read)
        return 1;
    Round round = computeRound(*read, request.targetSet, request.order);
    for (const QString &notice : std::as_const(round.notices))
        writeErrorLine(err, fileProblem(request.files.first(), notice));
    // The pages draw only the round's last periods of each herd; the rest of the table
    // need not stay while they are drawn.
    read->herds.clear();
    if (!request.peers)
        round.dropBands();
    if (round.herds.isEmpty()) {
        writeErrorLine(err, noPagesForReportMessage(request.out));
        err.flush();
        return 1;
    }
    ProgressLine progress(
        err, round.herds.size(), ProgressLine::standardErrorIsTerminal(), roundProgressText);
    const QDate today = QDate::currentDate();
    return writeRunOutput(
        request.out,
        [&](QIODevice &out) {
            // Off the terminal before any line the writer has to say.
            const auto cleared = qScopeGuard([&progress] { progress.clear(); });
            return writeRoundReport(
                out, round, request.targetSet, today, [&progress](qsizetype drawn, qsizetype) {
                    progress.update(drawn, drawn, 0);
                    return true;
                });
        },
        read->complete(), err);
}

} // namespace

int runRoundTable(const RoundTableRequest &request, QTextStream &err)
{
    if (refusedAsInput(request.out, RunInputs({ request.table }, request.targetsFile), err))
        return 1;
    const HerdTableProbe probe = request.probe ? *request.probe : probeHerdTable(request.table);
    const std::optional<HerdTableRead> read
        = readRoundTable(request.table, probe.file, request.targetSet, err);
    if (!read)
        return 1;
    const Round round = computeRound(*read, request.targetSet, request.order);
    for (const QString &notice : std::as_const(round.notices))
        writeErrorLine(err, fileProblem(request.table, notice));
    if (round.herds.isEmpty()) {
        writeErrorLine(err, noRowsForTableMessage(request.out));
        err.flush();
        return 1;
    }
    return writeRunOutput(request.out, encodeRoundTable(round, request.targetSet), read->complete(), err);
}

int runBatchReport(const ReportRequest &request, QTextStream &err)
{
    if (request.files.isEmpty() || request.out.isEmpty()) {
        writeErrorLine(err, reportNeedsTargetAndFilesMessage());
        return 2;
    }
    if (refusedAsInput(request.out, RunInputs(request.files, request.targetsFile), err))
        return 1;

    if (request.files.size() == 1) {
        // A ".csv" that cannot be read is told as a table is, with the system's reason.
        const HerdTableProbe probe = request.probe ? *request.probe : probeHerdTable(request.files.first());
        if (probe.kind != HerdTableProbe::Kind::NotTable) {
            // Reading the table and working out the round run out of memory as drawing does.
            try {
                return runTableReport(request, probe.file, err);
            } catch (const std::bad_alloc &) {
                writeErrorLine(err, fileProblem(request.out, outOfMemoryMessage()));
                err.flush();
                return 1;
            }
        }
    }

    int leftOut = 0;
    ProgressLine progress(
        err, request.files.size(), ProgressLine::standardErrorIsTerminal(), reportProgressText);
    QList<ReportPage> pages = readPages(request, err, progress, leftOut);
    progress.clear();
    if (pages.isEmpty()) {
        writeErrorLine(err, noPagesForReportMessage(request.out));
        err.flush();
        return 1;
    }

    QByteArray bytes;
    try {
        bytes = renderReport(pages, QDate::currentDate());
    } catch (const std::bad_alloc &) {
        pages.clear();
        writeErrorLine(err, fileProblem(request.out, outOfMemoryMessage()));
        err.flush();
        return 1;
    }
    return writeRunOutput(request.out, bytes, leftOut == 0, err);
}

} // namespace velmorquin
