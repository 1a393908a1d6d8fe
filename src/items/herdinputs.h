#pragma once

#include "dataset.h"
#include "itemtable.h"

#include <QString>

#include <array>

namespace velmorquin {

// A herd's inputs as the user types them on the input view and as the data file keeps
// them: everything but the fixed targets. The window, the data file, the chart and the
// command line all pass this one value, so a new input is added here once.
struct HerdInputs
{
    QString title; // Text8
    bool valueLabels = true; // Option1 selected (show), else Option2
    bool itemLabels = true; // Option3 selected (show), else Option4
    // Graph 1 (Text3, Text2 by item), always on, and graph 2 (Text4, Text7 by item), on
    // with Check2. The data file writes and reads graph 2's texts only while it is on.
    std::array<DataSetSlot, kDataSetCount> dataSets{ { DataSetSlot{ {}, true }, DataSetSlot{} } };

    friend bool operator==(const HerdInputs &, const HerdInputs &) = default;
};

// The input view right after start-up: herd averages equal to the targets, the title
// "年間管理情報", no legends, graph 2 off, both label options on.
HerdInputs startupInputs();

} // namespace velmorquin
