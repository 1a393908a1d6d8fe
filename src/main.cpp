#include "app/appinfo.h"
#include "app/qtsetup.h"
#include "cli/commandline.h"
#include "shell/form1.h"

#include <QApplication>
#include <QTextStream>

#include <cstdio>
#include <memory>

int main(int argc, char *argv[])
{
    using namespace velmorquin;

    // Export, report, help and version need no display: pick the platform before the
    // application exists, and no widgets at all.
    silenceQtWarnings();
    const bool noWindow = wantsNoWindow(argc, argv);
    if (noWindow)
        qputenv("QT_QPA_PLATFORM", "offscreen");
    std::unique_ptr<QCoreApplication> app;
    if (noWindow)
        app = std::make_unique<QGuiApplication>(argc, argv);
    else
        app = std::make_unique<QApplication>(argc, argv);
    QCoreApplication::setApplicationName(applicationTitle());
    QCoreApplication::setApplicationVersion(QString::fromLatin1(kVersionText));
    loadQtTranslation(*app);

    const CommandLine commandLine = parseCommandLine(*app);
    QTextStream err(stderr);
    if (!commandLine.error.isEmpty()) {
        err << "velmorquin: " << commandLine.error << '\n';
        return 2;
    }
    if (commandLine.exportRequest)
        return runBatchExport(*commandLine.exportRequest, err);
    if (commandLine.reportRequest)
        return runBatchReport(*commandLine.reportRequest, err);

    Form1 form;
    form.Form_Load();
    if (!commandLine.fileToLoad.isEmpty())
        form.loadFile(commandLine.fileToLoad);
    return app->exec();
}
