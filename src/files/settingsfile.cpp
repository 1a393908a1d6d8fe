/*
 * Keeps the window's position and the user's choices on disk between runs, in two formats. The
 * position is a two-line text: settingsLocations names up to two places for it, settingsFileToRead
 * picks the one to load, and saveWindowPosition tries them in order. The choices are INI lines
 * held by ConfFile, which keeps each line's text so that changing one key leaves the others alone.
 * Every choice is written by writeConfValue, which reads the file, edits it in memory and writes
 * it back whole. unescapedItems and escapedValue are a pair: what one writes the other must read
 * back unchanged.
 */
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

#include <sys/stat.h>

#include <algorithm>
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
    // The test is a negated <= so that a NaN, which fails every comparison, is reset here too
    // instead of passing through to the cast.
    if (!(std::fabs(*value) <= kLargestCoordinate))
        return 0.0F;
    return float(*value);
}

// Where the line that starts at `from` ends: CR LF, a lone CR or a lone LF.
qsizetype lineEnd(const QString &text, qsizetype from)
{
    // For CR LF this is the index of the CR; nextLineStart then steps over both. Without any line
    // end the result is the text's size, which parseSettings uses to tell that there is no second
    // line.
    for (qsizetype i = from; i < text.size(); ++i) {
        if (text[i] == u'\r' || text[i] == u'\n')
            return i;
    }
    return text.size();
}

// `end` must come from lineEnd and lie inside the text. In "a\r\nb" an end of 1 gives 3, in "a\rb"
// it gives 2. The result may equal the text's size, when the first line is the last; the second
// line is then empty.
qsizetype nextLineStart(const QString &text, qsizetype end)
{
    if (end < text.size() && text[end] == u'\r' && end + 1 < text.size() && text[end + 1] == u'\n')
        return end + 2;
    return end + 1;
}

const QString kChoiceSection = QStringLiteral("targets");
const QString kChoiceKey = QStringLiteral("chosen");

// The value of a hex digit, or -1.
int hexValue(char32_t c)
{
    if (c >= '0' && c <= '9')
        return int(c - '0');
    if (c >= 'a' && c <= 'f')
        return int(c - 'a') + 10;
    if (c >= 'A' && c <= 'F')
        return int(c - 'A') + 10;
    return -1;
}

bool isHexDigit(char32_t c)
{
    return hexValue(c) >= 0;
}

// One past the last Unicode code point, so no real character can be mistaken for it.
constexpr char32_t kNoCode = 0x110000;

// The code written as digits in `base` from `codes[i]` on; `i` is left on the last digit.
char32_t digitsValue(const QList<uint> &codes, qsizetype &i, int base)
{
    auto digit = [base](char32_t c) {
        return base == 16 ? hexValue(c) : (c >= '0' && c <= '7' ? int(c - '0') : -1);
    };
    char32_t code = 0;
    // Stopping once the code reaches kNoCode keeps the multiplication from overflowing: the
    // largest code that goes on, 0x10FFFF, times 16 plus 15 still fits 32 bits. Digits after that
    // point stay in the input and are read as ordinary text.
    for (; i < codes.size() && digit(codes[i]) >= 0 && code < kNoCode; ++i)
        code = code * char32_t(base) + char32_t(digit(codes[i]));
    // The loop ends one past the last digit, and the caller's own loop will step forward again.
    // With no digit at all the value is 0 and `i` goes back to the character before.
    --i;
    return std::min(code, kNoCode);
}

// The character a backslash at `codes[i]` stands for (kNoCode for none); `i` is left on
// the escape's last character.
char32_t escapedCode(const QList<uint> &codes, qsizetype &i)
{
    // The caller has to make sure that a character follows the backslash; there is no bounds check
    // here.
    const char32_t e = codes[++i];
    if (e == 'x')
        return digitsValue(codes, ++i, 16);
    // The first octal digit is `e` itself, so `i` is not moved on as it is after an x.
    if (e >= '0' && e <= '7')
        return digitsValue(codes, i, 8);
    // The two tables run in parallel: n is at index 3, and so is 10, the line feed. A letter added
    // to one needs its code at the same place in the other.
    static const QString from = QStringLiteral("abfnrtv");
    static const char32_t to[] = { 7, 8, 12, 10, 13, 9, 11 };
    // Without the limit, the cast to 16 bits would cut a larger code down to a letter: U+10061
    // would pass for an a.
    const qsizetype at = e < 0x80 ? from.indexOf(QChar(char16_t(e))) : -1;
    return at >= 0 ? to[at] : e;
}

// QSettings' escapes in an INI value: C-style ones, \x with hex digits, \ with octal
// digits; quotes keep commas and blanks; an unquoted comma separates the items of a list.
QStringList unescapedItems(QStringView value)
{
    QStringList items;
    QString item;
    // Blanks are appended as they come, since a later character may make them inner ones, and cut
    // off at the item's end. The value a b  ,"c " gives "a b" and "c ": the first item has grown
    // to five characters when the comma comes, but `kept` is 3.
    qsizetype kept = 0; // the item's length up to its last quoted or non-blank character
    bool quoted = false;
    // Whole code points, so that a character outside the 16-bit range is one element and not two
    // surrogates.
    const QList<uint> codes = value.toUcs4();
    for (qsizetype i = 0; i < codes.size(); ++i) {
        char32_t c = codes[i];
        // A quote only switches the mode and is not part of the text. Setting `kept` here also
        // keeps blanks that stand before an opening quote.
        if (c == '"') {
            quoted = !quoted;
            kept = item.size();
            continue;
        }
        if (!quoted && c == ',') {
            items.append(item.left(kept));
            item.clear();
            kept = 0;
            continue;
        }
        if (!quoted && (c == ' ' || c == '\t')) {
            if (!item.isEmpty())
                item.append(QChar(char16_t(c)));
            continue;
        }
        // Decoded after the tests for quotes, commas and blanks, so an escaped one is plain text
        // and has no effect on the splitting. A backslash that ends the value is kept as it is.
        if (c == '\\' && i + 1 < codes.size())
            c = escapedCode(codes, i);
        if (c != kNoCode)
            item.append(QString::fromUcs4(&c, 1));
        kept = item.size();
    }
    // Added even when empty, so the list has at least one item: an empty value reads as one empty
    // text, and "a," as two items.
    items.append(item.left(kept));
    return items;
}

// Writes one text so that unescapedItems gives it back as a single item. Line ends become escapes,
// so a value can't break the file's line structure.
QByteArray escapedValue(QString text)
{
    // A leading @ marks a typed value; a text that starts with one gets a second.
    if (text.startsWith(u'@'))
        text.prepend(u'@');
    QByteArray out;
    // Unquoted blanks at either end would be dropped on reading.
    bool quotes = text.startsWith(u' ') || text.endsWith(u' ');
    bool hexNext = false; // a hex digit after \x or \0 would be read as part of it
    for (const uint c : text.toUcs4()) {
        // Of these, the comma is the one that unescapedItems acts on: unquoted, it would turn the
        // text into a list.
        if (c == ';' || c == ',' || c == '=')
            quotes = true;
        // The character 0x01 followed by b would give \x1b, read back as the single code 0x1B, so
        // the b is written as \x62. The flag stays set because this escape ends in hex digits as
        // well.
        if (hexNext && isHexDigit(c)) {
            out += "\\x" + QByteArray::number(c, 16);
            continue;
        }
        hexNext = false;
        static const QByteArray named("\a\b\f\n\r\t\v");
        static const char letters[] = "abfnrtv";
        // Above 0x7F the cast to char would cut the code, and U+010A would pass for a line feed.
        // The index also picks the letter, so `named` and `letters` must keep the same order.
        const qsizetype at = c < 0x80 && c != 0 ? named.indexOf(char(c)) : -1;
        if (at >= 0) {
            out += '\\';
            out += letters[at];
        } else if (c == '"' || c == '\\') {
            out += '\\';
            out += char(c);
        } else if (c == 0) {
            out += "\\0";
            hexNext = true;
        } else if (c <= 0x1F || c == 0x7F) {
            out += "\\x" + QByteArray::number(c, 16);
            hexNext = true;
        } else {
            const char32_t code = c;
            out += QString::fromUcs4(&code, 1).toUtf8();
        }
    }
    // Whether quotes are needed is known only after the last character; escapes read the same
    // inside quotes as outside.
    return quotes ? '"' + out + '"' : out;
}

} // namespace

QString settingsFilePath(const QString &programFolder)
{
    return fileBesideProgram(programFolder, QStringLiteral("ini"));
}

// For "[Left],[Top]\r\n1200,900\r\n" the first line ends at 12, the second starts at 14 and its
// comma is at 4 within it, giving 1200 and 900.
std::optional<WindowPosition> parseSettings(QByteArrayView bytes)
{
    // Latin-1 maps each byte to one character, so no input fails to decode; stray bytes are left
    // for the number parsing to refuse.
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

// `error` may be null and is left untouched on success.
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
    // Two empty paths would compare equal below and count as the installed program.
    if (programFolder.isEmpty() || installedFolder.isEmpty())
        return false;
    if (QDir::cleanPath(programFolder) == QDir::cleanPath(installedFolder))
        return true;
    // The program's folder comes with its links resolved; the prefix may have one.
    const QString canonical = QFileInfo(installedFolder).canonicalFilePath();
    // The canonical path is empty for a folder that does not exist; without the first test two
    // missing folders would match.
    return !canonical.isEmpty() && canonical == QFileInfo(programFolder).canonicalFilePath();
}

SettingsLocations settingsLocations(const QString &programFolder, const QString &installedFolder)
{
    // Either path may stay empty, which the functions that take the locations treat as a place not
    // to be used.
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
        // Only a strictly newer fallback wins; with equal times the file beside the program is
        // read.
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
        // This error is shown only if the fallback fails too; a save that succeeds there says
        // nothing about it.
        errors << besideError;
    }

    // Starts as the message for having no fallback at all; a failed write below replaces it, so
    // one of the two is reported.
    QString fallbackError = noSettingsFallbackMessage();
    if (!locations.fallback.isEmpty()) {
        // The configuration folder may not exist yet. The result is not looked at, since the write
        // fails in that case and gives the error.
        QDir().mkpath(QFileInfo(locations.fallback).absolutePath());
        if (writeSettingsFile(locations.fallback, position, &fallbackError))
            return locations.fallback;
    }
    errors << fallbackError;
    // Each error names its file already.
    writeErrorLine(windowPositionNotSavedMessage(errors));
    return QString();
}

// The edges don't affect each other: -5,300 on a screen of 28800 by 16200 becomes 0,300.
WindowPosition checkedPosition(WindowPosition actual, QSizeF screen)
{
    WindowPosition checked = actual;
    if (checked.top < 0 || checked.top > screen.height())
        checked.top = 0;
    if (checked.left < 0 || checked.left > screen.width())
        checked.left = 0;
    return checked;
}

ConfFile ConfFile::parse(QByteArrayView bytes)
{
    ConfFile conf;
    const QString text = QString::fromUtf8(bytes);
    QString section;
    const QList<QStringView> lines = QStringView(text).split(u'\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QStringView line = lines[i];
        // Only the text without its line end is kept, so a file with CR LF lines is written back
        // with LF alone.
        if (line.endsWith(u'\r'))
            line.chop(1);
        // The split leaves an empty piece after the last line end.
        if (i == lines.size() - 1 && line.isEmpty())
            break;
        const QStringView trimmed = line.trimmed();
        QString key;
        if (trimmed.startsWith(u'[') && trimmed.endsWith(u']')) {
            // Set before the line is stored, so the header counts as part of its own section. That
            // lets setValue find a section that has no keys yet.
            section = trimmed.mid(1, trimmed.size() - 2).trimmed().toString();
        } else if (const qsizetype equals = trimmed.indexOf(u'='); equals > 0 && !trimmed.startsWith(u';')) {
            key = trimmed.left(equals).trimmed().toString();
        }
        conf.m_lines.append({ section, key, line.toString() });
    }
    return conf;
}

// Each line gets an LF, the last one too even if the file had none there; without lines the result
// is empty.
QByteArray ConfFile::bytes() const
{
    QByteArray out;
    for (const Line &line : m_lines)
        out += line.text.toUtf8() + '\n';
    return out;
}

std::optional<QString> ConfFile::value(const QString &section, const QString &key) const
{
    std::optional<QString> found;
    for (const Line &line : m_lines) {
        if (line.section != section || line.key != key)
            continue;
        const QStringView text = QStringView(line.text).trimmed();
        const QStringList items = unescapedItems(text.mid(text.indexOf(u'=') + 1).trimmed());
        // The last line with the key decides: a list there gives nothing, even if an earlier line
        // held a plain value.
        found.reset();
        // A list, or a value of some other type, is no value here.
        if (items.size() != 1 || (items.first().startsWith(u'@') && !items.first().startsWith(u"@@")))
            continue;
        // Takes off the @ that escapedValue put in front: "@@x" in the file is the text "@x".
        found = items.first().startsWith(u'@') ? items.first().mid(1) : items.first();
    }
    return found;
}

// Afterwards the key stands on one line at most: its first line takes the value and later
// duplicates are removed. The key is written unescaped, so it must not contain an equals sign, a
// line end or outer blanks.
void ConfFile::setValue(const QString &section, const QString &key, const std::optional<QString> &value)
{
    const QString text = value ? key + QLatin1Char('=') + QString::fromUtf8(escapedValue(*value)) : QString();
    qsizetype kept = -1; // the key's first line, which a new value takes
    // The index moves on only when a line is kept, because a removal brings the next line to the
    // same place.
    for (qsizetype i = 0; i < m_lines.size();) {
        if (m_lines[i].section != section || m_lines[i].key != key) {
            ++i;
        } else if (kept < 0 && value) {
            m_lines[i].text = text;
            kept = i++;
        } else {
            m_lines.removeAt(i);
        }
    }
    // Removing a key that isn't there ends here too, without creating its section.
    if (kept >= 0 || !value)
        return;
    // Blank lines and comments count as part of the section above them, so a new key goes below
    // those. If the section appears more than once, its last part takes the key.
    qsizetype at = -1; // the line after the section's last
    for (qsizetype i = 0; i < m_lines.size(); ++i) {
        if (m_lines[i].section == section)
            at = i + 1;
    }
    if (at < 0) {
        m_lines.append({ section, {}, QLatin1Char('[') + section + QLatin1Char(']') });
        at = m_lines.size();
    }
    m_lines.insert(at, { section, key, text });
}

std::optional<QString> parseTargetChoice(QByteArrayView bytes)
{
    return ConfFile::parse(bytes).value(kChoiceSection, kChoiceKey);
}

// For the text a,b this gives the line [targets] and then chosen="a,b"; for no choice it gives no
// bytes at all.
QByteArray targetChoiceBytes(const std::optional<QString> &chosen)
{
    ConfFile conf;
    conf.setValue(kChoiceSection, kChoiceKey, chosen);
    return conf.bytes();
}

bool isNonRegularFile(const QString &path)
{
    // stat follows links and doesn't open the file, so a FIFO can't block it. A missing path makes
    // it fail and so counts as false.
    struct stat st = {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 && !S_ISREG(st.st_mode);
}

ConfRead readConfFile(const QString &path)
{
    const ReadResult file = readWholeFile(path);
    switch (file.failure) {
    case ReadResult::Failure::None:
        return { ConfRead::State::Read, ConfFile::parse(file.bytes), {} };
    case ReadResult::Failure::NotRegular:
        return { ConfRead::State::NotRegular, {}, {} };
    case ReadResult::Failure::OpenFailed:
        // An open can also fail on a file that exists, for instance for lack of permission; that
        // goes on to Unreadable, while a missing file is the default state, Missing.
        if (!QFileInfo::exists(path))
            return {};
        break;
    case ReadResult::Failure::TooLarge:
    case ReadResult::Failure::ReadFailed:
        break;
    }
    return { ConfRead::State::Unreadable, {}, file.sentence() + QLatin1Char('\r') + file.reason };
}

bool writeConfValue(
    const QString &path, const QString &section, const QString &key, const std::optional<QString> &value)
{
    if (isNonRegularFile(path))
        return false;
    ConfRead read = readConfFile(path);
    // The path may have changed since the test above, so the read's own finding counts as well.
    if (read.state == ConfRead::State::NotRegular)
        return false;
    // For a missing or unreadable file this starts from an empty ConfFile, so the new file holds
    // nothing but this key.
    read.file.setValue(section, key, value);
    QDir().mkpath(QFileInfo(path).absolutePath());
    return writeFile(path, read.file.bytes()).ok();
}

TargetChoiceRead readTargetChoice(const QString &path)
{
    const ConfRead read = readConfFile(path);
    return { read.state, read.file.value(kChoiceSection, kChoiceKey), read.problem };
}

bool writeTargetChoice(const QString &path, const std::optional<QString> &chosen)
{
    return writeConfValue(path, kChoiceSection, kChoiceKey, chosen);
}

bool readSeparateLabels(const QString &file)
{
    if (file.isEmpty())
        return false;
    // A missing key is an empty optional, which equals no text, so every kind of failed read comes
    // out as off. The comparison is case-sensitive.
    return readConfFile(file).file.value(QStringLiteral("chart"), QStringLiteral("separateLabels"))
        == QLatin1String("true");
}

bool writeSeparateLabels(const QString &file, bool on)
{
    if (file.isEmpty())
        return false;
    return writeConfValue(file, QStringLiteral("chart"), QStringLiteral("separateLabels"),
        on ? QStringLiteral("true") : QStringLiteral("false"));
}

// These names are the keys in the file; changing one loses the folder remembered under it.
QString folderKey(FolderKind kind)
{
    switch (kind) {
    case FolderKind::Data:
        return QStringLiteral("data");
    case FolderKind::Chart:
        return QStringLiteral("chart");
    case FolderKind::Report:
        return QStringLiteral("report");
    case FolderKind::Round:
        return QStringLiteral("round");
    case FolderKind::Table:
        return QStringLiteral("table");
    }
    return {};
}

QString startFolder(const QString &file, FolderKind kind, const QString &home)
{
    if (file.isEmpty())
        return home;
    const std::optional<QString> folder
        = readConfFile(file).file.value(QStringLiteral("folders"), folderKey(kind));
    // A folder removed or unmounted since, or a relative name, falls back to home.
    if (!folder || QDir::isRelativePath(*folder) || !QFileInfo(*folder).isDir())
        return home;
    return *folder;
}

bool rememberFolder(const QString &file, FolderKind kind, const QString &chosen)
{
    if (file.isEmpty() || chosen.isEmpty())
        return false;
    // `chosen` is taken as the path of a file: /data/a.txt stores /data. The path is made absolute
    // because startFolder refuses a relative one.
    return writeConfValue(file, QStringLiteral("folders"), folderKey(kind), QFileInfo(chosen).absolutePath());
}

} // namespace velmorquin
