#pragma once

#include "itemtable.h"

#include <QString>

#include <array>

namespace velmorquin {

// One graph's texts as the user types them: its legend and a value for every item.
struct DataSet
{
    QString legend;
    std::array<QString, kItemCount> values; // by item

    friend bool operator==(const DataSet &, const DataSet &) = default;
};

// A data set in a herd's inputs. Only a set that is on is drawn, checked and saved; one
// that is off keeps its texts for when it is switched on again.
struct DataSetSlot : DataSet
{
    bool on = false;

    friend bool operator==(const DataSetSlot &, const DataSetSlot &) = default;
};

// Graph 1, always on, and graph 2, on with Check2.
inline constexpr int kDataSetCount = 2;

} // namespace velmorquin
