#pragma once

#include <chrono>

namespace marvolt {

// SIGINT and SIGTERM as a request to stop, taken in by the program's own loop rather than by
// a handler that may run on any thread. Construct it on the main thread before any other
// thread starts: the signals are blocked there, and every thread started later (the database
// engine's, the scanners') inherits the block, so no signal interrupts their system calls.
class StopSignals {
  public:
    StopSignals();
    ~StopSignals();
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

    // A descriptor that becomes readable when a stop signal is pending, for an event loop.
    int Descriptor() const { return fd_; }
    // Takes a pending stop signal in, waiting up to `wait`; the signal's number, or 0.
    int Take(std::chrono::milliseconds wait = std::chrono::milliseconds(0));

  private:
    int fd_ = -1;
};

}  // namespace marvolt
