/*
 * Checks the CP932 converter in both directions. The decode, encode and refused tests each take
 * rows from their matching data function, and Qt Test runs the test body once per row. A last test
 * walks the one- and two-byte codes without a table and relies on decode and encode being checked
 * against each other. Decoding accepts or rejects an input as a whole, and encoding gives either
 * bytes or the position and code point of the character it could not write.
 */
#include "files/cp932.h"

#include <QSet>
#include <QTest>

using namespace velmorquin;

// Qt Test runs the private slots as tests and pairs each one with the slot of the same name plus
// _data, so the two must be renamed together. The column names must also match the QFETCH
// variables.
class TestCp932 : public QObject
{
    Q_OBJECT

private slots:
    void decode_data();
    void decode();
    void encode_data();
    void encode();
    void refused_data();
    void refused();
    void everyCodeReadsBack();
};

void TestCp932::decode_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QString>("text");

    QTest::newRow("ascii") << QByteArray("[Left],5\r\n") << true << QStringLiteral("[Left],5\r\n");
    QTest::newRow("controls as themselves")
        << QByteArray("\x1a\x1c\x7f") << true << QStringLiteral("\x1a\x1c\x7f");
    QTest::newRow("backslash and tilde") << QByteArray("\\~") << true << QStringLiteral("\\~");
    QTest::newRow("half-width katakana")
        << QByteArray("\xb6\xc0\xb6\xc5\xa1\xdf") << true << QStringLiteral("ｶﾀｶﾅ｡ﾟ");
    QTest::newRow("windows symbols") << QByteArray("\x81\x60\x81\x61\x81\x7c\x81\xca\x81\x5c\x81\x91\x81\x92")
                                     << true << QStringLiteral("～∥－￢―￠￡");
    QTest::newRow("nec row 13") << QByteArray("\x87\x40\x87\x8a\x87\x54") << true << QStringLiteral("①㈱Ⅰ");
    QTest::newRow("ibm kanji") << QByteArray("\xfb\xfc\xfa\x40") << true << QStringLiteral("髙ⅰ");
    QTest::newRow("nec-selected ibm kanji") << QByteArray("\xee\xe0") << true << QStringLiteral("髙");
    // Ten lead bytes, F0 to F9, with 188 trail bytes each give 1880 codes, so F040 is U+E000 and
    // F9FC is U+E000 + 1879 = U+E757.
    QTest::newRow("user-defined area")
        << QByteArray("\xf0\x40\xf9\xfc") << true << QStringLiteral("\ue000\ue757");
    QTest::newRow("empty") << QByteArray() << true << QString();
    // The literal is split after \x80 because a hex escape takes in every hex digit that follows,
    // and the letter a is one.
    QTest::newRow("single bytes as windows reads them") << QByteArray(
        "\x80"
        "a\xa0\xfd\xfe\xff") << true << QStringLiteral("\u0080a\uf8f0\uf8f1\uf8f2\uf8f3");
    QTest::newRow("single bytes around kanji")
        << QByteArray("\xa0\x8b\x8d\xff") << true << QStringLiteral("\uf8f0牛\uf8f3");
    // These two bytes are also characters on their own, but after a lead byte they must be taken
    // as the second half of a pair.
    QTest::newRow("80 and A0 as trail bytes")
        << QByteArray("\x81\x80\x81\xa0") << true << QStringLiteral("÷□");
    // FD stands for a character alone but lies past the last trail byte, FC. The input is
    // rejected, not read as two characters.
    QTest::newRow("single byte as trail byte") << QByteArray("\x81\xfd") << false << QString();
    QTest::newRow("lone lead byte at end") << QByteArray("80\x81") << false << QString();
    QTest::newRow("lead byte before CR") << QByteArray("\x82\r\n") << false << QString();
    QTest::newRow("trail byte 0x7F") << QByteArray("\x81\x7f") << false << QString();
    QTest::newRow("unassigned row") << QByteArray("\x85\x40") << false << QString();
    QTest::newRow("unassigned lead") << QByteArray("\xeb\x40") << false << QString();
}

void TestCp932::decode()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, valid);
    QFETCH(QString, text);

    const std::optional<QString> decoded = cp932::decode(bytes);
    QCOMPARE(decoded.has_value(), valid);
    // Rejected rows have no text to compare, and the optional may only be dereferenced when it
    // holds a value.
    if (valid)
        QCOMPARE(*decoded, text);
}

void TestCp932::encode_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");

    QTest::newRow("ascii") << QStringLiteral("1.6 ,\"") << QByteArray("1.6 ,\"");
    // The digit 1 is written as \x31 because a plain 1 after \xe1 would be read as part of that
    // escape.
    QTest::newRow("header") << QStringLiteral("[凡例1]") << QByteArray("[\x96\x7d\x97\xe1\x31]");
    QTest::newRow("windows symbols") << QStringLiteral("～∥－￢")
                                     << QByteArray("\x81\x60\x81\x61\x81\x7c\x81\xca");
    // These encode to the same bytes as their Windows counterparts, so they do not survive a round
    // trip: U+301C becomes 81 60, which decodes to U+FF5E.
    QTest::newRow("input-method characters") << QStringLiteral(
        "〜−‖—¢£¬") << QByteArray("\x81\x60\x81\x7c\x81\x61\x81\x5c\x81\x91\x81\x92\x81\xca");
    // This kanji also decodes from EE E0, but encoding must pick FB FC.
    QTest::newRow("kanji written as ibm") << QStringLiteral("髙") << QByteArray("\xfb\xfc");
    QTest::newRow("roman numerals") << QStringLiteral("Ⅰⅰ") << QByteArray("\x87\x54\xfa\x40");
    QTest::newRow("nec symbols") << QStringLiteral("①㈱∵") << QByteArray("\x87\x40\x87\x8a\x81\xe6");
    QTest::newRow("half-width katakana") << QStringLiteral("ﾃﾞｰﾀ") << QByteArray("\xc3\xde\xb0\xc0");
    QTest::newRow("U+0080") << QStringLiteral("\u0080") << QByteArray("\x80");
    QTest::newRow("U+F8F0") << QStringLiteral("\uf8f0") << QByteArray("\xa0");
    QTest::newRow("U+F8F1") << QStringLiteral("\uf8f1") << QByteArray("\xfd");
    QTest::newRow("U+F8F2") << QStringLiteral("\uf8f2") << QByteArray("\xfe");
    QTest::newRow("U+F8F3") << QStringLiteral("\uf8f3") << QByteArray("\xff");
    QTest::newRow("division sign") << QStringLiteral("÷") << QByteArray("\x81\x80");
    QTest::newRow("white square") << QStringLiteral("□") << QByteArray("\x81\xa0");
    QTest::newRow("empty") << QString() << QByteArray();
}

void TestCp932::encode()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);

    const cp932::Encoded encoded = cp932::encode(text);
    QVERIFY(encoded.bytes.has_value());
    QCOMPARE(*encoded.bytes, bytes);
    QCOMPARE(encoded.failPosition, -1);
}

void TestCp932::refused_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("position");
    QTest::addColumn<uint>("character");

    // The emoji takes two UTF-16 units, yet the whole code point is reported, not its first
    // surrogate.
    QTest::newRow("emoji") << QStringLiteral("牛😀") << 1 << 0x1F600u;
    // The yen sign must not turn into the backslash byte 5C, which decodes to a backslash.
    QTest::newRow("yen sign") << QStringLiteral("¥100") << 0 << 0xA5u;
    QTest::newRow("overline") << QStringLiteral("ab‾") << 2 << 0x203Eu;
    QTest::newRow("no-break space") << QStringLiteral("1\u00a02") << 1 << 0xA0u;
    // Cut to 16 bits, U+E0041 would become U+0041, the letter A, and pass as ASCII.
    QTest::newRow("tag character") << QStringLiteral("a\U000E0041") << 1 << 0xE0041u;
    QTest::newRow("lone surrogate") << (QStringLiteral("x") + QChar(0xD83D)) << 1 << 0xD83Du;
    QTest::newRow("hangul") << QStringLiteral("12한") << 2 << 0xD55Cu;
}

void TestCp932::refused()
{
    QFETCH(QString, text);
    QFETCH(int, position);
    QFETCH(uint, character);

    const cp932::Encoded encoded = cp932::encode(text);
    QVERIFY(!encoded.bytes.has_value());
    QCOMPARE(encoded.failPosition, qsizetype(position));
    QCOMPARE(uint(encoded.failCharacter), character);
}

// Every one- and two-byte sequence: whatever decodes must encode back to the same bytes,
// except the duplicate codes, which must come back as another code of the same character.
void TestCp932::everyCodeReadsBack()
{
    // Codes whose character has another, preferred code. For example, 879A and FA5B both give the
    // because sign, which encodes to 81 E6.
    const auto isDuplicate = [](int code) {
        return (code >= 0x8790 && code <= 0x8792) || (code >= 0x8795 && code <= 0x8797)
            || (code >= 0x879A && code <= 0x879C) || (code >= 0xED40 && code <= 0xEEFC)
            || (code >= 0xFA4A && code <= 0xFA54) || (code >= 0xFA58 && code <= 0xFA5B);
    };

    int singles = 0;
    for (int b = 0; b < 0x100; ++b) {
        const QByteArray bytes(1, char(b));
        const std::optional<QString> text = cp932::decode(bytes);
        // A lead byte alone decodes to nothing: 81 to 9F and E0 to FC, 60 values in all.
        if (!text)
            continue;
        ++singles;
        QCOMPARE(text->size(), 1);
        QCOMPARE(*cp932::encode(*text).bytes, bytes);
    }
    // 128 ASCII codes, 63 half-width katakana and the five bytes 80, A0, FD, FE and FF make 196.
    QCOMPARE(singles, 0x80 + (0xDF - 0xA1 + 1) + 5);

    const auto twoBytes = [](int code) {
        QByteArray bytes(2, '\0');
        bytes[0] = char(code >> 8);
        bytes[1] = char(code & 0xFF);
        return bytes;
    };
    int doubles = 0;
    QSet<int> moved;
    for (int code = 0x8100; code <= 0xFCFF; ++code) {
        const QByteArray bytes = twoBytes(code);
        const std::optional<QString> text = cp932::decode(bytes);
        // The range also covers pairs of single-byte characters, such as B6 C0, which decode to
        // two characters and are not double-byte codes.
        if (!text || text->size() != 1)
            continue;
        ++doubles;
        const cp932::Encoded again = cp932::encode(*text);
        QVERIFY2(again.bytes, qPrintable(QString::number(code, 16)));
        if (*again.bytes != bytes) {
            moved.insert(code);
            QVERIFY2(isDuplicate(code), qPrintable(QString::number(code, 16)));
            // The bytes may differ, but the character may not.
            QCOMPARE(cp932::decode(*again.bytes), text);
        }
    }
    // JIS X 0208, NEC row 13, both IBM extension sets, and the user-defined area.
    QCOMPARE(doubles, 6879 + 83 + 374 + 388 + 1880);
    // The loop above shows that only listed codes move; this one shows that every listed code that
    // decodes does move, so the ranges cannot be too wide.
    for (int code = 0x8100; code <= 0xFCFF; ++code) {
        if (isDuplicate(code) && cp932::decode(twoBytes(code)))
            QVERIFY2(moved.contains(code), qPrintable(QString::number(code, 16)));
    }
}

// The converter needs no window system, so the tests run with a core application only.
QTEST_GUILESS_MAIN(TestCp932)
#include "test_cp932.moc"
