/*
 * Puts the chart's inputs into words, as a description in lines and as a table of values with two
 * text forms. chartDescription and valueTable both walk reportRows, so they list the items in the
 * same order, and both pass over a data set that is off. The description uses the report's cells,
 * the table the raw box texts. valueTable's result feeds valueTableText and valueTableHtml; only
 * the latter treats the first row as a header.
 */
#include "charttext.h"

#include "chart/levelwarning.h"
#include "report/report.h"

#include <QStringList>

namespace velmorquin {

QString chartDescription(const ChartInputs &inputs)
{
    QStringList lines;
    for (const ReportRow &row : reportRows(inputs)) {
        QStringList sets;
        // k indexes the data sets and the row's cells alike, so a set that is off is skipped in
        // place.
        for (size_t k = 0; k < inputs.dataSets.size(); ++k) {
            if (!inputs.dataSets[k].on)
                continue;
            const ReportCell &cell = row.cells[k];
            QString text = QStringLiteral("%1 (%2)").arg(cell.value, cell.percent);
            const QString mark = markSymbol(cell.mark);
            if (!mark.isEmpty())
                text += QLatin1Char(' ') + mark;
            sets.append(text);
        }
        lines.append(row.caption + QLatin1Char(' ') + sets.join(QStringLiteral(" / ")));
    }

    // An empty warning is left out because splitting it would still give one empty entry, a blank
    // line in the description.
    const std::array<QString, kDataSetCount> warnings = reportWarnings(inputs);
    for (size_t k = 0; k < inputs.dataSets.size(); ++k) {
        if (!inputs.dataSets[k].on)
            continue;
        // The problem warning's lines, then the target set's level lines.
        if (!warnings[k].isEmpty())
            lines.append(warnings[k].split(QLatin1Char('\r')));
    }
    return lines.join(QLatin1Char('\n'));
}

QList<QStringList> valueTable(const ChartInputs &inputs)
{
    QStringList header{ QStringLiteral("項目"), QStringLiteral("目標数値") };
    for (size_t k = 0; k < inputs.dataSets.size(); ++k) {
        const DataSetSlot &set = inputs.dataSets[k];
        if (set.on)
            header.append(set.legend.isEmpty() ? valueHeading(k) : set.legend);
    }
    QList<QStringList> table{ header };
    // The boxes' texts as they stand, where the report shows the values it reads.
    for (const ReportRow &row : reportRows(inputs)) {
        QStringList cells{ row.caption, row.target };
        // The same test in the same order as for the header keeps the cells under their headings;
        // values are looked up by item number, not by screen row.
        for (const DataSetSlot &set : inputs.dataSets) {
            if (set.on)
                cells.append(set.values[size_t(row.item)]);
        }
        table.append(cells);
    }
    return table;
}

QString valueTableText(const QList<QStringList> &table)
{
    QString text;
    for (const QStringList &row : table) {
        QStringList cells;
        // Each cell is a copy, so the caller's table stays as it is; a CR LF pair becomes two
        // blanks.
        for (QString cell : row) {
            for (QChar &c : cell) {
                if (c == QLatin1Char('\t') || c == QLatin1Char('\r') || c == QLatin1Char('\n'))
                    c = QLatin1Char(' ');
            }
            cells.append(cell);
        }
        text += cells.join(QLatin1Char('\t')) + QLatin1Char('\n');
    }
    return text;
}

QString valueTableHtml(const QList<QStringList> &table)
{
    QString html = QStringLiteral("<table>");
    for (qsizetype r = 0; r < table.size(); ++r) {
        const QLatin1String cellTag(r == 0 ? "th" : "td");
        html += QStringLiteral("<tr>");
        // Without the escaping a "<" typed in a legend would start a tag.
        for (const QString &cell : table[r])
            html += QStringLiteral("<%1>%2</%1>").arg(cellTag, cell.toHtmlEscaped());
        html += QStringLiteral("</tr>");
    }
    return html + QStringLiteral("</table>");
}

} // namespace velmorquin
