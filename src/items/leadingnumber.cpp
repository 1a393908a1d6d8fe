#include "leadingnumber.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace velmorquin {

namespace {

bool isIgnored(char16_t c)
{
    return c == u' ' || c == u'\t' || c == u'\n';
}

bool isDigit(char16_t c)
{
    return c >= u'0' && c <= u'9';
}

int digitValue(char16_t c, int base)
{
    int v = -1;
    if (c >= u'0' && c <= u'9')
        v = c - u'0';
    else if (c >= u'a' && c <= u'f')
        v = c - u'a' + 10;
    else if (c >= u'A' && c <= u'F')
        v = c - u'A' + 10;
    return v < base ? v : -1;
}

// Walks the text with the ignored characters skipped.
class Cursor
{
public:
    explicit Cursor(QStringView text)
        : m_text(text)
    {
        skip();
    }

    bool atEnd() const { return m_pos >= m_text.size(); }
    char16_t peek() const { return atEnd() ? u'\0' : m_text[m_pos].unicode(); }
    void next()
    {
        ++m_pos;
        skip();
    }

private:
    void skip()
    {
        while (m_pos < m_text.size() && isIgnored(m_text[m_pos].unicode()))
            ++m_pos;
    }

    QStringView m_text;
    qsizetype m_pos = 0;
};

double readInteger(Cursor &cur, int base)
{
    double value = 0;
    for (int d = digitValue(cur.peek(), base); d >= 0; d = digitValue(cur.peek(), base)) {
        value = value * base + d;
        cur.next();
    }
    return value;
}

// The decimal number at the cursor as plain ASCII ("-12.5e+3"), empty when no digit
// comes. An exponent letter without digits is left out.
std::string collectDecimal(Cursor &cur)
{
    std::string number;
    if (cur.peek() == u'+' || cur.peek() == u'-') {
        if (cur.peek() == u'-')
            number += '-';
        cur.next();
    }
    const auto digits = [&](std::string &out) {
        bool any = false;
        while (isDigit(cur.peek())) {
            out += char(cur.peek());
            any = true;
            cur.next();
        }
        return any;
    };
    bool anyDigit = digits(number);
    if (cur.peek() == u'.') {
        number += '.';
        cur.next();
        anyDigit = digits(number) || anyDigit;
    }
    if (!anyDigit)
        return {};

    const char16_t e = cur.peek();
    if (e == u'E' || e == u'e' || e == u'D' || e == u'd') {
        cur.next();
        std::string exponent = "e";
        if (cur.peek() == u'+' || cur.peek() == u'-') {
            exponent += char(cur.peek());
            cur.next();
        }
        if (digits(exponent))
            number += exponent;
    }
    return number;
}

// The power of ten of the number's first significant digit, exponent included, for a
// number that from_chars found out of range. Only its sign matters, so the exponent
// is read with a cap far beyond any double.
long long decimalMagnitude(const std::string &number)
{
    const std::size_t e = number.find('e');
    const std::string mantissa = number.substr(0, e);
    long long exponent = 0;
    if (e != std::string::npos) {
        bool negative = false;
        for (std::size_t i = e + 1; i < number.size(); ++i) {
            if (number[i] == '-')
                negative = true;
            else if (isDigit(char16_t(number[i])) && exponent < 1'000'000)
                exponent = exponent * 10 + (number[i] - '0');
        }
        if (negative)
            exponent = -exponent;
    }
    const std::size_t point = std::min(mantissa.find('.'), mantissa.size());
    const std::size_t first = mantissa.find_first_of("123456789");
    if (first == std::string::npos)
        return 0;
    const auto position
        = first < point ? static_cast<long long>(point - first) - 1 : -static_cast<long long>(first - point);
    return position + exponent;
}

double decimalValue(const std::string &number)
{
    double value = 0;
    const char *first = number.data();
    const char *last = first + number.size();
    const auto [ptr, ec] = std::from_chars(first, last, value);
    if (ec == std::errc::result_out_of_range) {
        // from_chars leaves the value alone on overflow and underflow; tell them apart
        // by where the digits stand, as the exponent's sign alone misleads for long
        // texts like "1000…0e-5" (too big) or "0.000…1" (too small).
        const bool negative = number.front() == '-';
        if (decimalMagnitude(number) < 0)
            return negative ? -0.0 : 0.0;
        return negative ? -HUGE_VAL : HUGE_VAL;
    }
    return value;
}

} // namespace

std::optional<double> leadingNumber(QStringView text)
{
    Cursor cur(text);

    if (cur.peek() == u'&') {
        cur.next();
        const char16_t kind = cur.peek();
        const int base = kind == u'H' || kind == u'h' ? 16 : kind == u'O' || kind == u'o' ? 8 : 0;
        if (base == 0)
            return std::nullopt;
        cur.next();
        if (digitValue(cur.peek(), base) < 0)
            return std::nullopt;
        return readInteger(cur, base);
    }

    // Collect the accepted characters as plain ASCII and let from_chars, which
    // ignores the locale, do the rounding.
    const std::string number = collectDecimal(cur);
    if (number.empty())
        return std::nullopt;
    return decimalValue(number);
}

double leadingNumberValue(QStringView text)
{
    return leadingNumber(text).value_or(0);
}

bool fitsSingle(double value)
{
    return std::fabs(value) <= double(std::numeric_limits<float>::max());
}

} // namespace velmorquin
