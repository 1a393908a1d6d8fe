#pragma once

#include "items/asciinumber.h"

#include <QString>

class QLineEdit;

namespace velmorquin {

// Asks the input method for plain number entry in a value box and converts whatever
// still arrives, typed, committed or pasted, as it arrives. Texts put in by the program
// (a data file's values) stay as they are.
void acceptNumberInput(QLineEdit *box);

} // namespace velmorquin
