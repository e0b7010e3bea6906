/*
 * Turns SIGINT and SIGTERM into readable events on a non-blocking signalfd, which Take polls and
 * reads one signal at a time.
 */
#include "intake/stop_signals.h"

#include <poll.h>
#include <pthread.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <stdexcept>
#include <string>

namespace marvolt {

namespace {

sigset_t StopSet() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    return set;
}

}  // namespace

StopSignals::StopSignals() {
    const sigset_t set = StopSet();
    // Blocked before the descriptor is made, so the signals stay pending for it instead of taking
    // their default action.
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
    fd_ = signalfd(-1, &set, SFD_NONBLOCK | SFD_CLOEXEC);
    if (fd_ < 0) {
        throw std::runtime_error(std::string("Cannot watch for stop signals: ") +
                                 std::strerror(errno));
    }
}

StopSignals::~StopSignals() {
    close(fd_);
}

int StopSignals::Take(std::chrono::milliseconds wait) {
    pollfd ready = {fd_, POLLIN, 0};
    if (poll(&ready, 1, static_cast<int>(wait.count())) <= 0) {
        return 0;
    }
    signalfd_siginfo info = {};
    // A failed or short read counts as no signal, like a time-out or a poll error above.
    if (read(fd_, &info, sizeof info) != static_cast<ssize_t>(sizeof info)) {
        return 0;
    }
    return static_cast<int>(info.ssi_signo);
}

}  // namespace marvolt
