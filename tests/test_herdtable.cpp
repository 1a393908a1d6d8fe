/*
 * Checks the CSV herd table from both sides: reading it, recognising it among other files, and
 * writing it. Most tests build a file in memory with row and then utf8 or cp932Bytes, pass it to
 * readHerdTable, and compare short texts made by herdsOf and leftOutOf with the expected ones. A
 * read has two levels of failure that the tests keep apart: a status that refuses the whole table,
 * and single rows left out with their line and reason while the others are kept. The writer tests
 * feed encodeHerdTable's output back to the reader, so the two have to agree on quoting, limits
 * and the marking of formulas. The tests share only constants and helpers, and those that need
 * files make their own temporary folder.
 */
#include "files/cp932.h"
#include "files/filereader.h"
#include "files/herdtable.h"
#include "items/leadingnumber.h"
#include "support/testfiles.h"
#include "testconfig.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

using namespace velmorquin;

// These declarations let the types be used as test data columns. The macro has to stand outside
// every namespace, so the names are written in full.
Q_DECLARE_METATYPE(velmorquin::HerdTableStatus::Code)
Q_DECLARE_METATYPE(velmorquin::HerdTableRow)
Q_DECLARE_METATYPE(velmorquin::HerdTableProbe::Kind)

using Values = std::array<QString, kItemCount>;
// The alias is needed here: the comma in std::array<QString, kItemCount> would split the macro's
// argument in two.
Q_DECLARE_METATYPE(Values)

namespace {

// The order the writer uses: herd, period, items 1 to 7, and item 0 last. Many tests cut this text
// by position, with section(u',', 2) for the items alone, so a change of order reaches far beyond
// the comparison in writtenBytes.
const QString kHeader
    = QStringLiteral("牧場名,年度,平均搾乳日数,平均乾乳日数,平均分娩間隔,平均初産月齢,平均空胎日数,"
                     "受胎までに要した平均受精回数,分娩後初回受精平均日数,未経産牛初回受精平均月齢");
// Items 1 to 7, then item 0: the header's order.
const QString kGood = QStringLiteral("160,60,380,24,100,1.6,80,15");

// Cells are joined as they are, without quoting. A caller that wants a comma, quote or line break
// inside a cell has to pass the quotes itself, and may add further columns by appending to the
// result.
QString row(const QString &herd, const QString &period, const QString &values = kGood)
{
    return herd + u',' + period + u',' + values;
}

// Every line gets the line end, the last one too, and no byte-order mark is added. Tests of a
// missing last line end or of the mark change the result afterwards.
QByteArray utf8(const QStringList &lines, const QString &lineEnd = QStringLiteral("\r\n"))
{
    return (lines.join(lineEnd) + lineEnd).toUtf8();
}

// The encoded bytes are dereferenced without a check, so the lines may hold only characters that
// code page 932 has.
QByteArray cp932Bytes(const QStringList &lines)
{
    return *cp932::encode(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).bytes;
}

// "herd=period,period;herd=period": what the chooser would list, in its order.
QString herdsOf(const HerdTableRead &read)
{
    QStringList herds;
    for (const HerdTableHerd &herd : read.herds) {
        QStringList periods;
        for (const HerdTableRow &r : herd.periods)
            periods.append(r.period);
        herds.append(herd.name + u'=' + periods.join(u','));
    }
    return herds.join(u';');
}

// "3:herd 5:dup2": each left-out row's line and reason.
QString leftOutOf(const HerdTableRead &read)
{
    QStringList rows;
    for (const HerdTableLeftOut &l : read.leftOut) {
        QString why;
        switch (l.reason) {
        case HerdTableLeftOut::Reason::NoHerd:
            why = QStringLiteral("herd");
            break;
        case HerdTableLeftOut::Reason::Unusable:
            why = QStringLiteral("values");
            break;
        case HerdTableLeftOut::Reason::TooLarge:
            why = QStringLiteral("large");
            break;
        case HerdTableLeftOut::Reason::Duplicate:
            why = QStringLiteral("dup%1").arg(l.earlierLine);
            break;
        case HerdTableLeftOut::Reason::InvalidBytes:
            why = QStringLiteral("bytes");
            break;
        case HerdTableLeftOut::Reason::BadKind:
            why = QStringLiteral("kind");
            break;
        case HerdTableLeftOut::Reason::SecondReference:
            why = QStringLiteral("ref%1").arg(l.earlierLine);
            break;
        }
        rows.append(QStringLiteral("%1:%2").arg(l.line).arg(why));
    }
    return rows.join(u' ');
}

Values goodValues()
{
    // Indexed by item, not by column: element 0 is the 15 that stands last in kGood, and elements
    // 1 to 7 are kGood's first seven cells.
    return { QStringLiteral("15"), QStringLiteral("160"), QStringLiteral("60"), QStringLiteral("380"),
        QStringLiteral("24"), QStringLiteral("100"), QStringLiteral("1.6"), QStringLiteral("80") };
}

} // namespace

// A slot whose name ends in _data fills the table for the slot of the same name, which then runs
// once for each row; the others run once. The class has no fields, so no test depends on another
// having run.
class TestHerdTable : public QObject
{
    Q_OBJECT

private slots:
    void read_data();
    void read();
    void refused_data();
    void refused();
    void cells_data();
    void cells();
    void notes_data();
    void notes();
    void messages();
    void references_data();
    void references();
    void refusedCells_data();
    void refusedCells();
    void replaceableCheck();
    void ownItems_data();
    void ownItems();
    void periodOrder_data();
    void periodOrder();
    void shortPeriods_data();
    void shortPeriods();
    void recognise_data();
    void recognise();
    void recogniseFiles();
    void roundTrip();
    void writtenBytes();
    void writerKeepsToReadersLimits_data();
    void writerKeepsToReadersLimits();
    void formulaCells_data();
    void formulaCells();
    void writeRefused();
    void loadFailures();
    void example();
    void rateExample();
};

// Each row gives a file, the herds expected from it and the rows expected to be left out, in the
// short forms of herdsOf and leftOutOf. The status must be good in all of these, even where no
// herd remains.
void TestHerdTable::read_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("herds");
    QTest::addColumn<QString>("leftOut");

    const QStringList plain{ kHeader, row(QStringLiteral("北牧場"), QStringLiteral("2025")),
        row(QStringLiteral("北牧場"), QStringLiteral("2026")),
        row(QStringLiteral("南牧場"), QStringLiteral("R6")) };
    const QString plainHerds = QStringLiteral("北牧場=2025,2026;南牧場=R6");
    QTest::newRow("utf-8, CR LF") << utf8(plain) << plainHerds << QString();
    // A text cell is cut to 1,000 characters; a value that long leaves its row out.
    QTest::newRow("long herd name cut")
        << utf8({ kHeader, row(QString(1 << 20, u'x'), QStringLiteral("2025")) })
        << QString(999, u'x') + QStringLiteral("…=2025") << QString();
    // The cell starts with 15, and text after a number is otherwise accepted, as 380日 is in
    // cells_data. It is the length of 1,002 characters that makes it unusable, not the x that
    // follows the digits.
    QTest::newRow("long value refused")
        << utf8({ kHeader, row(QStringLiteral("北牧場"), QStringLiteral("2025")),
               row(QStringLiteral("北牧場"), QStringLiteral("2026"),
                   QStringLiteral("160,60,380,24,100,1.6,80,15") + QString(1000, u'x')) })
        << QStringLiteral("北牧場=2025") << QStringLiteral("3:values");
    QTest::newRow("LF") << utf8(plain, QStringLiteral("\n")) << plainHerds << QString();
    // The mark must not become part of the first header cell, or the herd column would not be
    // found.
    QTest::newRow("byte-order mark") << "\xef\xbb\xbf" + utf8(plain) << plainHerds << QString();
    QByteArray file = utf8(plain);
    // Removes the CR LF that utf8 puts after the last line, so the last row ends with the file.
    file.chop(2);
    QTest::newRow("last line end missing") << file << plainHerds << QString();

    // As a Japanese spreadsheet saves "CSV (comma delimited)": code page 932, CR LF, no
    // mark, quotes only where a cell needs them.
    QTest::newRow("code page 932 as a spreadsheet writes it")
        << cp932Bytes({ kHeader, row(QStringLiteral("髙橋牧場㈱"), QStringLiteral("令和6年度")),
               row(QStringLiteral("ｶﾀｶﾅ牧場"), QStringLiteral("第9期"),
                   QStringLiteral("160,60,380,24,100,\"1,6\",80,")) })
        << QStringLiteral("髙橋牧場㈱=令和6年度;ｶﾀｶﾅ牧場=第9期") << QString();

    // Columns the reader does not know are passed over, but still have to be parsed correctly: the
    // note holds a comma, doubled quotes and a line break, and a mistake in any of them would
    // shift the herd and the values after it.
    QTest::newRow("unknown columns") << utf8({ QStringLiteral("備考,") + kHeader + QStringLiteral(",担当"),
        QStringLiteral("\"a,\"\"b\"\"\r\nc\",") + row(QStringLiteral("北牧場"), QStringLiteral("2025"))
            + QStringLiteral(",佐藤"),
        QStringLiteral(",") + row(QStringLiteral("南牧場"), QStringLiteral("2025")) })
                                     << QStringLiteral("北牧場=2025;南牧場=2025") << QString();

    QTest::newRow("quoted comma and CR LF in the herd") << utf8(
        { kHeader, row(QStringLiteral("\"北,牧場\r\n第2\""), QStringLiteral("2025")),
            row(QString(), QStringLiteral("2025")), row(QStringLiteral("南牧場"), QStringLiteral("2025")) })
                                                        << QStringLiteral("北,牧場\r\n第2=2025;南牧場=2025")
                                                        << QStringLiteral("4:herd");

    QTest::newRow("bad rows by line") << utf8({ kHeader,
        row(QStringLiteral("北牧場"), QStringLiteral("2025")),
        row(QStringLiteral("  "), QStringLiteral("2025")),
        row(QStringLiteral("北牧場"), QStringLiteral("2026"), QStringLiteral("160,0,380,24,100,1.6,80,15")),
        row(QStringLiteral("\" 北牧場\""), QStringLiteral("\"2025\u3000\"")), QString(),
        QStringLiteral(",,,,,,,,,"),
        row(QStringLiteral("南牧場"), QStringLiteral("2025"), QStringLiteral("160,60,abc,24,100,1.6,80,15")),
        row(QStringLiteral("南牧場"), QStringLiteral("2025")),
        row(QStringLiteral("北牧場"), QStringLiteral("2027"), QStringLiteral("160,60,380,24,100,1.6,80,")),
        row(QStringLiteral("東牧場"), QStringLiteral("2025"), QStringLiteral("160")) })
                                      << QStringLiteral("北牧場=2025,2027;南牧場=2025")
                                      << QStringLiteral("3:herd 4:values 5:dup2 8:values 11:values");

    // Rows 2 and 3 are one row; lines are still counted for the rows after it, and for a
    // blank line and a line end inside a quoted cell in LF and CR LF files alike.
    const QStringList spanning{ kHeader,
        row(QStringLiteral("北牧場"), QStringLiteral("2025"),
            QStringLiteral("\"16\n0\",60,380,24,100,1.6,80,15")),
        QString(), row(QString(), QStringLiteral("2025")),
        row(QStringLiteral("北牧場"), QStringLiteral("\"2025\"")) };
    QTest::newRow("line ends in a quoted value, CR LF")
        << utf8(spanning) << QStringLiteral("北牧場=2025") << QStringLiteral("5:herd 6:dup2");
    QTest::newRow("line ends in a quoted value, LF")
        << utf8(spanning, QStringLiteral("\n")) << QStringLiteral("北牧場=2025")
        << QStringLiteral("5:herd 6:dup2");

    // Bytes that cannot be decoded cost only the row they stand in. The rows before and after them
    // are still read as code page 932.
    QTest::newRow("undecodable row") << cp932Bytes({ kHeader,
                                            row(QStringLiteral("北牧場"), QStringLiteral("2025")) })
            + QByteArray("\x85\x40,2026,") + kGood.toLatin1() + "\r\n"
            + cp932Bytes({ row(QStringLiteral("南牧場"), QStringLiteral("2025")) })
                                     << QStringLiteral("北牧場=2025;南牧場=2025")
                                     << QStringLiteral("3:bytes");

    // A UTF-8 table in which one cell was typed in code page 932: the file as a whole is
    // not UTF-8, but its header is, and only that row is left out.
    QTest::newRow("one code page 932 cell in a utf-8 table")
        << utf8({ kHeader, row(QStringLiteral("北牧場"), QStringLiteral("2025")) })
            + cp932Bytes({ row(QStringLiteral("南牧場"), QStringLiteral("2025")) })
            + utf8({ row(QStringLiteral("東牧場"), QStringLiteral("2025")) })
        << QStringLiteral("北牧場=2025;東牧場=2025") << QStringLiteral("3:bytes");

    // The periods are put in order of time within each herd, whatever their order in the file: R10
    // comes first here and ends last. The herds themselves are not sorted and keep the order of
    // their first rows.
    QTest::newRow("periods in reading order, herds as they first come")
        << utf8({ kHeader, row(QStringLiteral("北牧場"), QStringLiteral("R10")),
               row(QStringLiteral("南牧場"), QStringLiteral("2026")),
               row(QStringLiteral("北牧場"), QStringLiteral("R6")),
               row(QStringLiteral("南牧場"), QStringLiteral("2025")),
               row(QStringLiteral("北牧場"), QStringLiteral("R7")) })
        << QStringLiteral("北牧場=R6,R7,R10;南牧場=2025,2026") << QString();

    // Typed through an input method: the digits of the period and the value cells count
    // as ASCII, so the second row is the first one again; the name keeps its marks.
    QTest::newRow("full-width digits")
        << utf8({ kHeader,
               row(QStringLiteral("ハーモニー牧場"), QStringLiteral("２０２５"),
                   QStringLiteral("１６０,６０,３８０,２４,１００,１．６,８０,１５")),
               row(QStringLiteral("ハーモニー牧場"), QStringLiteral("2025")),
               row(QStringLiteral("ハーモニー牧場"), QStringLiteral("第１０期")) })
        << QStringLiteral("ハーモニー牧場=2025,第10期") << QStringLiteral("3:dup2");

    // Rows above the header (a title, a date, blank lines) are not read; lines still
    // count from the top of the file.
    QTest::newRow("title, date and blank rows above the header")
        << utf8({ QStringLiteral("2025年度 牛群一覧,,"), QStringLiteral("作成日,2025/4/1"), QString(),
               QStringLiteral(",,,"), kHeader, row(QStringLiteral("北牧場"), QStringLiteral("2025")),
               row(QString(), QStringLiteral("2026")) })
        << QStringLiteral("北牧場=2025") << QStringLiteral("7:herd");
    // Nine title rows put the header in row ten, the last in which it is looked for. refused_data
    // has the case one row further down.
    QTest::newRow("header in the tenth row, code page 932")
        << cp932Bytes(QStringList(kRowsLookedAtForHeader - 1, QStringLiteral("牛群一覧"))
               + QStringList{ kHeader, row(QStringLiteral("北牧場"), QStringLiteral("2025")) })
        << QStringLiteral("北牧場=2025") << QString();
    // Periods that name one time are one period: the later rows are left out.
    QTest::newRow("one year in three forms")
        << utf8({ kHeader, row(QStringLiteral("北牧場"), QStringLiteral("令和元年")),
               row(QStringLiteral("北牧場"), QStringLiteral("2019")),
               row(QStringLiteral("北牧場"), QStringLiteral("平成31年")),
               row(QStringLiteral("北牧場"), QStringLiteral("２０２０年度")),
               row(QStringLiteral("北牧場"), QStringLiteral("令和2年度")) })
        << QStringLiteral("北牧場=令和元年,2020年度") << QStringLiteral("3:dup2 4:dup2 6:dup5");
    // Blanks around a name are trimmed, so the second row belongs to the first herd. A blank
    // inside a name counts, and makes the third row another herd.
    QTest::newRow("herds compared exactly")
        << utf8({ kHeader, row(QStringLiteral("北牧場"), QStringLiteral("2025")),
               row(QStringLiteral("北牧場 "), QStringLiteral("2026")),
               row(QStringLiteral("北 牧場"), QStringLiteral("2025")) })
        << QStringLiteral("北牧場=2025,2026;北 牧場=2025") << QString();

    // The table itself is valid, so the status stays good and both rows are reported. This differs
    // from a table with nothing below its header, which refused_data expects to be refused with
    // NoRows.
    QTest::newRow("every row left out") << utf8({ kHeader, row(QString(), QStringLiteral("2025")),
        row(QStringLiteral("北牧場"), QStringLiteral("2025"), QString()) })
                                        << QString() << QStringLiteral("2:herd 3:values");

    // Values are drawn in single precision; the largest it holds is still taken. Texts
    // that only look like infinities read as 0.
    QTest::newRow("values beyond single precision") << utf8({ kHeader,
        row(QStringLiteral("北牧場"), QStringLiteral("2025"), QStringLiteral("160,60,380,24,1e39,1.6,80,15")),
        row(QStringLiteral("北牧場"), QStringLiteral("2026"),
            QStringLiteral("160,60,380,24,100,1.6,80,-1e39")),
        row(QStringLiteral("北牧場"), QStringLiteral("2027"),
            QStringLiteral("160,60,1e999,24,100,1.6,80,15")),
        row(QStringLiteral("北牧場"), QStringLiteral("2028"), QStringLiteral("160,60,380,24,100,1.6,inf,15")),
        row(QStringLiteral("北牧場"), QStringLiteral("2029"), QStringLiteral("160,60,380,24,100,1.6,80,nan")),
        row(QString(), QStringLiteral("2030"), QStringLiteral("160,60,380,24,1e39,1.6,80,15")),
        row(QStringLiteral("北牧場"), QStringLiteral("2031"),
            QStringLiteral("3.4028234e38,60,380,24,100,1.6,80,-3.4e38")) })
                                                    << QStringLiteral("北牧場=2029,2031")
                                                    << QStringLiteral(
                                                           "2:large 3:large 4:large 5:values 7:herd");

    // A cell of 15 MB in a column that is not read, as a spreadsheet's note may be: the
    // parser still holds it whole while it passes over it.
    QTest::newRow("a long note") << utf8({ QStringLiteral("備考,") + kHeader,
        u'"' + QString(15'000'000, u'x') + QStringLiteral("\r\n\",")
            + row(QStringLiteral("北牧場"), QStringLiteral("2025")),
        QStringLiteral(",") + row(QString(), QStringLiteral("2025")) })
                                 << QStringLiteral("北牧場=2025") << QStringLiteral("4:herd");

    QStringList most{ kHeader };
    // Ten periods for each herd make every pair of herd and period unique, so no row is left out
    // as a duplicate. Row 37, for example, is 牧場3 in 2007.
    for (int i = 0; i < kMostHerdTableRows; ++i)
        most.append(row(QStringLiteral("牧場%1").arg(i / 10), QString::number(2000 + i % 10)));
    // The expected herds are left empty because read() checks this row by counts instead.
    QTest::newRow("as many rows as are taken") << utf8(most) << QString() << QString();
}

void TestHerdTable::read()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, herds);
    QFETCH(QString, leftOut);

    const HerdTableRead read = readHerdTable(file);
    QVERIFY2(read.status.ok(), qPrintable(read.status.message()));
    // Recognised by its tag, so the text must stay equal to the row's name in read_data. If they
    // differ, the full listing of herds would be compared with an empty text and the test would
    // fail.
    if (QByteArrayView(QTest::currentDataTag()) == "as many rows as are taken") {
        QCOMPARE(read.herds.size(), kMostHerdTableRows / 10);
        QCOMPARE(read.herds.last().periods.size(), 10);
    } else {
        QCOMPARE(herdsOf(read), herds);
    }
    QCOMPARE(leftOutOf(read), leftOut);
    // A read is complete only if the table was accepted and no row was left out.
    QCOMPARE(read.complete(), leftOut.isEmpty());
    for (const HerdTableHerd &herd : read.herds) {
        for (const HerdTableRow &r : herd.periods) {
            // Each row repeats the name of the herd it is filed under. No data line can be lower
            // than 2, because the header takes at least the first line.
            QCOMPARE(r.herd, herd.name);
            QVERIFY(r.line >= 2);
        }
    }
}

void TestHerdTable::refused_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<HerdTableStatus::Code>("code");
    QTest::addColumn<QString>("column");
    QTest::addColumn<int>("line");

    using Code = HerdTableStatus::Code;
    const QString good = row(QStringLiteral("北牧場"), QStringLiteral("2025"));
    QTest::newRow("empty file") << QByteArray() << Code::Empty << QString() << 0;
    QTest::newRow("byte-order mark alone") << QByteArray("\xef\xbb\xbf") << Code::Empty << QString() << 0;
    // Lines with nothing but blanks do not count as content, so this is the same as an empty file
    // and not a table without a header.
    QTest::newRow("blank lines") << QByteArray("\r\n  \r\n\n") << Code::Empty << QString() << 0;
    QTest::newRow("header only") << utf8({ kHeader }) << Code::NoRows << QString() << 0;
    // Rows of commas only are no data, so this is treated like a header standing alone.
    QTest::newRow("header and empty rows")
        << utf8({ kHeader, QString(), QStringLiteral(",,,") }) << Code::NoRows << QString() << 0;
    // The header is looked for in the first ten rows, by its herd column.
    QStringList titles(kRowsLookedAtForHeader, QStringLiteral("牛群一覧,,"));
    // Ten title rows push the header one row beyond the search. The message then names the herd
    // column, since that is the one the header is recognised by here.
    QTest::newRow("header in the eleventh row") << utf8(titles + QStringList{ kHeader, good })
                                                << Code::MissingColumn << QStringLiteral("牧場名") << 0;
    QTest::newRow("年度 without a herd column below a title") << utf8(
        { QStringLiteral("牛群一覧"), QString(kHeader).replace(QStringLiteral("牧場名,"), QString()), good })
                                                              << Code::MissingColumn
                                                              << QStringLiteral("牧場名") << 0;
    QTest::newRow("undecodable row above, no header") << cp932Bytes({ QStringLiteral("一覧") })
            + "\x85\x40\r\n" + cp932Bytes({ QStringLiteral("年度"), good })
                                                      << Code::InvalidHeader << QString() << 2;

    const QStringList columns = kHeader.split(u',');
    // Stops before the last column, item 0, which may be missing; cells_data reads a table without
    // it. The other nine are required, and each is removed in turn. Only the header loses a cell,
    // as the refusal comes before any row matters.
    for (qsizetype c = 0; c + 1 < columns.size(); ++c) {
        QStringList header = columns;
        header.removeAt(c);
        QTest::addRow("missing %s", qPrintable(columns[c]))
            << utf8({ header.join(u','), good }) << Code::MissingColumn << columns[c] << 0;
    }
    QTest::newRow("年度 twice") << utf8({ kHeader + QStringLiteral(",年度"), good + QStringLiteral(",2024") })
                                << Code::DuplicateColumn << QStringLiteral("年度") << 0;
    // A name in square brackets, as the data file writes it, means the same item as the plain
    // caption, so the two together are ambiguous. The status names the item by its caption without
    // brackets.
    QTest::newRow("caption and bracketed header of one item")
        << utf8({ kHeader + QStringLiteral(",[平均乾乳日数]"), good + QStringLiteral(",60") })
        << Code::DuplicateColumn << QStringLiteral("平均乾乳日数") << 0;
    // An item may be headed only once under any of its names. The herd and period columns are
    // treated differently: cells_data has a table with both 牧場 and 牧場名, and there the latter is
    // simply preferred.
    QTest::newRow("two names of one item")
        << utf8({ kHeader + QStringLiteral(",空胎日数(日)"), good + QStringLiteral(",60") })
        << Code::DuplicateColumn << QStringLiteral("平均空胎日数") << 0;
    // Both columns carry the same variant, so nothing tells which to prefer. The refusal names the
    // column as the file writes it, 農家名, and not by its usual name.
    QTest::newRow("one variant twice")
        << utf8({ QString(kHeader).replace(QStringLiteral("牧場名"), QStringLiteral("農家名"))
                   + QStringLiteral(",農家名"),
               good + QStringLiteral(",北") })
        << Code::DuplicateColumn << QStringLiteral("農家名") << 0;
    // Adds undecodable bytes to the end of every header cell but the last. Replacing the comma is
    // possible on the encoded bytes because a second byte in code page 932 is never below 0x40, so
    // no character is cut in half.
    QTest::newRow("undecodable header")
        << cp932Bytes({ kHeader }).replace(",", "\x85\x40,") + cp932Bytes({ good }) << Code::InvalidHeader
        << QString() << 1;

    // A quote may open a cell only at its start. A wrong quote refuses the whole table, unlike a
    // wrong value, since the borders of the cells after it can no longer be relied on.
    QTest::newRow("quote inside an unquoted cell")
        << utf8({ kHeader, good, row(QStringLiteral("北\"牧場"), QStringLiteral("2026")) }) << Code::BadQuote
        << QString() << 3;
    QTest::newRow("text after a closing quote, after a quoted line break")
        << utf8({ kHeader, row(QStringLiteral("\"北\n牧場\""), QStringLiteral("2025")),
               row(QStringLiteral("\"南\"牧場"), QStringLiteral("2025")) })
        << Code::BadQuote << QString() << 4;
    // The open quote swallows the rest of the file. The line given is 3, where the quote begins,
    // and not the last line, where the parser runs out of text.
    QTest::newRow("quote never closed")
        << utf8({ kHeader, good, row(QStringLiteral("南牧場"), QStringLiteral("\"2025")), good })
        << Code::UnclosedQuote << QString() << 3;

    QStringList tooMany{ kHeader };
    // The <= makes one row more than the limit. Every herd has its own name, so nothing else could
    // be wrong with the rows.
    for (int i = 0; i <= kMostHerdTableRows; ++i)
        tooMany.append(row(QStringLiteral("牧場%1").arg(i), QStringLiteral("2025")));
    QTest::newRow("too many rows") << utf8(tooMany) << Code::TooManyRows << QString() << 0;
}

void TestHerdTable::refused()
{
    QFETCH(QByteArray, file);
    QFETCH(HerdTableStatus::Code, code);
    QFETCH(QString, column);
    QFETCH(int, line);

    // A refused table must come back empty: no herds and no left-out rows, not even those that
    // were valid before the fault was met.
    const HerdTableRead read = readHerdTable(file);
    QCOMPARE(read.status.code, code);
    QCOMPARE(read.status.column, column);
    QCOMPARE(read.status.line, line);
    QVERIFY(read.herds.isEmpty());
    QVERIFY(read.leftOut.isEmpty());
    QVERIFY(!read.complete());

    const QString message = read.status.message();
    QVERIFY(message.startsWith(QStringLiteral("牛群一覧")));
    // The column and the line have to reach the user as well, so they are looked for in the
    // message wherever the status sets them.
    if (!column.isEmpty())
        QVERIFY2(message.contains(u'「' + column + u'」'), qPrintable(message));
    if (line > 0)
        QVERIFY2(message.contains(QStringLiteral("%1行目").arg(line)), qPrintable(message));
}

// Each file here holds a single row, written in different ways, that must give the same eight
// values by item. This shows that cells are found by the header's names and not by their position.
void TestHerdTable::cells_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<Values>("values");

    QTest::newRow("writer's order") << utf8({ kHeader, row(QStringLiteral("北"), QStringLiteral("1")) })
                                    << goodValues();

    // Header and cells are reversed in the same way, so each cell stays under its own column.
    // Splitting at commas is enough because none of these cells is quoted.
    QStringList reversed = kHeader.split(u',');
    std::reverse(reversed.begin(), reversed.end());
    QStringList cells = row(QStringLiteral("北"), QStringLiteral("1")).split(u',');
    std::reverse(cells.begin(), cells.end());
    QTest::newRow("reversed") << utf8({ reversed.join(u','), cells.join(u',') }) << goodValues();

    // The data file's headers, item 0 first as the data file has it, among other columns.
    QTest::newRow("bracketed headers, item order")
        << utf8({ QStringLiteral(
                      "メモ,[未経産牛初回受精平均月齢],[平均搾乳日数],[平均乾乳日数],[平均分娩間隔],年度,"
                      "[平均初産月齢],[平均空胎日数],[受胎までに要した平均受精回数],[分娩後初回受精平均日数],"
                      "牧場名"),
               QStringLiteral("x,15,160,60,380,1,24,100,1.6,80,北") })
        << goodValues();

    // Full-width digits and the full-width stop are turned into ASCII, so １．６ is stored as 1.6 and
    // compares equal to the value typed in the usual way.
    QTest::newRow("full-width values")
        << utf8({ kHeader, QStringLiteral("北,１,１６０,６０,３８０,２４,１００,１．６,８０,１５") })
        << goodValues();

    // Columns headed as an advisor heads them.
    QTest::newRow("their own column names") << utf8(
        { QStringLiteral("農場名,検定年度,搾乳日数,乾乳日数(日),分娩間隔（日）,初産月齢,平均空胎日数(日),"
                         "受胎までに要した授精回数（回）,分娩後初回授精日数,未経産牛初回授精月齢（か月）"),
            QStringLiteral("北,1,") + kGood })
                                            << goodValues();
    // The table has both 牧場 and 牧場名, and both 年 and 年度. The usual names win although they stand
    // further right, giving 北 and 1, where the first match would give 南 and 2.
    QTest::newRow("own name before a variant")
        << utf8({ QStringLiteral("牧場,年,牧場名,年度,") + kHeader.section(u',', 2),
               QStringLiteral("南,2,北,1,") + kGood })
        << goodValues();
    QTest::newRow("each variant") << utf8(
        { QStringLiteral("年,牧場,") + kHeader.section(u',', 2), QStringLiteral("1,北,") + kGood })
                                  << goodValues();
    QTest::newRow("期間 and 農家名") << utf8(
        { QStringLiteral("期間,農家名,") + kHeader.section(u',', 2), QStringLiteral("1,北,") + kGood })
                                     << goodValues();

    Values noItem0 = goodValues();
    // A missing column for item 0 leaves an empty value and does not refuse the table or the row.
    noItem0[0].clear();
    QTest::newRow("item 0 column missing") << utf8({ kHeader.section(u',', 0, 8),
        row(QStringLiteral("北"), QStringLiteral("1"), kGood.section(u',', 0, 6)) })
                                           << noItem0;

    // The cells are kept as typed, units and inner blanks included. Each of them still begins with
    // a number after any blanks, which is what lets the row through.
    Values texts = goodValues();
    texts[1] = QStringLiteral("1 60");
    texts[2] = QStringLiteral(" 60 ");
    texts[3] = QStringLiteral("380日");
    texts[6] = QStringLiteral("1,6");
    texts[0] = QStringLiteral("15\"");
    // Blanks outside the quotes are dropped, while those inside are kept: the cell with 60 in
    // quotes keeps one blank on either side. The doubled quote in the last cell stands for a
    // single one.
    QTest::newRow("texts as written, blanks outside quotes dropped")
        << utf8({ QStringLiteral(" 牧場名 , 年度 ,") + kHeader.section(u',', 2),
               QStringLiteral("北,1,  1 60 , \" 60 \"  ,380日 ,24,100,\"1,6\",80,\"15\"\"\"") })
        << texts;
}

void TestHerdTable::cells()
{
    QFETCH(QByteArray, file);
    QFETCH(Values, values);

    const HerdTableRead read = readHerdTable(file);
    // The status message and the left-out rows are joined for the failure text, because either can
    // be the cause.
    QVERIFY2(read.complete(), qPrintable(read.status.message() + leftOutOf(read)));
    QCOMPARE(read.herds.size(), 1);
    QCOMPARE(read.herds[0].name, QStringLiteral("北"));
    QCOMPARE(read.herds[0].periods.size(), 1);
    const HerdTableRow &r = read.herds[0].periods[0];
    QCOMPARE(r.period, QStringLiteral("1"));
    QCOMPARE(r.line, 2);
    // Compared one by one, so that a failure shows the two texts that differ.
    for (int i = 0; i < kItemCount; ++i)
        QCOMPARE(r.values[size_t(i)], values[size_t(i)]);
}

void TestHerdTable::notes_data()
{
    QTest::addColumn<QString>("columns"); // before the header's own
    QTest::addColumn<QString>("cells");
    QTest::addColumn<QString>("note");

    QTest::newRow("備考") << "備考,"
                          << "\"発情の見逃し\","
                          << "発情の見逃し";
    QTest::newRow("所見") << "所見,"
                          << "乾乳期良好,"
                          << "乾乳期良好";
    QTest::newRow("メモ") << "メモ,"
                          << "x,"
                          << "x";
    // 備考 is preferred as the note even when another note column stands before it, so the expected
    // text is b and not a.
    QTest::newRow("備考 before メモ") << "メモ,備考,"
                                      << "a,b,"
                                      << "b";
    QTest::newRow("no note column") << "担当,"
                                    << "佐藤,"
                                    << "";
    // The CR LF becomes one blank and the tab another. The other control characters are dropped,
    // but the printable [2J that followed one of them is ordinary text and stays.
    QTest::newRow("line breaks, tabs and controls") << "備考,"
                                                    << "\"授精の記録を\r\n毎週\t確認\x1b[2J\x07する。\","
                                                    << "授精の記録を 毎週 確認[2Jする。";
    // The apostrophe before a formula sign is the mark the writer adds, so reading takes it away
    // in notes as well. formulaCells_data shows the rule for the writer.
    QTest::newRow("a formula mark taken away") << "備考,"
                                               << "'=1,"
                                               << "=1";
    // 1,500 characters come back as 999 and an ellipsis, 1,000 in all.
    QTest::newRow("cut to 1,000") << "備考," << QString(1500, u'a') + u',' << QString(999, u'a') + u'…';
}

// The optional note column, read as plain text.
void TestHerdTable::notes()
{
    QFETCH(QString, columns);
    QFETCH(QString, cells);
    QFETCH(QString, note);

    // Both prefixes end with a comma and hold the same number of cells, which keeps the table's
    // own columns in line with their headers.
    const HerdTableRead read = readHerdTable(
        utf8({ columns + kHeader, cells + row(QStringLiteral("北牧場"), QStringLiteral("2025")) }));
    QVERIFY2(read.complete(), qPrintable(read.status.message() + leftOutOf(read)));
    QCOMPARE(read.herds.first().periods.first().note, note);
}

void TestHerdTable::messages()
{
    const HerdTableRead read = readHerdTable(utf8({ kHeader,
        row(QStringLiteral("北牧場"), QStringLiteral("2025")), row(QString(), QStringLiteral("2025")),
        row(QStringLiteral("北牧場"), QStringLiteral("2025")),
        row(QStringLiteral("北牧場"), QStringLiteral("2026"), QStringLiteral("160,60,380,0,100,1.6,80,15")),
        row(QStringLiteral("北牧場"), QStringLiteral("2027"),
            QStringLiteral("160,60,380,24,\" 1e39日\",1.6,80,15")) }));
    QStringList lines;
    for (const HerdTableLeftOut &l : read.leftOut)
        lines.append(l.message());
    QCOMPARE(lines,
        QStringList({ QStringLiteral("3行目は使いません：牧場名がありません。"),
            QStringLiteral("4行目は使いません：2行目と同じ牧場名と年度です。"),
            QStringLiteral("5行目は使いません：「平均初産月齢」が0です。"),
            QStringLiteral("6行目は使いません：「平均空胎日数」の「 1e39日」は大きすぎて扱えません。") }));

    const HerdTableRead kinds = readHerdTable(utf8({ kHeader + QStringLiteral(",区分"),
        row(QStringLiteral("北牧場"), QStringLiteral("2025")) + QStringLiteral(",平均"),
        row(QStringLiteral("地域平均"), QStringLiteral("2025")) + QStringLiteral(",参考"),
        row(QStringLiteral("県平均"), QStringLiteral("2025")) + QStringLiteral(",参考") }));
    lines.clear();
    for (const HerdTableLeftOut &l : kinds.leftOut)
        lines.append(l.message());
    QCOMPARE(lines,
        QStringList({ QStringLiteral("2行目の区分「平均」は空欄か「参考」にしてください。"),
            QStringLiteral("4行目は使いません：3行目と同じ年度の参考の行です。") }));

    // Built by hand, because readHerdTable gets only bytes and knows no file name. With a name
    // set, the message puts it after the word for the table.
    HerdTableStatus status;
    status.code = HerdTableStatus::Code::MissingColumn;
    status.column = QStringLiteral("年度");
    status.fileName = QStringLiteral("一覧.csv");
    QCOMPARE(
        status.message(), QStringLiteral("牛群一覧「一覧.csv」に「年度」の列がないため読み込めません。"));

    // When the two headers of one item are written differently, the message quotes both. The user
    // can then find the second column, which naming the item alone would not allow.
    const HerdTableRead twice = readHerdTable(utf8({ kHeader + QStringLiteral(",空胎日数(日)"),
        row(QStringLiteral("北牧場"), QStringLiteral("2025")) }));
    QCOMPARE(twice.status.message(),
        QStringLiteral(
            "牛群一覧の「平均空胎日数」と「空胎日数(日)」が同じ項目を指しているため読み込めません。"));
}

void TestHerdTable::references_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("herds");
    QTest::addColumn<QString>("references");
    QTest::addColumn<QString>("leftOut");
    QTest::addColumn<QStringList>("herdsWithoutRows");

    const QString header = kHeader + QStringLiteral(",区分");
    // A row with its kind in an added last column: 参考 by default, while an empty or blank kind
    // makes it an ordinary row of a herd.
    const auto ref
        = [](const QString &name, const QString &period, const QString &kind = QStringLiteral("参考")) {
              return row(name, period) + u',' + kind;
          };
    const QString herd = QStringLiteral("北牧場");
    const QString area = QStringLiteral("地域平均");
    QTest::newRow("kept apart, ordered by time") << utf8(
        { header, ref(herd, QStringLiteral("2025"), QString()), ref(area, QStringLiteral("2025")),
            ref(area, QStringLiteral("令和6年度")), ref(herd, QStringLiteral("2024"), QStringLiteral(" ")) })
                                                 << QStringLiteral("北牧場=2024,2025")
                                                 << QStringLiteral("地域平均=令和6年度,2025") << QString()
                                                 << QStringList();
    // One a period whatever the name: 令和6年度 and 2024 are one year.
    QTest::newRow("second for a period")
        << utf8({ header, ref(herd, QStringLiteral("2024"), QString()),
               ref(area, QStringLiteral("令和6年度")), ref(QStringLiteral("県平均"), QStringLiteral("2024")),
               ref(area, QStringLiteral("2024年10月")), ref(area, QStringLiteral("2024/10")) })
        << QStringLiteral("北牧場=2024") << QStringLiteral("地域平均=2024年10月,令和6年度")
        << QStringLiteral("4:ref3 6:ref5") << QStringList();
    // The kind must be exactly 参考; a longer word that begins with it is refused and not guessed
    // at. The herd of such a row is not listed among those without rows.
    QTest::newRow("bad kind") << utf8({ header, ref(herd, QStringLiteral("2024"), QStringLiteral("参考値")),
        ref(QStringLiteral("南牧場"), QStringLiteral("2024"), QString()) })
                              << QStringLiteral("南牧場=2024") << QString() << QStringLiteral("2:kind")
                              << QStringList();
    // A reference row refused for its values names no herd without rows.
    QTest::newRow("reference refused for its values")
        << utf8({ header, ref(herd, QStringLiteral("2024"), QString()),
               row(area, QStringLiteral("2024"), QStringLiteral("160,60,380,0,100,1.6,80,15,参考")),
               row(QStringLiteral("南牧場"), QStringLiteral("2024"),
                   QStringLiteral("160,60,380,0,100,1.6,80,15,")) })
        << QStringLiteral("北牧場=2024") << QString() << QStringLiteral("3:values 4:values")
        << QStringList{ QStringLiteral("南牧場") };
    // Only a column headed 区分 sets the kind. Under another header the word has no effect, and the
    // row is read as a herd's own.
    QTest::newRow("no column: 参考 is a value of nothing")
        << utf8({ kHeader + QStringLiteral(",種別"), ref(area, QStringLiteral("2024")) })
        << QStringLiteral("地域平均=2024") << QString() << QString() << QStringList();
}

void TestHerdTable::references()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, herds);
    QFETCH(QString, references);
    QFETCH(QString, leftOut);
    QFETCH(QStringList, herdsWithoutRows);

    const HerdTableRead read = readHerdTable(file);
    QVERIFY2(read.status.ok(), qPrintable(read.status.message()));
    QCOMPARE(herdsOf(read), herds);
    QStringList refs;
    // The references are a flat list ordered by time across all names, not grouped like the herds,
    // and each of them must carry the reference mark.
    for (const HerdTableRow &r : read.references) {
        QVERIFY(r.reference);
        refs.append(r.herd + u'=' + r.period);
    }
    // Consecutive rows of one name read as one entry, as herdsOf writes them.
    QString joined;
    // Two entries 地域平均=2024年10月 and 地域平均=令和6年度 become 地域平均=2024年10月,令和6年度. A name that returns
    // after another one starts a new entry, so the order of the whole list is still compared.
    for (qsizetype k = 0; k < refs.size(); ++k) {
        const QString name = refs[k].section(u'=', 0, 0);
        if (k > 0 && refs[k - 1].section(u'=', 0, 0) == name)
            joined += u',' + refs[k].section(u'=', 1);
        else
            joined += (k > 0 ? QStringLiteral(";") : QString()) + refs[k];
    }
    QCOMPARE(joined, references);
    QCOMPARE(leftOutOf(read), leftOut);
    // Lists the herds that lost their only rows to unusable values, such as 南牧場 with a 0. A herd
    // that keeps another row is not expected here, nor is the name of a refused reference.
    QStringList without;
    for (const HerdTableLeftOut &l : read.herdsWithoutRows)
        without.append(l.herd);
    QCOMPARE(without, herdsWithoutRows);
}

void TestHerdTable::refusedCells_data()
{
    QTest::addColumn<QString>("header"); // of 平均空胎日数
    QTest::addColumn<QString>("cell");
    QTest::addColumn<QString>("message");

    const QString caption = QStringLiteral("平均空胎日数");
    const QString bracketed = QStringLiteral("[平均空胎日数]");
    QTest::newRow("not a number") << caption << QStringLiteral("-")
                                  << QStringLiteral(
                                         "3行目は使いません：「平均空胎日数」の「-」は数として読めません。");
    QTest::newRow("blank") << caption << QString()
                           << QStringLiteral("3行目は使いません：「平均空胎日数」が空欄です。");
    // The parser keeps blanks inside quotes, yet a value made of nothing else is reported as an
    // empty cell and not as text that is no number.
    QTest::newRow("quoted blanks") << caption << QStringLiteral("\"  \"")
                                   << QStringLiteral("3行目は使いません：「平均空胎日数」が空欄です。");
    // Only the leading number counts, so 0日 is a zero and is reported as one despite its unit.
    QTest::newRow("zero") << caption << QStringLiteral("0日")
                          << QStringLiteral("3行目は使いません：「平均空胎日数」が0です。");
    // The message repeats the header with its brackets, so that the user can search the file for
    // exactly that text.
    QTest::newRow("named as the file writes it")
        << bracketed << QStringLiteral("abc")
        << QStringLiteral("3行目は使いません：「[平均空胎日数]」の「abc」は数として読めません。");
    QTest::newRow("too large, named as the file writes it")
        << bracketed << QStringLiteral("1e39")
        << QStringLiteral("3行目は使いません：「[平均空胎日数]」の「1e39」は大きすぎて扱えません。");
}

// A row left out for a cell names its column, as the header writes it, and its text.
void TestHerdTable::refusedCells()
{
    QFETCH(QString, header);
    QFETCH(QString, cell);
    QFETCH(QString, message);

    // The tested cell takes the fifth place, which is the item 平均空胎日数 in the header's order. The
    // other values are those of kGood, so nothing else can cause a refusal.
    const QString values = QStringLiteral("160,60,380,24,%1,1.6,80,15").arg(cell);
    const HerdTableRead read = readHerdTable(
        utf8({ QString(kHeader).replace(QStringLiteral(",平均空胎日数,"), u',' + header + u','),
            row(QStringLiteral("北牧場"), QStringLiteral("2024")),
            row(QStringLiteral("北牧場"), QStringLiteral("2025"), values) }));
    QCOMPARE(read.leftOut.size(), 1);
    QCOMPARE(read.leftOut.first().message(), message);
}

void TestHerdTable::replaceableCheck()
{
    // A stricter check, as goals from a target set would be: item 1 at most 200.
    const HerdRowCheck atMost200 = [](std::span<const QString> values, std::span<const QString>) {
        // The check returns an empty text to accept a row, or the reason that the message for the
        // row will give.
        return leadingNumberValue(values[1]) > 200 ? QStringLiteral("平均搾乳日数が目標を外れています。")
                                                   : QString();
    };
    const QByteArray file = utf8({ kHeader, row(QStringLiteral("北牧場"), QStringLiteral("2025")),
        row(QStringLiteral("北牧場"), QStringLiteral("2026"), QStringLiteral("250,60,380,24,100,1.6,80,15")),
        row(QStringLiteral("北牧場"), QStringLiteral("2027"),
            QStringLiteral("160,0,380,24,100,1.6,80,15")) });

    const HerdTableRead strict = readHerdTable(file, atMost200);
    QCOMPARE(herdsOf(strict), QStringLiteral("北牧場=2025,2027"));
    QCOMPARE(leftOutOf(strict), QStringLiteral("3:values"));
    QCOMPARE(
        strict.leftOut[0].message(), QStringLiteral("3行目は使いません：平均搾乳日数が目標を外れています。"));

    const HerdTableRead drawn = readHerdTable(file);
    QCOMPARE(herdsOf(drawn), QStringLiteral("北牧場=2025,2026"));
    QCOMPARE(leftOutOf(drawn), QStringLiteral("4:values"));
}

namespace {

// Three items of a set's own; 平均空胎日数 is one of the eight items' names as well.
TargetSet threeOwnItems()
{
    TargetSet set;
    set.name = QStringLiteral("三項目");
    set.items = { ItemTargets{ QStringLiteral("50"), {}, {}, ItemDirection::HigherIsBetter,
                      QStringLiteral("受胎率"), QStringLiteral("%") },
        ItemTargets{ QStringLiteral("70"), {}, {}, ItemDirection::HigherIsBetter,
            QStringLiteral("発情発見率"), QStringLiteral("%") },
        ItemTargets{ QStringLiteral("115"), {}, {}, ItemDirection::LowerIsBetter,
            QStringLiteral("平均空胎日数"), QStringLiteral("日") } };
    return set;
}

} // namespace

void TestHerdTable::ownItems_data()
{
    // The columns messages and firstValues go together: messages lists the refusal or the left-out
    // rows in full, and firstValues is compared only when at least one herd was read.
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QString>("herds"); // herdsOf
    QTest::addColumn<QStringList>("firstValues"); // the first herd's first period
    QTest::addColumn<QString>("note");
    QTest::addColumn<QStringList>("messages"); // the left-out rows', or the refusal

    const QString header = QStringLiteral("牧場名,年度,受胎率,発情発見率,平均空胎日数");
    // For a set's own items a rate of 0 is a valid result. For the eight usual items, a 0 in an
    // item such as 平均乾乳日数 leaves the row out.
    QTest::newRow("0 is a value") << QStringList{ header, QStringLiteral("北,2025,0,65,120") }
                                  << QStringLiteral("北=2025")
                                  << QStringList{ QStringLiteral("0"), QStringLiteral("65"),
                                         QStringLiteral("120") }
                                  << QString() << QStringList();
    // Any order, other columns ignored, the eight items' columns among them, the note
    // after the set's items.
    QTest::newRow("columns in any order")
        << QStringList{ QStringLiteral("平均空胎日数,担当,平均乾乳日数,発情発見率,備考,受胎率,年度,牧場名"),
               QStringLiteral("１２０,佐藤,60,６５,受精師交代,45%,2025,北") }
        << QStringLiteral("北=2025")
        << QStringList{ QStringLiteral("45%"), QStringLiteral("65"), QStringLiteral("120") }
        << QStringLiteral("受精師交代") << QStringList();
    // A blank and a dash are both refused, each with its own message. The last row shows that a
    // number followed by its unit is still accepted and is stored with the unit.
    QTest::newRow("a cell blank or no number")
        << QStringList{ header, QStringLiteral("北,2024,40,,120"), QStringLiteral("北,2025,40,-,120"),
               QStringLiteral("南,2025,40,60,100日") }
        << QStringLiteral("南=2025")
        << QStringList{ QStringLiteral("40"), QStringLiteral("60"), QStringLiteral("100日") } << QString()
        << QStringList{ QStringLiteral("2行目は使いません：「発情発見率」が空欄です。"),
               QStringLiteral("3行目は使いません：「発情発見率」の「-」は数として読めません。") };
    // 1e39 is beyond the largest single precision value, about 3.4e38, and 1e38 is not. The limit
    // is therefore the same as for the eight items.
    QTest::newRow("a value too large")
        << QStringList{ header, QStringLiteral("北,2025,40,60,1e39"), QStringLiteral("北,2026,40,60,1e38") }
        << QStringLiteral("北=2026")
        << QStringList{ QStringLiteral("40"), QStringLiteral("60"), QStringLiteral("1e38") } << QString()
        << QStringList{ QStringLiteral(
               "2行目は使いません：「平均空胎日数」の「1e39」は大きすぎて扱えません。") };
    // The eight items' other names are theirs alone: 空胎日数 names no item of the set.
    QTest::newRow("named as the set names it")
        << QStringList{ QStringLiteral("牧場名,年度,受胎率,発情発見率,空胎日数"),
               QStringLiteral("北,2025,40,60,120") }
        << QString() << QStringList() << QString()
        << QStringList{ QStringLiteral("牛群一覧に「平均空胎日数」の列がないため読み込めません。") };
    // A column of the set that appears twice refuses the table, even though the two cells could be
    // compared; 40 and 41 here give no reason to prefer one.
    QTest::newRow("an item twice")
        << QStringList{ QStringLiteral("牧場名,年度,受胎率,発情発見率,平均空胎日数,受胎率"),
               QStringLiteral("北,2025,40,60,120,41") }
        << QString() << QStringList() << QString()
        << QStringList{ QStringLiteral("牛群一覧に「受胎率」の列が2つあるため読み込めません。") };
    // A table made for the usual items lacks the set's own columns. The message names the first of
    // the set's items that is missing, 受胎率.
    QTest::newRow("a table of the eight items")
        << QStringList{ kHeader, row(QStringLiteral("北"), QStringLiteral("2025")) } << QString()
        << QStringList() << QString()
        << QStringList{ QStringLiteral("牛群一覧に「受胎率」の列がないため読み込めません。") };
}

void TestHerdTable::ownItems()
{
    QFETCH(QStringList, lines);
    QFETCH(QString, herds);
    QFETCH(QStringList, firstValues);
    QFETCH(QString, note);
    QFETCH(QStringList, messages);

    // The set decides which columns are required, which is why the expected herds and messages all
    // refer to the three items of threeOwnItems.
    const HerdTableRead read = readHerdTableFor(utf8(lines), threeOwnItems());
    QCOMPARE(herdsOf(read), herds);
    QStringList said;
    // A refusal and left-out rows never occur together, as refused() checks, so one list can hold
    // either.
    if (!read.status.ok())
        said.append(read.status.message());
    for (const HerdTableLeftOut &left : read.leftOut)
        said.append(left.message());
    QCOMPARE(said, messages);
    if (read.herds.isEmpty())
        return;
    const HerdTableRow &first = read.herds[0].periods[0];
    QCOMPARE(QStringList(first.ownValues.begin(), first.ownValues.end()), firstValues);
    QCOMPARE(first.itemValues().size(), size_t(3));
    // The values of a set's own items go into ownValues alone. The array for the eight items has
    // to stay empty, even where the file has one of their columns, such as 平均乾乳日数.
    QCOMPARE(first.values, Values());
    QCOMPARE(first.note, note);
}

void TestHerdTable::periodOrder_data()
{
    QTest::addColumn<QStringList>("periods");
    QTest::addColumn<QStringList>("ordered");

    QTest::newRow("years") << QStringList{ "2026", "2025", "2024" } << QStringList{ "2024", "2025", "2026" };
    // Compared as plain text, R10 would come before R6. The numbers are compared by value.
    QTest::newRow("era years") << QStringList{ "R7", "R10", "R6" } << QStringList{ "R6", "R7", "R10" };
    QTest::newRow("terms") << QStringList{
        QStringLiteral("第11期"), QStringLiteral("第9期"), QStringLiteral("第10期")
    } << QStringList{ QStringLiteral("第9期"), QStringLiteral("第10期"), QStringLiteral("第11期") };
    // The month is also compared as a number, so September, written with one digit, comes before
    // October.
    QTest::newRow("year and month") << QStringList{ "2025-10", "2025-9", "2024-12" }
                                    << QStringList{ "2024-12", "2025-9", "2025-10" };
    QTest::newRow("fiscal years") << QStringList{ QStringLiteral("2025年度"), QStringLiteral("2009年度") }
                                  << QStringList{ QStringLiteral("2009年度"), QStringLiteral("2025年度") };
    // Era years by the time they name.
    QTest::newRow("元年 before 2年") << QStringList{ QStringLiteral("令和2年"), QStringLiteral("令和元年") }
                                     << QStringList{ QStringLiteral("令和元年"), QStringLiteral("令和2年") };
    QTest::newRow("平成 before a later western year")
        << QStringList{ QStringLiteral("2019年度"), QStringLiteral("平成30年度") }
        << QStringList{ QStringLiteral("平成30年度"), QStringLiteral("2019年度") };
    // R6 is 2024, so it comes before 2025 although a letter would normally sort after a digit. The
    // next row adds H31, which is 2019.
    QTest::newRow("R6 before 2025") << QStringList{ "2025", "R6" } << QStringList{ "R6", "2025" };
    QTest::newRow("令和6年度 before 2025年度")
        << QStringList{ QStringLiteral("2025年度"), QStringLiteral("令和6年度"), QStringLiteral("H31") }
        << QStringList{ QStringLiteral("H31"), QStringLiteral("令和6年度"), QStringLiteral("2025年度") };
    QTest::newRow("months in every form")
        << QStringList{ QStringLiteral("令和6年10月"), "2024-12", QStringLiteral("2024年4月"), "2024/05",
               QStringLiteral("令和元年5月") }
        << QStringList{ QStringLiteral("令和元年5月"), QStringLiteral("2024年4月"), "2024/05",
               QStringLiteral("令和6年10月"), "2024-12" };
    // Mixed forms, or a text that only looks like one, keep the collator's order.
    QTest::newRow("years and months") << QStringList{ "2025", "2024/04" } << QStringList{ "2024/04", "2025" };
    // There is no month 13, so this text does not count as a date. The order expected is still 2
    // before 13, since the collator compares runs of digits as numbers.
    QTest::newRow("month 13") << QStringList{ "2024/13", "2024/2" } << QStringList{ "2024/2", "2024/13" };
    // One period that names no year is enough to give up ordering by time for the whole list.
    // Mixing two rules in one sort could give an order that contradicts itself.
    QTest::newRow("a term among years") << QStringList{ QStringLiteral("令和6年度"), QStringLiteral("第9期"),
        "2023" } << QStringList{ "2023", QStringLiteral("第9期"), QStringLiteral("令和6年度") };
}

void TestHerdTable::periodOrder()
{
    QFETCH(QStringList, periods);
    QFETCH(QStringList, ordered);

    QList<HerdTableRow> rows;
    // Filled by position: line, herd and period come first and the rest stays empty. A new field
    // among the first ones would shift these values.
    for (const QString &period : std::as_const(periods))
        rows.append(HerdTableRow{ 0, QStringLiteral("北"), period, {}, {} });
    // Sorts the list in place; only the periods are compared afterwards.
    orderPeriods(rows);
    QStringList got;
    for (const HerdTableRow &r : std::as_const(rows))
        got.append(r.period);
    QCOMPARE(got, ordered);
}

void TestHerdTable::shortPeriods_data()
{
    QTest::addColumn<QString>("period");
    QTest::addColumn<QString>("shown");
    QTest::newRow("western month") << QStringLiteral("2024年10月") << QStringLiteral("24/10");
    // The short form is the last two digits of the year and a month of two digits, whatever
    // separator was used: 2024/4 gives 24/04.
    QTest::newRow("slashed, one digit") << QStringLiteral("2024/4") << QStringLiteral("24/04");
    QTest::newRow("dashed, in 2000") << QStringLiteral("2000-01") << QStringLiteral("00/01");
    QTest::newRow("令和") << QStringLiteral("令和6年10月") << QStringLiteral("R6/10");
    // 元 stands for the first year of an era and is written as 1, so the result keeps the same form
    // as other years.
    QTest::newRow("令和元年") << QStringLiteral("令和元年5月") << QStringLiteral("R1/05");
    QTest::newRow("平成") << QStringLiteral("平成31年4月") << QStringLiteral("H31/04");
    QTest::newRow("昭和") << QStringLiteral("昭和64年1月") << QStringLiteral("S64/01");
    // Only a period with a valid month is shortened. A year alone, a month out of range and other
    // texts come back as they are.
    QTest::newRow("a year stays") << QStringLiteral("令和6年度") << QStringLiteral("令和6年度");
    QTest::newRow("month 13 is no month") << QStringLiteral("2024/13") << QStringLiteral("2024/13");
    QTest::newRow("text") << QStringLiteral("第3回") << QStringLiteral("第3回");
}

void TestHerdTable::shortPeriods()
{
    QFETCH(QString, period);
    QFETCH(QString, shown);
    QCOMPARE(shortPeriodText(period), shown);
}

void TestHerdTable::recognise_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("table");

    const QByteArray table = utf8({ kHeader, row(QStringLiteral("北牧場"), QStringLiteral("2025")) });
    QTest::newRow("table") << QStringLiteral("herds.csv") << table << true;
    QTest::newRow("upper-case suffix") << QStringLiteral("HERDS.CSV") << table << true;
    // The content is a valid table here and in the next row, so the suffix alone decides. It must
    // be the last part of the name, in either case of letters.
    QTest::newRow("other suffix") << QStringLiteral("herds.dat") << table << false;
    QTest::newRow("csv in the middle") << QStringLiteral("herds.csv.bak") << table << false;
    // A byte-order mark, quoted fields, a blank before a quote and a bare LF all occur at once,
    // and none of them may hide the header.
    QTest::newRow("the two fields among others, quoted")
        << QStringLiteral("a.csv")
        << QByteArray(
               "\xef\xbb\xbfx,\"\xe5\xb9\xb4\xe5\xba\xa6\", \"\xe7\x89\xa7\xe5\xa0\xb4\xe5\x90\x8d\"\n")
        << true;
    QTest::newRow("code page 932") << QStringLiteral("a.csv") << cp932Bytes({ QStringLiteral("年度,牧場名") })
                                   << true;
    QTest::newRow("header only, no line end")
        << QStringLiteral("a.csv") << QStringLiteral("牧場名,年度").toUtf8() << true;
    // One of the two is enough: the table's reader then names the other as missing.
    QTest::newRow("年度 missing") << QStringLiteral("a.csv")
                                  << utf8({ QStringLiteral("牧場名,平均搾乳日数") }) << true;
    QTest::newRow("牧場名 missing") << QStringLiteral("a.csv")
                                    << cp932Bytes({ QStringLiteral("年度,平均搾乳日数") }) << true;
    QTest::newRow("a herd column's other name")
        << QStringLiteral("a.csv") << cp932Bytes({ QStringLiteral("一覧"), QStringLiteral("農家名,x") })
        << true;
    QTest::newRow("a period column's other name")
        << QStringLiteral("a.csv") << utf8({ QStringLiteral("検定年度,x") }) << true;
    QTest::newRow("fields on line 2")
        << QStringLiteral("a.csv") << utf8({ QStringLiteral("x"), QStringLiteral("牧場名,年度") }) << true;
    // Nine titles leave the header in row ten, and the empty line appended further down moves it
    // to row eleven. Blank lines therefore count towards the limit, and the limit matches that of
    // the reader.
    QStringList title(9, QStringLiteral("牛群一覧,,"));
    QTest::newRow("header in the tenth row")
        << QStringLiteral("a.csv") << utf8(title + QStringList{ kHeader }) << true;
    title.append(QString());
    QTest::newRow("header in the eleventh row")
        << QStringLiteral("a.csv") << utf8(title + QStringList{ kHeader }) << false;
    // The header decides whether a file is a table. A later row in another encoding does not
    // matter here, and the reader reports it afterwards as a left-out row.
    QTest::newRow("one code page 932 cell in a utf-8 table")
        << QStringLiteral("a.csv")
        << utf8({ kHeader }) + cp932Bytes({ row(QStringLiteral("南牧場"), QStringLiteral("2025")) }) << true;
    QTest::newRow("utf-8 cell below a code page 932 title")
        << QStringLiteral("a.csv") << cp932Bytes({ QStringLiteral("一覧") }) + utf8({ kHeader }) << true;
    // The comma lies inside the quotes, so this is one field whose text equals no known header.
    // Searching the line for the two words would wrongly accept it.
    QTest::newRow("both in one field")
        << QStringLiteral("a.csv") << utf8({ QStringLiteral("\"牧場名,年度\"") }) << false;
    // The suffix is not enough either: without a herd or period column in its first rows, the file
    // is not taken for a table.
    QTest::newRow("a data file named .csv") << QStringLiteral("herd.csv")
                                            << cp932Bytes({ QStringLiteral("#  Velmorquin用データ  #"),
                                                   QString(), QStringLiteral("[グラフの数 0:1つ 1:2つ]") })
                                            << false;
    QTest::newRow("empty") << QStringLiteral("a.csv") << QByteArray() << false;
}

void TestHerdTable::recognise()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(bool, table);

    QCOMPARE(isHerdTable(name, bytes), table);
}

void TestHerdTable::recogniseFiles()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    using Kind = HerdTableProbe::Kind;
    const QString table = dir.filePath(QStringLiteral("一覧.CSV"));
    writeAll(table, utf8({ kHeader }));
    // The probe returns the kind together with the bytes it has read, so a caller can go on to
    // read the table without opening the file again.
    const HerdTableProbe probe = probeHerdTable(table);
    QCOMPARE(probe.kind, Kind::Table);
    QCOMPARE(probe.file.bytes, utf8({ kHeader })); // kept for the reader
    const QString renamed = dir.filePath(QStringLiteral("一覧.txt"));
    writeAll(renamed, utf8({ kHeader }));
    // The same content under another suffix is turned down by its name alone.
    QCOMPARE(probeHerdTable(renamed).kind, Kind::NotTable);
    QVERIFY(probeHerdTable(renamed).file.bytes.isEmpty()); // not read
    const QString data = dir.filePath(QStringLiteral("data.csv"));
    writeAll(data, "#  Velmorquin\r\n");
    QCOMPARE(probeHerdTable(data).kind, Kind::NotTable);
    // A table that cannot be read is still told as one, with the system's reason.
    const HerdTableProbe missing = probeHerdTable(dir.filePath(QStringLiteral("missing.csv")));
    QCOMPARE(missing.kind, Kind::Unreadable);
    // The failed read from the probe is handed to the loader, which turns it into a status. The
    // message still names the file, although nothing was opened a second time here.
    const HerdTableRead read = loadHerdTable(missing.file);
    QCOMPARE(read.status.code, HerdTableStatus::Code::ReadFailed);
    QVERIFY2(
        read.status.message().contains(QStringLiteral("missing.csv")), qPrintable(read.status.message()));
    // A folder can carry the suffix too. It has to be reported as unreadable and not as some other
    // kind of file.
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("folder.csv")));
    QCOMPARE(probeHerdTable(dir.filePath(QStringLiteral("folder.csv"))).kind, Kind::Unreadable);
}

void TestHerdTable::roundTrip()
{
    QList<HerdTableRow> rows;
    HerdTableRow r;
    r.herd = QStringLiteral("北牧場");
    r.period = QStringLiteral("2025");
    r.values = goodValues();
    rows.append(r);
    // The texts from here on are chosen to strain the writer: quotes, commas, blanks at both ends,
    // a CR LF inside a cell, a leading tab, and a character that code page 932 does not have. Each
    // changed value still begins with a number, or the reader would leave its row out.
    r.period = QStringLiteral("R6 \"春\"");
    r.values[1] = QStringLiteral(" 1,60 ");
    r.values[2] = QStringLiteral("6\"0");
    r.values[3] = QStringLiteral("380\r\n日");
    // Item 0 is the one value that may be empty, so this row must come back as complete.
    r.values[0].clear();
    rows.append(r);
    r.herd = QStringLiteral("髙橋牧場㈱, 第2\n牛舎");
    r.period = QStringLiteral("第9期");
    r.values = goodValues();
    // A leading tab is among the characters the writer marks with an apostrophe. The text must
    // come back without the mark and with the tab.
    r.values[7] = QStringLiteral("\t80");
    r.values[4] = QStringLiteral("24😀");
    rows.append(r);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("一覧.csv"));
    QVERIFY2(saveHerdTable(path, rows).ok(), qPrintable(path));
    QCOMPARE(probeHerdTable(path).kind, HerdTableProbe::Kind::Table);

    const HerdTableRead read = loadHerdTable(path);
    QVERIFY2(read.complete(), qPrintable(read.status.message() + leftOutOf(read)));
    QList<HerdTableRow> back;
    // The herds are joined back into one list. It can be compared with the original by index
    // because the rows were written grouped by herd, with periods already in order.
    for (const HerdTableHerd &herd : read.herds)
        back.append(herd.periods);
    QCOMPARE(back.size(), rows.size());
    int line = 2;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        rows[i].line = line;
        line += 1 + int(rows[i].herd.count(u'\n') + rows[i].period.count(u'\n'));
        for (const QString &value : rows[i].values)
            line += int(value.count(u'\n'));
        QCOMPARE(back[i], rows[i]);
    }
}

void TestHerdTable::writtenBytes()
{
    HerdTableRow r;
    r.herd = QStringLiteral("北牧場");
    r.period = QStringLiteral("2025");
    r.values = goodValues();
    // Fixes the exact bytes: a byte-order mark, the header, and CR LF after every line including
    // the last. No cell here needs quotes, so none are written.
    const HerdTableBytes file = encodeHerdTable({ r });
    QVERIFY(file.refusal.isEmpty());
    QCOMPARE(file.bytes,
        "\xef\xbb\xbf"
            + (kHeader + QStringLiteral("\r\n") + row(r.herd, r.period) + QStringLiteral("\r\n")).toUtf8());
    QCOMPARE(herdTableHeader().join(u','), kHeader);
    // Even without rows the mark and the header are written. writerKeepsToReadersLimits relies on
    // this to measure what a file holds besides its rows.
    QCOMPARE(encodeHerdTable({}).bytes, "\xef\xbb\xbf" + (kHeader + QStringLiteral("\r\n")).toUtf8());
}

void TestHerdTable::writerKeepsToReadersLimits_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<qint64>("bytes"); // of the whole file; 0: short rows only
    QTest::addColumn<QString>("refusal"); // empty: written

    // One column of the two is set in each row, so the limits on rows and on bytes are tested
    // apart. The refusals spell out the numbers, so changing a limit means changing these texts as
    // well.
    QTest::newRow("as many rows as are read") << kMostHerdTableRows << qint64(0) << QString();
    QTest::newRow("one row more") << kMostHerdTableRows + 1 << qint64(0)
                                  << QStringLiteral("行が多すぎます（50,001 行。50,000 行まで）。");
    QTest::newRow("as many bytes as are read") << 0 << kLargestReadFile << QString();
    QTest::newRow("one byte more") << 0
                                   << kLargestReadFile
            + 1 << QStringLiteral("大きすぎます（16,777,217 バイト。16,777,216 バイトまで）。");
}

// The writer refuses a table its own reader would refuse, and writes one at the limits.
void TestHerdTable::writerKeepsToReadersLimits()
{
    QFETCH(int, rows);
    QFETCH(qint64, bytes);
    QFETCH(QString, refusal);

    QList<HerdTableRow> table;
    HerdTableRow r;
    // The values stay the same in all rows; only the herd and the period change, which keeps every
    // row unique.
    r.values = goodValues();
    for (int i = 0; i < rows; ++i) {
        r.herd = QStringLiteral("牧場%1").arg(i / 10);
        r.period = QString::number(2000 + i % 10);
        table.append(r);
    }
    if (bytes > 0) {
        // Rows of long herd names, the last one cut to end the file at `bytes`.
        const qint64 header = encodeHerdTable({}).bytes.size();
        qint64 total = header;
        // Adds rows until the file has exactly the wanted size. The period is the row number, so
        // no two rows are duplicates although the herd names are alike.
        for (int i = 0; total < bytes; ++i) {
            r.herd = QString(400, u'a');
            r.period = QString::number(i);
            // The size of one row is found by encoding it alone and subtracting the mark and the
            // header.
            const qint64 line = encodeHerdTable({ r }).bytes.size() - header;
            // When less than two rows of space is left, this row is lengthened to fill it. With
            // 700 bytes left and a row of 440, the name gets 260 more letters. The letter a takes
            // one byte in UTF-8, so letters and bytes can be counted alike.
            if (bytes - total < 2 * line)
                r.herd += QString(qsizetype(bytes - total - line), u'a');
            total += encodeHerdTable({ r }).bytes.size() - header;
            table.append(r);
        }
        QCOMPARE(total, bytes);
    }

    const HerdTableBytes file = encodeHerdTable(table);
    QCOMPARE(file.refusal, refusal);
    // The flag tells a refusal for the reader's limits, and must be set in exactly the rows that
    // expect one.
    QCOMPARE(file.beyondReader, !refusal.isEmpty());
    if (!refusal.isEmpty()) {
        QVERIFY(file.bytes.isEmpty());
        return;
    }
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("一覧.csv"));
    QVERIFY(saveHerdTable(path, table).ok());
    const HerdTableRead read = loadHerdTable(path);
    QVERIFY2(read.complete(), qPrintable(read.status.message()));
}

void TestHerdTable::formulaCells_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("written"); // the cell in the file

    // Two steps show here: the apostrophe is put before the text, and then the cell is quoted and
    // its quotes doubled. In the other order the mark would stand outside the quotes.
    QTest::newRow("equals") << "=HYPERLINK(\"x\")"
                            << "\"'=HYPERLINK(\"\"x\"\")\"";
    QTest::newRow("plus") << "+1"
                          << "'+1";
    // A leading minus alone does not decide. The text is marked unless all of it is a plain
    // negative number, and -2+3 is a sum.
    QTest::newRow("minus, no plain number") << "-2+3"
                                            << "'-2+3";
    QTest::newRow("at") << "@SUM(1)"
                        << "'@SUM(1)";
    QTest::newRow("tab") << "\tx"
                         << "'\tx";
    // The carriage return needs the mark and also quotes, because unquoted it could be taken for a
    // line end.
    QTest::newRow("carriage return") << "\rx"
                                     << "\"'\rx\"";
    QTest::newRow("minus alone") << "-"
                                 << "'-";
    QTest::newRow("no digit before the stop") << "-.5"
                                              << "'-.5";
    QTest::newRow("no digit after the stop") << "-5."
                                             << "'-5.";
    QTest::newRow("exponent") << "-1e3"
                              << "'-1e3";
    // Digits, or digits with a stop and more digits, are a plain number after the minus. Such a
    // cell is written without a mark and stays a number in the spreadsheet.
    QTest::newRow("negative number") << "-5"
                                     << "-5";
    QTest::newRow("negative decimal") << "-2.50"
                                      << "-2.50";
    QTest::newRow("equals inside") << "a=b"
                                   << "a=b";
    QTest::newRow("apostrophe before text") << "'abc"
                                            << "'abc";
    // A text that already has an apostrophe before a formula sign gets another one. The reader
    // takes away exactly one, so the user's own apostrophe is still there afterwards.
    QTest::newRow("apostrophe before a formula") << "'=1"
                                                 << "''=1";
    QTest::newRow("apostrophes before a formula") << "''+1"
                                                  << "'''+1";
    // What follows the apostrophe is a plain number and needs no mark, so nothing is added. The
    // reader must likewise leave this apostrophe alone, or the text would come back as -5.
    QTest::newRow("apostrophe before a number") << "'-5"
                                                << "'-5";
    QTest::newRow("apostrophe alone") << "'"
                                      << "'";
    QTest::newRow("empty") << ""
                           << "";
}

// A text a spreadsheet would evaluate is written as text, and read back as it was.
void TestHerdTable::formulaCells()
{
    QFETCH(QString, text);
    QFETCH(QString, written);

    // Item 0 carries the tested text because the reader accepts a row whose item 0 is not a
    // number. In any other item, =HYPERLINK would have the whole row left out.
    HerdTableRow r;
    r.herd = QStringLiteral("北牧場");
    r.period = QStringLiteral("2025");
    r.values = goodValues();
    r.values[0] = text; // the last column
    const HerdTableBytes file = encodeHerdTable({ r });
    QVERIFY(file.refusal.isEmpty());
    // The comma before and the CR LF after make sure that the whole cell is compared and not just
    // its end.
    QVERIFY2(file.bytes.endsWith((u',' + written + QStringLiteral("\r\n")).toUtf8()), file.bytes.constData());

    const HerdTableRead read = readHerdTable(file.bytes);
    QVERIFY2(read.complete(), qPrintable(read.status.message() + leftOutOf(read)));
    QCOMPARE(read.herds.first().periods.first().values[0], text);

    // The herd and the period, which are trimmed, keep a text without blanks at its ends.
    if (!text.isEmpty() && text.trimmed() == text) {
        // Names go through the same marking, so the text is tried in both columns. The two rows
        // that begin with a tab or a carriage return are skipped, since trimming would change
        // them.
        r.herd = text;
        r.period = text;
        const HerdTableRead named = readHerdTable(encodeHerdTable({ r }).bytes);
        QVERIFY2(named.complete(), qPrintable(named.status.message() + leftOutOf(named)));
        QCOMPARE(named.herds.first().name, text);
        QCOMPARE(named.herds.first().periods.first().period, text);
    }
}

void TestHerdTable::writeRefused()
{
    HerdTableRow r;
    r.herd = QStringLiteral("北牧場");
    r.period = QStringLiteral("2025");
    r.values = goodValues();
    HerdTableRow lone = r;
    // Half of a surrogate pair has no form in UTF-8, so the writer can only refuse it.
    lone.values[3] = QStringLiteral("38") + QChar(0xd800);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("一覧.csv"));
    // The file exists beforehand, so the test can show that a refused save leaves the old content
    // as it was.
    writeAll(path, "old");
    const WriteResult written = saveHerdTable(path, { r, lone });
    QCOMPARE(written.failure, WriteResult::Failure::NotWritten);
    QCOMPARE(written.reason, QStringLiteral("3行目の「平均分娩間隔」に保存できない文字があります。"));
    QCOMPARE(readAll(path), QByteArray("old"));
}

void TestHerdTable::loadFailures()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString missing = dir.filePath(QStringLiteral("ない.csv"));
    HerdTableRead read = loadHerdTable(missing);
    QCOMPARE(read.status.code, HerdTableStatus::Code::ReadFailed);
    // The message shows the path with the separators of the platform, so the expected text is
    // converted in the same way.
    QVERIFY2(
        read.status.message().contains(QDir::toNativeSeparators(missing)), qPrintable(read.status.message()));

    // A folder exists but cannot be read as a file. It gives the same code as a missing file and
    // must also have a message.
    read = loadHerdTable(dir.path());
    QCOMPARE(read.status.code, HerdTableStatus::Code::ReadFailed);
    QVERIFY(!read.status.message().isEmpty());

    // This file can be read but holds no data, so the status comes from its content. The message
    // still has to name the file, which only the loader knows.
    const QString headerOnly = dir.filePath(QStringLiteral("見出し.csv"));
    writeAll(headerOnly, utf8({ kHeader }));
    read = loadHerdTable(headerOnly);
    QCOMPARE(read.status.code, HerdTableStatus::Code::NoRows);
    QVERIFY2(read.status.message().contains(QDir::toNativeSeparators(headerOnly)),
        qPrintable(read.status.message()));
}

// The shipped example reads without a left-out row and is what the writer makes of it.
void TestHerdTable::example()
{
    // The folder comes as a string literal from the build, so the compiler joins the two parts
    // into one path.
    const QString path = QStringLiteral(VELMORQUIN_EXAMPLES "/herds.csv");
    const HerdTableRead read = loadHerdTable(path);
    QVERIFY2(read.complete(), qPrintable(read.status.message() + leftOutOf(read)));
    QCOMPARE(herdsOf(read),
        QStringLiteral("北斗牧場=2023,2024,2025;髙橋牧場㈱=R5,R6;みどり牧場, 第2牛舎=第9期,第10期"));
    // The comparison is byte for byte, so the example has to be kept as the writer would leave it:
    // grouped by herd, periods in order, with the byte-order mark, CR LF and quotes only where
    // needed.
    QList<HerdTableRow> rows;
    for (const HerdTableHerd &herd : read.herds)
        rows.append(herd.periods);
    QCOMPARE(encodeHerdTable(rows).bytes, readAll(path));
}

// The example of rates: six herds over thirteen months, every row read against the rate
// set.
void TestHerdTable::rateExample()
{
    // The set passed in must be the one the file was made for, as its items are the required
    // columns. A change to the names in rateSet would refuse this example.
    const HerdTableRead read
        = loadHerdTableFor(readWholeFile(QStringLiteral(VELMORQUIN_EXAMPLES "/rates.csv")), rateSet());
    QVERIFY2(read.complete(), qPrintable(read.status.message() + leftOutOf(read)));
    QCOMPARE(read.herds.size(), 6);
    for (const HerdTableHerd &herd : read.herds) {
        // October 2024 to October 2025, both included, makes thirteen months. Looking at the first
        // and the last also checks the order.
        QCOMPARE(herd.periods.size(), 13);
        QCOMPARE(herd.periods.first().period, QStringLiteral("2024/10"));
        QCOMPARE(herd.periods.last().period, QStringLiteral("2025/10"));
    }
    // The seven values follow the order of the set's items and are compared as text, so 115 has to
    // be written without decimals. The inner parentheses keep the commas of the list from
    // splitting the macro's arguments.
    QCOMPARE(QStringList(read.herds[0].periods.last().ownValues.begin(),
                 read.herds[0].periods.last().ownValues.end()),
        (QStringList{ "21.8", "62.5", "36.7", "37.5", "10.3", "115", "72" }));
    QCOMPARE(read.herds[0].name, QStringLiteral("北斗牧場"));
}

// No window or picture is needed here, so this main creates only a core application and the tests
// run without a display.
QTEST_GUILESS_MAIN(TestHerdTable)
#include "test_herdtable.moc"
