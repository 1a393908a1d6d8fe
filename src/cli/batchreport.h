#pragma once

#include "files/herdtable.h"
#include "items/targetset.h"
#include "report/round.h"

#include <QString>
#include <QStringList>

#include <optional>

class QTextStream;

namespace velmorquin {

// Headless report: one page per data file, in the order given, each loaded as the load
// command loads it and checked as the draw command checks it; or, of one herd table, the
// round over all its herds.
struct ReportRequest
{
    QString out;
    QStringList files;
    TargetSet targetSet = standardSet(); // what every page is measured against
    QString targetsFile{}; // the file targetSet was read from; empty for a built-in set
    // The round's band of the other herds on each herd's chart.
    bool peers = true;
    // The round's order of the herds.
    RoundOrder order = RoundOrder::Marked;
    // For one file: what it is and its bytes, as the command line read them, so that a
    // herd table is read once. Without it the run looks at the file itself.
    std::optional<HerdTableProbe> probe = std::nullopt;
};

// Writes the pages of every data file it can; a file left out is named on `err` with
// its reason, as is each row a herd table leaves out. Returns the process exit status: 0
// when every file or row has its page.
int runBatchReport(const ReportRequest &request, QTextStream &err);

// The figures of the round over one herd table, as a CSV file for a spreadsheet.
struct RoundTableRequest
{
    QString out;
    QString table;
    TargetSet targetSet = standardSet();
    QString targetsFile{};
    std::optional<HerdTableProbe> probe = std::nullopt; // the table as the command line read it
    RoundOrder order = RoundOrder::Marked;
};

// Writes the round's table; the rows the herd table leaves out are named on `err`.
// Returns the exit status: 0 when every row of the herd table was taken.
int runRoundTable(const RoundTableRequest &request, QTextStream &err);

} // namespace velmorquin
