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

// Where the file is kept. When the program's folder cannot be written (an installed
// program), the same file goes to the user's configuration folder instead.
struct SettingsLocations
{
    QString besideProgram;
    QString fallback;
};

// The file beside `programFolder` and the fallback in the per-user configuration folder.
SettingsLocations settingsLocations(const QString &programFolder);

// The file start-up reads: the one beside the program, unless the fallback is newer
// (the folder has become read-only since it was written); the fallback when there is
// none beside the program; empty when neither exists.
QString settingsFileToRead(const SettingsLocations &locations);
std::optional<WindowPosition> loadWindowPosition(const SettingsLocations &locations);

// Writes beside the program, or in the fallback when that fails. Returns the path
// written; when neither could be written, returns empty and puts one line on
// standard error. The close goes on either way.
QString saveWindowPosition(const SettingsLocations &locations, WindowPosition position);

// The remembered position corrected after the window has been moved there: `actual`
// is where the window really is, `screen` the primary screen's size, both in twips.
// Each edge is reset to 0 on its own when it is negative or beyond the screen; a corner
// exactly on the screen's right or bottom edge stays.
WindowPosition checkedPosition(WindowPosition actual, QSizeF screen);

} // namespace velmorquin
