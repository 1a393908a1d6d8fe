#include "form1.h"

namespace velmorquin {

void Form1::mnuAveOpen_Click()
{
    // Load the herd averages from a data file.
}

void Form1::mnuAveSave_Click()
{
    // Save the herd averages to a data file.
}

} // namespace velmorquin
