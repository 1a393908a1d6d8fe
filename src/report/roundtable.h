#pragma once

#include "report/round.h"

#include <QByteArray>

// The round's figures for a spreadsheet: one row a herd and item, the herds in the
// cover's order and the items in the input view's, numbers written as numbers.
namespace velmorquin {

// The column headings, in order.
QStringList roundTableHeader();

// The whole CSV file (UTF-8 with a byte-order mark, CR LF) of `round`, worked out
// against `set`.
QByteArray encodeRoundTable(const Round &round, const TargetSet &set);

} // namespace velmorquin
