#pragma once

#include <QString>

namespace velmorquin {

// A number as the program writes it: at most 7 significant digits, trailing zeros of
// the fraction dropped, a full stop as decimal point, a zero before the point below 1,
// and from ten million up the exponent form "1.234568E+07".
QString plainForm(double value);

// The plain form with a minus sign or one blank before it and one blank after it:
// " 420 ", " 26.3 ", "-3 ".
QString printForm(double value);

} // namespace velmorquin
