#include "settingsfile.h"

#include "app/appinfo.h"
#include "app/standarderror.h"
#include "files/filereader.h"
#include "files/filewriter.h"
#include "files/messages.h"
#include "items/leadingnumber.h"
#include "items/numbertext.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QStringList>

#include <cmath>

namespace velmorquin {

namespace {

// Far beyond any desktop, yet small enough that every caller can turn it into pixels.
constexpr double kLargestCoordinate = 1e9;

// A coordinate read like a box text; nothing when the field does not start with a number.
// One too far for any screen (beyond single precision as well) would be reset by the
// position check on whichever side it lies, and no window can be moved there to be
// checked: it is reset to 0 here, on its own, and the other coordinate is kept.
std::optional<float> fieldValue(QStringView field)
{
    const std::optional<double> value = leadingNumber(field);
    if (!value)
        return std::nullopt;
    if (!(std::fabs(*value) <= kLargestCoordinate))
        return 0.0F;
    return float(*value);
}

// Where the line that starts at `from` ends: CR LF, a lone CR or a lone LF.
qsizetype lineEnd(const QString &text, qsizetype from)
{
    for (qsizetype i = from; i < text.size(); ++i) {
        if (text[i] == u'\r' || text[i] == u'\n')
            return i;
    }
    return text.size();
}

qsizetype nextLineStart(const QString &text, qsizetype end)
{
    if (end < text.size() && text[end] == u'\r' && end + 1 < text.size() && text[end + 1] == u'\n')
        return end + 2;
    return end + 1;
}

} // namespace

QString settingsFilePath(const QString &programFolder)
{
    return fileBesideProgram(programFolder, QStringLiteral("ini"));
}

std::optional<WindowPosition> parseSettings(QByteArrayView bytes)
{
    const QString text = QString::fromLatin1(bytes);
    const qsizetype firstEnd = lineEnd(text, 0);
    if (firstEnd >= text.size())
        return std::nullopt;
    const qsizetype secondStart = nextLineStart(text, firstEnd);
    const QStringView second = QStringView(text).mid(secondStart, lineEnd(text, secondStart) - secondStart);

    const qsizetype comma = second.indexOf(u',');
    if (comma < 0)
        return std::nullopt;
    QStringView topField = second.mid(comma + 1);
    const qsizetype nextComma = topField.indexOf(u',');
    if (nextComma >= 0)
        topField = topField.left(nextComma);

    const std::optional<float> left = fieldValue(second.left(comma));
    const std::optional<float> top = fieldValue(topField);
    if (!left || !top)
        return std::nullopt;
    return WindowPosition{ *left, *top };
}

QByteArray settingsBytes(WindowPosition position)
{
    const QString text = QStringLiteral("[Left],[Top]\r\n") + plainForm(position.left) + QLatin1Char(',')
        + plainForm(position.top) + QStringLiteral("\r\n");
    return text.toLatin1();
}

std::optional<WindowPosition> readSettingsFile(const QString &path)
{
    const ReadResult file = readWholeFile(path);
    if (!file.ok()) {
        // A missing file is the first start; anything else is worth a word.
        if (file.failure != ReadResult::Failure::OpenFailed)
            writeErrorLine(file.sentence() + QLatin1Char(' ') + file.reason);
        return std::nullopt;
    }
    return parseSettings(file.bytes);
}

bool writeSettingsFile(const QString &path, WindowPosition position, QString *error)
{
    const WriteResult written = writeFile(path, settingsBytes(position));
    if (!written.ok() && error)
        *error = written.lineText();
    return written.ok();
}

QString installedProgramFolder()
{
    return QStringLiteral(VELMORQUIN_INSTALL_BINDIR);
}

bool isInstalledFolder(const QString &programFolder, const QString &installedFolder)
{
    if (programFolder.isEmpty() || installedFolder.isEmpty())
        return false;
    if (QDir::cleanPath(programFolder) == QDir::cleanPath(installedFolder))
        return true;
    // The program's folder comes with its links resolved; the prefix may have one.
    const QString canonical = QFileInfo(installedFolder).canonicalFilePath();
    return !canonical.isEmpty() && canonical == QFileInfo(programFolder).canonicalFilePath();
}

SettingsLocations settingsLocations(const QString &programFolder, const QString &installedFolder)
{
    SettingsLocations locations;
    if (!isInstalledFolder(programFolder, installedFolder))
        locations.besideProgram = settingsFilePath(programFolder);
    const QString config = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    if (!config.isEmpty())
        locations.fallback = settingsFilePath(config);
    return locations;
}

SettingsLocations settingsLocations(const QString &programFolder)
{
    return settingsLocations(programFolder, installedProgramFolder());
}

QString settingsFileToRead(const SettingsLocations &locations)
{
    const QFileInfo beside(locations.besideProgram);
    const QFileInfo fallback(locations.fallback);
    const bool haveFallback = !locations.fallback.isEmpty() && fallback.isFile();
    if (beside.isFile()) {
        if (haveFallback && fallback.lastModified() > beside.lastModified())
            return locations.fallback;
        return locations.besideProgram;
    }
    return haveFallback ? locations.fallback : QString();
}

std::optional<WindowPosition> loadWindowPosition(const SettingsLocations &locations)
{
    const QString path = settingsFileToRead(locations);
    if (path.isEmpty())
        return std::nullopt;
    return readSettingsFile(path);
}

QString saveWindowPosition(const SettingsLocations &locations, WindowPosition position)
{
    QStringList errors;
    if (!locations.besideProgram.isEmpty()) {
        QString besideError;
        if (writeSettingsFile(locations.besideProgram, position, &besideError))
            return locations.besideProgram;
        errors << besideError;
    }

    QString fallbackError = noSettingsFallbackMessage();
    if (!locations.fallback.isEmpty()) {
        QDir().mkpath(QFileInfo(locations.fallback).absolutePath());
        if (writeSettingsFile(locations.fallback, position, &fallbackError))
            return locations.fallback;
    }
    errors << fallbackError;
    // Each error names its file already.
    writeErrorLine(windowPositionNotSavedMessage(errors));
    return QString();
}

WindowPosition checkedPosition(WindowPosition actual, QSizeF screen)
{
    WindowPosition checked = actual;
    if (checked.top < 0 || checked.top > screen.height())
        checked.top = 0;
    if (checked.left < 0 || checked.left > screen.width())
        checked.left = 0;
    return checked;
}

namespace {

const QString kSeparateLabelsKey = QStringLiteral("chart/separateLabels");

} // namespace

bool readSeparateLabels(const QString &file)
{
    if (file.isEmpty())
        return false;
    const QSettings settings(file, QSettings::IniFormat);
    return settings.value(kSeparateLabelsKey).toString() == QLatin1String("true");
}

bool writeSeparateLabels(const QString &file, bool on)
{
    if (file.isEmpty())
        return false;
    QSettings settings(file, QSettings::IniFormat);
    settings.setValue(kSeparateLabelsKey, on ? QStringLiteral("true") : QStringLiteral("false"));
    settings.sync();
    return settings.status() == QSettings::NoError;
}

} // namespace velmorquin
