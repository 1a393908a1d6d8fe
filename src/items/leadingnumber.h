#pragma once

#include <QStringView>

#include <optional>

namespace velmorquin {

// The number a box text starts with, as every check and drawing reads it.
// Blanks, tabs and line feeds are ignored wherever they stand. Then come an optional
// sign, digits with at most one full stop (whatever the locale) and an optional
// exponent (E or D, optional sign, digits); reading stops at the first character
// that cannot continue the number. "&H" and "&O" introduce a hexadecimal or octal
// integer. A text that does not start with a number gives 0. A number beyond the
// double range gives an infinity of its sign.
double leadingNumberValue(QStringView text);

// The same number, or nothing when the text does not start with one: "0" gives 0,
// "abc", "-" and "&H" give nothing.
std::optional<double> leadingNumber(QStringView text);

// Whether `value` can be held in single precision, as the charts hold every value:
// finite and no larger in size than the largest float. A value beyond it would be
// drawn at infinity, so the readers refuse it.
bool fitsSingle(double value);

} // namespace velmorquin
