#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <mutex>
#include <thread>

namespace marvolt {

// One thread that sends the notifications of found vehicles, one at a time, in the order they
// were handed in, so a slow SMS gateway or mail server never holds up the owner's thread.
class ChannelWorker {
  public:
    ChannelWorker();
    // Close(), then waits for the sending in progress.
    ~ChannelWorker();
    ChannelWorker(const ChannelWorker&) = delete;
    ChannelWorker& operator=(const ChannelWorker&) = delete;

    // Queues `send`. The future becomes ready once it has run, or once Close() dropped it;
    // whatever `send` raises is kept in it.
    std::shared_future<void> Enqueue(std::function<void()> send);
    // Drops what is queued; the sending in progress goes on.
    void Close();

  private:
    void Work();

    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::packaged_task<void()>> queue_;
    bool closed_ = false;
    std::thread thread_;
};

}  // namespace marvolt
