/*
 * Ends the process from a detached thread once the limit has passed.
 */
#include "intake/exit_deadline.h"

#include <cstdio>
#include <cstdlib>
#include <thread>

namespace marvolt {

void ArmExitDeadline(std::chrono::milliseconds limit, std::string message) {
    std::thread([limit, message = std::move(message)] {
        std::this_thread::sleep_for(limit);
        std::fprintf(stderr, "%s\n", message.c_str());
        std::fflush(nullptr);
        // _Exit runs no destructors or atexit handlers, hence the flush first.
        std::_Exit(0);
    }).detach();
}

}  // namespace marvolt
