#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>

namespace marvolt {

// A flag that any thread raises once and one thread waits on, with a time limit. A scanner
// sleeps on it between passes: a condition variable's wait would cost a second kernel call to
// release its mutex on waking (glibc marks a mutex taken back after a wait as contended), which
// a thousand scanners waking every few seconds pay for in every pass.
class StopSignal {
  public:
    // Raises the flag and wakes the waiter at once.
    void Raise();
    bool Raised() const { return word_.load(std::memory_order_acquire) != 0; }
    // Waits until the flag is raised or `timeout` has passed; true when it is raised.
    bool WaitFor(std::chrono::microseconds timeout);

  private:
    std::atomic<std::uint32_t> word_ = 0;  // the futex word: 1 once raised
};

}  // namespace marvolt
