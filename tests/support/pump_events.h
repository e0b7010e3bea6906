#pragma once

#include <QCoreApplication>
#include <chrono>
#include <functional>

#include "support/wait_until.h"

namespace marvolt::test {

// Runs the event loop until `done`, or until `timeout` has passed; whether `done` came true.
// Short sleeps between rounds leave the other threads their share of two cores.
inline bool PumpUntil(const std::function<bool()>& done,
                      std::chrono::milliseconds timeout = std::chrono::seconds(30)) {
    return WaitUntil(
        [&] {
            if (done()) {
                return true;
            }
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            return false;
        },
        timeout);
}

}  // namespace marvolt::test
