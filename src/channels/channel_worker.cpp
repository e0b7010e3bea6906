/*
 * Runs queued send jobs on one thread started by the constructor. Enqueue, Close and Work share
 * the queue and closed flag under one mutex, and the destructor closes the queue before joining.
 */
#include "channels/channel_worker.h"

namespace marvolt {

ChannelWorker::ChannelWorker() : thread_([this] { Work(); }) {}

ChannelWorker::~ChannelWorker() {
    Close();
    thread_.join();
}

std::shared_future<void> ChannelWorker::Enqueue(std::function<void()> send) {
    std::packaged_task<void()> task(std::move(send));
    std::shared_future<void> done = task.get_future().share();
    const std::lock_guard lock(mutex_);
    if (!closed_) {
        queue_.push_back(std::move(task));
        changed_.notify_all();
    }
    // A task dropped unrun leaves its future ready with a broken promise.
    return done;
}

void ChannelWorker::Close() {
    std::deque<std::packaged_task<void()>> dropped;
    const std::lock_guard lock(mutex_);
    closed_ = true;
    // Swapping the queue out means the dropped tasks are destroyed after the lock, declared later,
    // has released the mutex, which breaks their promises.
    dropped.swap(queue_);
    changed_.notify_all();
}

void ChannelWorker::Work() {
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return closed_ || !queue_.empty(); });
        if (queue_.empty()) {
            return;  // closed
        }
        std::packaged_task<void()> task = std::move(queue_.front());
        queue_.pop_front();
        // Unlocked while the task runs, so Enqueue and Close are not held up by a slow send.
        lock.unlock();
        task();
        lock.lock();
    }
}

}  // namespace marvolt
