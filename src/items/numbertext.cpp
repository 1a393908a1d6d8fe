/*
 * Turns doubles into decimal text in two stages. The plain form rounds to seven significant digits
 * and lays them out around the exponent; the print and table forms start from the same digits, so
 * they agree with it. The table form then pads or rounds that text, not the double, to the number
 * of decimals that sharedDecimals can choose for a whole column.
 */
#include "numbertext.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>

namespace velmorquin {

namespace {

constexpr int kSignificantDigits = 7;

// |value| in decimal, rounded to 7 significant digits.
std::string magnitudeText(double magnitude)
{
    if (std::isnan(magnitude))
        return "NaN";
    if (std::isinf(magnitude))
        return "Infinity";
    if (magnitude == 0)
        return "0";

    // Scientific form with 7 significant digits: d.ddddddde±XX.
    char buffer[64];
    // Rounding comes before the exponent is read, so 9999999.6 is already 1.000000e+07 here and
    // ends as "1E+07".
    const auto result = std::to_chars(
        buffer, buffer + sizeof buffer, magnitude, std::chars_format::scientific, kSignificantDigits - 1);
    const std::string sci(buffer, result.ptr);
    const auto ePos = sci.find('e');
    // Joins the digit before the point with those after it: 26.3 comes as 2.630000e+01, gives
    // 2630000, and is stripped to 263 with exponent 1.
    std::string digits = sci.substr(0, 1) + sci.substr(2, ePos - 2);
    const int exponent = std::atoi(sci.c_str() + ePos + 1);
    while (digits.size() > 1 && digits.back() == '0')
        digits.pop_back();

    if (exponent >= kSignificantDigits) {
        // Appended piece by piece: GCC 12 reports a false overlap (-Wrestrict) for
        // "." + std::string at -O3.
        std::string text = digits.substr(0, 1);
        if (digits.size() > 1) {
            text += '.';
            text.append(digits, 1);
        }
        const int absExp = std::abs(exponent);
        text += absExp < 10 ? "E+0" : "E+";
        text += std::to_string(absExp);
        return text;
    }
    // 0.05 has the digit 5 and exponent -2, so one zero goes between: "0.05". Small numbers do not
    // take the exponent form.
    if (exponent < 0)
        return std::string("0.").append(size_t(-exponent - 1), '0').append(digits);

    const auto intDigits = static_cast<size_t>(exponent) + 1;
    // The stripped zeros of a whole number are put back: 420 has digits 42 and three integer
    // places.
    if (digits.size() <= intDigits)
        return digits + std::string(intDigits - digits.size(), '0');
    return digits.substr(0, intDigits) + "." + digits.substr(intDigits);
}

} // namespace

QString plainForm(double value)
{
    const std::string text = magnitudeText(std::fabs(value));
    // Negative zero is not below 0, so it gets no minus sign.
    return QString::fromLatin1((value < 0 ? "-" : "") + text);
}

QString printForm(double value)
{
    const std::string text = magnitudeText(std::fabs(value));
    return QString::fromLatin1((value < 0 ? "-" : " ") + text + " ");
}

} // namespace velmorquin

namespace velmorquin {

namespace {

constexpr int kMostTableDecimals = 2;

// Decimals written after the full stop of a number's text; none for the exponent form.
int decimalsIn(const QString &text)
{
    if (text.contains(QLatin1Char('E')))
        return 0;
    const qsizetype point = text.indexOf(QLatin1Char('.'));
    if (point < 0)
        return 0;
    int n = 0;
    for (qsizetype k = point + 1; k < text.size() && text[k].isDigit(); ++k)
        ++n;
    return n;
}

} // namespace

int sharedDecimals(const QString &goal, const QList<double> &values)
{
    // The goal counts as typed: "2.0" asks for one decimal, though the plain form of 2 has none.
    int decimals = decimalsIn(goal.trimmed());
    for (const double v : values)
        decimals = std::max(decimals, decimalsIn(plainForm(v)));
    return std::min(decimals, kMostTableDecimals);
}

QString decimalForm(double value, int decimals)
{
    QString plain = plainForm(value);
    if (decimals < 0 || plain.contains(QLatin1Char('E')) || !std::isfinite(value))
        return plain;
    const bool negative = plain.startsWith(QLatin1Char('-'));
    const QString magnitude = negative ? plain.mid(1) : plain;
    const qsizetype point = magnitude.indexOf(QLatin1Char('.'));
    QString whole = point < 0 ? magnitude : magnitude.left(point);
    QString fraction = point < 0 ? QString() : magnitude.mid(point + 1);
    if (fraction.size() <= decimals) {
        fraction = fraction.leftJustified(decimals, QLatin1Char('0'));
    } else {
        // The first dropped digit decides alone. 1.005 gives 1.01 with two decimals, although the
        // double lies slightly below 1.005.
        const bool up = fraction[decimals] >= QLatin1Char('5');
        QString digits = whole + fraction.left(decimals);
        if (up) {
            qsizetype k = digits.size() - 1;
            // Carries through trailing nines. 9.96 with one decimal has digits 99, which become 00
            // and then 100.
            for (; k >= 0 && digits[k] == QLatin1Char('9'); --k)
                digits[k] = QLatin1Char('0');
            if (k < 0)
                digits.prepend(QLatin1Char('1'));
            else
                digits[k] = QChar(digits[k].unicode() + 1);
        }
        // Split from the right, because a carry may have added a digit in front: 100 becomes "10"
        // and "0".
        whole = digits.left(digits.size() - decimals);
        fraction = digits.right(decimals);
    }
    QString text = decimals > 0 ? whole + QLatin1Char('.') + fraction : whole;
    // A value rounded away to nothing loses its sign: -0.04 with one decimal is "0.0".
    const bool zero = std::all_of(
        text.cbegin(), text.cend(), [](QChar c) { return c == QLatin1Char('0') || c == QLatin1Char('.'); });
    if (negative && !zero)
        text.prepend(QLatin1Char('-'));
    return text;
}

} // namespace velmorquin
