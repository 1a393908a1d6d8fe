#pragma once

#include <QSizeF>

namespace velmorquin {

// The primary screen's size in twips; empty when there is no screen.
QSizeF primaryScreenTwips();

} // namespace velmorquin
