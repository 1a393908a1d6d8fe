#pragma once

#include "files/filereader.h"
#include "files/filewriter.h"
#include "items/herdinputs.h"
#include "items/itemtable.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <array>
#include <optional>
#include <variant>

class QIODevice;

// The herd-average data file: the texts of the input view except the targets, written in
// code page 932 with CR LF line ends, read as UTF-8 too when a UTF-8 editor saved it.
// docs/datafile-format.md describes it line by line.
namespace velmorquin {

// The file holds exactly a herd's inputs.
using DataFileContent = HerdInputs;

// A box of the input view that the data file holds.
enum class DataFileField { None, Title, Legend1, Legend2, Value1, Value2 };

struct DataFileBox
{
    DataFileField field = DataFileField::None;
    int item = -1; // for Value1 and Value2

    friend bool operator==(const DataFileBox &, const DataFileBox &) = default;
};

// The box as the user knows it: "タイトル", "グラフ1の説明", "グラフ2の「平均乾乳日数」", ...
QString boxName(DataFileBox box);

struct DataFileStatus
{
    enum class Code {
        Ok,
        OpenFailed, // the file could not be opened or created
        ReadFailed, // the file opened but could not be read
        WriteFailed, // the device or file took less than everything
        Truncated, // the bytes end before the last value the reader needs
        InvalidBytes, // a line whose text is used is not valid in the file's encoding
        CannotEncode, // a text holds a character code page 932 cannot hold
        LineBreak, // a text holds a line break, which would split its line
        // A field value with a double quote that cannot be written so that it reads back:
        QuoteAtStart, // it begins with the quote, which the reader takes as quoting
        QuoteWithComma, // it needs quotes for its comma, and holds a quote already
        QuoteWithBlank, // it needs quotes for a blank at its start or end, likewise
        NotRegular, // a folder, a FIFO or a device was given to load
        TooLarge, // the file is larger than any data file could be
        WriteRefused, // the target is of a kind that is never written, or may not be written
        WriteIncomplete, // an in-place write failed part-way: the file may be cut off
        TextTooLong, // a text on `line` is longer than the caller takes
        MarkedNotUtf8, // it starts with the UTF-8 byte-order mark, but is code page 932
    };

    Code code = Code::Ok;
    DataFileBox box; // CannotEncode, LineBreak and the three quote codes
    char32_t character = 0; // CannotEncode
    int line = 0; // Truncated, InvalidBytes, TextTooLong: 1-based line
    QString fileName; // the file opened, read or written (empty for a bare device)
    QString detail; // the system's reason, when there is one
    // When the file itself could not be read or written, the reader's or writer's own
    // result; for OpenFailed, ReadFailed, NotRegular, WriteRefused and WriteIncomplete
    // its sentence is this status's message.
    std::variant<std::monostate, ReadResult, WriteResult> file;

    bool ok() const { return code == Code::Ok; }
    // A one-line Japanese text for a message box; empty when ok().
    QString message() const;
    // The message, a blank and the system's reason where there is one: for one line on
    // standard error.
    QString lineText() const;
};

struct DataFileRead
{
    std::optional<DataFileContent> content; // set only when status.ok()
    DataFileStatus status;
    // Set when graph 2's legend and values were taken from the file. When it is false
    // they are empty and must leave the graph 2 boxes as they are.
    bool graph2Read = false;
};

// The save command's check: the first empty herd average of items 1 to 7, then, with
// graph 2 on, the first empty graph 2 value of items 1 to 7. Item 0 may be empty and a
// blank counts as filled in.
std::optional<DataFileBox> firstEmptyValue(const DataFileContent &content);

// The exact bytes of the file, or the first box that cannot be written.
struct DataFileBytes
{
    QByteArray bytes;
    DataFileStatus status;
};
DataFileBytes encodeDataFile(const DataFileContent &content);

// Writes the file to an open device. A refused box is reported before anything is
// written; a short or failed write is reported as WriteFailed.
DataFileStatus writeDataFile(QIODevice &device, const DataFileContent &content);

// Writes `path` through the program's file writer (see files/filewriter.h), syncing
// before the file is replaced.
DataFileStatus saveDataFile(const QString &path, const DataFileContent &content);

// No limit on a box's text.
constexpr qsizetype kAnyTextLength = -1;

// Parses a whole file. Values are taken by position; headers, the banner and the end
// lines are never compared with anything, nor decoded. The encoding is isUtf8File()'s; a
// file with the byte-order mark whose bytes are code page 932 and not UTF-8 is refused
// as MarkedNotUtf8.
// A text longer than `longestText` characters is refused as TextTooLong, naming its line.
DataFileRead readDataFile(QByteArrayView bytes, qsizetype longestText = kAnyTextLength);

// Reads all of `path` through the bounded reader (files/filereader.h), then parses it.
DataFileRead loadDataFile(const QString &path, qsizetype longestText = kAnyTextLength);

// The file dialogs' filter list; entry 1, all files, is preselected.
QString dataFileFilter();

} // namespace velmorquin
