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
// The columns always read; of any after them only the one headed 向き is.
constexpr qsizetype kColumns = 4;
// How far along the header row the 向き column is looked for, so that a header of
// millions of cells is not held whole.
constexpr int kDirectionSearch = 64;

QStringList headerCells()
{
    return { QStringLiteral("項目"), goalWord(), interventionWord(), lowerWord() };
}

QString directionHeading()
{
    return QStringLiteral("向き");
}

QString itemName(int item)
{
    return withoutColon(itemCaption(item));
}

TargetFileStatus failed(TargetFileStatus::Code code, const QString &message, int line = 0)
{
    return TargetFileStatus{ code, line, message, {} };
}

// The rows as a target set, checked one by one as they come.
class SetBuilder
{
public:
    SetBuilder(bool utf8, QString where)
        : m_utf8(utf8)
        , m_where(std::move(where))
    { }

    TargetFileStatus status() const { return m_status; }
    TargetSet set() const { return m_set; }

    // The columns a row's cells are wanted from: before the header, the columns the 向き
    // column may be found in.
    bool wants(int column) const
    {
        if (column < kColumns)
            return true;
        return m_headerSeen ? column == m_directionColumn : column < kDirectionSearch;
    }

    // One row of the file: the line it starts on and its first kColumns cells, undecoded.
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
            return true;
        }
        const int item = itemNamed(cells[0]);
        if (item < 0) {
            return fail(
                TargetFileStatus::Code::UnknownItem, targetUnknownItemMessage(m_where, line, cells[0]), line);
        }
        if (m_lineOf[item] != 0) {
            return fail(TargetFileStatus::Code::DuplicateItem,
                targetDuplicateItemMessage(m_where, line, cells[0], m_lineOf[item]), line);
        }
        for (int c = 1; c < kColumns; ++c) {
            if (cells[c].size() > kLongestCell) {
                return fail(TargetFileStatus::Code::BadValue,
                    targetBadValueMessage(
                        m_where, line, cellTooLongReason(itemName(item), headerCells()[c], kLongestCell)),
                    line);
            }
        }
        ItemTargets targets{ cells[1], cells[2], cells[3], defaultDirection(item) };
        if (const QString word = cells.value(m_directionColumn); !word.isEmpty()) {
            const std::optional<ItemDirection> direction = directionNamed(word);
            // Only an item of a set's own may be better higher.
            if (!direction || *direction == ItemDirection::HigherIsBetter) {
                return fail(
                    TargetFileStatus::Code::BadValue, targetBadDirectionMessage(m_where, line, word), line);
            }
            targets.direction = *direction;
        }
        if (const std::optional<TargetProblem> problem = itemProblem(targets, item)) {
            return fail(TargetFileStatus::Code::BadValue,
                targetBadValueMessage(m_where, line, problem->message()), line);
        }
        m_set.items[item] = targets;
        m_lineOf[item] = line;
        return true;
    }

    // After the last row: the header and every item are there.
    bool finish()
    {
        if (!m_headerSeen)
            return failHeader(1);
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
    static int itemNamed(const QString &name)
    {
        for (int i = 0; i < kItemCount; ++i) {
            if (itemName(i) == name)
                return i;
        }
        return -1;
    }

    bool failHeader(int line)
    {
        return fail(TargetFileStatus::Code::BadHeader,
            targetBadHeaderMessage(m_where, line, headerCells().join(QLatin1Char(','))), line);
    }

    bool fail(TargetFileStatus::Code code, const QString &message, int line = 0)
    {
        m_status = failed(code, message, line);
        return false;
    }

    bool m_utf8;
    QString m_where;
    bool m_headerSeen = false;
    int m_directionColumn = -1; // none
    std::array<int, kItemCount> m_lineOf{};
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
    if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS)
        return false;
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
    // The 向き column only where a direction differs from its item's, so that the file of a
    // set with the usual directions reads as it always has.
    const bool directions = set.hasOwnDirections();
    addRow(directions ? headerCells() << directionHeading() : headerCells());
    for (int r = 1; r <= kItemCount; ++r) {
        const int item = itemInRow(r);
        const ItemTargets &t = set.items[item];
        // UTF-8 cannot hold a lone surrogate; writing U+FFFD instead would change the text.
        if (!t.goal.isValidUtf16() || !t.intervention.isValidUtf16() || !t.lower.isValidUtf16())
            return std::nullopt;
        QStringList cells{ itemName(item), t.goal, t.intervention, t.lower };
        if (directions)
            cells.append(directionWord(t.direction));
        addRow(cells);
    }
    return bytes;
}

TargetFileRead readTargetFile(QByteArrayView bytes, const QString &name)
{
    return parse(bytes, name, targetFileName());
}

QString targetSetNameOf(const QString &path)
{
    const QString fileName = QFileInfo(path).fileName();
    return fileName.endsWith(kSuffix) ? fileName.chopped(kSuffix.size()) : fileName;
}

TargetFileRead loadTargetFile(const QString &path)
{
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
    const QString data = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    return data.isEmpty() ? QString() : data + QStringLiteral("/targets");
}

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
    const QStringList files = QDir(folder).entryList(
        { QStringLiteral("*") + kSuffix }, QDir::Files | QDir::Hidden | QDir::CaseSensitive);
    for (const QString &file : files) {
        const QString name = targetSetNameOf(file);
        if (file.endsWith(kSuffix) && userSetNameProblem(name).isEmpty())
            names.append(name);
    }
    names.sort();
    return names;
}

TargetFileRead loadTargetSet(const QString &name)
{
    if (std::optional<TargetSet> set = builtInSet(name))
        return { std::move(set), {} };
    const QString problem = userSetNameProblem(name);
    if (!problem.isEmpty())
        return { std::nullopt, failed(TargetFileStatus::Code::BadName, problem) };
    const QString path = userTargetPath(name);
    if (userTargetFolder().isEmpty() || !QFileInfo::exists(path))
        return { std::nullopt, failed(TargetFileStatus::Code::NotFound, noSuchTargetSetMessage(name)) };
    return loadTargetFile(path);
}

TargetFileStatus saveUserTargetSet(const TargetSet &set)
{
    if (const std::optional<TargetFileStatus> refusal = userNameRefusal(set.name))
        return *refusal;
    const QString folder = userTargetFolder();
    if (!QDir().mkpath(folder)) {
        return failed(TargetFileStatus::Code::WriteFailed,
            targetFolderNotMadeMessage(QDir::toNativeSeparators(folder)));
    }
    return saveTargetFile(userTargetPath(set.name), set);
}

TargetFileStatus renameUserTargetSet(const QString &from, const QString &to)
{
    if (isBuiltInSetName(from))
        return builtInRefusal(from);
    if (const std::optional<TargetFileStatus> refusal = userNameRefusal(to))
        return *refusal;
    const QString source = userTargetPath(from);
    if (!userSetNameProblem(from).isEmpty() || !QFileInfo::exists(source))
        return failed(TargetFileStatus::Code::NotFound, noSuchTargetSetMessage(from));
    if (from == to)
        return {};
    const QString target = userTargetPath(to);
    if (QFileInfo::exists(target))
        return failed(TargetFileStatus::Code::NameTaken, targetSetTakenMessage(to));
    if (!renameWithoutReplacing(source, target)) {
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
