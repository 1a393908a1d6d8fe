#include "chartfont.h"

#include <QFontDatabase>
#include <QStringList>

#include <cmath>

namespace velmorquin {

namespace {

// The first of the preferred faces that is installed. Asking Qt for a face that is not
// there, or for a list of faces, makes it sort every installed font by fontconfig's
// rules, which costs an export from the command line as much as drawing the whole
// chart. A face that fontconfig maps onto an installed one counts as installed, so such
// a mapping is still followed; a character the face lacks still comes from another.
QStringList installedFamilies()
{
    QStringList preferred = preferredFamilies();
    for (const QString &family : preferred) {
        if (QFontDatabase::hasFamily(family))
            return { family };
    }
    // None installed: leave the choice to Qt's own fallback.
    return preferred;
}

} // namespace

QStringList preferredFamilies()
{
    return { QStringLiteral("ＭＳ Ｐゴシック"), QStringLiteral("MS PGothic"), QStringLiteral("IPAPGothic"),
        QStringLiteral("VL PGothic"), QStringLiteral("Noto Sans CJK JP") };
}

int programPixelSize(double points, double logicalDpi)
{
    // The em height in whole pixels, as the Windows font mapper rounds it.
    return std::max(1, int(std::lround(points * logicalDpi / 72.0)));
}

QFont programFont(double points, bool bold, double logicalDpi)
{
    // Looked up once; the installed fonts do not change while the program runs.
    static const QStringList families = installedFamilies();
    QFont font;
    font.setFamilies(families);
    font.setPixelSize(programPixelSize(points, logicalDpi));
    font.setBold(bold);
    font.setStyleStrategy(QFont::PreferAntialias);
    return font;
}

} // namespace velmorquin
