/*
 * Turns bytes from outside into text that loses none of them, and text into a form fit for one
 * terminal line. A byte that does not decode becomes a lone low surrogate, and the later functions
 * know it by that range. Both step over whole surrogate pairs first, because the low half of a
 * real character can fall in the same range: U+1F480 is D83D DC80.
 */
#include "outsidetext.h"

#include <algorithm>

namespace velmorquin {

namespace {

constexpr char16_t kStrayByteBase = 0xDC00;

// The length of the UTF-8 sequence that `lead` begins; 1 for a byte that begins none,
// which the validity check then refuses.
qsizetype sequenceLength(unsigned char lead)
{
    if (lead >= 0xF0)
        return 4;
    if (lead >= 0xE0)
        return 3;
    if (lead >= 0xC0)
        return 2;
    return 1;
}

// Starts at 0x80 because a lower byte is ASCII and decodes by itself.
bool isStrayByte(char16_t unit)
{
    return unit >= kStrayByteBase + 0x80 && unit <= kStrayByteBase + 0xFF;
}

bool isBidiControl(char16_t unit)
{
    return (unit >= 0x202A && unit <= 0x202E) || (unit >= 0x2066 && unit <= 0x2069);
}

// The fixed width shows where an escape ends: 0x07 before the letter "a" gives 07a, not 7a.
QString hex(unsigned value, int digits)
{
    return QStringLiteral("%1").arg(value, digits, 16, QLatin1Char('0'));
}

} // namespace

QString textOfBytes(QByteArrayView bytes)
{
    if (bytes.isValidUtf8())
        return QString::fromUtf8(bytes);
    QString text;
    text.reserve(bytes.size());
    for (qsizetype at = 0; at < bytes.size();) {
        const auto lead = static_cast<unsigned char>(bytes[at]);
        // Cut to the bytes left, so that slicing stays in range; a sequence broken off at the end
        // then fails the validity check.
        const qsizetype length = std::min(sequenceLength(lead), bytes.size() - at);
        const QByteArrayView sequence = bytes.sliced(at, length);
        if (sequence.isValidUtf8()) {
            text += QString::fromUtf8(sequence);
            at += length;
        } else {
            text += QChar(char16_t(kStrayByteBase + lead));
            // Advances one byte, not the whole length, so that good text after a bad lead is kept:
            // E3 81 41 gives U+DCE3, U+DC81 and "A".
            ++at;
        }
    }
    return text;
}

bool holdsStrayBytes(QStringView text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i].unicode();
        if (QChar::isHighSurrogate(unit) && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i;
        else if (isStrayByte(unit))
            return true;
    }
    return false;
}

QString escapedText(QStringView text)
{
    QString escaped;
    escaped.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i].unicode();
        if (QChar::isHighSurrogate(unit) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            escaped += text.sliced(i, 2);
            ++i;
        } else if (unit == u'\\') {
            escaped += QStringLiteral("\\\\");
        } else if (unit == 0x1B) {
            escaped += QStringLiteral("\\e");
        } else if (unit == u'\t') {
            escaped += QStringLiteral("\\t");
        } else if (unit < 0x20 || unit == 0x7F) {
            escaped += QStringLiteral("\\x") + hex(unit, 2);
        } else if (isStrayByte(unit)) {
            escaped += QStringLiteral("\\x") + hex(unit - kStrayByteBase, 2);
        } else if ((unit >= 0x80 && unit <= 0x9F) || isBidiControl(unit) || QChar::isSurrogate(unit)) {
            escaped += QStringLiteral("\\u") + hex(unit, 4);
        } else {
            escaped += QChar(unit);
        }
    }
    return escaped;
}

} // namespace velmorquin
