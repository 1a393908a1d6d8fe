/*
 * Rewrites text on a copy, one UTF-16 unit for one, so length and positions hold. The number
 * conversion handles the signs, stops, exponent letters and blank itself and hands the rest to the
 * digit conversion, which passes other characters through.
 */
#include "asciinumber.h"

namespace velmorquin {

namespace {

QChar asciiDigit(QChar c)
{
    const char16_t u = c.unicode();
    // The full-width digits are consecutive, so U+FF13, 3 past U+FF10, becomes '3'.
    if (u >= u'\uFF10' && u <= u'\uFF19')
        return QChar(char16_t(u'0' + (u - u'\uFF10')));
    return c;
}

QChar asciiForm(QChar c)
{
    switch (c.unicode()) {
    case u'\uFF0B':
        return QLatin1Char('+');
    case u'\uFF0D':
    case u'\u2212':
    case u'\u30FC':
        return QLatin1Char('-');
    case u'\uFF0E':
    case u'\u3002':
        return QLatin1Char('.');
    case u'\uFF45':
        return QLatin1Char('e');
    case u'\uFF25':
        return QLatin1Char('E');
    case u'\u3000':
        return QLatin1Char(' ');
    default:
        return asciiDigit(c);
    }
}

} // namespace

QString asciiNumberText(const QString &text)
{
    QString converted = text;
    for (QChar &c : converted)
        c = asciiForm(c);
    return converted;
}

QString asciiDigits(const QString &text)
{
    QString converted = text;
    for (QChar &c : converted)
        c = asciiDigit(c);
    return converted;
}

} // namespace velmorquin
