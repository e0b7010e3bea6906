/*
 * Exercises ChannelWorker, which runs handed-in jobs on a thread of its own and returns a shared
 * future for each. Jobs must run one at a time, in the order enqueued, never on the caller's
 * thread. A job's exception must stay in its future without stopping later jobs. Close must let
 * the running job finish while every queued or later job is dropped unrun, its future made ready
 * with std::future_error.
 */
#include "channels/channel_worker.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <stdexcept>
#include <thread>
#include <vector>

namespace marvolt {
namespace {

using namespace std::chrono_literals;

TEST(ChannelWorker, SendsOneAtATimeInTheOrderHandedInOffTheCallersThread) {
    ChannelWorker worker;
    std::mutex mutex;
    std::vector<int> sent;
    std::atomic<int> running = 0;
    bool overlapped = false;
    bool onCaller = false;
    const auto caller = std::this_thread::get_id();
    std::vector<std::shared_future<void>> done;
    for (int i = 0; i < 20; ++i) {
        done.push_back(worker.Enqueue([&, i] {
            // running counts the jobs currently inside their bodies, so a count above one at entry
            // means two jobs overlapped.
            overlapped |= ++running > 1;
            onCaller |= std::this_thread::get_id() == caller;
            std::this_thread::sleep_for(1ms);
            const std::lock_guard lock(mutex);
            sent.push_back(i);
            --running;
        }));
    }
    // Waiting on the last future is enough: jobs run in order, so every earlier job has ended by
    // then.
    done.back().wait();
    std::vector<int> expected(20);
    for (int i = 0; i < 20; ++i) {
        expected[static_cast<std::size_t>(i)] = i;
    }
    EXPECT_EQ(sent, expected);
    EXPECT_FALSE(overlapped);
    EXPECT_FALSE(onCaller);
}

TEST(ChannelWorker, FailureIsKeptInTheFutureAndTheNextStillRuns) {
    ChannelWorker worker;
    const auto failing = worker.Enqueue([] { throw std::runtime_error("gateway gone"); });
    bool ran = false;
    worker.Enqueue([&] { ran = true; }).wait();
    EXPECT_THROW(failing.get(), std::runtime_error);
    EXPECT_TRUE(ran);
}

TEST(ChannelWorker, CloseDropsWhatIsQueuedAndReleasesItsWaiters) {
    ChannelWorker worker;
    std::promise<void> started;
    std::promise<void> release;
    const auto busy = worker.Enqueue([&] {
        started.set_value();
        release.get_future().wait();
    });
    // Waiting for started ensures the first job is running, not merely queued, when the second is
    // enqueued and Close is called.
    started.get_future().wait();
    bool ran = false;
    const auto queued = worker.Enqueue([&] { ran = true; });
    worker.Close();
    ASSERT_EQ(queued.wait_for(1s), std::future_status::ready) << "nobody waits for it in vain";
    // A dropped job's future throws std::future_error instead of holding the job's result.
    EXPECT_THROW(queued.get(), std::future_error);
    // The running job is still blocked on release, so after Close its future must stay unready
    // until release is set.
    EXPECT_EQ(busy.wait_for(50ms), std::future_status::timeout)
        << "the sending in progress goes on";
    release.set_value();
    EXPECT_EQ(busy.wait_for(5s), std::future_status::ready);
    EXPECT_NO_THROW(busy.get());
    EXPECT_FALSE(ran);
    // A job enqueued after Close is not run either, and its future is made ready straight away.
    const auto late = worker.Enqueue([&] { ran = true; });
    EXPECT_EQ(late.wait_for(1s), std::future_status::ready);
    EXPECT_FALSE(ran);
}

}  // namespace
}  // namespace marvolt
