#include "splashhold.h"

#include <thread>

namespace velmorquin {

namespace {

class SteadyClock final : public HoldClock
{
public:
    time_point now() override { return std::chrono::steady_clock::now(); }
    void sleepUntil(time_point deadline) override { std::this_thread::sleep_until(deadline); }
};

} // namespace

HoldClock &steadyHoldClock()
{
    static SteadyClock clock;
    return clock;
}

void holdSplash(HoldClock &clock)
{
    const HoldClock::time_point t0 = clock.now();
    // One tick past the second: reaching the second exactly is not yet "more than".
    const HoldClock::time_point deadline = t0 + kSplashHold + HoldClock::time_point::duration(1);
    while (clock.now() - t0 <= kSplashHold)
        clock.sleepUntil(deadline);
}

} // namespace velmorquin
