#pragma once

#include <QString>

namespace velmorquin {

// The system's reason for a failed file operation (an errno value), as a short text
// to put after a message's own sentence. Never empty; 0 gives a general reason.
QString systemReason(int errnum);

} // namespace velmorquin
