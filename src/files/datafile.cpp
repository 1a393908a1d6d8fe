#include "datafile.h"

#include "app/appinfo.h"
#include "files/cp932.h"
#include "files/filereader.h"
#include "files/filewriter.h"
#include "files/messages.h"
#include "files/textencoding.h"
#include "items/numbertext.h"

#include <QDir>
#include <QIODevice>
#include <QStringDecoder>

#include <algorithm>
#include <array>

namespace velmorquin {

namespace {

const QString kGraphCountHeader = QStringLiteral("[グラフの数 0:1つ 1:2つ]");
const QString kTitleHeader = QStringLiteral("[グラフタイトル]");
const QString kLegend1Header = QStringLiteral("[凡例1]");
const QString kLegend2Header = QStringLiteral("[凡例2]");
const QString kValueLabelHeader = QStringLiteral("[数値ラベルの表示(True)・非表示(False)]");
const QString kItemLabelHeader = QStringLiteral("[項目ラベルの表示(True)・非表示(False)]");
const QString kTrue = QStringLiteral("True");
const QString kFalse = QStringLiteral("False");

constexpr char16_t kBlank = u' ';
constexpr char16_t kQuote = u'"';
constexpr char16_t kComma = u',';

DataFileStatus failure(DataFileStatus::Code code)
{
    DataFileStatus status;
    status.code = code;
    return status;
}

// Collects the file's lines, each ended with CR LF.
class Writer
{
public:
    // A line that the program itself makes up; it is always code page 932.
    void fixed(const QString &text)
    {
        const cp932::Encoded encoded = cp932::encode(text);
        Q_ASSERT(encoded.bytes);
        m_bytes += *encoded.bytes;
        m_bytes += "\r\n";
    }

    // A box's text for a whole-line read (`fieldRead` false) or a field read. A field
    // value that the field read would change is put in quotes; one that holds a quote
    // as well cannot be written so that it reads back.
    bool box(QString text, DataFileBox box, bool fieldRead)
    {
        if (text.contains(u'\r') || text.contains(u'\n'))
            return fail(DataFileStatus::Code::LineBreak, box);
        if (fieldRead
            && (text.contains(kComma) || text.startsWith(kQuote) || text.startsWith(kBlank)
                || text.endsWith(kBlank))) {
            if (text.startsWith(kQuote))
                return fail(DataFileStatus::Code::QuoteAtStart, box);
            if (text.contains(kQuote))
                return fail(text.contains(kComma) ? DataFileStatus::Code::QuoteWithComma
                                                  : DataFileStatus::Code::QuoteWithBlank,
                    box);
            text = kQuote + text + kQuote;
        }
        const cp932::Encoded encoded = cp932::encode(text);
        if (!encoded.bytes) {
            fail(DataFileStatus::Code::CannotEncode, box);
            m_status.character = encoded.failCharacter;
            return false;
        }
        m_bytes += *encoded.bytes;
        m_bytes += "\r\n";
        return true;
    }

    QByteArray bytes() const { return m_bytes; }
    DataFileStatus status() const { return m_status; }

private:
    bool fail(DataFileStatus::Code code, DataFileBox box)
    {
        m_status.code = code;
        m_status.box = box;
        return false;
    }

    QByteArray m_bytes;
    DataFileStatus m_status;
};

// The two kinds of read over the file's bytes. A line ends at CR LF, at LF alone or at
// CR alone; the last line may lack its line end. A line is decoded when a read first
// takes text from it, so discarded lines and bytes past the last value are never
// examined. The encoding is chosen once, for the whole file.
class Reader
{
public:
    explicit Reader(QByteArrayView bytes)
        : m_bytes(bytes)
        , m_utf8(isUtf8File(bytes))
    {
        if (m_bytes.startsWith(kUtf8Bom))
            m_next = kUtf8Bom.size();
    }

    DataFileStatus status() const { return m_status; }
    // The line that the last value read came from.
    int lineNumber() const { return m_lineNumber; }

    // Passes over the rest of the current line, or the next line, whatever its bytes.
    bool skipLine()
    {
        if (m_inLine) {
            m_inLine = false;
            return true;
        }
        qsizetype end = 0;
        if (!findLine(end))
            return false;
        m_next = afterLineEnd(end);
        ++m_lineNumber;
        return true;
    }

    // The rest of the current line, without its line end; nothing is trimmed.
    std::optional<QString> wholeLine()
    {
        if (!enterLine())
            return std::nullopt;
        const QString text = m_line.mid(m_column);
        m_inLine = false;
        return text;
    }

    // One value: blanks before it skipped; in quotes, the text up to the next quote on
    // the line; else up to a comma or the line end, blanks at its end dropped. A comma
    // leaves the rest of its line to the next read; the line end is taken with the value.
    // After a closing quote, whatever stands before the next comma or the line end is
    // dropped. A quote that is not closed runs to the line end.
    std::optional<QString> field()
    {
        if (!enterLine())
            return std::nullopt;
        qsizetype i = m_column;
        while (i < m_line.size() && m_line[i] == kBlank)
            ++i;

        QString value;
        qsizetype end = -1; // where the value ends on the line
        if (i < m_line.size() && m_line[i] == kQuote) {
            const qsizetype close = m_line.indexOf(kQuote, i + 1);
            if (close < 0) {
                value = m_line.mid(i + 1);
            } else {
                value = m_line.mid(i + 1, close - i - 1);
                end = close + 1;
            }
        } else {
            const qsizetype comma = m_line.indexOf(kComma, i);
            value = comma < 0 ? m_line.mid(i) : m_line.mid(i, comma - i);
            while (value.endsWith(kBlank))
                value.chop(1);
            end = comma;
        }

        const qsizetype comma = end < 0 ? -1 : m_line.indexOf(kComma, end);
        if (comma < 0)
            m_inLine = false;
        else
            m_column = comma + 1;
        return value;
    }

private:
    // Finds where the next line's text ends; Truncated when there is no next line.
    bool findLine(qsizetype &end)
    {
        if (m_next >= m_bytes.size()) {
            m_status = failure(DataFileStatus::Code::Truncated);
            m_status.line = m_lineNumber + 1;
            return false;
        }
        end = m_next;
        while (end < m_bytes.size() && m_bytes[end] != '\r' && m_bytes[end] != '\n')
            ++end;
        return true;
    }

    qsizetype afterLineEnd(qsizetype end) const
    {
        if (end < m_bytes.size() && m_bytes[end] == '\r')
            ++end;
        if (end < m_bytes.size() && m_bytes[end] == '\n')
            ++end;
        return end;
    }

    bool enterLine()
    {
        if (m_inLine)
            return true;
        const int lineNumber = m_lineNumber + 1;
        qsizetype end = 0;
        if (!findLine(end))
            return false;
        // CR and LF never occur inside a code page 932 or UTF-8 character, so both
        // encodings split into lines at the same bytes.
        const QByteArrayView lineBytes = m_bytes.sliced(m_next, end - m_next);
        const std::optional<QString> text = decodeFileText(lineBytes, m_utf8);
        if (!text) {
            m_status = failure(DataFileStatus::Code::InvalidBytes);
            m_status.line = lineNumber;
            return false;
        }
        m_next = afterLineEnd(end);
        m_lineNumber = lineNumber;
        m_line = *text;
        m_column = 0;
        m_inLine = true;
        return true;
    }

    QByteArrayView m_bytes;
    bool m_utf8 = false;
    qsizetype m_next = 0; // first byte of the next line not yet entered
    int m_lineNumber = 0;
    QString m_line;
    qsizetype m_column = 0;
    bool m_inLine = false;
    DataFileStatus m_status;
};

QString itemName(int item)
{
    QString header = itemHeader(item);
    return header.mid(1, header.size() - 2);
}

// The reader's or writer's sentence, where the data file says the same; a data file
// too large and a write that failed have sentences of their own.
QString fileSentence(const std::variant<std::monostate, ReadResult, WriteResult> &file)
{
    if (const auto *read = std::get_if<ReadResult>(&file))
        return read->sentence();
    if (const auto *written = std::get_if<WriteResult>(&file))
        return written->sentence();
    return QString();
}

QString characterText(char32_t c)
{
    if (QChar::isSurrogate(c))
        return QStringLiteral("U+%1").arg(uint(c), 4, 16, QLatin1Char('0')).toUpper();
    return QString::fromUcs4(&c, 1);
}

} // namespace

QString boxName(DataFileBox box)
{
    switch (box.field) {
    case DataFileField::Title:
        return titleBoxName();
    case DataFileField::Legend1:
        return legendBoxName(1);
    case DataFileField::Legend2:
        return legendBoxName(2);
    case DataFileField::Value1:
        return valueBoxName(1, itemName(box.item));
    case DataFileField::Value2:
        return valueBoxName(2, itemName(box.item));
    case DataFileField::None:
        break;
    }
    return QString();
}

QString DataFileStatus::message() const
{
    switch (code) {
    case Code::Ok:
        return QString();
    case Code::OpenFailed:
    case Code::ReadFailed:
    case Code::NotRegular:
    case Code::WriteRefused:
    case Code::WriteIncomplete:
        return fileSentence(file);
    case Code::WriteFailed:
        return dataFileNotWrittenMessage(fileName);
    case Code::Truncated:
        return dataFileTruncatedMessage(line);
    case Code::InvalidBytes:
        return dataFileInvalidBytesMessage(line);
    case Code::CannotEncode:
        return cannotEncodeMessage(boxName(box), characterText(character));
    case Code::LineBreak:
        return lineBreakMessage(boxName(box));
    case Code::QuoteAtStart:
        return quoteAtStartMessage(boxName(box));
    case Code::QuoteWithComma:
        return quoteWithCommaMessage(boxName(box));
    case Code::QuoteWithBlank:
        return quoteWithBlankMessage(boxName(box));
    case Code::TooLarge:
        return dataFileTooLargeMessage(fileName);
    case Code::TextTooLong:
        return dataFileTextTooLongMessage(line);
    case Code::MarkedNotUtf8:
        return markedNotUtf8Message(fileName);
    }
    return QString();
}

QString DataFileStatus::lineText() const
{
    return detail.isEmpty() ? message() : message() + QLatin1Char(' ') + detail;
}

std::optional<DataFileBox> firstEmptyValue(const DataFileContent &content)
{
    const DataSetSlot &graph1 = content.dataSets[0];
    const DataSetSlot &graph2 = content.dataSets[1];
    for (int i = 1; i < kItemCount; ++i) {
        if (graph1.values[i].isEmpty())
            return DataFileBox{ DataFileField::Value1, i };
    }
    if (graph2.on) {
        for (int i = 1; i < kItemCount; ++i) {
            if (graph2.values[i].isEmpty())
                return DataFileBox{ DataFileField::Value2, i };
        }
    }
    return std::nullopt;
}

DataFileBytes encodeDataFile(const DataFileContent &content)
{
    const DataSetSlot &graph1 = content.dataSets[0];
    const DataSetSlot &graph2 = content.dataSets[1];
    Writer w;
    const auto done = [&w]() {
        return DataFileBytes{ w.status().ok() ? w.bytes() : QByteArray(), w.status() };
    };

    w.fixed(QStringLiteral("#  ") + applicationTitle() + QStringLiteral("用データ  #"));
    w.fixed(QString());
    w.fixed(kGraphCountHeader);
    w.fixed(printForm(graph2.on ? 1 : 0));
    w.fixed(kTitleHeader);
    if (!w.box(content.title, { DataFileField::Title }, false))
        return done();
    w.fixed(kLegend1Header);
    if (!w.box(graph1.legend, { DataFileField::Legend1 }, false))
        return done();
    w.fixed(kValueLabelHeader);
    w.fixed(content.valueLabels ? kTrue : kFalse);
    w.fixed(kItemLabelHeader);
    w.fixed(content.itemLabels ? kTrue : kFalse);
    for (int i = 0; i < kItemCount; ++i) {
        w.fixed(itemHeader(i));
        if (!w.box(graph1.values[i], { DataFileField::Value1, i }, true))
            return done();
    }
    if (graph2.on) {
        w.fixed(kLegend2Header);
        if (!w.box(graph2.legend, { DataFileField::Legend2 }, false))
            return done();
        for (int i = 0; i < kItemCount; ++i) {
            w.fixed(itemHeader(i));
            if (!w.box(graph2.values[i], { DataFileField::Value2, i }, true))
                return done();
        }
    }
    w.fixed(QString());
    w.fixed(QStringLiteral("#  End of ") + applicationTitle() + QStringLiteral(" Data  #"));
    return done();
}

DataFileStatus writeDataFile(QIODevice &device, const DataFileContent &content)
{
    const DataFileBytes file = encodeDataFile(content);
    if (!file.status.ok())
        return file.status;

    qsizetype written = 0;
    while (written < file.bytes.size()) {
        const qint64 n = device.write(file.bytes.constData() + written, file.bytes.size() - written);
        if (n <= 0) {
            DataFileStatus status = failure(DataFileStatus::Code::WriteFailed);
            status.detail = device.errorString();
            return status;
        }
        written += qsizetype(n);
    }
    return DataFileStatus();
}

DataFileStatus saveDataFile(const QString &path, const DataFileContent &content)
{
    // Refuse a box before the target is even looked at.
    const DataFileBytes file = encodeDataFile(content);
    if (!file.status.ok())
        return file.status;

    const WriteResult written = writeFile(path, file.bytes);
    if (written.ok())
        return DataFileStatus();
    DataFileStatus status;
    switch (written.failure) {
    case WriteResult::Failure::Refused:
        status.code = DataFileStatus::Code::WriteRefused;
        break;
    case WriteResult::Failure::Incomplete:
        status.code = DataFileStatus::Code::WriteIncomplete;
        break;
    default:
        status.code = DataFileStatus::Code::WriteFailed;
        break;
    }
    status.fileName = QDir::toNativeSeparators(path);
    status.detail = written.reason;
    status.file = written;
    return status;
}

namespace {

// The values of the file, each below its header line, which is read and passed over. A
// text longer than the caller takes ends the read as a missing line would.
class ValueReader
{
public:
    ValueReader(QByteArrayView bytes, qsizetype longestText)
        : m_reader(bytes)
        , m_longestText(longestText)
    { }

    Reader &reader() { return m_reader; }
    DataFileStatus status() const { return m_tooLong.ok() ? m_reader.status() : m_tooLong; }

    // `isText` false for the two option lines, which are only compared, never shown,
    // so that any length will do.
    bool line(QString &target, bool isText = true)
    {
        return m_reader.skipLine() && take(m_reader.wholeLine(), target, isText);
    }
    bool field(QString &target) { return m_reader.skipLine() && take(m_reader.field(), target, true); }

private:
    bool take(const std::optional<QString> &text, QString &target, bool isText)
    {
        if (!text)
            return false;
        if (isText && m_longestText >= 0 && text->size() > m_longestText) {
            m_tooLong.code = DataFileStatus::Code::TextTooLong;
            m_tooLong.line = m_reader.lineNumber();
            return false;
        }
        target = *text;
        return true;
    }

    Reader m_reader;
    qsizetype m_longestText;
    DataFileStatus m_tooLong;
};

} // namespace

DataFileRead readDataFile(QByteArrayView bytes, qsizetype longestText)
{
    // Saved in code page 932 by a program that put the mark in front anyway: said as
    // such, rather than as an unreadable character on the first line with Japanese.
    if (bytes.startsWith(kUtf8Bom)) {
        const QByteArrayView rest = bytes.sliced(kUtf8Bom.size());
        if (!isValidUtf8(rest) && cp932::decode(rest))
            return { std::nullopt, failure(DataFileStatus::Code::MarkedNotUtf8) };
    }
    ValueReader v(bytes, longestText);
    Reader &r = v.reader();
    DataFileContent c;
    DataSetSlot &graph1 = c.dataSets[0];
    DataSetSlot &graph2 = c.dataSets[1];
    const auto stopped = [&v]() { return DataFileRead{ std::nullopt, v.status() }; };

    for (int i = 0; i < 3; ++i) {
        if (!r.skipLine())
            return stopped();
    }
    const std::optional<QString> graphCount = r.field();
    if (!graphCount)
        return stopped();
    graph2.on = *graphCount == QStringLiteral("1");

    QString valueLabels;
    QString itemLabels;
    if (!v.line(c.title) || !v.line(graph1.legend) || !v.line(valueLabels, false)
        || !v.line(itemLabels, false))
        return stopped();
    c.valueLabels = valueLabels == kTrue;
    c.itemLabels = itemLabels == kTrue;
    for (int i = 0; i < kItemCount; ++i) {
        if (!v.field(graph1.values[i]))
            return stopped();
    }
    if (graph2.on) {
        if (!v.line(graph2.legend))
            return stopped();
        for (int i = 0; i < kItemCount; ++i) {
            if (!v.field(graph2.values[i]))
                return stopped();
        }
    }
    return { c, DataFileStatus(), graph2.on };
}

DataFileRead loadDataFile(const QString &path, qsizetype longestText)
{
    const ReadResult file = readWholeFile(path);
    if (file.ok()) {
        DataFileRead read = readDataFile(file.bytes, longestText);
        if (read.status.code == DataFileStatus::Code::MarkedNotUtf8)
            read.status.fileName = QDir::toNativeSeparators(path);
        return read;
    }
    DataFileStatus status;
    switch (file.failure) {
    case ReadResult::Failure::OpenFailed:
        status.code = DataFileStatus::Code::OpenFailed;
        break;
    case ReadResult::Failure::NotRegular:
        status.code = DataFileStatus::Code::NotRegular;
        break;
    case ReadResult::Failure::TooLarge:
        status.code = DataFileStatus::Code::TooLarge;
        break;
    default:
        status.code = DataFileStatus::Code::ReadFailed;
        break;
    }
    status.fileName = QDir::toNativeSeparators(path);
    status.detail = file.reason;
    status.file = file;
    return { std::nullopt, status };
}

QString dataFileFilter()
{
    return QStringLiteral(
        "All Files(*.*)|*.*|Data Files(*.dat)|*.dat|Output Files(*.out)|*.out|Control FIles(*.ctl)|*.ctl");
}

} // namespace velmorquin
