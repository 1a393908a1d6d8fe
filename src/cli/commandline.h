#pragma once

#include "batchexport.h"
#include "batchreport.h"
#include "batchtable.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace velmorquin {

// What the command line asks for. With no arguments the program opens the window.
struct CommandLine
{
    enum class Action { Window, Export, Report, Table, RoundTable, Help, Version, UsageError };

    Action action = Action::Window;
    std::optional<ExportRequest> exportRequest; // --export OUT FILE...
    std::optional<ReportRequest> reportRequest; // --report OUT FILE...
    std::optional<TableRequest> tableRequest; // --table OUT FILE...
    std::optional<RoundTableRequest> roundTableRequest; // --round-table OUT TABLE
    QString fileToLoad; // velmorquin FILE
    QString error; // a usage error, for standard error
    std::optional<QString> targets; // --targets NAME|FILE, for the export or the report
};

// An option's long name, whether it takes a value, and the modes it may be given in
// (Window, Export, Report, Table); anywhere else it is a usage error.
struct OptionModes
{
    QString name;
    bool takesValue = false;
    QList<CommandLine::Action> modes;
};
QList<OptionModes> optionModes();

// Reads the program's arguments (argv past the program's name, each read by textOfBytes()
// of app/outsidetext.h so that a path that is not UTF-8 can be refused) without an
// application object, so that only the window ever needs a display. Qt's own options (-platform,
// -style, ...) are left for the window's application, which takes them out itself.
CommandLine parseCommandLine(const QStringList &arguments);

// Reads the set that --targets chose, or 標準 without it, into the export or report
// request. The user's sets lie in the application's data folder, so this runs once the
// application has its name. Returns the usage error; empty when the set was read.
QString readChosenTargetSet(CommandLine &commandLine);

// The --help text, Japanese where Qt's translation is loaded; needs the application
// object, whose first argument names the program.
QString helpText();

} // namespace velmorquin
