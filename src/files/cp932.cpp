#include "cp932.h"

#include "app/standarderror.h"
#include "files/messages.h"

#include <QtGlobal>

#include <cerrno>
#include <iconv.h>

namespace velmorquin::cp932 {

namespace {

#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
constexpr const char *kUtf16 = "UTF-16LE";
constexpr const char *kUtf32 = "UTF-32LE";
#else
constexpr const char *kUtf16 = "UTF-16BE";
constexpr const char *kUtf32 = "UTF-32BE";
#endif
constexpr const char *kCp932 = "CP932";

// One conversion descriptor, closed when it goes out of scope.
class Converter
{
public:
    Converter(const char *to, const char *from)
        : m_cd(iconv_open(to, from))
    {
        if (!valid())
            writeErrorLine(conversionNotOpenedMessage(QLatin1String(from), QLatin1String(to)));
    }
    ~Converter()
    {
        if (valid())
            iconv_close(m_cd);
    }
    Converter(const Converter &) = delete;
    Converter &operator=(const Converter &) = delete;

    bool valid() const { return m_cd != reinterpret_cast<iconv_t>(-1); }

    // Converts all of `in` into `out`, which must be large enough; false on any
    // invalid or incomplete input. Returns the bytes written through `written`.
    bool convert(const char *in, size_t inSize, char *out, size_t outSize, size_t &written)
    {
        if (!valid())
            return false;
        iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
        char *inPtr = const_cast<char *>(in);
        char *outPtr = out;
        size_t outLeft = outSize;
        if (iconv(m_cd, &inPtr, &inSize, &outPtr, &outLeft) == static_cast<size_t>(-1))
            return false;
        if (iconv(m_cd, nullptr, nullptr, &outPtr, &outLeft) == static_cast<size_t>(-1))
            return false;
        written = outSize - outLeft;
        return inSize == 0;
    }

private:
    iconv_t m_cd;
};

// Every code page 932 character is one byte or two, and lies in the BMP.
std::optional<QString> decodeWith(Converter &converter, QByteArrayView bytes)
{
    QString text(bytes.size(), Qt::Uninitialized);
    size_t written = 0;
    if (!converter.convert(bytes.data(), size_t(bytes.size()), reinterpret_cast<char *>(text.data()),
            size_t(text.size()) * sizeof(char16_t), written))
        return std::nullopt;
    text.truncate(qsizetype(written / sizeof(char16_t)));
    return text;
}

} // namespace

char32_t storedCharacter(char32_t c)
{
    switch (c) {
    case 0x301C: // WAVE DASH
        return 0xFF5E;
    case 0x2212: // MINUS SIGN
        return 0xFF0D;
    case 0x2016: // DOUBLE VERTICAL LINE
        return 0x2225;
    case 0x2014: // EM DASH
        return 0x2015;
    case 0x00A2: // CENT SIGN
        return 0xFFE0;
    case 0x00A3: // POUND SIGN
        return 0xFFE1;
    case 0x00AC: // NOT SIGN
        return 0xFFE2;
    default:
        return c;
    }
}

// Opening a descriptor takes glibc's process-wide conversion lock, which batch
// export's threads would queue on for every line; each thread keeps its own.
Converter &decoder()
{
    thread_local Converter converter(kUtf16, kCp932);
    return converter;
}

namespace {

// The five single bytes that Windows maps to U+0080 and the private-use U+F8F0-U+F8F3;
// iconv refuses them, so they are taken out before it sees the text. 0 for any other byte.
char16_t singleByteCharacter(unsigned char b)
{
    switch (b) {
    case 0x80:
        return 0x0080;
    case 0xA0:
        return 0xF8F0;
    case 0xFD:
        return 0xF8F1;
    case 0xFE:
        return 0xF8F2;
    case 0xFF:
        return 0xF8F3;
    default:
        return 0;
    }
}

std::optional<char> singleByteFor(char32_t c)
{
    switch (c) {
    case 0x0080:
        return char(0x80);
    case 0xF8F0:
        return char(0xA0);
    case 0xF8F1:
        return char(0xFD);
    case 0xF8F2:
        return char(0xFE);
    case 0xF8F3:
        return char(0xFF);
    default:
        return std::nullopt;
    }
}

bool isLeadByte(unsigned char b)
{
    return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

} // namespace

std::optional<QString> decode(QByteArrayView bytes)
{
    // Walk the codes so that 80 and A0 as trail bytes (81 80 "÷", 81 A0 "□") stay
    // part of their double-byte code; only where a code starts are they single bytes.
    QString text;
    qsizetype runStart = 0;
    qsizetype i = 0;
    while (i < bytes.size()) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        const char16_t single = singleByteCharacter(b);
        if (single == 0) {
            i += isLeadByte(b) ? 2 : 1;
            continue;
        }
        if (i > runStart) {
            const std::optional<QString> run = decodeWith(decoder(), bytes.sliced(runStart, i - runStart));
            if (!run)
                return std::nullopt;
            text += *run;
        }
        text += QChar(single);
        ++i;
        runStart = i;
    }
    if (runStart == 0) // none of the five: one conversion of the whole text
        return decodeWith(decoder(), bytes);
    if (runStart < bytes.size()) {
        const std::optional<QString> run = decodeWith(decoder(), bytes.sliced(runStart));
        if (!run)
            return std::nullopt;
        text += *run;
    }
    return text;
}

Encoded encode(QStringView text)
{
    thread_local Converter toCp932(kCp932, kUtf32);
    Converter &fromCp932 = decoder();
    QByteArray out;
    out.reserve(text.size() * 2);

    for (qsizetype i = 0; i < text.size();) {
        const qsizetype start = i;
        char32_t c = text[i].unicode();
        ++i;
        if (QChar::isHighSurrogate(c) && i < text.size() && text[i].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(char16_t(c), text[i].unicode());
            ++i;
        }

        // iconv takes a few characters one way only (¥ as 0x5C, tag characters as
        // nothing), so a character counts as held only when its bytes read back as it.
        const char32_t stored = storedCharacter(c);
        if (const std::optional<char> single = singleByteFor(stored)) {
            out.append(*single);
            continue;
        }
        bool held = false;
        if (!QChar::isSurrogate(stored)) {
            char bytes[8];
            size_t written = 0;
            if (toCp932.convert(
                    reinterpret_cast<const char *>(&stored), sizeof stored, bytes, sizeof bytes, written)
                && written > 0) {
                const std::optional<QString> back
                    = decodeWith(fromCp932, QByteArrayView(bytes, qsizetype(written)));
                if (back && back->size() == 1 && back->at(0).unicode() == stored) {
                    out.append(bytes, qsizetype(written));
                    held = true;
                }
            }
        }
        if (!held)
            return { std::nullopt, start, c };
    }
    return { out, -1, 0 };
}

} // namespace velmorquin::cp932
