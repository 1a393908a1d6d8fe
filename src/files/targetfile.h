#pragma once

#include "items/targetset.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <optional>

// The target file: one target set as CSV, so that a spreadsheet opens and saves it.
// docs/targets-format.md describes it. The user's own sets are such files, one per set,
// in the user's data folder; the built-in sets are never files.
namespace velmorquin {

struct TargetFileStatus
{
    enum class Code {
        Ok,
        ReadFailed, // the file could not be opened or read, or is no regular file
        InvalidBytes, // a cell used is not valid in the file's encoding
        BadQuotes, // a quote stands where the CSV rules allow none
        BadHeader, // the first row is not the header
        UnknownItem, // a row names no item
        DuplicateItem, // a second row for an item
        MissingItem, // no row for an item
        BadValue, // an item's values break a rule (TargetSet's validation)
        BadName, // the file's base name is no name a user's set may have
        NotFound, // no user set of that name
        BuiltIn, // a built-in set cannot be changed, renamed or removed
        NameTaken, // a rename to a name another set has
        CannotEncode, // a text holds a lone surrogate, which UTF-8 cannot hold
        WriteFailed, // the file could not be written, renamed or removed
    };

    Code code = Code::Ok;
    int line = 0; // 1-based line of the row, for the codes about a row
    QString message; // one Japanese sentence or two; empty when ok
    QString detail; // the system's reason, when there is one

    bool ok() const { return code == Code::Ok; }
    // The message, a line break and the reason: for a message box.
    QString boxText() const;
};

struct TargetFileRead
{
    std::optional<TargetSet> set; // set only when status.ok()
    TargetFileStatus status;
};

// The file's bytes: UTF-8 with a byte-order mark, CR LF line ends, the header row and one
// row per item in the order of the input view's rows. Nothing when a text cannot be held.
std::optional<QByteArray> encodeTargetFile(const TargetSet &set);

// Parses a whole file as the set `name`. The encoding is decided as for the data file.
TargetFileRead readTargetFile(QByteArrayView bytes, const QString &name);

// The set's name that a file at `path` holds: its file name less ".csv".
QString targetSetNameOf(const QString &path);

// Reads `path` through the bounded reader (files/filereader.h) and parses it; the set is
// named after the file, and a file whose name no user's set may have is refused.
TargetFileRead loadTargetFile(const QString &path);

// Checks the set and writes it to `path` through the program's file writer
// (files/filewriter.h), waiting for the disk before the file is replaced.
TargetFileStatus saveTargetFile(const QString &path, const TargetSet &set);

// The user's sets: "<name>.csv" in the folder "targets" of the user's data folder.
QString userTargetFolder();
QString userTargetPath(const QString &name);
// The names of the user's sets, sorted; files whose names no set may have are left out.
QStringList userTargetSetNames();
// A built-in set, or the user's set of that name.
TargetFileRead loadTargetSet(const QString &name);
// Writes the user's set, replacing the one of the same name; the folder is made when
// it is not there yet. A built-in set's name and a set that breaks a rule are refused.
TargetFileStatus saveUserTargetSet(const TargetSet &set);
// Gives the user's set `from` the name `to`, never over another set.
TargetFileStatus renameUserTargetSet(const QString &from, const QString &to);
TargetFileStatus removeUserTargetSet(const QString &name);

} // namespace velmorquin
