#include "form1.h"

namespace velmorquin {

void Form1::mnuPicSave_Click()
{
    // Save the chart as a BMP file.
}

void Form1::mnuPicPrint_Click()
{
    // Print the chart.
}

} // namespace velmorquin
