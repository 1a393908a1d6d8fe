/*
 * Fills graph 1 from the item table and leaves the rest at HerdInputs' defaults.
 */
#include "herdinputs.h"

namespace velmorquin {

HerdInputs startupInputs()
{
    HerdInputs inputs;
    inputs.title = QStringLiteral("年間管理情報");
    for (int i = 0; i < kItemCount; ++i)
        inputs.dataSets[0].values[i] = itemTarget(i);
    return inputs;
}

} // namespace velmorquin
