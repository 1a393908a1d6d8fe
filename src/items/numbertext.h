#pragma once

#include <QList>
#include <QString>

namespace velmorquin {

// A number as the program writes it: at most 7 significant digits, trailing zeros of
// the fraction dropped, a full stop as decimal point, a zero before the point below 1,
// and from ten million up the exponent form "1.234568E+07".
QString plainForm(double value);

// The plain form with a minus sign or one blank before it and one blank after it:
// " 420 ", " 26.3 ", "-3 ".
QString printForm(double value);

// The decimals a table shows one item's numbers with, so that they line up: as many as
// its goal text or the plain form of any of the values has, at most 2.
int sharedDecimals(const QString &goal, const QList<double> &values);

// The plain form with exactly `decimals` decimals, rounded half away from zero from the
// digits the plain form shows: 2 → "2.0" with 1, 1.234 → "1.23" with 2. The exponent
// form is left as it is.
QString decimalForm(double value, int decimals);

} // namespace velmorquin
