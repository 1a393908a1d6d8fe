#include "form1.h"

namespace velmorquin {

void Form1::mnuShowHelp_Click()
{
    // Open the help file in the text editor.
}

void Form1::mnuShowAbout_Click()
{
    // Show the about box.
}

} // namespace velmorquin
