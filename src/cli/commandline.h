#pragma once

#include "batchexport.h"
#include "batchreport.h"

#include <QString>

#include <optional>

class QCoreApplication;

namespace velmorquin {

// What the command line asks for. With no arguments the program starts as usual.
struct CommandLine
{
    std::optional<ExportRequest> exportRequest; // --export OUT FILE...
    std::optional<ReportRequest> reportRequest; // --report OUT FILE...
    QString fileToLoad; // velmorquin FILE
    QString error; // a usage error, for standard error
};

// True when the arguments ask for no window at all (export, report, help, version), so that
// main can pick a platform that needs no display before the application exists.
bool wantsNoWindow(int argc, const char *const *argv);

// Parses the application's arguments. --help and --version print and exit here, as
// QCommandLineParser does.
CommandLine parseCommandLine(const QCoreApplication &app);

} // namespace velmorquin
