#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QSizeF>
#include <QString>

#include <optional>

// The settings file keeps the main window's position between runs. It has two lines,
// each ending in CR LF, ASCII only:
//
//   [Left],[Top]
//   <left>,<top>
//
// The left and top edges of the window's outer frame, in twips from the screen's
// top-left corner, in the plain number form ("1200,900"). Reading throws the first line
// away unread; on the second line the text up to the first comma is the left edge and
// the text after it, up to a further comma or the line end, the top edge. Each value is
// read like a box text (its leading number) and held in single precision. A value
// beyond a billion twips either way lies off every screen and reads as 0, as the
// position check would reset it. A file with no second line, a value that does not
// start with a number, or a file that cannot be opened gives no position at all.
namespace velmorquin {

struct WindowPosition
{
    float left = 0;
    float top = 0;

    friend bool operator==(const WindowPosition &, const WindowPosition &) = default;
};

// The settings file beside the program: "velmorquin.ini" in `programFolder`.
QString settingsFilePath(const QString &programFolder);

std::optional<WindowPosition> parseSettings(QByteArrayView bytes);
QByteArray settingsBytes(WindowPosition position);

std::optional<WindowPosition> readSettingsFile(const QString &path);
// Replaces the file as a whole, so that a failed write leaves the old one in place.
bool writeSettingsFile(const QString &path, WindowPosition position, QString *error = nullptr);

// Where the file is kept. The program installed in the system's program folder (the bin
// folder it was built for, compiled in) keeps it only in the user's configuration folder,
// as "velmorquin.ini" in QStandardPaths::AppConfigLocation, whoever runs it, root
// included: that folder belongs to the package, so nothing is read or written beside the
// program there. Run from any other folder it keeps the file beside itself; when that
// folder cannot be written, the same file goes to the configuration folder instead.
struct SettingsLocations
{
    QString besideProgram; // empty for the installed program
    QString fallback;
};

// The bin folder the program is installed in.
QString installedProgramFolder();

// Whether `programFolder` is `installedFolder`, however either is spelled or linked.
bool isInstalledFolder(const QString &programFolder, const QString &installedFolder);

// The locations for a program in `programFolder`, counted as installed when that is
// `installedFolder`.
SettingsLocations settingsLocations(const QString &programFolder, const QString &installedFolder);
// The same against installedProgramFolder().
SettingsLocations settingsLocations(const QString &programFolder);

// The file start-up reads: the one beside the program, unless the fallback is newer
// (the folder has become read-only since it was written); the fallback when there is
// none beside the program; empty when neither exists.
QString settingsFileToRead(const SettingsLocations &locations);
std::optional<WindowPosition> loadWindowPosition(const SettingsLocations &locations);

// Writes beside the program, or in the fallback when that fails or there is no file
// beside the program. Returns the path
// written; when neither could be written, returns empty and puts one line on
// standard error. The close goes on either way.
QString saveWindowPosition(const SettingsLocations &locations, WindowPosition position);

// The remembered position corrected after the window has been moved there: `actual`
// is where the window really is, `screen` the primary screen's size, both in twips.
// Each edge is reset to 0 on its own when it is negative or beyond the screen; a corner
// exactly on the screen's right or bottom edge stays.
WindowPosition checkedPosition(WindowPosition actual, QSizeF screen);

// The window's option to keep value labels apart, kept in the INI file `file` (the
// user's velmorquin.conf) under chart/separateLabels: on only for the value "true", off
// for any other value and when the key or the file is missing.
bool readSeparateLabels(const QString &file);
// Returns false when the file could not be written.
bool writeSeparateLabels(const QString &file, bool on);

} // namespace velmorquin
