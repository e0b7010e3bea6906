// The scanning of a program on its event loop, against the site stand-in: what a restart after a
// task change leaves running, and that a new task's scanner finds what the site publishes.
#include "intake/scanning.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>
#include <vector>

#include "core/car_info.h"
#include "data/data_module.h"
#include "data/task_store.h"
#include "support/pass_gate.h"
#include "support/pump_events.h"
#include "support/scan_setup.h"
#include "support/temp_database.h"
#include "support/test_site.h"

namespace marvolt::test {
namespace {

TEST(ScanningTest, RestartAfterATaskChangeScansEveryActiveTaskAndStopEndsThem) {
    TempDatabase database;
    TestSite site;
    const sim::Listing car = site.SomeCar();
    DataModule data(database.Path());
    const int first = SaveTask(data.Database(), EveryCarOfMake(car.makeId));
    const int second = SaveTask(data.Database(), EveryCarOfMake(car.makeId, false));
    data.RefreshTasks();

    PassGate gate;
    std::vector<int> stored;
    Scanning::Options options;
    options.config.siteBaseUrl = QString::fromStdString(site.BaseUrl());
    options.pacing = FastPacing();
    options.trace = DebugLog([&gate](std::string_view line) { gate.OnLog(line); });
    options.onStored = [&stored](const CarInfo& found) { stored.push_back(found.IdSchedule); };
    Scanning scanning(data, std::move(options));
    scanning.Start();
    EXPECT_EQ(scanning.RunningScanners(), 1);
    // The first task's scanner has learnt the page and waits at its second pass.
    ASSERT_TRUE(PumpUntil([&] { return gate.Count("Opening ") >= 1; }));

    ASSERT_TRUE(SetTaskActive(data.Database(), second, true));
    data.RefreshTasks();
    scanning.Restart();
    EXPECT_EQ(scanning.RunningScanners(), 2);
    // Both new scanners have learnt the page once each waits at a later pass.
    ASSERT_TRUE(PumpUntil([&] { return gate.Count("Opening ") >= 3; }));

    site.Publish(car);
    gate.Open();
    ASSERT_TRUE(PumpUntil([&] { return stored.size() >= 2; }));
    std::sort(stored.begin(), stored.end());
    EXPECT_EQ(stored, (std::vector<int>{first, second}))
        << "each active task stores the vehicle once; the stopped scanner stores nothing";

    scanning.Stop();
    EXPECT_EQ(scanning.RunningScanners(), 0);
    scanning.Shutdown();
}

}  // namespace
}  // namespace marvolt::test
