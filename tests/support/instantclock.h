#pragma once

#include "shell/splashhold.h"

#include <algorithm>

namespace velmorquin {

// Jumps straight to the deadline, so a hold costs no time.
class InstantClock final : public HoldClock
{
public:
    explicit InstantClock(time_point start = {})
        : m_now(start)
    { }

    time_point now() override { return m_now; }
    void sleepUntil(time_point deadline) override { m_now = std::max(m_now, deadline); }

private:
    time_point m_now;
};

} // namespace velmorquin
