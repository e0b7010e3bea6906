#pragma once

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <list>
#include <mutex>
#include <thread>

namespace marvolt::sim {

// What a pool has done so far; read while it runs.
struct PoolLoad {
    std::atomic<std::size_t> threads{0};
    std::atomic<std::size_t> peakThreads{0};
    // Jobs that found every worker busy and the pool at its cap, so waited for one.
    std::atomic<std::uint64_t> fullPoolWaits{0};
    // The longest time a job waited before a worker took it up, for whatever reason.
    std::atomic<std::int64_t> longestWaitMicros{0};
};

// The server's workers: one job is one request to answer. A job that finds no idle worker gets
// a new one, up to `most`, so a slow answer holds up no other; a worker that has had nothing to
// do for `linger` ends.
class WorkerPool final : public httplib::TaskQueue {
  public:
    WorkerPool(PoolLoad& load, std::size_t most, std::chrono::milliseconds linger);
    ~WorkerPool() override;
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    void enqueue(std::function<void()> job) override;
    // Lets the workers finish every job queued so far, then joins them.
    void shutdown() override;

  private:
    using Steady = std::chrono::steady_clock;
    struct Job {
        std::function<void()> run;
        Steady::time_point queued;
    };

    void Work(std::list<std::thread>::iterator self);

    PoolLoad& load_;
    const std::size_t most_;
    const std::chrono::milliseconds linger_;

    std::mutex mutex_;  // guards everything below
    std::condition_variable wake_;
    std::deque<Job> jobs_;
    std::size_t idle_ = 0;
    bool stopping_ = false;
    std::list<std::thread> threads_;  // workers that have not ended on their own
    std::list<std::thread> retired_;  // workers that ended on their own, still to be joined
};

}  // namespace marvolt::sim
