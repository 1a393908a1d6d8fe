/*
 * Finds the help text file and hands it to the desktop through xdg-open. The one-argument
 * showHelp() passes the running program's folder to the two-argument form, which asks
 * helpFileToOpen() for a path and then either reports that there is none or starts the process.
 * What becomes of xdg-open is learned from signals, so a failure box belongs to the process
 * object's handlers.
 */
#include "helplauncher.h"

#include "app/appinfo.h"
#include "dialogs.h"
#include "messages.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QProcess>
#include <QWidget>

namespace velmorquin {

QString helpFilePath(const QString &programFolder)
{
    return fileBesideProgram(programFolder, QStringLiteral("txt"));
}

QString installedHelpFilePath(const QString &programFolder)
{
    // cleanPath() folds the ".." by text alone: "/usr/bin" becomes "/usr/share/" plus the title in
    // lower case.
    const QString data
        = QDir::cleanPath(programFolder + QStringLiteral("/../share/") + applicationTitle().toLower());
    return fileBesideProgram(data, QStringLiteral("txt"));
}

QString helpFileToOpen(const QString &programFolder)
{
    for (const QString &path : { helpFilePath(programFolder), installedHelpFilePath(programFolder) }) {
        // isFile() passes over a folder that happens to have the help file's name.
        if (QFileInfo(path).isFile())
            return path;
    }
    return QString();
}

QProcess *showHelp(QWidget *parent)
{
    return showHelp(parent, QCoreApplication::applicationDirPath());
}

QProcess *showHelp(QWidget *parent, const QString &programFolder)
{
    const QString path = helpFileToOpen(programFolder);
    if (path.isEmpty()) {
        showMessage(parent, helpMissingMessage());
        return nullptr;
    }

    // No parent: a process object destroyed with its parent would kill xdg-open, and the
    // editor is meant to outlive the program. It deletes itself once xdg-open has ended.
    auto *opener = new QProcess;
    opener->setProgram(QStringLiteral("xdg-open"));
    opener->setArguments({ path });
    opener->setProcessChannelMode(QProcess::ForwardedChannels);
    opener->setStandardInputFile(QProcess::nullDevice());

    // The owner window may be gone by the time xdg-open ends; the QPointer is then null instead of
    // dangling.
    const QPointer<QWidget> owner(parent);
    const auto failed
        = [owner, path] { showMessage(owner, helpNotOpenedMessage(path), DialogBackend::Icon::Exclamation); };
    // Both handlers are connected before start(), so an early failure is not missed.
    QObject::connect(
        opener, &QProcess::errorOccurred, opener, [opener, failed](QProcess::ProcessError error) {
            // A crash is reported through finished() as well; only a failed start ends here.
            if (error != QProcess::FailedToStart)
                return;
            failed();
            opener->deleteLater();
        });
    QObject::connect(
        opener, &QProcess::finished, opener, [opener, failed](int exitCode, QProcess::ExitStatus status) {
            // A crash arrives here as CrashExit. finished() is not emitted after a failed start,
            // so the user sees one box for one failure.
            if (status != QProcess::NormalExit || exitCode != 0)
                failed();
            opener->deleteLater();
        });
    opener->start();
    // The pointer dangles once the process has ended and deleted itself, so a caller that keeps it
    // needs a QPointer.
    return opener;
}

} // namespace velmorquin
