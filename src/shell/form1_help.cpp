/*
 * Passes the main window to the help launcher and the about box.
 */
#include "form1.h"

#include "frmabout.h"
#include "helplauncher.h"

namespace velmorquin {

void Form1::mnuShowHelp_Click()
{
    showHelp(this);
}

void Form1::mnuShowAbout_Click()
{
    frmAbout::showModal(this);
}

} // namespace velmorquin
