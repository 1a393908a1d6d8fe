#include "textencoding.h"

#include "files/cp932.h"

#include <QStringDecoder>
#include <algorithm>
#include <array>

namespace velmorquin {

namespace {

struct Utf8Scan
{
    bool valid = true;
    bool longSequence = false; // some character takes three or four bytes
};

// The lead bytes of UTF-8 characters longer than one byte, with the range their first
// trail byte may take; later trail bytes are 80-BF. The ranges leave out overlong forms,
// surrogates and everything above U+10FFFF.
struct Utf8Lead
{
    unsigned char first;
    unsigned char last;
    qsizetype length;
    unsigned char low;
    unsigned char high;
};
constexpr std::array<Utf8Lead, 8> kUtf8Leads{ {
    { 0xC2, 0xDF, 2, 0x80, 0xBF },
    { 0xE0, 0xE0, 3, 0xA0, 0xBF },
    { 0xE1, 0xEC, 3, 0x80, 0xBF },
    { 0xED, 0xED, 3, 0x80, 0x9F },
    { 0xEE, 0xEF, 3, 0x80, 0xBF },
    { 0xF0, 0xF0, 4, 0x90, 0xBF },
    { 0xF1, 0xF3, 4, 0x80, 0xBF },
    { 0xF4, 0xF4, 4, 0x80, 0x8F },
} };

// The length of the UTF-8 character that starts at `i`, or 0 when none does.
qsizetype utf8Length(QByteArrayView bytes, qsizetype i)
{
    const auto byteAt = [&bytes](qsizetype k) { return static_cast<unsigned char>(bytes[k]); };
    const unsigned char b = byteAt(i);
    if (b < 0x80)
        return 1;
    const auto *lead = std::find_if(
        kUtf8Leads.begin(), kUtf8Leads.end(), [b](const Utf8Lead &l) { return b >= l.first && b <= l.last; });
    if (lead == kUtf8Leads.end() || i + lead->length > bytes.size())
        return 0;
    for (qsizetype k = 1; k < lead->length; ++k) {
        const unsigned char t = byteAt(i + k);
        if (t < (k == 1 ? lead->low : 0x80) || t > (k == 1 ? lead->high : 0xBF))
            return 0;
    }
    return lead->length;
}

// Checks the bytes as UTF-8 without decoding them, so that a whole file costs no copy.
Utf8Scan scanUtf8(QByteArrayView bytes)
{
    Utf8Scan scan;
    for (qsizetype i = 0; i < bytes.size();) {
        const qsizetype length = utf8Length(bytes, i);
        if (length == 0)
            return { false, scan.longSequence };
        scan.longSequence = scan.longSequence || length >= 3;
        i += length;
    }
    return scan;
}

std::optional<QString> decodeUtf8(QByteArrayView bytes)
{
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (utf8.hasError())
        return std::nullopt;
    return text;
}

} // namespace

bool isUtf8File(QByteArrayView bytes)
{
    if (bytes.startsWith(kUtf8Bom))
        return true;
    const Utf8Scan scan = scanUtf8(bytes);
    return scan.valid && scan.longSequence;
}

std::optional<QString> decodeFileText(QByteArrayView bytes, bool utf8)
{
    return utf8 ? decodeUtf8(bytes) : cp932::decode(bytes);
}

bool isValidUtf8(QByteArrayView bytes)
{
    return scanUtf8(bytes).valid;
}

} // namespace velmorquin
