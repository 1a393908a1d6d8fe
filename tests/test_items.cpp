/*
 * Checks the item table and the helpers that read numbers from text, write numbers as text and
 * shorten text. Most tests come as a pair: a function ending in _data fills a table of named rows,
 * and the slot of the same name without that ending runs once per row, fetching the columns by
 * name. The column names and types in the two must therefore agree. A failed comparison leaves the
 * slot at once, and the run goes on with the next row or test.
 */
#include "items/itemtable.h"
#include "items/leadingnumber.h"
#include "items/numbertext.h"
#include "items/shorttext.h"

#include <QLocale>
#include <QTest>

#include <cmath>
#include <limits>

using namespace velmorquin;

// Qt Test finds the tests as private slots through the meta-object and pairs a test with its rows
// purely by the _data ending, so renaming one slot of a pair means renaming both.
class TestItems : public QObject
{
    Q_OBJECT

private slots:
    void itemTableOrder();
    void itemNamedBy_data();
    void itemNamedBy();
    void leadingNumber_data();
    void leadingNumber();
    void leadingNumberIgnoresLocale();
    void leadingNumberOverflow();
    void printForm_data();
    void printForm();
    void plainForm_data();
    void plainForm();
    void shortText_data();
    void shortText();
    void decimalForm_data();
    void decimalForm();
    void sharedDecimals_data();
    void sharedDecimals();
};

void TestItems::itemTableOrder()
{
    // Held in item order, as strings: position i is the target of item i. A new item needs an
    // entry here, or the loop below would index past the end.
    const QStringList targets{ "15", "160", "60", "380", "24", "100", "1.6", "80" };
    const QStringList headers = buildItemHeaders();
    // Comes before the loop, since a wrong size ends the test here and headers[i] then stays
    // within bounds.
    QCOMPARE(headers.size(), kItemCount);
    QCOMPARE(headers.first(), QStringLiteral("[未経産牛初回受精平均月齢]"));
    QCOMPARE(headers.last(), QStringLiteral("[分娩後初回受精平均日数]"));
    for (int i = 0; i < kItemCount; ++i) {
        QCOMPARE(itemTarget(i), targets[i]);
        // Eight spokes share the full circle: item 0 stands at 0 degrees, item 1 at 45 and item 7
        // at 315.
        QCOMPARE(itemTable()[i].spokeDegrees, 45 * i);
        // Every header is the caption without its colon, in brackets.
        QString caption = itemCaption(i);
        caption.chop(1);
        QCOMPARE(headers[i], QLatin1Char('[') + caption + QLatin1Char(']'));
    }
    // Rows count from 1 and items from 0, yet row 1 holds item 1; item 0 comes in row 8.
    QCOMPARE(itemInRow(1), 1);
    QCOMPARE(itemInRow(8), 0);
}

void TestItems::leadingNumber_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("value");
    QTest::addColumn<bool>("isNumber"); // false: the text does not start with a number

    QTest::newRow("empty") << "" << 0.0 << false;
    // Gives the same value as text without a number, so only isNumber tells "0" from "abc".
    QTest::newRow("zero") << "0" << 0.0 << true;
    QTest::newRow("letters") << "abc" << 0.0 << false;
    QTest::newRow("comma first") << ",5" << 0.0 << false;
    QTest::newRow("integer") << "160" << 160.0 << true;
    QTest::newRow("fraction") << "1.6" << 1.6 << true;
    QTest::newRow("unit word") << "380日" << 380.0 << true;
    // Blanks, tabs and line feeds are skipped even between digits, but a carriage return ends the
    // number, as "cr stops" shows.
    QTest::newRow("inner blank") << "1 60" << 160.0 << true;
    QTest::newRow("tab and lf") << "\t1\n6\t0" << 160.0 << true;
    QTest::newRow("leading blanks") << "   42" << 42.0 << true;
    QTest::newRow("cr stops") << "1\r6" << 1.0 << true;
    QTest::newRow("negative") << "-3" << -3.0 << true;
    QTest::newRow("sign then blank") << "- 3" << -3.0 << true;
    QTest::newRow("plus") << "+7.5" << 7.5 << true;
    QTest::newRow("only point") << ".5" << 0.5 << true;
    QTest::newRow("trailing point") << "5." << 5.0 << true;
    QTest::newRow("two points") << "1.2.3" << 1.2 << true;
    QTest::newRow("comma decimal") << "1,5" << 1.0 << true;
    QTest::newRow("exponent") << "1.5E3" << 1500.0 << true;
    QTest::newRow("exponent lower") << "2e-2" << 0.02 << true;
    // D in either case marks an exponent just as E does: 3 * 10^2 = 300.
    QTest::newRow("exponent D") << "3D2" << 300.0 << true;
    QTest::newRow("exponent d plus") << "3d+2" << 300.0 << true;
    // An exponent mark without digits after it is dropped and the number before it stands, rather
    // than the whole text failing.
    QTest::newRow("exponent no digits") << "4E" << 4.0 << true;
    QTest::newRow("exponent sign only") << "4E+x" << 4.0 << true;
    QTest::newRow("exponent first") << "E5" << 0.0 << false;
    QTest::newRow("sign alone") << "-" << 0.0 << false;
    // &H starts base 16, so 1 * 16 + 15 = 31; &O starts base 8, so &O17 is 8 + 7 = 15. The first
    // character that is no digit of the base ends the number.
    QTest::newRow("hex") << "&H1F" << 31.0 << true;
    QTest::newRow("hex lower") << "&hff" << 255.0 << true;
    QTest::newRow("hex stops") << "&H1G" << 1.0 << true;
    QTest::newRow("octal") << "&O17" << 15.0 << true;
    QTest::newRow("octal stops at 8") << "&O18" << 1.0 << true;
    QTest::newRow("ampersand alone") << "&12" << 0.0 << false;
    QTest::newRow("hex without digits") << "&H" << 0.0 << false;
    QTest::newRow("point alone") << "." << 0.0 << false;
    QTest::newRow("zero point") << "0." << 0.0 << true;
    // Only ASCII digits count. QChar::isDigit would accept these full-width ones, so it can't
    // stand in for a range check.
    QTest::newRow("full-width digits") << "１６０" << 0.0 << false;
}

void TestItems::leadingNumber()
{
    QFETCH(QString, text);
    QFETCH(double, value);
    QFETCH(bool, isNumber);
    QCOMPARE(leadingNumberValue(text), value);
    // The namespace must be spelled out: inside this class the plain name finds the test slot,
    // which hides the function. The same holds in the tests below.
    const std::optional<double> number = velmorquin::leadingNumber(text);
    QCOMPARE(number.has_value(), isNumber);
    if (number)
        QCOMPARE(*number, value);
}

void TestItems::leadingNumberIgnoresLocale()
{
    // A default-constructed QLocale is a copy of the current default, kept because setDefault acts
    // on the whole process.
    const QLocale previous;
    QLocale::setDefault(QLocale(QLocale::German));
    // German writes the decimal sign as a comma, so a reader that followed the locale would take
    // "1,6" as 1.6 instead of stopping at the comma.
    QCOMPARE(leadingNumberValue(u"1.6"), 1.6);
    QCOMPARE(leadingNumberValue(u"1,6"), 1.0);
    QLocale::setDefault(previous);
}

void TestItems::leadingNumberOverflow()
{
    // Too large a number becomes infinity with its sign kept, and too small a one becomes 0;
    // neither counts as text without a number.
    QCOMPARE(leadingNumberValue(u"1e999"), std::numeric_limits<double>::infinity());
    QCOMPARE(leadingNumberValue(u"-1e999"), -std::numeric_limits<double>::infinity());
    QCOMPARE(leadingNumberValue(u"1e-999"), 0.0);
    // Where the digits stand decides, not the exponent's sign.
    const QString zeros(400, u'0');
    // 1 with 400 zeros times 10^-5 is 10^395, beyond the largest double of about 1.8 * 10^308.
    QCOMPARE(
        leadingNumberValue(u'1' + zeros + QStringLiteral("e-5")), std::numeric_limits<double>::infinity());
    // The 1 stands at the 401st decimal, so the value is -10^-396, too small for a double.
    // Negative zero compares equal to 0.0.
    QCOMPARE(leadingNumberValue(QStringLiteral("-0.") + zeros + QStringLiteral("1e5")), 0.0);
}

void TestItems::printForm_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");

    // A blank takes the place of the sign when the number is not negative, and a blank follows in
    // either case; compare "-3 ".
    QTest::newRow("integer") << 420.0 << " 420 ";
    // 26.30F widened to double is about 26.2999992; rounding to seven significant digits brings
    // back 26.3.
    QTest::newRow("single fraction") << double(26.30F) << " 26.3 ";
    QTest::newRow("rounded to 7") << double(1.23456789F) << " 1.234568 ";
    QTest::newRow("negative") << -3.0 << "-3 ";
    QTest::newRow("zero") << 0.0 << " 0 ";
    QTest::newRow("below one") << double(0.5F) << " 0.5 ";
    QTest::newRow("small") << double(0.00125F) << " 0.00125 ";
    QTest::newRow("negative below one") << double(-0.25F) << "-0.25 ";
    QTest::newRow("graph count") << 1.0 << " 1 ";
    QTest::newRow("seven digits") << 9999999.0 << " 9999999 ";
    QTest::newRow("ten million") << 1e7 << " 1E+07 ";
    QTest::newRow("exponent") << double(12345678.0F) << " 1.234568E+07 ";
    // The form is chosen after rounding: seven digits turn 9999999.6 into 10000000, which needs
    // eight and so takes an exponent.
    QTest::newRow("rounds up to exponent") << 9999999.6 << " 1E+07 ";
    QTest::newRow("big exponent") << double(3e38F) << " 3E+38 ";
}

void TestItems::printForm()
{
    QFETCH(double, value);
    QFETCH(QString, text);
    QCOMPARE(velmorquin::printForm(value), text);
}

void TestItems::plainForm_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");

    // Unlike printForm, no blank stands on either side.
    QTest::newRow("whole") << 1200.0 << "1200";
    QTest::newRow("negative") << -60.0 << "-60";
    QTest::newRow("fraction") << double(1200.5F) << "1200.5";
    QTest::newRow("zero") << 0.0 << "0";
}

void TestItems::plainForm()
{
    QFETCH(double, value);
    QFETCH(QString, text);
    QCOMPARE(velmorquin::plainForm(value), text);
}

void TestItems::shortText_data()
{
    QTest::addColumn<QString>("text");
    // Counted in UTF-16 units, with the ellipsis included: at 5, "123456" keeps four units and
    // gains one.
    QTest::addColumn<int>("longest");
    QTest::addColumn<QString>("shown");

    const QString cow = QStringLiteral("🐮"); // two UTF-16 units
    QTest::newRow("empty") << QString() << 5 << QString();
    QTest::newRow("shorter") << "牧場" << 5 << "牧場";
    QTest::newRow("exactly") << "12345" << 5 << "12345";
    QTest::newRow("one over") << "123456" << 5 << "1234…";
    QTest::newRow("long") << QString(2000, u'x') << 200 << QString(199, u'x') + "…";
    // The fourth unit would be the first half of the cow: it goes with its pair.
    QTest::newRow("pair at the cut") << "abc" + cow + "def" << 5 << "abc…";
    // "ab" and the pair fill four units and the ellipsis the fifth, so the pair stays.
    QTest::newRow("pair before the cut") << "ab" + cow + "def" << 5 << "ab" + cow + "…";
    QTest::newRow("pair kept whole") << "ab" + cow << 4 << "ab" + cow;
}

void TestItems::shortText()
{
    QFETCH(QString, text);
    QFETCH(int, longest);
    QFETCH(QString, shown);
    const QString cut = velmorquin::shortText(text, longest);
    QCOMPARE(cut, shown);
    // Not an equality even for cut text: leaving out a whole pair makes "abc…" four units long
    // under a limit of 5.
    QVERIFY(cut.size() <= longest);
    // Fails if a cut leaves half of a surrogate pair behind.
    QVERIFY(cut.isValidUtf16());
}

void TestItems::decimalForm_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QString>("text");

    QTest::newRow("a decimal added") << 2.0 << 1 << "2.0";
    QTest::newRow("whole stays whole") << 412.0 << 0 << "412";
    QTest::newRow("rounded down") << double(1.234F) << 2 << "1.23";
    // From the digits shown: 1.235 in single precision is 1.2350000143, shown as 1.235.
    QTest::newRow("half away from zero") << double(1.235F) << 2 << "1.24";
    QTest::newRow("negative half away from zero") << -2.5 << 0 << "-3";
    // The carry passes the point and adds a digit in front, while the two decimals stay.
    QTest::newRow("carry into the whole") << 9.996 << 2 << "10.00";
    // The minus sign goes when no digit other than zero is left.
    QTest::newRow("negative rounding to zero") << -0.004 << 2 << "0.00";
    QTest::newRow("below 1") << 0.5 << 2 << "0.50";
    // Text already in exponent form ignores the number of decimals asked for.
    QTest::newRow("exponent form as it is") << 12345678.0 << 2 << "1.234568E+07";
}

void TestItems::decimalForm()
{
    QFETCH(double, value);
    QFETCH(int, decimals);
    QFETCH(QString, text);
    QCOMPARE(velmorquin::decimalForm(value, decimals), text);
}

void TestItems::sharedDecimals_data()
{
    QTest::addColumn<QString>("goal");
    QTest::addColumn<QList<double>>("values");
    QTest::addColumn<int>("decimals");

    // The largest count among the goal and the values wins: 1.6 and 1.9 have one decimal, 2 has
    // none, so 1.
    QTest::newRow("the goal's") << "1.6" << QList<double>{ 2, double(1.9F) } << 1;
    QTest::newRow("all whole") << "380" << QList<double>{ 412 } << 0;
    // 1.234 shows three decimals, which the upper limit cuts to 2.
    QTest::newRow("a value's, at most 2") << "1.6" << QList<double>{ double(1.234F) } << 2;
    QTest::newRow("a value's over a whole goal") << "24" << QList<double>{ double(23.7F), 25 } << 1;
    // With no values the goal alone decides.
    QTest::newRow("no values") << "15" << QList<double>{} << 0;
}

void TestItems::sharedDecimals()
{
    QFETCH(QString, goal);
    QFETCH(QList<double>, values);
    QFETCH(int, decimals);
    QCOMPARE(velmorquin::sharedDecimals(goal, values), decimals);
}

void TestItems::itemNamedBy_data()
{
    QTest::addColumn<QString>("header");
    QTest::addColumn<int>("item"); // -1: none

    // Every caption and bracketed header names its own item, and only it.
    for (int i = 0; i < kItemCount; ++i) {
        QTest::addRow("caption %d", i) << withoutColon(itemCaption(i)) << i;
        QTest::addRow("header %d", i) << itemHeader(i) << i;
    }
    QTest::newRow("unit in parentheses") << QStringLiteral("平均空胎日数(日)") << 5;
    QTest::newRow("unit in full-width parentheses, 授精")
        << QStringLiteral("受胎までに要した授精回数（回）") << 6;
    // The opening and closing parenthesis need not be of the same width.
    QTest::newRow("mixed parentheses") << QStringLiteral("分娩間隔（日)") << 3;
    QTest::newRow("without 平均") << QStringLiteral("空胎日数") << 5;
    // Differs from the table's header in two ways at once: 平均 stands in parentheses at the end,
    // and 授精 replaces 受精.
    QTest::newRow("平均 moved") << QStringLiteral("分娩後初回授精日数（平均）") << 7;
    QTest::newRow("blanks") << QStringLiteral(" 平均\u3000空胎 日数 (日) ") << 5;
    // Only one unit is taken off the end, so the second one spoils the match.
    QTest::newRow("two units") << QStringLiteral("空胎日数(日)(日)") << -1;
    QTest::newRow("empty unit") << QStringLiteral("空胎日数()") << -1;
    QTest::newRow("unit alone") << QStringLiteral("(日)") << -1;
    // Square brackets are accepted around the full header, but the looser match without 平均 doesn't
    // reach inside them.
    QTest::newRow("bracketed without 平均") << QStringLiteral("[空胎日数]") << -1;
    QTest::newRow("another word") << QStringLiteral("空胎日数の平均値") << -1;
    QTest::newRow("empty") << QString() << -1;
}

void TestItems::itemNamedBy()
{
    QFETCH(QString, header);
    QFETCH(int, item);

    QCOMPARE(velmorquin::itemNamedBy(header), item);
}

// Runs the tests under a QCoreApplication, so no display is needed. The moc include after it is
// required because a class with Q_OBJECT is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestItems)
#include "test_items.moc"
