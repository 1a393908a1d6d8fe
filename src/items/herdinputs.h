#pragma once

#include "itemtable.h"

#include <QString>

#include <array>

namespace velmorquin {

// A herd's inputs as the user types them on the input view and as the data file keeps
// them: everything but the fixed targets. The window, the data file, the chart and the
// command line all pass this one value, so a new input is added here once.
struct HerdInputs
{
    bool graph2 = false; // Check2
    QString title; // Text8
    QString legend1; // Text3
    QString legend2; // Text4; written and read only with graph2
    bool valueLabels = true; // Option1 selected (show), else Option2
    bool itemLabels = true; // Option3 selected (show), else Option4
    std::array<QString, kItemCount> values1; // Text2, by item
    std::array<QString, kItemCount> values2; // Text7, by item; written and read only with graph2

    friend bool operator==(const HerdInputs &, const HerdInputs &) = default;
};

// The input view right after start-up: herd averages equal to the targets, the title
// "年間管理情報", no legends, graph 2 off, both label options on.
HerdInputs startupInputs();

} // namespace velmorquin
