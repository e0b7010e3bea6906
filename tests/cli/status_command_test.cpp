// `marvolt status`, in-process on a real database: which program scans, the tasks and the count
// of found vehicles.
#include <gtest/gtest.h>

#include "cli/commands.h"
#include "core/car_info.h"
#include "data/data_module.h"
#include "data/lease_store.h"
#include "data/task_store.h"
#include "support/scan_setup.h"
#include "support/temp_database.h"

namespace marvolt::test {
namespace {

// Runs the command in this process and captures what it prints; the exit code is checked with
// EXPECT rather than ASSERT, so a failing run still hands back its output for the checks that
// follow.
std::string Status(const QString& database) {
    ::testing::internal::CaptureStdout();
    const int exitCode =
        cli::RunCommand({QStringLiteral("status"), QStringLiteral("--database"), database});
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(exitCode, 0);
    return out;
}

bool Has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

TEST(StatusCommand, SaysWhoScansTheTasksAndTheVehicles) {
    TempDatabase database;
    {
        // The DataModule lives only inside this block, so it is gone before the command opens the
        // same database file.
        DataModule data(database.Path());
        const int active = SaveTask(data.Database(), EveryCarOfMake(1028));
        // The second task is saved with false, and the checks below show it reported as the
        // inactive BMW task.
        SaveTask(data.Database(), EveryCarOfMake(1042, false));
        for (const int id : {501, 502}) {
            CarInfo car;
            car.IdSchedule = active;
            car.Id = id;
            ASSERT_TRUE(data.InsertResult(car));
        }
        // Of the two results saved for the active task, the first listed one is then removed;
        // status still counts it among the 2 stored and reports it as 1 removed.
        data.ShowResults(active);
        data.RemoveResult(data.Results().front().idResults);
    }
    const std::string idle = Status(database.Path());
    EXPECT_TRUE(Has(idle, "Database: " + database.Path().toStdString())) << idle;
    EXPECT_TRUE(Has(idle, "Scanning: no program scans")) << idle;
    EXPECT_TRUE(Has(idle, "Tasks: 1 active, 1 inactive")) << idle;
    EXPECT_TRUE(Has(idle, "\tactive\tAudi")) << idle;
    EXPECT_TRUE(Has(idle, "\tinactive\tBMW")) << idle;
    EXPECT_TRUE(Has(idle, "Found vehicles: 2 stored, 1 of them removed")) << idle;

    {
        DataModule data(database.Path());
        // Takes the lease with a token, host name, process id 4242 and program name, passing the
        // lease read just before as the third argument; status then names that program, process
        // and host.
        ASSERT_TRUE(TakeLease(data.Database(),
                              {QStringLiteral("token"), QStringLiteral("homeserver"), 4242,
                               QStringLiteral("marvolt run")},
                              ReadLease(data.Database())));
    }
    const std::string scanning = Status(database.Path());
    // Only the text up to "since " is matched, because the time that follows changes from run to
    // run.
    EXPECT_TRUE(Has(scanning, "Scanning: marvolt run, process 4242 on homeserver, since "))
        << scanning;
}

}  // namespace
}  // namespace marvolt::test
