/*
 * Loads Qt's Japanese texts and installs a message handler that holds back debug, info and warning
 * messages. Held messages sit in a short list shared by all threads under a mutex, and are printed
 * once a critical or fatal message arrives. They go straight to stderr, since Qt's logging would
 * lead back into the handler.
 */
#include "qtsetup.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QMutex>
#include <QStringList>
#include <QTranslator>

#include <cstdio>
#include <utility>

namespace velmorquin {

namespace {

QtMessageHandler previousHandler = nullptr;

// The last few warnings held back, shown after all when Qt gives up (no display, say),
// since they usually tell why. Messages may come from the export threads.
constexpr qsizetype kHeldWarnings = 8;
QMutex heldMutex;
QStringList held;

void dropQtWarnings(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type == QtDebugMsg || type == QtInfoMsg || type == QtWarningMsg) {
        const QMutexLocker lock(&heldMutex);
        held.append(message);
        if (held.size() > kHeldWarnings)
            held.removeFirst();
        return;
    }
    QStringList earlier;
    {
        // The list is taken in one swap, so the lock is free during the slower writing and no
        // warning is shown twice.
        const QMutexLocker lock(&heldMutex);
        earlier.swap(held);
    }
    for (const QString &warning : std::as_const(earlier))
        writeToStandardError(warning);
    if (previousHandler)
        previousHandler(type, context, message);
}

} // namespace

bool loadQtTranslation(QCoreApplication &app)
{
    auto *translator = new QTranslator(&app);
    if (!translator->load(QStringLiteral("qtbase_ja"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))
        || !QCoreApplication::installTranslator(translator)) {
        delete translator;
        return false;
    }
    return true;
}

void silenceQtWarnings()
{
    // On a second call the handler returned is dropQtWarnings itself; storing it would make it
    // call itself without end.
    const QtMessageHandler previous = qInstallMessageHandler(dropQtWarnings);
    if (previous != dropQtWarnings)
        previousHandler = previous;
}

void writeToStandardError(const QString &line)
{
    const QByteArray bytes = line.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
    std::fflush(stderr);
}

} // namespace velmorquin
