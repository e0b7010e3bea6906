// The stand-in's worker pool: a connection that finds no idle worker gets one of its own up to
// the cap, workers that stay idle end, and a shutdown still serves what was queued.
#include "simulator/worker_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <latch>

#include "support/wait_until.h"

namespace marvolt::sim {
namespace {

using namespace std::chrono_literals;

using marvolt::test::WaitUntil;

TEST(WorkerPoolTest, JobsThatFindNoIdleWorkerGetOneUpToTheCap) {
    struct Case {
        std::size_t most;
        int jobs;
        std::size_t threads;
        std::uint64_t fullPoolWaits;
    };
    for (const Case c : {Case{8, 5, 5, 0}, Case{3, 5, 3, 2}}) {
        PoolLoad load;
        WorkerPool pool(load, c.most, 50ms);
        std::latch release(1);
        std::atomic<int> running = 0;
        std::atomic<int> done = 0;
        for (int i = 0; i < c.jobs; ++i) {
            pool.enqueue([&] {
                ++running;
                release.wait();
                ++done;
            });
        }
        EXPECT_TRUE(WaitUntil([&] { return running == static_cast<int>(c.threads); }))
            << "cap " << c.most;
        EXPECT_EQ(load.threads, c.threads);
        EXPECT_EQ(load.fullPoolWaits, c.fullPoolWaits);
        release.count_down();
        // The jobs that waited run once a worker is free.
        EXPECT_TRUE(WaitUntil([&] { return done == c.jobs; })) << "cap " << c.most;
        EXPECT_EQ(load.peakThreads, c.threads);
        // Idle past the linger, every worker ends; a later job gets a new one.
        EXPECT_TRUE(WaitUntil([&] { return load.threads == 0; })) << "cap " << c.most;
        pool.enqueue([&] { ++done; });
        EXPECT_TRUE(WaitUntil([&] { return done == c.jobs + 1; })) << "cap " << c.most;
    }
}

TEST(WorkerPoolTest, ShutdownServesWhatWasQueuedAndJoinsTheWorkers) {
    PoolLoad load;
    std::atomic<int> done = 0;
    {
        WorkerPool pool(load, 1, 10s);
        std::latch release(1);
        for (int i = 0; i < 4; ++i) {
            pool.enqueue([&] {
                release.wait();
                ++done;
            });
        }
        release.count_down();
        pool.shutdown();
        EXPECT_EQ(done, 4);
        EXPECT_EQ(load.threads, 0u);
    }
    EXPECT_EQ(load.fullPoolWaits, 3u);
}

}  // namespace
}  // namespace marvolt::sim
