/*
 * Turns doubles into text without consulting the locale. Both public forms pass the absolute value
 * to magnitudeText, which rounds once and then places the point by the decimal exponent, and they
 * add the sign themselves.
 */
#include "numbertext.h"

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
    // The precision counts digits after the point, hence one less. Rounding here also settles the
    // exponent: 9999999.96 becomes 1.000000e+07 and so takes the exponent form.
    const auto result = std::to_chars(
        buffer, buffer + sizeof buffer, magnitude, std::chars_format::scientific, kSignificantDigits - 1);
    const std::string sci(buffer, result.ptr);
    const auto ePos = sci.find('e');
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
    // 0.05 has digits "5" and exponent -2, so one zero goes between the point and the digits.
    if (exponent < 0)
        return std::string("0.").append(size_t(-exponent - 1), '0').append(digits);

    // 420 has digits "42" and three integer places, so a zero is put back; 26.3 has "263" and two,
    // so the point goes after "26".
    const auto intDigits = static_cast<size_t>(exponent) + 1;
    if (digits.size() <= intDigits)
        return digits + std::string(intDigits - digits.size(), '0');
    return digits.substr(0, intDigits) + "." + digits.substr(intDigits);
}

} // namespace

QString plainForm(double value)
{
    // Negative zero is not below 0, so it is written without a minus sign.
    const std::string text = magnitudeText(std::fabs(value));
    return QString::fromLatin1((value < 0 ? "-" : "") + text);
}

QString printForm(double value)
{
    const std::string text = magnitudeText(std::fabs(value));
    return QString::fromLatin1((value < 0 ? "-" : " ") + text + " ");
}

} // namespace velmorquin
