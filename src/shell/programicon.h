#pragma once

#include <QIcon>
#include <QImage>

namespace velmorquin {

// The icon every window carries, in the sizes drawn for it (16 to 256 pixels).
QIcon programIcon();

// The splash picture, 320 x 240 pixels; it is built into the program, so it is never missing.
QImage splashPicture();

} // namespace velmorquin
