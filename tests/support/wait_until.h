#pragma once

#include <chrono>
#include <functional>
#include <thread>

namespace marvolt::test {

// Checks `done` every few milliseconds until it holds, or until `timeout` has passed; whether
// it came true. For tests without an event loop to run meanwhile (see PumpUntil).
inline bool WaitUntil(const std::function<bool()>& done,
                      std::chrono::milliseconds timeout = std::chrono::seconds(30)) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

}  // namespace marvolt::test
