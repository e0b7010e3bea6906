// The flag a scanner sleeps on between passes: a wait ends at its time-out, or at once when
// the flag is raised, before or during the wait, from another thread.
#include "scanner/stop_signal.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace marvolt {
namespace {

using namespace std::chrono_literals;
using Steady = std::chrono::steady_clock;

TEST(StopSignal, AWaitEndsAtItsTimeOutOrAtOnceWhenRaised) {
    StopSignal idle;
    auto start = Steady::now();
    EXPECT_FALSE(idle.WaitFor(50ms));
    EXPECT_GE(Steady::now() - start, 50ms);
    EXPECT_FALSE(idle.Raised());

    StopSignal raisedBefore;
    raisedBefore.Raise();
    start = Steady::now();
    EXPECT_TRUE(raisedBefore.WaitFor(10s));
    EXPECT_LT(Steady::now() - start, 1s);

    StopSignal raisedDuring;
    std::thread raiser([&] {
        std::this_thread::sleep_for(50ms);
        raisedDuring.Raise();
    });
    start = Steady::now();
    EXPECT_TRUE(raisedDuring.WaitFor(10s));
    EXPECT_LT(Steady::now() - start, 1s);
    raiser.join();
    EXPECT_TRUE(raisedDuring.Raised());
}

}  // namespace
}  // namespace marvolt
