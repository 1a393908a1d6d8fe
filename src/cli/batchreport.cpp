#include "batchreport.h"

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
        err << "velmorquin: --report: 出力先とデータファイルを指定してください\n";
        return 2;
    }

    QList<ReportPage> pages;
    pages.reserve(request.files.size());
    int leftOut = 0;
    for (const QString &path : request.files) {
        const DataFileRead read = loadDataFile(path);
        if (!read.status.ok()) {
            err << "velmorquin: " << path << ": " << read.status.message() << '\n';
            ++leftOut;
            continue;
        }
        ReportPage page{ ChartInputs::of(*read.content), QFileInfo(path).fileName() };
        if (!chartInputsComplete(page.inputs)) {
            err << "velmorquin: " << path << ": " << missingValueMessage() << '\n';
            ++leftOut;
            continue;
        }
        pages.append(std::move(page));
    }
    if (pages.isEmpty()) {
        err << "velmorquin: " << request.out << ": レポートに載せられるデータファイルがありません\n";
        err.flush();
        return 1;
    }

    const QByteArray bytes = renderReport(pages, QDate::currentDate());
    const WriteResult saved = writeFile(request.out, bytes);
    if (!saved.ok()) {
        err << "velmorquin: " << saved.lineText() << '\n';
        err.flush();
        return 1;
    }
    err.flush();
    return leftOut == 0 ? 0 : 1;
}

} // namespace velmorquin
