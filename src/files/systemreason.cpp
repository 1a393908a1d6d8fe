#include "systemreason.h"

#include <cstring>

namespace velmorquin {

QString systemReason(int errnum)
{
    if (errnum == 0)
        return QStringLiteral("原因は分かりません。");
    return QString::fromLocal8Bit(std::strerror(errnum));
}

} // namespace velmorquin
