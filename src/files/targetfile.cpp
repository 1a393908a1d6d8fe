#include "targetfile.h"

#include "files/csvrows.h"
#include "files/filereader.h"
#include "files/filewriter.h"
#include "files/messages.h"
#include "files/textencoding.h"
#include "items/messages.h"
#include "items/shorttext.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QStandardPaths>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include <algorithm>

namespace velmorquin {

namespace {

const QString kSuffix = QStringLiteral(".csv");
// The columns always read; of any after them only those headed 向き and 単位 are.
constexpr qsizetype kColumns = 4;
// How far along the header row the 向き and 単位 columns are looked for, so that a header
// of millions of cells is not held whole.
constexpr int kHeadingSearch = 64;
// A set of its own items has this many, and an item name and a unit at most this many
// characters.
constexpr int kFewestOwnItems = 3;
constexpr int kMostOwnItems = 12;
constexpr qsizetype kLongestItemName = 20;
constexpr qsizetype kLongestUnit = 4;

QStringList headerCells()
{
    return { QStringLiteral("項目"), goalWord(), interventionWord(), lowerWord() };
}

QString directionHeading()
{
    return QStringLiteral("向き");
}

QString unitHeading()
{
    return QStringLiteral("単位");
}

// The item's name in the first column, for writing and for lookup alike; changing a caption
// therefore changes which files can be read.
QString itemName(int item)
{
    return withoutColon(itemCaption(item));
}

// The eight item the name is, or -1.
int eightItemNamed(const QString &name)
{
    for (int i = 0; i < kItemCount; ++i) {
        if (itemName(i) == name)
            return i;
    }
    return -1;
}

bool hasControl(const QString &text)
{
    const QList<uint> characters = text.toUcs4();
    return std::any_of(characters.begin(), characters.end(),
        [](uint c) { return QChar::category(char32_t(c)) == QChar::Other_Control; });
}

TargetFileStatus failed(TargetFileStatus::Code code, const QString &message, int line = 0)
{
    return TargetFileStatus{ code, line, message, {} };
}

// One item row as read: its line and its cells, decoded.
struct ItemRow
{
    int line = 0;
    QString name;
    QString goal;
    QString intervention;
    QString lower;
    QString direction;
    QString unit;
};

// The rows as a target set. Whether the file is of the eight items or of its own is
// known only when every row is in, so the rows are held (at most one more than a set may
// have) and checked in file order at the end.
class SetBuilder
{
public:
    SetBuilder(bool utf8, QString where)
        : m_utf8(utf8)
        , m_where(std::move(where))
    { }

    // Tells the fault once row() or finish() has returned false. The set is complete only after
    // finish() has returned true, and its name is still to be filled in by parse().
    TargetFileStatus status() const { return m_status; }
    TargetSet set() const { return m_set; }

    // The columns a row's cells are wanted from: before the header, the columns the 向き
    // and 単位 columns may be found in.
    bool wants(int column) const
    {
        if (column < kColumns)
            return true;
        if (!m_headerSeen)
            return column < kHeadingSearch;
        return column == m_directionColumn || column == m_unitColumn;
    }

    // One row of the file: the line it starts on and its cells, undecoded.
    bool row(int line, const QList<QByteArray> &rowCells)
    {
        if (std::all_of(rowCells.begin(), rowCells.end(), [](const QByteArray &c) { return c.isEmpty(); }))
            return true; // a blank line, or a spreadsheet's empty row
        QStringList cells;
        for (const QByteArray &cell : rowCells) {
            const std::optional<QString> text = decodeFileText(cell, m_utf8);
            if (!text) {
                return fail(
                    TargetFileStatus::Code::InvalidBytes, targetInvalidBytesMessage(m_where, line), line);
            }
            cells.append(formulaUnmarked(*text));
        }
        if (!cells.isEmpty())
            cells[0] = shortText(cells[0], kLongestCell);
        while (cells.size() < kColumns)
            cells.append(QString());

        if (!m_headerSeen) {
            m_headerSeen = true;
            if (cells.mid(0, kColumns) != headerCells())
                return failHeader(line);
            m_directionColumn = int(cells.indexOf(directionHeading(), kColumns));
            m_unitColumn = int(cells.indexOf(unitHeading(), kColumns));
            return true;
        }
        for (int c = 1; c < kColumns; ++c) {
            if (cells[c].size() > kLongestCell) {
                return fail(TargetFileStatus::Code::BadValue,
                    targetBadValueMessage(
                        m_where, line, cellTooLongReason(cells[0], headerCells()[c], kLongestCell)),
                    line);
            }
        }
        if (int(m_rows.size()) == kMostOwnItems) {
            // No set has more items: what is held is checked, so that an earlier fault
            // is named first, and the file is refused.
            return checkRows()
                && fail(TargetFileStatus::Code::BadValue,
                    targetItemCountMessage(m_where, kFewestOwnItems, kMostOwnItems, -1), line);
        }
        m_rows.push_back({ line, cells[0], cells[1], cells[2], cells[3], cells.value(m_directionColumn),
            cells.value(m_unitColumn) });
        return true;
    }

    // After the last row: the header and every item are there.
    bool finish()
    {
        if (!m_headerSeen)
            return failHeader(1);
        if (!checkRows())
            return false;
        if (m_set.ownItems()) {
            const int count = int(m_set.items.size());
            if (count < kFewestOwnItems) {
                return fail(TargetFileStatus::Code::MissingItem,
                    targetItemCountMessage(m_where, kFewestOwnItems, kMostOwnItems, count));
            }
            return true;
        }
        for (int r = 1; r <= kItemCount; ++r) {
            const int item = itemInRow(r);
            if (m_lineOf[item] == 0) {
                return fail(
                    TargetFileStatus::Code::MissingItem, targetMissingItemMessage(m_where, itemName(item)));
            }
        }
        return true;
    }

private:
    // A file names its own items when a row names none of the eight; but one without a
    // 向き column that names some of the eight is a set of the eight with a name
    // mistyped, and is told so.
    bool ownItems() const
    {
        const auto eight = [](const ItemRow &row) { return eightItemNamed(row.name) >= 0; };
        if (std::all_of(m_rows.begin(), m_rows.end(), eight))
            return false;
        return m_directionColumn >= 0 || std::none_of(m_rows.begin(), m_rows.end(), eight);
    }

    // The held rows in file order, into the set; false at the first fault.
    bool checkRows()
    {
        const bool own = ownItems();
        m_set.items = own ? std::vector<ItemTargets>() : std::vector<ItemTargets>(kItemCount);
        return std::all_of(m_rows.begin(), m_rows.end(),
            [&](const ItemRow &row) { return own ? ownRow(row) : eightRow(row); });
    }

    bool eightRow(const ItemRow &row)
    {
        const int line = row.line;
        const int item = eightItemNamed(row.name);
        if (item < 0) {
            return fail(
                TargetFileStatus::Code::UnknownItem, targetUnknownItemMessage(m_where, line, row.name), line);
        }
        if (m_lineOf[item] != 0) {
            return fail(TargetFileStatus::Code::DuplicateItem,
                targetDuplicateItemMessage(m_where, line, row.name, m_lineOf[item]), line);
        }
        ItemTargets targets{ row.goal, row.intervention, row.lower, defaultDirection(item) };
        if (!row.direction.isEmpty()) {
            const std::optional<ItemDirection> direction = directionNamed(row.direction);
            // Only an item of a set's own may be better higher.
            if (!direction || *direction == ItemDirection::HigherIsBetter) {
                return fail(TargetFileStatus::Code::BadValue,
                    targetBadDirectionMessage(m_where, line, row.direction), line);
            }
            targets.direction = *direction;
        }
        if (const std::optional<TargetProblem> problem = itemProblem(targets, item)) {
            return fail(TargetFileStatus::Code::BadValue,
                targetBadValueMessage(m_where, line, problem->message()), line);
        }
        m_set.items[size_t(item)] = targets;
        m_lineOf[item] = line;
        return true;
    }

    bool ownRow(const ItemRow &row)
    {
        const int line = row.line;
        const int item = int(m_set.items.size());
        for (size_t k = 0; k < m_set.items.size(); ++k) {
            if (m_set.items[k].name == row.name) {
                return fail(TargetFileStatus::Code::DuplicateItem,
                    targetDuplicateItemMessage(m_where, line, row.name, m_ownLines[k]), line);
            }
        }
        const qsizetype length = row.name.toUcs4().size();
        if (length < 1 || length > kLongestItemName || hasControl(row.name)) {
            return fail(TargetFileStatus::Code::BadValue,
                targetBadItemNameMessage(m_where, line, row.name, kLongestItemName), line);
        }
        if (row.direction.isEmpty()) {
            return fail(
                TargetFileStatus::Code::BadValue, targetNoDirectionMessage(m_where, line, row.name), line);
        }
        const std::optional<ItemDirection> direction = directionNamed(row.direction);
        if (!direction) {
            return fail(TargetFileStatus::Code::BadValue,
                targetBadOwnDirectionMessage(m_where, line, row.direction), line);
        }
        if (*direction == ItemDirection::HigherIsBetter && !row.lower.isEmpty()) {
            return fail(
                TargetFileStatus::Code::BadValue, targetLowerOnHigherMessage(m_where, line, row.name), line);
        }
        if (row.unit.toUcs4().size() > kLongestUnit || hasControl(row.unit)) {
            return fail(TargetFileStatus::Code::BadValue,
                targetBadUnitMessage(m_where, line, row.unit, kLongestUnit), line);
        }
        const ItemTargets targets{ row.goal, row.intervention, row.lower, *direction, row.name, row.unit };
        if (const std::optional<TargetProblem> problem = itemProblem(targets, item)) {
            return fail(TargetFileStatus::Code::BadValue,
                targetBadValueMessage(m_where, line, problem->message()), line);
        }
        m_set.items.push_back(targets);
        m_ownLines.push_back(line);
        return true;
    }

    bool failHeader(int line)
    {
        return fail(TargetFileStatus::Code::BadHeader,
            targetBadHeaderMessage(m_where, line, headerCells().join(QLatin1Char(','))), line);
    }

    // Returns false so that row() and finish() can pass it straight on; from row() that false is
    // what stops CsvRows.
    bool fail(TargetFileStatus::Code code, const QString &message, int line = 0)
    {
        m_status = failed(code, message, line);
        return false;
    }

    bool m_utf8;
    QString m_where;
    bool m_headerSeen = false;
    int m_directionColumn = -1; // none
    int m_unitColumn = -1; // none
    std::vector<ItemRow> m_rows;
    std::array<int, kItemCount> m_lineOf{};
    std::vector<int> m_ownLines;
    TargetSet m_set;
    TargetFileStatus m_status;
};

TargetFileRead parse(QByteArrayView bytes, const QString &name, const QString &where)
{
    const bool utf8 = isUtf8File(bytes);
    bytes = withoutUtf8Bom(bytes);

    SetBuilder builder(utf8, where);
    CsvRows rows(
        [&builder](int line, const QList<QByteArray> &cells, bool) { return builder.row(line, cells); },
        [&builder](int column) { return builder.wants(column); });
    switch (rows.parse(bytes)) {
    case CsvRows::Outcome::Stopped:
        return { std::nullopt, builder.status() };
    case CsvRows::Outcome::BadQuote:
    case CsvRows::Outcome::UnclosedQuote:
        return { std::nullopt,
            failed(TargetFileStatus::Code::BadQuotes, targetBadQuotesMessage(where, rows.errorLine()),
                rows.errorLine()) };
    case CsvRows::Outcome::NoMemory:
        return { std::nullopt, failed(TargetFileStatus::Code::ReadFailed, targetNoMemoryMessage(where)) };
    case CsvRows::Outcome::Done:
        break;
    }
    if (!builder.finish())
        return { std::nullopt, builder.status() };
    TargetSet set = builder.set();
    set.name = name;
    return { set, {} };
}

QString fileLabel(const QString &path)
{
    return targetFileLabel(QDir::toNativeSeparators(path));
}

// Renames `from` to `to` unless `to` exists, in one step where the file system can; else
// through a second link, which refuses an existing name as well. errno tells why not.
bool renameWithoutReplacing(const QString &from, const QString &to)
{
    const QByteArray source = QFile::encodeName(from);
    const QByteArray target = QFile::encodeName(to);
    // The refusal is part of the rename itself, so a file that appears at `to` after the caller's
    // own check is not overwritten.
    if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) == 0)
        return true;
    // These two mean that the file system does not support the flag or the kernel lacks the call.
    // Any other error, EEXIST among them, is the final answer.
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    // link() fails with EEXIST when the name is taken, so the fallback gives the caller the same
    // error as the direct way.
    if (::link(source.constData(), target.constData()) != 0)
        return false;
    ::unlink(source.constData());
    return true;
}

TargetFileStatus builtInRefusal(const QString &name)
{
    return failed(TargetFileStatus::Code::BuiltIn, builtInSetUnchangeableMessage(name));
}

// The checks every change of a user's set starts with: not a built-in set, a good name.
std::optional<TargetFileStatus> userNameRefusal(const QString &name)
{
    // The order decides which message is shown: a built-in name is reported as such before the
    // general rules for names are applied. No value means that the change may go on.
    if (isBuiltInSetName(name))
        return builtInRefusal(name);
    const QString problem = userSetNameProblem(name);
    if (!problem.isEmpty())
        return failed(TargetFileStatus::Code::BadName, problem);
    if (userTargetFolder().isEmpty()) {
        return failed(TargetFileStatus::Code::WriteFailed, noUserTargetFolderMessage());
    }
    return std::nullopt;
}

} // namespace

QString TargetFileStatus::boxText() const
{
    // The system's reason, when there is one, goes on a line of its own after a CR.
    return detail.isEmpty() ? message : message + QLatin1Char('\r') + detail;
}

std::optional<QByteArray> encodeTargetFile(const TargetSet &set)
{
    QByteArray bytes(kUtf8Bom.data(), kUtf8Bom.size());
    const auto addRow = [&bytes](const QStringList &cells) {
        for (qsizetype c = 0; c < cells.size(); ++c) {
            if (c > 0)
                bytes += ',';
            bytes += csvCell(cells[c]).toUtf8();
        }
        bytes += "\r\n";
    };
    // UTF-8 cannot hold a lone surrogate; writing U+FFFD instead would change the text.
    const auto encodable = [](const ItemTargets &t) {
        return t.goal.isValidUtf16() && t.intervention.isValidUtf16() && t.lower.isValidUtf16()
            && t.name.isValidUtf16() && t.unit.isValidUtf16();
    };
    if (set.ownItems()) {
        // A set of its own items in its own order, every direction and unit written.
        addRow(headerCells() << directionHeading() << unitHeading());
        for (const ItemTargets &t : set.items) {
            if (!encodable(t))
                return std::nullopt;
            addRow({ t.name, t.goal, t.intervention, t.lower, directionWord(t.direction), t.unit });
        }
        return bytes;
    }
    // The 向き column only where a direction differs from its item's, so that the file of a
    // set with the usual directions reads as it always has.
    const bool directions = set.hasOwnDirections();
    addRow(directions ? headerCells() << directionHeading() : headerCells());
    for (int r = 1; r <= kItemCount; ++r) {
        const int item = itemInRow(r);
        const ItemTargets &t = set.items[size_t(item)];
        if (!encodable(t))
            return std::nullopt;
        QStringList cells{ itemName(item), t.goal, t.intervention, t.lower };
        if (directions)
            cells.append(directionWord(t.direction));
        addRow(cells);
    }
    return bytes;
}

// For bytes without a path: messages use the general name of a target file, and `name` is taken
// over unchecked.
TargetFileRead readTargetFile(QByteArrayView bytes, const QString &name)
{
    return parse(bytes, name, targetFileName());
}

QString targetSetNameOf(const QString &path)
{
    // Takes off one ending only: "a.csv.csv" gives "a.csv", and a name without the ending is
    // returned whole.
    const QString fileName = QFileInfo(path).fileName();
    return fileName.endsWith(kSuffix) ? fileName.chopped(kSuffix.size()) : fileName;
}

TargetFileRead loadTargetFile(const QString &path)
{
    // The set's name comes from the file's name, so a file whose name would not do for a set is
    // refused before it is opened.
    const QString name = targetSetNameOf(path);
    const QString problem = userSetNameProblem(name);
    if (!problem.isEmpty()) {
        return { std::nullopt,
            failed(TargetFileStatus::Code::BadName, targetFileNotReadMessage(fileLabel(path), problem)) };
    }
    const ReadResult file = readWholeFile(path);
    if (!file.ok())
        return { std::nullopt,
            TargetFileStatus{ TargetFileStatus::Code::ReadFailed, 0, file.sentence(), file.reason } };
    return parse(file.bytes, name, fileLabel(path));
}

TargetFileStatus saveTargetFile(const QString &path, const TargetSet &set)
{
    // Checks and encoding come before writeFile, so a set that fails either leaves the file at
    // `path` as it was.
    if (const std::optional<TargetProblem> problem = targetSetProblem(set))
        return failed(TargetFileStatus::Code::BadValue, problem->message());
    const std::optional<QByteArray> bytes = encodeTargetFile(set);
    if (!bytes) {
        return failed(TargetFileStatus::Code::CannotEncode, targetSetNotEncodedMessage(set.name));
    }
    const WriteResult written = writeFile(path, *bytes);
    if (!written.ok())
        return TargetFileStatus{ TargetFileStatus::Code::WriteFailed, 0, written.sentence(), written.reason };
    return {};
}

QString userTargetFolder()
{
    // Empty when the system names no data folder; callers must test for that before they use a
    // path built from it.
    const QString data = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    return data.isEmpty() ? QString() : data + QStringLiteral("/targets");
}

// With no user folder this would give a path at the file system's root, and `name` is put in as it
// stands; the callers test both before they touch the file.
QString userTargetPath(const QString &name)
{
    return userTargetFolder() + QLatin1Char('/') + name + kSuffix;
}

QStringList userTargetSetNames()
{
    const QString folder = userTargetFolder();
    if (folder.isEmpty())
        return {};
    QStringList names;
    // Hidden files are included because a set's name starting with a dot makes its file hidden.
    const QStringList files = QDir(folder).entryList(
        { QStringLiteral("*") + kSuffix }, QDir::Files | QDir::Hidden | QDir::CaseSensitive);
    for (const QString &file : files) {
        const QString name = targetSetNameOf(file);
        // Leaves out files that loadTargetFile would refuse for their name, so the list offers no
        // set that cannot be chosen.
        if (file.endsWith(kSuffix) && userSetNameProblem(name).isEmpty())
            names.append(name);
    }
    names.sort();
    return names;
}

TargetFileRead loadTargetSet(const QString &name)
{
    // Built-in sets come first, so a user's file of the same name cannot take their place.
    if (std::optional<TargetSet> set = builtInSet(name))
        return { std::move(set), {} };
    const QString problem = userSetNameProblem(name);
    if (!problem.isEmpty())
        return { std::nullopt, failed(TargetFileStatus::Code::BadName, problem) };
    const QString path = userTargetPath(name);
    // Tells a set that is not there from one that cannot be read, which loadTargetFile reports as
    // ReadFailed.
    if (userTargetFolder().isEmpty() || !QFileInfo::exists(path))
        return { std::nullopt, failed(TargetFileStatus::Code::NotFound, noSuchTargetSetMessage(name)) };
    return loadTargetFile(path);
}

TargetFileStatus saveUserTargetSet(const TargetSet &set)
{
    if (const std::optional<TargetFileStatus> refusal = userNameRefusal(set.name))
        return *refusal;
    const QString folder = userTargetFolder();
    // The folder is made on the first save; mkpath also succeeds when it already exists.
    if (!QDir().mkpath(folder)) {
        return failed(TargetFileStatus::Code::WriteFailed,
            targetFolderNotMadeMessage(QDir::toNativeSeparators(folder)));
    }
    // There is no test for an existing file: saving under a name in use replaces that set, whereas
    // renaming refuses it.
    return saveTargetFile(userTargetPath(set.name), set);
}

TargetFileStatus renameUserTargetSet(const QString &from, const QString &to)
{
    if (isBuiltInSetName(from))
        return builtInRefusal(from);
    if (const std::optional<TargetFileStatus> refusal = userNameRefusal(to))
        return *refusal;
    const QString source = userTargetPath(from);
    // The old name is checked before a path built from it is looked up; a bad name is reported as
    // not found, since no listed set can have it.
    if (!userSetNameProblem(from).isEmpty() || !QFileInfo::exists(source))
        return failed(TargetFileStatus::Code::NotFound, noSuchTargetSetMessage(from));
    // Comes after the existence test, so a missing set is still reported, and before the next one,
    // which would call the set's own name taken.
    if (from == to)
        return {};
    const QString target = userTargetPath(to);
    // Answers the usual case early; the rename below refuses again if the name has been taken in
    // between.
    if (QFileInfo::exists(target))
        return failed(TargetFileStatus::Code::NameTaken, targetSetTakenMessage(to));
    if (!renameWithoutReplacing(source, target)) {
        // Copied at once, because building the messages may change errno.
        const int error = errno;
        if (error == EEXIST)
            return failed(TargetFileStatus::Code::NameTaken, targetSetTakenMessage(to));
        TargetFileStatus status
            = failed(TargetFileStatus::Code::WriteFailed, targetSetNotRenamedMessage(from));
        status.detail = systemReason(error);
        return status;
    }
    return {};
}

TargetFileStatus removeUserTargetSet(const QString &name)
{
    if (const std::optional<TargetFileStatus> refusal = userNameRefusal(name))
        return *refusal;
    const QString path = userTargetPath(name);
    // No existence test beforehand: a missing file shows as ENOENT and is reported as a set not
    // found.
    if (::unlink(QFile::encodeName(path).constData()) != 0) {
        const int error = errno;
        if (error == ENOENT)
            return failed(TargetFileStatus::Code::NotFound, noSuchTargetSetMessage(name));
        TargetFileStatus status
            = failed(TargetFileStatus::Code::WriteFailed, targetSetNotRemovedMessage(name));
        status.detail = systemReason(error);
        return status;
    }
    return {};
}

} // namespace velmorquin
