#pragma once

#include <QString>

class QLineEdit;

namespace velmorquin {

// `text` with the full-width forms a Japanese input method types for a number turned
// into their ASCII forms: the digits, "+", "-" (also the minus sign and the long vowel
// mark), "." (also the ideographic full stop), "e", "E", and the ideographic space. One
// character stays one character, so a cursor position keeps its place.
QString asciiNumberText(const QString &text);

// Asks the input method for plain number entry in a value box and converts whatever
// still arrives, typed, committed or pasted, as it arrives. Texts put in by the program
// (a data file's values) stay as they are.
void acceptNumberInput(QLineEdit *box);

} // namespace velmorquin
