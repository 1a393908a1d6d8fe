#include "batchreport.h"
#include "runinputs.h"

#include "app/standarderror.h"
#include "cli/messages.h"
#include "cli/progress.h"
#include "files/datafile.h"
#include "files/filewriter.h"
#include "report/report.h"

#include <QDate>
#include <QFileInfo>
#include <QList>
#include <QTextStream>

namespace velmorquin {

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

    QList<ReportPage> pages;
    pages.reserve(request.files.size());
    int leftOut = 0;
    ProgressLine progress(
        err, request.files.size(), ProgressLine::standardErrorIsTerminal(), reportProgressText);
    const auto refuse = [&](const QString &line) {
        progress.clear();
        writeErrorLine(err, line);
        ++leftOut;
    };
    for (const QString &path : request.files) {
        const DataFileRead read = loadDataFile(path);
        if (!read.status.ok()) {
            refuse(fileProblem(path, read.status.message()));
        } else {
            ReportPage page{ ChartInputs::of(*read.content), QFileInfo(path).fileName() };
            if (chartInputsComplete(page.inputs))
                pages.append(std::move(page));
            else
                refuse(fileProblem(path, missingValueMessage()));
        }
        progress.update(pages.size() + leftOut, pages.size(), leftOut);
    }
    progress.clear();
    if (pages.isEmpty()) {
        writeErrorLine(err, noPagesForReportMessage(request.out));
        err.flush();
        return 1;
    }

    const QByteArray bytes = renderReport(pages, QDate::currentDate());
    WriteOptions options;
    options.dashIsStdout = true;
    const WriteResult saved = writeFile(request.out, bytes, options);
    if (!saved.ok()) {
        writeErrorLine(err, saved.lineText());
        err.flush();
        return 1;
    }
    err.flush();
    return leftOut == 0 ? 0 : 1;
}

} // namespace velmorquin
