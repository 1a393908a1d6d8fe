#pragma once

#include <chrono>

namespace velmorquin {

// A clock that never goes back, with a way to sleep until one of its instants. Tests
// put a fake in its place.
class HoldClock
{
public:
    using time_point = std::chrono::steady_clock::time_point;

    virtual ~HoldClock() = default;
    virtual time_point now() = 0;
    // May return early; the caller checks the time again.
    virtual void sleepUntil(time_point deadline) = 0;
};

// std::chrono::steady_clock: it does not jump at midnight or when the system time is set.
HoldClock &steadyHoldClock();

inline constexpr std::chrono::seconds kSplashHold{ 1 };

// Blocks the calling thread until strictly more than one second has passed on `clock`,
// sleeping rather than spinning.
void holdSplash(HoldClock &clock = steadyHoldClock());

} // namespace velmorquin
