#pragma once

#include <QFont>
#include <QStringList>

namespace velmorquin {

// The program's face "ＭＳ Ｐゴシック". fontconfig has no alias for the Windows name,
// so the list ends in the Japanese proportional faces a Linux desktop has.
QFont programFont(double points, bool bold, double logicalDpi = 96.0);

// The pixel size programFont gives `points`: two sizes that round alike are one font.
int programPixelSize(double points, double logicalDpi);

// The faces in order of preference; programFont names the first installed one.
QStringList preferredFamilies();

} // namespace velmorquin
