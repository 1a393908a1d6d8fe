#include "chartfont.h"

#include <QStringList>

#include <cmath>

namespace velmorquin {

QFont programFont(double points, bool bold, double logicalDpi)
{
    QFont font;
    font.setFamilies({ QStringLiteral("ＭＳ Ｐゴシック"), QStringLiteral("MS PGothic"),
        QStringLiteral("IPAPGothic"), QStringLiteral("VL PGothic"), QStringLiteral("Noto Sans CJK JP") });
    // The em height in whole pixels, as the Windows font mapper rounds it.
    font.setPixelSize(std::max(1, int(std::lround(points * logicalDpi / 72.0))));
    font.setBold(bold);
    font.setStyleStrategy(QFont::PreferAntialias);
    return font;
}

} // namespace velmorquin
