/*
 * Builds the stop flag on a Linux futex. Raise stores 1 and wakes the waiters, and WaitFor sleeps
 * in the kernel on the word while it is still 0.
 */
#include "scanner/stop_signal.h"

#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <climits>
#include <ctime>

namespace marvolt {

static_assert(sizeof(std::atomic<std::uint32_t>) == sizeof(std::uint32_t) &&
                  std::atomic<std::uint32_t>::is_always_lock_free,
              "the kernel waits on the atomic's own 32 bits");

void StopSignal::Raise() {
    word_.store(1, std::memory_order_release);
    // INT_MAX wakes every thread waiting on the word, not just one.
    syscall(SYS_futex, &word_, FUTEX_WAKE_PRIVATE, INT_MAX, nullptr, nullptr, 0);
}

bool StopSignal::WaitFor(std::chrono::microseconds timeout) {
    using Steady = std::chrono::steady_clock;
    const auto deadline = Steady::now() + timeout;
    // Each return from the kernel rechecks the flag and the time left, so an early wake only
    // shortens the next wait; 1.5 s left becomes {1, 500000000}.
    while (!Raised()) {
        const auto left =
            std::chrono::duration_cast<std::chrono::nanoseconds>(deadline - Steady::now());
        if (left.count() <= 0) {
            return false;
        }
        const timespec wait{static_cast<time_t>(left.count() / 1000000000),
                            static_cast<long>(left.count() % 1000000000)};
        // Returns at a wake, at the time-out, at a signal, or at once when already raised.
        syscall(SYS_futex, &word_, FUTEX_WAIT_PRIVATE, 0U, &wait, nullptr, 0);
    }
    return true;
}

}  // namespace marvolt
