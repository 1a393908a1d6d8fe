#pragma once

#include "chart/radarchart.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace velmorquin {

// The drawn chart as a screen reader reads it: one line per item in the input view's
// row order, the caption, graph 1's value with its share of the target and its mark,
// then graph 2's after " / " when it is on:
//   "平均空胎日数 215 (215.0%) ▲ / 180 (180.0%)"
// and after the items every warning line the chart gives, graph 1's first.
QString chartDescription(const ChartInputs &inputs);

// The input view's values as a table, by rows: a header row (項目, 目標数値, graph 1's
// legend or 牛群平均値, and graph 2's legend or グラフ2 when it is on), then one row per
// item in the input view's row order: its caption without the colon, then the texts of
// its boxes as they stand.
QList<QStringList> valueTable(const ChartInputs &inputs);
// The table as tab-separated lines, for a spreadsheet or a text editor; a tab or a line
// break inside a cell becomes a blank so that the columns hold.
QString valueTableText(const QList<QStringList> &table);
// The table as an HTML table, so that a spreadsheet pastes each cell into a cell.
QString valueTableHtml(const QList<QStringList> &table);

} // namespace velmorquin
