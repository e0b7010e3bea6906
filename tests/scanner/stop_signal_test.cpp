// The flag a scanner sleeps on between passes: a wait ends at its time-out, or at once when
// the flag is raised, before or during the wait, from another thread.
#include "scanner/stop_signal.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "support/thread_state.h"
#include "support/wait_until.h"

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
    std::atomic<pid_t> waiter = 0;
    bool woken = false;
    Steady::duration waited{};
    std::thread waiting([&] {
        waiter = test::CurrentThreadId();
        const auto begun = Steady::now();
        woken = raisedDuring.WaitFor(10s);
        waited = Steady::now() - begun;
    });
    // Raised only once the waiter sleeps on the flag.
    const bool asleep = test::WaitUntil([&] { return waiter != 0 && test::SleepsOnFutex(waiter); });
    raisedDuring.Raise();
    waiting.join();
    ASSERT_TRUE(asleep) << "the waiter never slept on the flag";
    EXPECT_TRUE(woken);
    EXPECT_LT(waited, 1s);
    EXPECT_TRUE(raisedDuring.Raised());
}

}  // namespace
}  // namespace marvolt
