#pragma once

#include "items/itemtable.h"
#include "shell/form1.h"

#include <QLineEdit>
#include <QTest>

namespace velmorquin {

// The window as start-up leaves it, without reading any file: input view, herd
// averages equal to the targets.
inline void prepareInputView(Form1 &f)
{
    f.startupLayout();
    f.buildItemHeaderList();
}

// The same, shown on the screen; false when the window never came up.
[[nodiscard]] inline bool openInputView(Form1 &f)
{
    prepareInputView(f);
    f.show();
    return QTest::qWaitForWindowExposed(&f);
}

} // namespace velmorquin
