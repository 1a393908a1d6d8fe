#include "leadingnumber.h"

#include <charconv>
#include <cmath>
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

} // namespace

double leadingNumberValue(QStringView text)
{
    Cursor cur(text);

    if (cur.peek() == u'&') {
        cur.next();
        const char16_t kind = cur.peek();
        if (kind == u'H' || kind == u'h') {
            cur.next();
            return readInteger(cur, 16);
        }
        if (kind == u'O' || kind == u'o') {
            cur.next();
            return readInteger(cur, 8);
        }
        return 0;
    }

    // Collect the accepted characters as plain ASCII and let from_chars, which
    // ignores the locale, do the rounding.
    std::string number;
    if (cur.peek() == u'+' || cur.peek() == u'-') {
        if (cur.peek() == u'-')
            number += '-';
        cur.next();
    }
    bool anyDigit = false;
    while (isDigit(cur.peek())) {
        number += char(cur.peek());
        anyDigit = true;
        cur.next();
    }
    if (cur.peek() == u'.') {
        number += '.';
        cur.next();
        while (isDigit(cur.peek())) {
            number += char(cur.peek());
            anyDigit = true;
            cur.next();
        }
    }
    if (!anyDigit)
        return 0;

    const char16_t e = cur.peek();
    if (e == u'E' || e == u'e' || e == u'D' || e == u'd') {
        cur.next();
        std::string exponent = "e";
        if (cur.peek() == u'+' || cur.peek() == u'-') {
            exponent += char(cur.peek());
            cur.next();
        }
        bool expDigit = false;
        while (isDigit(cur.peek())) {
            exponent += char(cur.peek());
            expDigit = true;
            cur.next();
        }
        if (expDigit)
            number += exponent;
    }

    double value = 0;
    const char *first = number.data();
    const char *last = first + number.size();
    const auto [ptr, ec] = std::from_chars(first, last, value);
    if (ec == std::errc::result_out_of_range) {
        // from_chars leaves the value alone on overflow and underflow; tell them
        // apart by the exponent's sign.
        const bool tiny = number.find("e-") != std::string::npos;
        const bool negative = number.front() == '-';
        if (tiny)
            return negative ? -0.0 : 0.0;
        return negative ? -HUGE_VAL : HUGE_VAL;
    }
    return value;
}

} // namespace velmorquin
