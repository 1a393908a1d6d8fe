#pragma once

#include <QString>
#include <QStringList>

#include <array>

// The eight reproduction items. The index is the same everywhere: the three box
// arrays, the header list, the value arrays, the data file and the chart spoke.
namespace velmorquin {

inline constexpr int kItemCount = 8;

struct ItemInfo
{
    int index;
    int screenRow; // 1 to 8, top to bottom in the input column; item 0 sits last
    const char *label; // object name of the row label on the main window
    const char *caption; // row label caption (UTF-8)
    const char *header; // bracketed header in vntItem and in the data file (UTF-8)
    const char *target; // target text of the read-only box (UTF-8)
    int spokeDegrees; // counter-clockwise from the chart's positive x axis
    const char *meaning; // what the average covers, from what to what, and its unit (UTF-8)
    // May be left at 0 (or empty): the draw check passes it by, and at 0 it has no value,
    // no mark and no rank.
    bool optional;
};

// Indexed by item.
const std::array<ItemInfo, kItemCount> &itemTable();

// Item index shown in a screen row (1 to 8).
int itemInRow(int screenRow);

QString itemCaption(int item);
// A caption as a name, read out or printed: without the colon that ends it on screen.
QString withoutColon(const QString &caption);
QString itemHeader(int item);
QString itemTarget(int item);
// The row label's tooltip.
QString itemMeaning(int item);

// The item a table's column header names, or -1. The bracketed header names its item;
// so does a header that, with its blanks removed, one trailing unit in parentheses
// ("(日)", "（回）") removed, 平均 removed and 授精 read as 受精, equals the item's caption
// without its colon treated the same way: 平均空胎日数(日), 空胎日数 and
// 受胎までに要した授精回数（回） each name their item. Spreadsheets head a column as their
// advisors write it.
int itemNamedBy(const QString &header);

// The header list vntItem: the eight bracketed headers in item order.
QStringList buildItemHeaders();

} // namespace velmorquin
