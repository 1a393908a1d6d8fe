#pragma once

#include "files/filewriter.h"

#include <QString>

#include <utility>

namespace velmorquin {

// What saving or printing the chart or the report came to, in one shape for the window
// to show: done, cancelled by the user, or failed with the message box's text.
struct OutputResult
{
    enum Outcome { Done, Cancelled, Failed };
    Outcome outcome = Done;
    QString error; // names the file or the printer; set when Failed

    bool ok() const { return outcome == Done; }

    static OutputResult failed(QString error) { return { Failed, std::move(error) }; }
    static OutputResult cancelled() { return { Cancelled, {} }; }
    // The writer's result: done, or failed with its sentence and reason.
    static OutputResult of(const WriteResult &written)
    {
        return written.ok() ? OutputResult{} : failed(written.boxText());
    }
};

using SaveResult = OutputResult;
using PrintResult = OutputResult;

} // namespace velmorquin
