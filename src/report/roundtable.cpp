/*
 * Writes a round as CSV bytes, one line per herd and item. Row order, captions and value texts
 * come from herdPageRows, as on the herd's printed page, while ratio, rank and mark are read from
 * the herd's items. Without herds, only the byte-order mark and the headings remain.
 */
#include "roundtable.h"

#include "files/csvrows.h"
#include "files/textencoding.h"
#include "report/messages.h"
#include "report/reportsheet.h"
#include "report/roundreport.h"

#include <cmath>

namespace velmorquin {

namespace {

// A spreadsheet reads "+15" as a formula's start in some locales; the sign of a rise
// is the number's own.
QString changeNumber(const QString &change)
{
    return change.startsWith(u'+') ? change.mid(1) : change;
}

// 250.0 for 250.0%; nothing where the quotient has no finite value.
QString percentNumber(const std::optional<double> &ratio)
{
    // The product is tested because a huge finite ratio can still overflow when multiplied by 100.
    if (!ratio || !std::isfinite(*ratio * 100.0))
        return QString();
    QString text = percentOf(*ratio);
    text.chop(1);
    return text;
}

} // namespace

QStringList roundTableHeader()
{
    // These twelve headings must keep the order of the cells in encodeRoundTable.
    return { QStringLiteral("牧場名"), QStringLiteral("年度"), QStringLiteral("項目"), QStringLiteral("今期"),
        QStringLiteral("前期"), QStringLiteral("増減"), QStringLiteral("評価"), QStringLiteral("目標数値"),
        QStringLiteral("目標比"), QStringLiteral("順位"), QStringLiteral("対象牧場数"),
        QStringLiteral("印") };
}

QByteArray encodeRoundTable(const Round &round, const TargetSet &set)
{
    QByteArray bytes = kUtf8Bom.toByteArray();
    bytes += csvLine(roundTableHeader());
    for (const RoundHerd &herd : round.herds) {
        const std::vector<ReportRow> rows = herdPageRows(herd, set);
        for (const ReportRow &row : rows) {
            // Rows stand in display order, so row.item, not the row's position, finds the item.
            const RoundItem &item = herd.items[size_t(row.item)];
            // Without a rank above 0, both the rank and the herd count stay blank.
            const bool ranked = item.rank > 0;
            bytes += csvLine({ herd.name, herd.latest().period, row.caption, row.cells[0].value,
                row.cells[1].value, changeNumber(row.change), changeWord(item.change), row.target,
                percentNumber(item.valueOverGoal), ranked ? QString::number(item.rank) : QString(),
                ranked ? QString::number(item.ranked) : QString(), markSymbol(item.mark) });
        }
    }
    return bytes;
}

} // namespace velmorquin
