#pragma once

#include "files/chartformats.h"
#include "items/targetset.h"

#include <QString>
#include <QStringList>

#include <optional>

class QTextStream;

namespace velmorquin {

// Headless export: each data file is loaded as the load command loads it, checked as
// the draw command checks it, drawn exactly as the draw command draws it, and
// written to `out` (a file for one data file, a folder for several).
struct ExportRequest
{
    QString out;
    QStringList files;
    std::optional<ChartFormat> format; // for a folder; a single file follows its extension
    int threads = 0; // 0: one per core
    int side = 0; // --size: a PNG, SVG or PDF this many pixels square; 0 for the picture's
    TargetSet targetSet = standardSet(); // what every chart is measured against
    QString targetsFile{}; // the file targetSet was read from; empty for a built-in set
    bool separateLabels = false; // value labels kept apart, as the window's option does
};

// Writes every chart it can; problems go to `err`, one line each, naming the data
// file. Returns the process exit status: 0 when every chart was written.
int runBatchExport(const ExportRequest &request, QTextStream &err);

} // namespace velmorquin
