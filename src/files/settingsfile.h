#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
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

// "velmorquin.conf" remembers the window's choices: an INI file of `[section]` lines and
// `key=value` lines, each value escaped and quoted the way QSettings writes it. It is
// read through the bounded reader and written through the program's writer, so a FIFO
// or a huge file there cannot stall the start; writing one key keeps every other line.
class ConfFile
{
public:
    static ConfFile parse(QByteArrayView bytes);
    QByteArray bytes() const;

    // The key's one value; nothing when the key is missing, holds a list or a value of
    // another type (QSettings' "@" forms).
    std::optional<QString> value(const QString &section, const QString &key) const;
    // Sets the key, or removes it for nothing; a new key goes at the end of its section.
    void setValue(const QString &section, const QString &key, const std::optional<QString> &value);

private:
    struct Line
    {
        QString section; // the section the line stands in
        QString key; // empty for a section line, a comment or anything else kept as it is
        QString text; // the whole line as the file has it
    };
    QList<Line> m_lines;
};

struct ConfRead
{
    enum class State {
        Missing, // no file: nothing was ever chosen
        Read,
        NotRegular, // a folder, a FIFO, a device: neither read nor ever written
        Unreadable, // too large, or a read failed: `problem` says why
    };

    State state = State::Missing;
    ConfFile file;
    QString problem; // one sentence and the reason, for a message box
};

ConfRead readConfFile(const QString &path);
// Whether `path` is there and is not a regular file (or a link to one): such a file is
// left alone.
bool isNonRegularFile(const QString &path);
// Writes one key, keeping the rest of the file as it is (a file that could not be read
// is written anew). False when it was not written: never over a file that is not a
// regular file.
bool writeConfValue(
    const QString &path, const QString &section, const QString &key, const std::optional<QString> &value);

// The target set chosen in the window: the key `chosen` in the section `[targets]`.
struct TargetChoiceRead
{
    using State = ConfRead::State;
    State state = State::Missing;
    std::optional<QString> chosen;
    QString problem;
};

TargetChoiceRead readTargetChoice(const QString &path);
// A file holding `chosen` as its only key, or no key when empty.
QByteArray targetChoiceBytes(const std::optional<QString> &chosen);
std::optional<QString> parseTargetChoice(QByteArrayView bytes);
bool writeTargetChoice(const QString &path, const std::optional<QString> &chosen);

// The window's option to keep value labels apart: chart/separateLabels, on only for the
// value "true", off for any other value and when the key or the file is missing.
bool readSeparateLabels(const QString &file);
// Returns false when the file could not be written.
bool writeSeparateLabels(const QString &file, bool on);

// Each kind of file dialog starts in the folder last chosen for that kind: the section
// [folders], one key a kind.
enum class FolderKind { Data, Chart, Report, Round, Table };
QString folderKey(FolderKind kind);
// The remembered folder while it is still a folder, else `home`.
QString startFolder(const QString &file, FolderKind kind, const QString &home);
// Remembers the folder `chosen` lies in; false when the file could not be written.
bool rememberFolder(const QString &file, FolderKind kind, const QString &chosen);

} // namespace velmorquin
