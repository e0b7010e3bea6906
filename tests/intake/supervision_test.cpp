/*
 * Tests for supervised scanning: one scanner per active task runs against the local test site, and
 * each vehicle found goes through the intake to the database and to a recording dispatch. The
 * fixture's pass gate holds each scanner before its later passes, so a test publishes a listing
 * and then releases exactly one pass. Work that scanner threads hand over runs only while this
 * thread drives the hand-over queue. The last tests cover the known-ids reader and how a task row
 * maps to search values.
 */
#include <gtest/gtest.h>

#include <QSqlQuery>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>

#include "channels/notification_dispatch.h"
#include "core/car_info.h"
#include "data/data_module.h"
#include "data/database_error.h"
#include "data/task_mapping.h"
#include "data/task_store.h"
#include "intake/intake.h"
#include "intake/known_ids_reader.h"
#include "intake/scanner_supervisor.h"
#include "support/hand_over_queue.h"
#include "support/pass_gate.h"
#include "support/scan_setup.h"
#include "support/temp_database.h"
#include "support/test_site.h"

namespace marvolt::test {
namespace {

using namespace std::chrono_literals;

// Records what the intake passes on to the channels.
class RecordingDispatch : public NotificationDispatch {
  public:
    // The id is recorded before the throw, so a failed announcement still appears in the list.
    std::shared_future<void> Notify(const CarInfo& car) override {
        notified.push_back(car.Id);
        if (fail) {
            throw std::runtime_error("the mail server is gone");
        }
        return {};
    }
    std::vector<std::int32_t> notified;
    bool fail = false;
};

// A database, a site, and scanners supervised by this test's thread, each found vehicle
// taken in by the intake.
class SupervisionTest : public ::testing::Test {
  protected:
    // Members are built in declaration order, so the database, site, hand-over queue and gate all
    // exist before the supervisor and intake that use them.
    SupervisionTest()
        : data_(database_.Path()),
          supervisor_(handOver_, {site_.BaseUrl(), FastPacing(),
                                  DebugLog([this](std::string_view line) { gate_.OnLog(line); })}),
          intake_(
              data_, &dispatch_, [this](const CarInfo& car) { stored_.push_back(car.IdSchedule); },
              DebugLog([this](std::string_view line) { gate_.OnLog(line); })) {}

    ~SupervisionTest() override {
        // Opening the gate first lets each scanner held at a pass move on and see the stop, so
        // Shutdown does not wait on a closed gate.
        gate_.Open();
        supervisor_.Shutdown();
    }

    // Every car of the make of the site's cars that tests publish, damaged ones included.
    int AddTask(bool active = true) {
        return SaveTask(data_.Database(), EveryCarOfMake(car_.makeId, active));
    }

    void Start() {
        // Tasks saved since the last refresh are only seen by the supervisor after this refresh.
        data_.RefreshTasks();
        supervisor_.StartScanners(
            data_, [this](CheckThread&, const CarInfo& car) { intake_.CarFound(car); });
    }

    bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout = 30s) {
        // While it waits, this pumps the queue, so calls handed over by scanner threads run here.
        // With no pumping, the intake's callbacks would never run.
        return handOver_.RunUntil(done, timeout);
    }

    // Lets every waiting scanner run one later pass and waits until all wait again.
    bool RunOnePass(int scanners = 1) {
        // `scanners` is how many scanners must be waiting again before the pass counts as done.
        return gate_.RunPasses(
            [this](const std::function<bool()>& done) { return PumpUntil(done); }, scanners);
    }

    std::vector<int> StoredIds(int idSchedule) {
        // The ids are sorted because the comparisons must not depend on the order the store
        // returns them in.
        std::vector<int> ids = data_.KnownIds(idSchedule);
        std::sort(ids.begin(), ids.end());
        return ids;
    }

    TempDatabase database_;
    TestSite site_;
    const sim::Listing car_ = site_.SomeCar();
    DataModule data_;
    HandOverQueue handOver_;
    PassGate gate_;
    ScannerSupervisor supervisor_;
    RecordingDispatch dispatch_;
    std::vector<int> stored_;
    Intake intake_;
};

TEST_F(SupervisionTest, OneScannerPerActiveTaskAndStopStopsThemAll) {
    // Of the three tasks the second is inactive, so two scanners run.
    AddTask();
    AddTask(false);
    AddTask();
    Start();
    EXPECT_EQ(supervisor_.RunningCount(), 2);
    EXPECT_EQ(data_.CurrentTaskRow(), 2) << "the walk leaves the cursor on the last task";
    supervisor_.StopScanners();
    EXPECT_EQ(supervisor_.RunningCount(), 0);
    // Starting again after a stop runs the same two scanners.
    Start();
    EXPECT_EQ(supervisor_.RunningCount(), 2);
}

TEST_F(SupervisionTest, FoundVehicleIsStoredSignalledAndAnnounced) {
    const int task = AddTask();
    Start();
    ASSERT_TRUE(PumpUntil([this] { return gate_.Waiting(); }));

    sim::Listing car = car_;
    car.hasPicture = true;
    const auto withPicture = site_.Publish(car);
    car.hasPicture = false;
    const auto withoutPicture = site_.Publish(car);
    // Both listings are found in one pass. The expected announcement order below is the reverse of
    // the publishing order.
    ASSERT_TRUE(RunOnePass());

    EXPECT_EQ(dispatch_.notified, (std::vector<std::int32_t>{withoutPicture.id, withPicture.id}));
    EXPECT_EQ(stored_, (std::vector<int>{task, task}));
    data_.ShowResults(task);
    ASSERT_EQ(data_.Results().size(), 2u);
    for (const ResultRow& row : data_.Results()) {
        EXPECT_EQ(row.carDescription.toStdString(), car.headline);
        const QByteArray picture = data_.ReadResultPicture(row.idResults).value();
        if (row.id == withPicture.id) {
            EXPECT_TRUE(picture.startsWith("\xFF\xD8")) << "a JPEG";
        } else {
            EXPECT_TRUE(picture.isEmpty());
        }
    }
    QSqlQuery blob(data_.Database());
    // This counts every stored row, not just this task's rows.
    ASSERT_TRUE(blob.exec(QStringLiteral("SELECT COUNT(*) FROM RESULTS WHERE PICTURE IS NULL")));
    ASSERT_TRUE(blob.next());
    EXPECT_EQ(blob.value(0).toInt(), 0) << "no picture stores an empty blob, not null";
}

TEST_F(SupervisionTest, StoredAndRemovedVehiclesStayKnownAfterARestart) {
    const int task = AddTask();
    CarInfo stored;
    stored.IdSchedule = task;
    stored.Id = 880001;
    // Both ids are stored, and 880002 is then removed. The test expects removed ids to still count
    // as known.
    data_.InsertResult(stored);
    stored.Id = 880002;
    data_.InsertResult(stored);
    data_.ShowResults(task);
    for (const auto& row : data_.Results()) {
        if (row.id == 880002) {
            data_.RemoveResult(row.idResults);
        }
    }

    Start();
    ASSERT_TRUE(PumpUntil([this] { return gate_.Waiting(); }));
    const sim::Listing car = car_;
    // These listings reuse the stored ids, so neither may be announced.
    site_.Publish(car, 880001);
    ASSERT_TRUE(RunOnePass());
    site_.Publish(car, 880002);
    ASSERT_TRUE(RunOnePass());
    EXPECT_TRUE(dispatch_.notified.empty());

    // A restart, as after a task change: the new scanner reads its known ids afresh. The old
    // one is let through the gate to notice its stop.
    gate_.Open();
    supervisor_.StopScanners();
    // The old scanner must have stopped before the gate closes again; otherwise it could take the
    // next pass meant for the new one.
    ASSERT_TRUE(PumpUntil([this] { return gate_.Count("Thread TCheckThread stopped") == 1; }));
    gate_.Close();
    // The listing is published while no scanner runs. The new scanner's first pass must report it,
    // because that pass learns the page and does not just set a baseline.
    const auto missed = site_.Publish(car);
    Start();
    ASSERT_TRUE(PumpUntil([this] { return gate_.Waiting(); }));
    EXPECT_EQ(dispatch_.notified, std::vector<std::int32_t>{missed.id})
        << "what was published while no scanner ran is reported by the first pass";
    const auto next = site_.Publish(car);
    ASSERT_TRUE(RunOnePass());
    EXPECT_EQ(dispatch_.notified, (std::vector<std::int32_t>{missed.id, next.id}));
    // 880002 is listed even though it was removed, so known ids cover both stored and removed
    // vehicles.
    EXPECT_EQ(StoredIds(task), (std::vector<int>{880001, 880002, missed.id, next.id}))
        << "stored and removed vehicles are never reported again";
}

TEST_F(SupervisionTest, StoreFailureReachesTheScannerAndNothingIsAnnounced) {
    AddTask();
    Start();
    ASSERT_TRUE(PumpUntil([this] { return gate_.Waiting(); }));
    sim::Listing car = car_;
    // The database rejects the insert, so the onStored callback never fires and no announcement
    // follows.
    car.headline = std::string(2000, 'x');  // wider than its column
    site_.Publish(car);
    ASSERT_TRUE(RunOnePass());
    EXPECT_TRUE(dispatch_.notified.empty());
    EXPECT_TRUE(stored_.empty());
    EXPECT_TRUE(gate_.Logged("truncation")) << "the database's message is logged by the scanner";
}

TEST_F(SupervisionTest, AnnouncementFailingAfterTheStoreIsLoggedAndStoresNothingTwice) {
    const int task = AddTask();
    Start();
    ASSERT_TRUE(PumpUntil([this] { return gate_.Waiting(); }));
    dispatch_.fail = true;
    const auto published = site_.Publish(car_);
    ASSERT_TRUE(RunOnePass());
    // The second pass checks that a vehicle stored but not announced is not stored or announced
    // again.
    ASSERT_TRUE(RunOnePass());
    EXPECT_EQ(dispatch_.notified, std::vector<std::int32_t>{published.id});
    EXPECT_EQ(StoredIds(task), std::vector<int>{published.id});
    EXPECT_TRUE(gate_.Logged("the mail server is gone"));
    EXPECT_FALSE(gate_.Logged("to be tried again")) << "the scanner never heard of it";
}

TEST_F(SupervisionTest, ShutdownAbortsTransfersAndJoinsWithinASecond) {
    AddTask();
    AddTask();
    // The gate is opened so that each scanner's time is spent in its request and not held at a
    // pass.
    gate_.Open();
    // Every search request hangs for twelve seconds.
    site_.Site().SetFault(sim::RequestKind::Search, sim::Fault::Delay, {.probability = 1.0});
    Start();
    // Both scanners are inside their first request once the site has taken both in.
    const auto searches = [this] {
        return site_.Site().Stats().requests[static_cast<std::size_t>(sim::RequestKind::Search)];
    };
    // Two searches means both scanners are blocked inside a delayed request. Shutdown then has to
    // abort those transfers rather than wait out the delay.
    ASSERT_TRUE(PumpUntil([&] { return searches() == 2; }));
    const auto asked = std::chrono::steady_clock::now();
    supervisor_.Shutdown();
    EXPECT_LT(std::chrono::steady_clock::now() - asked, 1s);
    EXPECT_EQ(supervisor_.RunningCount(), 0);
}

TEST_F(SupervisionTest, KnownIdsAreReadOffTheOwnersThreadInTheOrderAsked) {
    const int first = AddTask();
    const int second = AddTask();
    // This stores 11 for the first task and 21 and 22 for the second.
    for (const auto& [task, id] : {std::pair{first, 11}, {second, 21}, {second, 22}}) {
        CarInfo car;
        car.IdSchedule = task;
        car.Id = id;
        data_.InsertResult(car);
    }
    // The reader's callbacks and log lines may arrive off this thread, so both vectors are guarded
    // by this lock.
    std::mutex lock;
    std::vector<std::pair<int, std::vector<int>>> answers;
    std::vector<std::string> logged;
    {
        KnownIdsReader reader(database_.Path(), DebugLog([&](std::string_view line) {
                                  const std::lock_guard guard(lock);
                                  logged.emplace_back(line);
                              }));
        // Task 999 has no rows and must be answered with an empty list. The requests are asked in
        // the order second, first, 999, and the expected answers keep that order.
        for (const int task : {second, first, 999}) {
            reader.Read(task, [&, task](const std::vector<int>& ids) {
                std::vector<int> sorted = ids;
                std::sort(sorted.begin(), sorted.end());
                const std::lock_guard guard(lock);
                answers.emplace_back(task, sorted);
            });
        }
        ASSERT_TRUE(PumpUntil([&] {
            const std::lock_guard guard(lock);
            return answers.size() == 3;
        }));
    }
    EXPECT_EQ(answers, (std::vector<std::pair<int, std::vector<int>>>{
                           {second, {21, 22}}, {first, {11}}, {999, {}}}));

    // A path to a file that does not exist makes the read fail.
    KnownIdsReader broken(database_.Path() + QStringLiteral(".missing"),
                          DebugLog([&](std::string_view line) {
                              const std::lock_guard guard(lock);
                              logged.emplace_back(line);
                          }));
    // Starting at -1 lets an answer with zero ids be told apart from no answer yet.
    std::atomic<int> answered = -1;
    broken.Read(first,
                [&](const std::vector<int>& ids) { answered = static_cast<int>(ids.size()); });
    ASSERT_TRUE(PumpUntil([&] { return answered >= 0; }));
    EXPECT_EQ(answered, 0) << "a failed read starts the scanner with no ids";
    const std::lock_guard guard(lock);
    ASSERT_FALSE(logged.empty());
    EXPECT_NE(logged.back().find("not read"), std::string::npos) << logged.back();
}

TEST(TaskValuesOfRow, NullsReadAsZeroAndEmptyAndYearsAsNumbers) {
    TempDatabase database;
    DataModule data(database.Path());
    TaskRecord task;
    task.vehicleKind = 1;
    task.idMake = 1042;
    task.model = QStringLiteral("R 1250 GS");
    task.registrationFrom = QStringLiteral("2005");
    task.registrationTo = QStringLiteral("2010");
    task.country = QStringLiteral("Germany");
    task.zip = QStringLiteral("10115");
    task.radius = 50;
    task.fuel = 2;
    task.priceTo = 15000;
    const int id = SaveTask(data.Database(), task);
    data.RefreshTasks();

    // This reads row 0, the only task saved. Every field left unset in the record must read as 0
    // or empty.
    const TaskValues values = TaskValuesOfRow(data.Tasks(), 0);
    EXPECT_EQ(values.idSchedule, id);
    EXPECT_EQ(values.vehicleKind, 1);
    EXPECT_EQ(values.makeId, 1042);
    EXPECT_EQ(values.modelId, 0);  // null
    EXPECT_EQ(values.model, "R 1250 GS");
    // The registration strings "2005" and "2010" come back as the numbers 2005 and 2010.
    EXPECT_EQ(values.registrationFrom, 2005);
    EXPECT_EQ(values.registrationTo, 2010);
    EXPECT_EQ(values.country, "Germany");
    EXPECT_EQ(values.zip, "10115");
    EXPECT_EQ(values.radius, 50);
    EXPECT_EQ(values.fuel, 2);
    EXPECT_EQ(values.transmission, 0);  // null: any gearbox
    EXPECT_EQ(values.doors, 0);
    EXPECT_EQ(values.priceFrom, 0);
    EXPECT_EQ(values.priceTo, 15000);
}

}  // namespace
}  // namespace marvolt::test
