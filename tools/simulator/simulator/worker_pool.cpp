#include "simulator/worker_pool.h"

#include <algorithm>
#include <system_error>

namespace marvolt::sim {

WorkerPool::WorkerPool(PoolLoad& load, std::size_t most, std::chrono::milliseconds linger)
    : load_(load), most_(std::max<std::size_t>(1, most)), linger_(linger) {}

WorkerPool::~WorkerPool() {
    shutdown();
}

void WorkerPool::enqueue(std::function<void()> job) {
    std::list<std::thread> ended;
    {
        std::lock_guard lock(mutex_);
        jobs_.push_back({std::move(job), Steady::now()});
        // Each idle worker takes one queued job; a job beyond them needs a worker of its own.
        if (jobs_.size() > idle_) {
            bool started = false;
            if (threads_.size() < most_) {
                const auto self = threads_.emplace(threads_.end());
                try {
                    *self = std::thread([this, self] { Work(self); });
                    started = true;
                    load_.threads = threads_.size();
                    load_.peakThreads = std::max(load_.peakThreads.load(), threads_.size());
                } catch (const std::system_error&) {
                    // Out of threads for now: the job waits for a busy worker instead.
                    threads_.erase(self);
                }
            }
            if (!started) {
                ++load_.fullPoolWaits;
            }
        }
        ended.swap(retired_);
    }
    wake_.notify_one();
    for (auto& thread : ended) {
        thread.join();
    }
}

void WorkerPool::shutdown() {
    std::list<std::thread> all;
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        all.splice(all.end(), threads_);
        all.splice(all.end(), retired_);
    }
    wake_.notify_all();
    for (auto& thread : all) {
        thread.join();
    }
    load_.threads = 0;
}

void WorkerPool::Work(std::list<std::thread>::iterator self) {
    std::unique_lock lock(mutex_);
    for (;;) {
        ++idle_;
        wake_.wait_for(lock, linger_, [this] { return !jobs_.empty() || stopping_; });
        --idle_;
        if (jobs_.empty()) {
            // Idle for the whole linger, or stopping with nothing left to do. Once stopping,
            // shutdown() holds this thread and joins it.
            if (!stopping_) {
                retired_.splice(retired_.end(), threads_, self);
                load_.threads = threads_.size();
            }
            return;
        }
        Job job = std::move(jobs_.front());
        jobs_.pop_front();
        const auto waited =
            std::chrono::duration_cast<std::chrono::microseconds>(Steady::now() - job.queued);
        load_.longestWaitMicros = std::max(load_.longestWaitMicros.load(), waited.count());
        lock.unlock();
        job.run();
        job.run = nullptr;
        lock.lock();
    }
}

}  // namespace marvolt::sim
