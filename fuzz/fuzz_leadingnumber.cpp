#include "items/leadingnumber.h"

#include <QString>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

// Any text gives a value without a crash, and the value obeys what the reading rule
// promises: blanks anywhere change nothing, whatever follows the number changes
// nothing, a leading minus negates, and a text that is nothing but a number reads as
// the C library reads it.

using velmorquin::leadingNumberValue;

namespace {

// Inputs starting with the UTF-16LE byte order mark are taken as raw code units, so
// lone surrogates and every other unit can be reached; the rest as UTF-8, which keeps
// the seed files readable.
QString textFromBytes(const std::uint8_t *data, std::size_t size)
{
    if (size >= 2 && data[0] == 0xFF && data[1] == 0xFE) {
        QString text;
        for (std::size_t i = 2; i + 1 < size; i += 2)
            text.append(QChar(char16_t(data[i] | (data[i + 1] << 8))));
        return text;
    }
    return QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
}

bool isIgnored(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\n';
}

[[noreturn]] void fail(const char *what, const QString &text, double expected, double got)
{
    std::fprintf(stderr, "%s\ntext: \"%s\"\nexpected %.17g, got %.17g\n", what, text.toUtf8().constData(),
        expected, got);
    std::abort();
}

// Equal, with the sign of a zero or an infinity counted.
bool same(double a, double b)
{
    return a == b && std::signbit(a) == std::signbit(b);
}

void expectSame(const char *what, const QString &text, double expected, double got)
{
    if (!same(expected, got))
        fail(what, text, expected, got);
}

// The text as an ASCII string when it is a complete decimal number and nothing else:
// sign, digits with at most one point, and an exponent with digits.
std::optional<std::string> wholeDecimal(const QString &compact)
{
    std::string out;
    qsizetype i = 0;
    const auto digitsFrom = [&] {
        const qsizetype start = i;
        while (i < compact.size() && compact[i] >= u'0' && compact[i] <= u'9')
            out += char(compact[i++].unicode());
        return i - start;
    };
    if (i < compact.size() && (compact[i] == u'+' || compact[i] == u'-'))
        out += char(compact[i++].unicode());
    qsizetype mantissa = digitsFrom();
    if (i < compact.size() && compact[i] == u'.') {
        out += '.';
        ++i;
        mantissa += digitsFrom();
    }
    if (mantissa == 0)
        return std::nullopt;
    if (i < compact.size() && QStringView(u"EeDd").contains(compact[i])) {
        out += 'e';
        ++i;
        if (i < compact.size() && (compact[i] == u'+' || compact[i] == u'-'))
            out += char(compact[i++].unicode());
        if (digitsFrom() == 0)
            return std::nullopt;
    }
    if (i != compact.size())
        return std::nullopt;
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString text = textFromBytes(data, size);
    const double value = leadingNumberValue(text);
    if (std::isnan(value))
        fail("not a number", text, 0, value);

    QString spread;
    const QStringView blanks = u" \t\n";
    for (qsizetype i = 0; i < text.size(); ++i) {
        spread += blanks[i % 3];
        spread += text[i];
    }
    spread += u'\n';
    expectSame("blanks inserted", spread, value, leadingNumberValue(spread));

    QString compact = text;
    compact.removeIf(isIgnored);
    expectSame("blanks removed", compact, value, leadingNumberValue(compact));

    const QString followed = text + QStringLiteral("日x,");
    expectSame("text after the number", followed, value, leadingNumberValue(followed));

    if (!compact.isEmpty() && (compact[0].isDigit() || compact[0] == u'.') && compact[0].unicode() < 0x80) {
        // A point with no digit is no number, so a zero may come back unsigned.
        const QString negated = u'-' + text;
        const double got = leadingNumberValue(negated);
        if (got != -value)
            fail("minus in front", negated, -value, got);
    }

    if (const auto decimal = wholeDecimal(compact)) {
        // Process locale is "C" here: nothing calls setlocale.
        const double reference = std::strtod(decimal->c_str(), nullptr);
        // Below the normal range the two may round a subnormal differently or flush it
        // to a zero; the sign must still agree.
        const bool tiny = std::fabs(reference) < DBL_MIN && std::fabs(value) < DBL_MIN;
        if (tiny ? std::signbit(reference) != std::signbit(value) : !same(reference, value))
            fail("whole number read differently from strtod", text, reference, value);
    }
    return 0;
}
