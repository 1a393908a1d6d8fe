#pragma once

#include <QString>

namespace velmorquin {

// `text` with the full-width forms a Japanese input method types for a number turned
// into their ASCII forms: the digits, "+", "-" (also the minus sign and the long vowel
// mark), "." (also the ideographic full stop), "e", "E", and the ideographic space. One
// character stays one character, so a cursor position keeps its place. The value boxes
// convert what is typed with it, the herd table's reader its value cells.
QString asciiNumberText(const QString &text);

// `text` with only its full-width digits turned into ASCII digits: a name or a period
// keeps its long vowel marks and stops ("ハーモニー", "第１０期" becomes "第10期").
QString asciiDigits(const QString &text);

} // namespace velmorquin
