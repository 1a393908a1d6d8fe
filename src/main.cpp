#include "app/appinfo.h"
#include "app/outsidetext.h"
#include "app/qtsetup.h"
#include "app/standarderror.h"
#include "cli/commandline.h"
#include "cli/messages.h"
#include "shell/form1.h"

#include <QApplication>
#include <QTextStream>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

namespace {

using namespace velmorquin;

// The bytes that are not UTF-8 are kept as such, so that a path holding them can be
// refused rather than opened under another name.
QStringList argumentsOf(int argc, char *argv[])
{
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments.append(textOfBytes(argv[i]));
    return arguments;
}

void prepare(QCoreApplication &app)
{
    QCoreApplication::setApplicationName(applicationTitle());
    QCoreApplication::setApplicationVersion(QString::fromLatin1(kVersionText));
    loadQtTranslation(app);
}

// The window's application gets every argument, so that Qt's own options reach it.
int openWindow(int &argc, char *argv[], const QString &fileToLoad)
{
    QApplication app(argc, argv);
    prepare(app);
    Form1 form;
    form.Form_Load();
    if (!fileToLoad.isEmpty())
        form.loadFile(fileToLoad);
    return QApplication::exec();
}

// Export and report draw offscreen and need no display, nor does the table. Qt's
// options are the window's: this application sees the program's name only.
int runBatch(char *program, CommandLine commandLine)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    int argc = 1;
    char *argv[] = { program, nullptr };
    QGuiApplication app(argc, argv);
    prepare(app);
    QTextStream err(stderr);
    // A set that cannot be had is a usage error, told before anything is written.
    if (const QString error = readChosenTargetSet(commandLine); !error.isEmpty()) {
        writeErrorLine(err, error);
        err.flush();
        return 2;
    }
    if (commandLine.exportRequest)
        return runBatchExport(*commandLine.exportRequest, err);
    if (commandLine.tableRequest)
        return runBatchTable(*commandLine.tableRequest, err);
    if (commandLine.roundTableRequest)
        return runRoundTable(*commandLine.roundTableRequest, err);
    return runBatchReport(*commandLine.reportRequest, err);
}

// Help, version and usage errors need Qt's translation and the program's name, no more.
int answer(char *program, const CommandLine &commandLine)
{
    int argc = 1;
    char *argv[] = { program, nullptr };
    QCoreApplication app(argc, argv);
    prepare(app);
    QTextStream out(stdout);
    switch (commandLine.action) {
    case CommandLine::Action::Help:
        out << helpText();
        return 0;
    case CommandLine::Action::Version:
        out << QCoreApplication::applicationName() << ' ' << QCoreApplication::applicationVersion() << '\n';
        return 0;
    default:
        writeErrorLine(commandLine.error);
        return 2;
    }
}

// Whether the chart, the report or the table goes to "-".
bool writesToStandardOutput(const CommandLine &commandLine)
{
    const QString dash = QStringLiteral("-");
    return (commandLine.exportRequest && commandLine.exportRequest->out == dash)
        || (commandLine.reportRequest && commandLine.reportRequest->out == dash)
        || (commandLine.tableRequest && commandLine.tableRequest->out == dash)
        || (commandLine.roundTableRequest && commandLine.roundTableRequest->out == dash);
}

// Started with standard output closed (`>&-`), the first file opened would become
// descriptor 1, and "-" would write into it. "-" is refused; otherwise the null device
// takes the place, so that nothing meant for standard output lands in a file.
bool standardOutputUsable(const CommandLine &commandLine)
{
    if (::fcntl(STDOUT_FILENO, F_GETFD) != -1)
        return true;
    if (writesToStandardOutput(commandLine)) {
        writeErrorLine(standardOutputClosedMessage());
        return false;
    }
    const int null = ::open("/dev/null", O_WRONLY);
    if (null >= 0 && null != STDOUT_FILENO) {
        ::dup2(null, STDOUT_FILENO);
        if (null > STDERR_FILENO)
            ::close(null);
    }
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    // Qt's warnings are held back from the start: making an application already warns.
    silenceQtWarnings();
    const CommandLine commandLine = parseCommandLine(argumentsOf(argc, argv));
    if (!standardOutputUsable(commandLine))
        return 1;
    static char fallbackName[] = "velmorquin";
    char *program = argc > 0 && argv[0] ? argv[0] : fallbackName;
    switch (commandLine.action) {
    case CommandLine::Action::Window:
        return openWindow(argc, argv, commandLine.fileToLoad);
    case CommandLine::Action::Export:
    case CommandLine::Action::Report:
    case CommandLine::Action::Table:
    case CommandLine::Action::RoundTable:
        return runBatch(program, commandLine);
    default:
        return answer(program, commandLine);
    }
}
