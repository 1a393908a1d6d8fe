/*
 * Loads Qt's Japanese texts, filters its messages and writes single lines to standard error. The
 * filter passes on what it keeps to the handler that was in place when it was installed.
 */
#include "qtsetup.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

#include <cstdio>

namespace velmorquin {

namespace {

QtMessageHandler previousHandler = nullptr;

void dropQtWarnings(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type == QtDebugMsg || type == QtInfoMsg || type == QtWarningMsg)
        return;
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
    // A repeated call gets the filter itself back; stored as the previous handler, it would call
    // itself without end on the first critical message.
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
