#include "files/cp932.h"

#include <QList>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

// Both directions of the code page 932 converter on any input. The first byte picks
// the direction: even decodes the rest as bytes, odd encodes the rest as UTF-16LE code
// units (so lone surrogates come too).

using namespace velmorquin;

namespace {

[[noreturn]] void fail(const char *what)
{
    std::fprintf(stderr, "%s\n", what);
    std::abort();
}

// Decoded text always encodes, and encoding it again after a round trip gives the
// same bytes: the duplicates Windows reads settle on the codes it writes.
void decodeBytes(QByteArrayView bytes)
{
    const auto text = cp932::decode(bytes);
    if (!text)
        return;
    const cp932::Encoded encoded = cp932::encode(*text);
    if (!encoded.bytes)
        fail("decoded text does not encode");
    const auto back = cp932::decode(*encoded.bytes);
    if (!back || *back != *text)
        fail("decoded text does not survive a round trip");
}

// Encoded text reads back as the characters it is stored as; a refusal names a
// character that really is in the text at the place it gives.
void encodeText(const QString &text)
{
    const cp932::Encoded encoded = cp932::encode(text);
    if (!encoded.bytes) {
        if (encoded.failPosition < 0 || encoded.failPosition >= text.size())
            fail("refusal outside the text");
        const QChar at = text[encoded.failPosition];
        const char32_t expected = at.isHighSurrogate() && encoded.failPosition + 1 < text.size()
                && text[encoded.failPosition + 1].isLowSurrogate()
            ? QChar::surrogateToUcs4(at, text[encoded.failPosition + 1])
            : at.unicode();
        if (encoded.failCharacter != expected)
            fail("refusal names another character");
        return;
    }
    const auto back = cp932::decode(*encoded.bytes);
    if (!back)
        fail("encoded bytes do not decode");
    QString expected;
    for (const uint c : text.toUcs4()) {
        const char32_t s = cp932::storedCharacter(char32_t(c));
        expected += QString::fromUcs4(&s, 1);
    }
    if (*back != expected)
        fail("encoded text reads back as something else");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size == 0)
        return 0;
    if (data[0] % 2 == 0) {
        decodeBytes(QByteArrayView(data + 1, qsizetype(size - 1)));
    } else {
        QString text;
        for (std::size_t i = 1; i + 1 < size; i += 2)
            text.append(QChar(char16_t(data[i] | (data[i + 1] << 8))));
        encodeText(text);
    }
    return 0;
}
