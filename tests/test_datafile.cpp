/*
 * Checks the data file reader and writer against stored sample files, against each other and
 * against deliberately damaged input. Slots ending in _data fill a table, and their namesakes run
 * once per row, fetching the columns by name. Many load cases take a stored sample, replace lines
 * by number and compare the parsed content, while the refusal cases take good content and spoil a
 * single box. The layout behind those numbers is 30 lines for one graph and 48 for two, with the
 * texts on even lines and their headers on the odd lines before them. The device and file cases at
 * the end confirm that failed writes and opens are reported with the right code.
 */
#include "files/cp932.h"
#include "files/datafile.h"
#include "support/datafiles.h"
#include "support/failingdevice.h"
#include "testconfig.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace velmorquin;

// Qt Test keeps table cells in QVariant, so a type used with addColumn and QFETCH has to be known
// to the meta-type system. The macro specialises a template in the global namespace, so it stands
// outside velmorquin and names the types in full.
Q_DECLARE_METATYPE(velmorquin::DataFileContent)
Q_DECLARE_METATYPE(velmorquin::DataFileStatus::Code)
Q_DECLARE_METATYPE(velmorquin::DataFileField)

namespace {

QByteArray cp(const QString &text)
{
    // The encoded bytes are dereferenced without a check, so pass only text that code page 932 can
    // hold.
    return *cp932::encode(text).bytes;
}

// What datafile-graph2.dat holds.
DataFileContent graph2Content()
{
    // Tied to the stored file: fixtures() compares this content with it in both directions, so a
    // change here needs the same change in the file.
    DataFileContent c;
    c.dataSets[1].on = true;
    // 髙, ① and ㈱ are in code page 932 but not in JIS X 0208, so a codec limited to that set would
    // fail here.
    c.title = QStringLiteral("髙橋牧場㈱ ①号舎");
    c.dataSets[0].legend = QStringLiteral("2023年 ～ 3月");
    c.dataSets[1].legend = QStringLiteral("2024年 ￢比較");
    c.valueLabels = false;
    // Covers texts that are easy to damage: an empty item 0, a comma and a leading blank, which
    // the reader would cut or strip without quotes, half-width katakana, and － and ∥, whose
    // Unicode values differ between the Windows and JIS mappings.
    c.dataSets[0].values = { QString(), QStringLiteral("158"), QStringLiteral("1,5"), QStringLiteral(" 7"),
        QStringLiteral("ｶﾀｶﾅ"), QStringLiteral("－12"), QStringLiteral("∥"), QStringLiteral("81") };
    c.dataSets[1].values
        = { QStringLiteral("14.5"), QStringLiteral("170"), QStringLiteral("62"), QStringLiteral("401"),
              QStringLiteral("25"), QStringLiteral("120"), QStringLiteral("2.1"), QStringLiteral("90日") };
    return c;
}

// The same content with graph 2 switched off as the reader leaves it.
DataFileContent withoutGraph2(DataFileContent c)
{
    // Works on a copy, so the caller's content keeps its graph 2. The reader hands back empty
    // graph 2 texts when the graph is off, so the texts have to go along with the flag.
    c.dataSets[1].on = false;
    c.dataSets[1].legend.clear();
    c.dataSets[1].values = {};
    return c;
}

// A good read of `expected`; the graph 2 texts count as read exactly when graph 2 is on.
void compareRead(const DataFileRead &read, const DataFileContent &expected)
{
    // Guards the dereference two lines below. A failed check normally returns from this helper
    // alone: the failure is recorded but the calling test runs on, so nothing after the call
    // should depend on its success.
    QVERIFY(read.content);
    QCOMPARE(read.graph2Read, expected.dataSets[1].on);
    QCOMPARE(*read.content, expected);
}

} // namespace

// Qt Test runs the private slots as tests in the order declared here, and pairs a test with its
// table purely by name: fixtures() gets its rows from fixtures_data(). Renaming one half of a pair
// leaves the other without its rows.
class TestDataFile : public QObject
{
    Q_OBJECT

private slots:
    void fixtures_data();
    void fixtures();
    void roundTrip_data();
    void roundTrip();
    void load_data();
    void load();
    void loadFails_data();
    void loadFails();
    void inputMethodCharacters();
    void writeRefusals_data();
    void writeRefusals();
    void saveCheck_data();
    void saveCheck();
    void failingDevice_data();
    void failingDevice();
    void files();
};

void TestDataFile::fixtures_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<DataFileContent>("content");
    QTest::addColumn<int>("lineCount");
    QTest::addColumn<QByteArray>("graphCount");

    QTest::newRow("start-up") << fixture("datafile-startup.dat") << startupInputs() << 30
                              << QByteArray(" 0 ");
    QTest::newRow("graph 2") << fixture("datafile-graph2.dat") << graph2Content() << 48 << QByteArray(" 1 ");
}

void TestDataFile::fixtures()
{
    QFETCH(QByteArray, file);
    QFETCH(DataFileContent, content);
    QFETCH(int, lineCount);
    QFETCH(QByteArray, graphCount);

    QCOMPARE(linesOf(file).size(), lineCount);
    QCOMPARE(linesOf(file)[3], graphCount);

    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    // Writing and reading are each held against the stored bytes. A round trip alone would still
    // pass if writer and reader shared the same mistake.
    QVERIFY(writeDataFile(buffer, content).ok());
    QCOMPARE(buffer.data(), file);

    const DataFileRead read = readDataFile(file);
    QVERIFY(read.status.ok());
    compareRead(read, content);
}

void TestDataFile::roundTrip_data()
{
    QTest::addColumn<DataFileContent>("content");

    QTest::newRow("start-up") << startupInputs();
    QTest::newRow("graph 2") << graph2Content();

    DataFileContent c = startupInputs();
    // ～, ∥, － and ￢ are the characters Windows assigns to their codes. Coming back as the JIS
    // counterparts, such as 〜 for ～, would fail the comparison even though they look alike.
    c.title = QStringLiteral("～∥－￢①髙㈱");
    c.dataSets[0].legend = QStringLiteral("ﾃﾞｰﾀ ｶﾀｶﾅ");
    c.dataSets[0].values[3] = QStringLiteral("①㈱髙");
    c.dataSets[0].values[4] = QStringLiteral("－24～");
    QTest::newRow("windows characters") << c;

    c = startupInputs();
    c.title = QStringLiteral("a,b");
    // An unquoted comma ends a value when it is read, so the writer has to put quotes around these
    // three. The title takes up its whole line and needs none.
    c.dataSets[0].values[1] = QStringLiteral("1,5");
    c.dataSets[0].values[2] = QStringLiteral(",");
    c.dataSets[0].values[3] = QStringLiteral("60,");
    QTest::newRow("commas") << c;

    c = startupInputs();
    c.title = QStringLiteral("\"年間\"");
    c.dataSets[0].legend = QStringLiteral("\"");
    // A quote inside or at the end of a value is plain text as long as the value itself is not
    // quoted. At the start it would open a quoted text, which is why writeRefusals_data() has that
    // case instead.
    c.dataSets[0].values[2] = QStringLiteral("6\"0");
    c.dataSets[0].values[3] = QStringLiteral("380\"");
    QTest::newRow("quotes") << c;

    c = startupInputs();
    c.title = QStringLiteral("  年間  ");
    c.dataSets[0].legend = QStringLiteral(" ");
    // The reader strips blanks around an unquoted value, so a value that begins or ends with one
    // survives only in quotes. Title and legend are read whole and keep theirs anyway.
    c.dataSets[0].values[1] = QStringLiteral(" ");
    c.dataSets[0].values[2] = QStringLiteral("  60");
    c.dataSets[0].values[3] = QStringLiteral("380  ");
    c.dataSets[0].values[4] = QStringLiteral(" 2 4 ");
    QTest::newRow("blanks") << c;

    c = startupInputs();
    // Other white space than the blank has to come back too, and so do the backslash and the
    // tilde, which are sometimes shown or mapped as a yen sign and an overline in Japanese
    // encodings.
    c.dataSets[0].values[1] = QStringLiteral("\t160");
    c.dataSets[0].values[2] = QStringLiteral("\u300060");
    c.dataSets[0].values[3] = QStringLiteral("\\~");
    QTest::newRow("tab, ideographic space, ascii") << c;

    c = startupInputs();
    c.dataSets[0].values[0].clear();
    c.valueLabels = false;
    c.itemLabels = false;
    QTest::newRow("empty item 0, labels off") << c;

    c = graph2Content();
    c.dataSets[1].legend = QStringLiteral(" ,\"");
    c.dataSets[1].values = { QString(), QStringLiteral(" "), QStringLiteral("1,5"), QStringLiteral("a\"b"),
        QStringLiteral(" x "), QStringLiteral("ｶﾅ"), QStringLiteral("∥"), QStringLiteral("8 0") };
    QTest::newRow("graph 2 values") << c;

    c = graph2Content();
    // The graph 2 texts stay set here, yet the file must shrink to 30 lines and roundTrip()
    // expects them back empty.
    c.dataSets[1].on = false;
    QTest::newRow("graph 2 off") << c;

    c = startupInputs();
    c.title = QStringLiteral("\u0080\uf8f0\uf8f1\uf8f2\uf8f3");
    // ÷ is 81 80 and □ is 81 A0, so 80 and A0 appear here as trail bytes, while the title uses the
    // same values as single bytes. The decoder must tell them apart by position.
    c.dataSets[0].legend = QStringLiteral("÷□");
    c.dataSets[0].values[1] = QStringLiteral("1\uf8f06");
    QTest::newRow("single bytes 80, A0, FD-FF and their trail-byte twins") << c;

    QTest::newRow("all empty") << DataFileContent();
}

void TestDataFile::roundTrip()
{
    QFETCH(DataFileContent, content);

    const DataFileBytes file = encodeDataFile(content);
    QVERIFY(file.status.ok());
    // Checks the length before reading back, because the reader ignores what follows the last
    // value and would not notice extra lines.
    QCOMPARE(linesOf(file.bytes).size(), content.dataSets[1].on ? 48 : 30);
    const DataFileRead read = readDataFile(file.bytes);
    QVERIFY(read.status.ok());
    compareRead(read, content.dataSets[1].on ? content : withoutGraph2(content));
}

void TestDataFile::load_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<DataFileContent>("content");

    const DataFileContent startup = startupInputs();
    const DataFileContent graph2 = graph2Content();

    QList<QByteArray> lines = linesOf(fixture("datafile-graph2.dat"));
    for (int n :
        { 1, 3, 5, 7, 9, 11, 13, 15, 17, 19, 21, 23, 25, 27, 29, 31, 33, 35, 37, 39, 41, 43, 45, 48 })
        lines[n - 1] = "[x]";
    lines[1] = "not empty";
    QTest::newRow("changed headers") << joined(lines) << graph2;

    // The count is read like a value, without surrounding blanks and quotes, and then has to be
    // exactly 1.
    QTest::newRow("graph count 1 bare") << withLine(fixture("datafile-graph2.dat"), 4, "1") << graph2;
    QTest::newRow("graph count quoted") << withLine(fixture("datafile-graph2.dat"), 4, " \"1\"") << graph2;
    // Any other count turns graph 2 off although its lines are still in the file. That includes
    // 1.0, which equals 1 as a number but not as text.
    QTest::newRow("graph count 2") << withLine(fixture("datafile-graph2.dat"), 4, " 2 ")
                                   << withoutGraph2(graph2);
    QTest::newRow("graph count True")
        << withLine(fixture("datafile-graph2.dat"), 4, "True") << withoutGraph2(graph2);
    QTest::newRow("graph count empty")
        << withLine(fixture("datafile-graph2.dat"), 4, "") << withoutGraph2(graph2);
    QTest::newRow("graph count 1.0") << withLine(fixture("datafile-graph2.dat"), 4, "1.0")
                                     << withoutGraph2(graph2);

    DataFileContent c = startup;
    // An option is on only for the exact text True. Lower case, or a blank on either side, reads
    // as off, unlike the graph count, where blanks do not matter.
    c.valueLabels = false;
    QTest::newRow("option true") << withLine(fixture("datafile-startup.dat"), 10, "true") << c;
    c = startup;
    c.itemLabels = false;
    QTest::newRow("option blank True") << withLine(fixture("datafile-startup.dat"), 12, " True") << c;
    QTest::newRow("option True blank") << withLine(fixture("datafile-startup.dat"), 12, "True ") << c;

    c = startup;
    // Blanks, comma and quotes all come back, since the title gets none of the treatment that
    // values do.
    c.title = QStringLiteral(" a, \"b\" ");
    QTest::newRow("title read whole") << withLine(fixture("datafile-startup.dat"), 6, cp(c.title)) << c;

    c = startup;
    c.dataSets[0].values[1] = QStringLiteral("1,5");
    QTest::newRow("quoted value") << withLine(fixture("datafile-startup.dat"), 16, "  \"1,5\"  ") << c;
    // The closing quote ends the value, so the 0 behind it is lost and 16 remains.
    c.dataSets[0].values[1] = QStringLiteral("16");
    QTest::newRow("text after quote dropped")
        << withLine(fixture("datafile-startup.dat"), 16, "\"16\"0") << c;
    // Without a closing quote the value runs to the end of the line, and the trailing blank counts
    // because it lies inside the quotes.
    c.dataSets[0].values[1] = QStringLiteral("16 ");
    QTest::newRow("unclosed quote") << withLine(fixture("datafile-startup.dat"), 16, "\"16 ") << c;
    c.dataSets[0].values[1].clear();
    QTest::newRow("one blank") << withLine(fixture("datafile-startup.dat"), 16, " ") << c;
    c.dataSets[0].values[1] = QStringLiteral("1 60");
    QTest::newRow("blanks around") << withLine(fixture("datafile-startup.dat"), 16, "  1 60  ") << c;

    // The rest after the comma is read as the next item's header, so every later value
    // comes one line early: each one is the header that follows it.
    c = startup;
    c.dataSets[0].values[1] = QStringLiteral("1");
    for (int i = 2; i < kItemCount; ++i)
        c.dataSets[0].values[i] = itemHeader(i);
    QTest::newRow("comma shifts") << withLine(fixture("datafile-startup.dat"), 16, "1,5") << c;

    QTest::newRow("LF line ends") << joined(linesOf(fixture("datafile-graph2.dat")), "\n") << graph2;
    QTest::newRow("CR line ends") << joined(linesOf(fixture("datafile-graph2.dat")), "\r") << graph2;
    QTest::newRow("no end lines") << firstLines(fixture("datafile-startup.dat"), 28) << startup;
    QByteArray file = firstLines(fixture("datafile-startup.dat"), 28);
    file.chop(2);
    QTest::newRow("last line end missing") << file << startup;
    // Discarded lines are never decoded: 85 40 is in no code page 932 table.
    lines = linesOf(fixture("datafile-graph2.dat"));
    for (int n : { 1, 2, 3, 5, 7, 9, 11, 13, 27, 29, 45 })
        lines[n - 1] = "#\x85\x40[\xff\x82]";
    QTest::newRow("undecodable banner and headers") << joined(lines) << graph2;

    // A file from a UTF-8 editor, with and without the byte-order mark.
    const auto asUtf8 = [](const QByteArray &file) { return cp932::decode(file)->toUtf8(); };
    // No mark announces the encoding here. The Japanese text does, because its characters take
    // three bytes in UTF-8.
    QTest::newRow("utf-8") << asUtf8(fixture("datafile-startup.dat")) << startup;
    QTest::newRow("utf-8 graph 2") << asUtf8(fixture("datafile-graph2.dat")) << graph2;
    QTest::newRow("utf-8 with byte-order mark")
        << "\xef\xbb\xbf" + asUtf8(fixture("datafile-graph2.dat")) << graph2;
    QTest::newRow("utf-8 LF line ends")
        << joined(linesOf(asUtf8(fixture("datafile-graph2.dat"))), "\n") << graph2;

    // ASCII alone is the same text in both encodings.
    lines = linesOf(fixture("datafile-startup.dat"));
    // Replaces the headers and the closing line of the one-graph file with ASCII, so that they
    // give no hint of the encoding.
    for (int n : { 1, 3, 5, 7, 9, 11, 13, 15, 17, 19, 21, 23, 25, 27, 30 })
        lines[n - 1] = "[ascii]";
    lines[5] = "Herd \\ ~A";
    c = startup;
    c.title = QStringLiteral("Herd \\ ~A");
    QTest::newRow("ascii only") << joined(lines) << c;
    QTest::newRow("ascii only with byte-order mark") << "\xef\xbb\xbf" + joined(lines) << c;
    // Bytes that pass as UTF-8 only as two-byte characters (here "ý") are as likely
    // half-width katakana; without a character of three bytes or more they are code page 932.
    lines[5] = "\xc3\xbd";
    c.title = QStringLiteral("ﾃｽ");
    QTest::newRow("half-width katakana that pass as utf-8") << joined(lines) << c;

    QTest::newRow("bad bytes past the values")
        << withLine(fixture("datafile-startup.dat"), 30, "\x80\xff") << startup;
}

void TestDataFile::load()
{
    QFETCH(QByteArray, file);
    QFETCH(DataFileContent, content);

    const DataFileRead read = readDataFile(file);
    QVERIFY2(read.status.ok(), qPrintable(read.status.message()));
    compareRead(read, content);
}

void TestDataFile::loadFails_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<DataFileStatus::Code>("code");
    QTest::addColumn<int>("line");

    using Code = DataFileStatus::Code;
    // A truncated file is reported with the number of the first line that is not there: 1 for no
    // lines, 21 after 20 lines.
    QTest::newRow("empty file") << QByteArray() << Code::Truncated << 1;
    QTest::newRow("ends after line 20")
        << firstLines(fixture("datafile-startup.dat"), 20) << Code::Truncated << 21;
    QTest::newRow("ends before last value")
        << firstLines(fixture("datafile-startup.dat"), 27) << Code::Truncated << 28;
    QTest::newRow("graph 2 ends early")
        << firstLines(fixture("datafile-graph2.dat"), 45) << Code::Truncated << 46;
    QTest::newRow("graph count 1 in a short file")
        << withLine(fixture("datafile-startup.dat"), 4, " 1 ") << Code::Truncated << 31;
    QTest::newRow("bad byte in title")
        << withLine(fixture("datafile-startup.dat"), 6, "\x85\x40") << Code::InvalidBytes << 6;
    // 82 starts a two-byte character and has no second byte, which makes the line invalid rather
    // than the value shorter.
    QTest::newRow("bad byte in a value")
        << withLine(fixture("datafile-startup.dat"), 18, "6\x82") << Code::InvalidBytes << 18;
    // E5 B9 are the first two of the three bytes of 年. As code page 932 they could pass as one
    // two-byte character, so the row shows that the mark settles the encoding and no second
    // attempt follows.
    QTest::newRow("bad utf-8 after a byte-order mark")
        << withLine("\xef\xbb\xbf" + cp932::decode(fixture("datafile-startup.dat"))->toUtf8(), 8, "\xe5\xb9")
        << Code::InvalidBytes << 8;
    QTest::newRow("lead byte before line end")
        << withLine(fixture("datafile-startup.dat"), 8, "\x82") << Code::InvalidBytes << 8;
    QByteArray file = firstLines(fixture("datafile-startup.dat"), 28);
    file.chop(2);
    QTest::newRow("lead byte at end") << file + "\x81" << Code::InvalidBytes << 28;
    // The encoding is chosen for the file as a whole. One UTF-8 line among code page 932 lines is
    // therefore an error on that line, not a reason to switch.
    QTest::newRow("utf-8 line in a code page 932 file")
        << withLine(fixture("datafile-startup.dat"), 6, QStringLiteral("年間管理情報").toUtf8())
        << Code::InvalidBytes << 6;
}

void TestDataFile::loadFails()
{
    QFETCH(QByteArray, file);
    QFETCH(DataFileStatus::Code, code);
    QFETCH(int, line);

    const DataFileRead read = readDataFile(file);
    QCOMPARE(read.status.code, code);
    QCOMPARE(read.status.line, line);
    // A failed read hands out no partial content, so a caller cannot show half a file by mistake.
    QVERIFY(!read.content.has_value());
    QVERIFY(read.status.message().contains(QString::number(line)));
}

// What a Linux input method types comes back as the Windows character of the same code.
void TestDataFile::inputMethodCharacters()
{
    const QString typed = QStringLiteral("〜−‖—¢£¬");
    const QString stored = QStringLiteral("～－∥―￠￡￢");
    DataFileContent c = startupInputs();
    c.title = typed;
    // The comma forces quotes, so the same characters also pass through the quoted form of a
    // value.
    c.dataSets[0].values[1] = typed + QStringLiteral(",");

    const DataFileBytes file = encodeDataFile(c);
    QVERIFY(file.status.ok());
    QCOMPARE(linesOf(file.bytes)[5], QByteArray("\x81\x60\x81\x7c\x81\x61\x81\x5c\x81\x91\x81\x92\x81\xca"));
    const DataFileRead read = readDataFile(file.bytes);
    QVERIFY(read.status.ok());
    QCOMPARE(read.content->title, stored);
    QCOMPARE(read.content->dataSets[0].values[1], stored + QStringLiteral(","));
}

void TestDataFile::writeRefusals_data()
{
    QTest::addColumn<DataFileContent>("content");
    QTest::addColumn<DataFileStatus::Code>("code");
    QTest::addColumn<DataFileField>("field");
    QTest::addColumn<int>("item");
    QTest::addColumn<uint>("character");
    QTest::addColumn<QString>("message"); // checked where given

    using Code = DataFileStatus::Code;
    DataFileContent c = startupInputs();
    // The emoji is two UTF-16 units, but the status must name the whole code point, 1F600, and not
    // one half. Title and legends have no item number, so the item is -1.
    c.title = QStringLiteral("牛😀");
    QTest::newRow("emoji in title") << c << Code::CannotEncode << DataFileField::Title << -1 << 0x1F600u
                                    << QString();
    c = graph2Content();
    c.dataSets[1].legend = QStringLiteral("🐄");
    QTest::newRow("emoji in legend 2")
        << c << Code::CannotEncode << DataFileField::Legend2 << -1 << 0x1F404u << QString();
    // The same legend is accepted once graph 2 is off, because texts that are not written are not
    // checked.
    c.dataSets[1].on = false;
    QTest::newRow("emoji in unused legend 2")
        << c << Code::Ok << DataFileField::None << -1 << 0u << QString();
    c = graph2Content();
    c.dataSets[1].values[3] = QStringLiteral("4😀1");
    QTest::newRow("emoji in graph 2 item")
        << c << Code::CannotEncode << DataFileField::Value2 << 3 << 0x1F600u << QString();
    c = startupInputs();
    // Byte 5C reads back as a backslash, so the yen sign U+00A5 has no code that would return it
    // and is refused instead of being changed quietly.
    c.dataSets[0].values[1] = QStringLiteral("¥160");
    QTest::newRow("yen sign in item")
        << c << Code::CannotEncode << DataFileField::Value1 << 1 << 0xA5u << QString();
    c = startupInputs();
    // The part after the break would be read as the next line and shift everything behind it.
    c.dataSets[0].legend = QStringLiteral("a\nb");
    QTest::newRow("line break in legend")
        << c << Code::LineBreak << DataFileField::Legend1 << -1 << 0u << QString();
    c = startupInputs();
    // The comma calls for quotes around the value, but the quote inside would end it early, so
    // neither form can be read back.
    c.dataSets[0].values[5] = QStringLiteral("a\"b,c");
    QTest::newRow("quote and comma")
        << c << Code::QuoteWithComma << DataFileField::Value1 << 5 << 0u
        << QStringLiteral("グラフ1の「平均空胎日数」はカンマと「\"」を両方含むため保存できません。");
    c = startupInputs();
    c.dataSets[0].values[0] = QStringLiteral("\"15");
    QTest::newRow("leading quote") << c << Code::QuoteAtStart << DataFileField::Value1 << 0 << 0u
                                   << QStringLiteral(
                                          "グラフ1の「未経産牛初回受精平均月齢」は「\"」で始まるため保存"
                                          "できません。読み込むときに引用符と見なされます。");
    c = graph2Content();
    // The same conflict arises from the trailing blank, which needs quotes to survive.
    c.dataSets[1].values[7] = QStringLiteral("9\"0 ");
    QTest::newRow("quote and blank")
        << c << Code::QuoteWithBlank << DataFileField::Value2 << 7 << 0u
        << QStringLiteral(
               "グラフ2の「分娩後初回受精平均日数」は前後に空白があり「\"」も含むため保存できません。");
}

void TestDataFile::writeRefusals()
{
    QFETCH(DataFileContent, content);
    QFETCH(DataFileStatus::Code, code);
    QFETCH(DataFileField, field);
    QFETCH(int, item);
    QFETCH(uint, character);
    QFETCH(QString, message);

    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    const DataFileStatus status = writeDataFile(buffer, content);
    QCOMPARE(status.code, code);
    // The extra parentheses keep the preprocessor from splitting the macro arguments at the comma
    // inside the braces.
    QCOMPARE(status.box, (DataFileBox{ field, item }));
    QCOMPARE(uint(status.character), character);
    if (code == DataFileStatus::Code::Ok)
        return;
    // Nothing at all may have been written, so the whole content has to be checked before the
    // first byte goes out.
    QVERIFY(buffer.data().isEmpty());
    QVERIFY(status.message().startsWith(boxName(status.box)));
    if (!message.isEmpty())
        QCOMPARE(status.message(), message);

    // A refused save leaves the old file as it was.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("old.dat"));
    QFile old(path);
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();
    // Goes through the path-based save with the same content. Opening the target for writing
    // before the check would already have emptied the old file.
    QCOMPARE(saveDataFile(path, content).code, code);
    QVERIFY(old.open(QIODevice::ReadOnly));
    QCOMPARE(old.readAll(), QByteArray("old"));
}

void TestDataFile::saveCheck_data()
{
    QTest::addColumn<DataFileContent>("content");
    QTest::addColumn<DataFileField>("field");
    QTest::addColumn<int>("item");

    DataFileContent c = startupInputs();
    QTest::newRow("all filled") << c << DataFileField::None << -1;
    // Item 0 may stay empty, so it is not reported here or in the later rows.
    c.dataSets[0].values[0].clear();
    QTest::newRow("item 0 empty") << c << DataFileField::None << -1;
    c.dataSets[0].values[3].clear();
    c.dataSets[0].values[6].clear();
    QTest::newRow("item 3 empty") << c << DataFileField::Value1 << 3;
    c = startupInputs();
    // A lone blank counts as filled and letters are accepted. The check is about empty boxes, not
    // about numbers.
    c.dataSets[0].values[7] = QStringLiteral(" ");
    c.dataSets[0].values[1] = QStringLiteral("abc");
    QTest::newRow("blank and letters") << c << DataFileField::None << -1;
    c = startupInputs();
    c.dataSets[1].values[2].clear();
    QTest::newRow("graph 2 off") << c << DataFileField::None << -1;
    c = graph2Content();
    c.dataSets[1].values[0].clear();
    c.dataSets[1].values[4].clear();
    QTest::newRow("graph 2 item 4 empty") << c << DataFileField::Value2 << 4;
    // Graph 2 still has its empty item 4, but graph 1 is searched first, so the answer moves to
    // item 7 of graph 1.
    c.dataSets[0].values[7].clear();
    QTest::newRow("graph 1 first") << c << DataFileField::Value1 << 7;
}

void TestDataFile::saveCheck()
{
    QFETCH(DataFileContent, content);
    QFETCH(DataFileField, field);
    QFETCH(int, item);

    const std::optional<DataFileBox> empty = firstEmptyValue(content);
    // With nothing empty the default box stands in, which has to equal field None and item -1 as
    // in the table.
    QCOMPARE(empty.value_or(DataFileBox()), (DataFileBox{ field, item }));
}

void TestDataFile::failingDevice_data()
{
    QTest::addColumn<qint64>("limit");
    QTest::addColumn<bool>("ok");

    const qint64 size = fixture("datafile-startup.dat").size();
    QTest::newRow("nothing") << qint64(0) << false;
    QTest::newRow("one byte") << qint64(1) << false;
    // One byte short is the boundary case: nearly everything is accepted, yet the write must still
    // count as failed.
    QTest::newRow("all but one") << size - 1 << false;
    QTest::newRow("room for all") << size << true;
}

void TestDataFile::failingDevice()
{
    QFETCH(qint64, limit);
    QFETCH(bool, ok);

    FailingDevice device(limit);
    const DataFileStatus status = writeDataFile(device, startupInputs());
    QCOMPARE(status.ok(), ok);
    // left() returns the whole array when the limit is not below its size, so the same comparison
    // serves the successful row.
    QCOMPARE(device.written, fixture("datafile-startup.dat").left(limit));
    if (!ok) {
        QCOMPARE(status.code, DataFileStatus::Code::WriteFailed);
        QCOMPARE(status.detail, QStringLiteral("disk full"));
    }
}

void TestDataFile::files()
{
    QTemporaryDir dir;
    // The name has no extension and is opened again below exactly as given, so a save that added
    // one would fail here.
    const QString path = dir.filePath(QStringLiteral("herd"));

    QVERIFY(saveDataFile(path, startupInputs()).ok());
    QVERIFY(saveDataFile(path, graph2Content()).ok()); // replaces it without a question
    QFile saved(path);
    QVERIFY(saved.open(QIODevice::ReadOnly));
    QCOMPARE(saved.readAll(), fixture("datafile-graph2.dat"));
    const DataFileRead read = loadDataFile(path);
    QVERIFY(read.status.ok());
    compareRead(read, graph2Content());

    // The parent folders do not exist. Saving must report this instead of creating them, and the
    // messages must name the path.
    const QString missing = dir.filePath(QStringLiteral("no/such/folder/herd.dat"));
    const DataFileStatus notSaved = saveDataFile(missing, startupInputs());
    QCOMPARE(notSaved.code, DataFileStatus::Code::WriteFailed);
    QVERIFY(notSaved.message().contains(missing));
    const DataFileRead notLoaded = loadDataFile(missing);
    QCOMPARE(notLoaded.status.code, DataFileStatus::Code::OpenFailed);
    QVERIFY(notLoaded.status.message().contains(missing));
    QVERIFY(!notLoaded.content.has_value());
    QCOMPARE(loadDataFile(QString()).status.code, DataFileStatus::Code::OpenFailed);
}

// Needs no GUI application object, since just text, bytes and files are handled.
QTEST_GUILESS_MAIN(TestDataFile)
#include "test_datafile.moc"
