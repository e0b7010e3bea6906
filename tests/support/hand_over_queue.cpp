/*
 * Posted calls queue under the mutex, and the owner thread swaps out the whole batch and runs it
 * unlocked, so a call may post more calls; those wait for the next batch.
 */
#include "support/hand_over_queue.h"

namespace marvolt {

void HandOverQueue::Post(std::function<void()> task) {
    const std::lock_guard lock(mutex_);
    tasks_.push_back(std::move(task));
    arrived_.notify_all();
}

void HandOverQueue::RunPending(std::chrono::milliseconds wait) {
    std::deque<std::function<void()>> ready;
    {
        std::unique_lock lock(mutex_);
        arrived_.wait_for(lock, wait, [&] { return !tasks_.empty(); });
        ready.swap(tasks_);
    }
    for (auto& task : ready) {
        task();
    }
}

// The deadline is checked only between batches, so one slow call can run past the timeout.
bool HandOverQueue::RunUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        RunPending(std::chrono::milliseconds(2));
    }
    return true;
}

}  // namespace marvolt
