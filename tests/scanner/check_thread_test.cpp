#include "scanner/check_thread.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <future>
#include <optional>

#include "scanner_harness.h"
#include "support/thread_state.h"

namespace marvolt::test {
namespace {

using namespace std::chrono_literals;
using sim::Fault;
using sim::FaultRule;
using sim::RequestKind;

TEST(CheckThread, FirstPassLearnsThePageAndLaterPassesReportNewListingsNewestFirst) {
    ScannerHarness harness;
    const sim::Listing car = harness.SomeCar();
    harness.MakeScanner().Start();

    ASSERT_TRUE(harness.PumpUntil([&] { return harness.Gate().Waiting(); }));
    EXPECT_TRUE(harness.Found().empty()) << "the first pass reports nothing";
    ASSERT_TRUE(harness.RunOnePass());
    EXPECT_TRUE(harness.Found().empty()) << "a page seen before has nothing new";

    const auto a = harness.Publish(car);
    const auto b = harness.Publish(car);
    const auto c = harness.Publish(car);
    ASSERT_TRUE(harness.RunOnePass());
    EXPECT_EQ(harness.FoundIds(), (std::vector<std::int32_t>{c.id, b.id, a.id}));
    // Each found vehicle carries its task, its listing id and what its page said.
    for (const auto& found : harness.Found()) {
        EXPECT_EQ(found.IdSchedule, 5);
        EXPECT_EQ(found.CarDescription, car.headline);
        EXPECT_EQ(found.Price, car.price);
        EXPECT_EQ(found.Picture.empty(), !car.hasPicture);
    }

    ASSERT_TRUE(harness.RunOnePass());
    EXPECT_EQ(harness.Found().size(), 3u) << "reported once only";
    const std::string opening = "Opening " + harness.Scanner().Search().Url();
    EXPECT_TRUE(harness.Gate().Logged(opening));
    EXPECT_TRUE(harness.Gate().Logged("Thread TCheckThread started"));
}

TEST(CheckThread, EyeCatcherBeforeTheFirstNormalEntryIsWalkedFirst) {
    ScannerHarness harness;
    const sim::Listing car = harness.SomeCar();
    harness.MakeScanner().Start();
    ASSERT_TRUE(harness.PumpUntil([&] { return harness.Gate().Waiting(); }));

    const auto normal = harness.Publish(car);
    const auto featured = harness.Publish(car, 0, true);
    ASSERT_TRUE(harness.RunOnePass());
    EXPECT_EQ(harness.FoundIds(), (std::vector<std::int32_t>{featured.id, normal.id}));
}

TEST(CheckThread, KnownNewestEntryHidesOlderNewOnes) {
    ScannerHarness harness;
    const sim::Listing car = harness.SomeCar();
    CheckThread& scanner = harness.MakeScanner();
    scanner.AddKnownId(990001);  // as if stored by an earlier run
    scanner.Start();
    ASSERT_TRUE(harness.PumpUntil([&] { return harness.Gate().Waiting(); }));

    harness.Publish(car);
    harness.Publish(car, 990001);
    ASSERT_TRUE(harness.RunOnePass());
    EXPECT_TRUE(harness.Found().empty());
}

TEST(CheckThread, PictureThatCannotBeFetchedLeavesThePictureEmpty) {
    ScannerHarness harness;
    sim::Listing car = harness.SomeCar();
    car.hasPicture = true;
    harness.MakeScanner().Start();
    ASSERT_TRUE(harness.PumpUntil([&] { return harness.Gate().Waiting(); }));

    const auto older = harness.Publish(car);
    const auto newer = harness.Publish(car);
    harness.Site().SetFault(RequestKind::Picture, Fault::MissingPicture, FaultRule{.next = 1});
    ASSERT_TRUE(harness.RunOnePass());
    ASSERT_EQ(harness.FoundIds(), (std::vector<std::int32_t>{newer.id, older.id}));
    EXPECT_TRUE(harness.Found()[0].Picture.empty());
    EXPECT_FALSE(harness.Found()[1].Picture.empty());
    EXPECT_TRUE(
        harness.Gate().Logged("Picture of listing " + std::to_string(newer.id) + " not loaded"));
}

// A detail page that fails on its own counts one try: the walk goes on with the older new
// listings, and the failed one is tried again at the next pass.
TEST(CheckThread, ListingThatFailsOnceIsTriedAgainAndHidesNothing) {
    const struct {
        Fault fault;
        const char* logged;
    } cases[] = {
        {Fault::PriceWithDot, "is not a valid integer value"},
        {Fault::BadUtf8, "empty or not well-formed UTF-8"},
        {Fault::Status500, "500"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(sim::FaultName(c.fault)));
        ScannerHarness harness;
        const sim::Listing car = harness.SomeCar();
        harness.MakeScanner().Start();
        ASSERT_TRUE(harness.PumpUntil([&] { return harness.Gate().Waiting(); }));

        const auto older = harness.Publish(car);
        const auto newer = harness.Publish(car);
        harness.Site().SetFault(RequestKind::Detail, c.fault, FaultRule{.next = 1});
        ASSERT_TRUE(harness.RunOnePass());
        EXPECT_TRUE(harness.Gate().Logged(c.logged));
        EXPECT_TRUE(harness.Gate().Logged("Listing " + std::to_string(newer.id) +
                                          " failed, to be tried again"));
        ASSERT_TRUE(harness.RunOnePass());
        // A failed request ends its pass, so the older listing may come a pass later.
        ASSERT_TRUE(harness.RunOnePass());
        std::vector<std::int32_t> found = harness.FoundIds();
        std::ranges::sort(found);
        EXPECT_EQ(found, (std::vector<std::int32_t>{older.id, newer.id})) << "each once";
        for (const auto& vehicle : harness.Found()) {
            EXPECT_EQ(vehicle.CarDescription, car.headline);
        }
    }
}

TEST(CheckThread, ListingThatKeepsFailingIsGivenUpAfterThreeTries) {
    ScannerHarness harness;
    sim::Listing car = harness.SomeCar();
    harness.MakeScanner().Start();
    ASSERT_TRUE(harness.PumpUntil([&] { return harness.Gate().Waiting(); }));

    const auto older = harness.Publish(car);
    sim::Listing blank = car;
    blank.headline.clear();  // a page that is no vehicle, every time
    const auto broken = harness.Publish(blank);
    for (int pass = 0; pass < 4; ++pass) {
        ASSERT_TRUE(harness.RunOnePass());
    }
    EXPECT_EQ(harness.FoundIds(), std::vector<std::int32_t>{older.id})
        << "no blank vehicle is announced, and the failing one hides nothing";
    const std::string listing = "Listing " + std::to_string(broken.id);
    EXPECT_EQ(harness.Gate().Count(listing + " failed, to be tried again"), 2);
    EXPECT_EQ(harness.Gate().Count(listing + " given up after 3 failed tries"), 1);
    EXPECT_TRUE(harness.Gate().Logged("gives no headline"));
}

// The owner's store refusing a vehicle costs one try and ends the pass; once it takes the
// vehicle in, the listing is known and never handed over again.
TEST(CheckThread, VehicleTheOwnerCouldNotStoreIsHandedOverAgain) {
    ScannerHarness harness;
    const sim::Listing car = harness.SomeCar();
    CheckThread& scanner = harness.MakeScanner();
    int refusals = 1;
    std::vector<std::int32_t> stored;
    scanner.SetOnCarFound([&](CheckThread&, const CarInfo& vehicle) {
        if (refusals > 0) {
            --refusals;
            throw std::runtime_error("lock conflict on no wait transaction");
        }
        stored.push_back(vehicle.Id);
    });
    scanner.Start();
    ASSERT_TRUE(harness.PumpUntil([&] { return harness.Gate().Waiting(); }));

    const auto published = harness.Publish(car);
    ASSERT_TRUE(harness.RunOnePass());
    EXPECT_TRUE(stored.empty());
    EXPECT_TRUE(harness.Gate().Logged("lock conflict on no wait transaction"));
    ASSERT_TRUE(harness.RunOnePass());
    ASSERT_TRUE(harness.RunOnePass());
    EXPECT_EQ(stored, std::vector<std::int32_t>{published.id});
}

// The receiver may leave the rest of a vehicle's road to another thread (sending it by SMS and
// e-mail): the scanner goes on with the next listing only once that is done, or once it is
// told to stop.
TEST(CheckThread, WaitsForTheRestOfAVehiclesRoadBeforeTheNextListing) {
    ScannerHarness harness;
    const sim::Listing car = harness.SomeCar();
    CheckThread& scanner = harness.MakeScanner();
    std::vector<std::promise<void>> rests;
    std::vector<std::int32_t> found;
    scanner.SetOnCarFound([&](CheckThread& self, const CarInfo& vehicle) {
        found.push_back(vehicle.Id);
        self.WaitAfterHandOver(rests.emplace_back().get_future().share());
    });
    scanner.Start();
    ASSERT_TRUE(harness.PumpUntil([&] { return harness.Gate().Waiting(); }));
    const std::optional<pid_t> thread = harness.Gate().ThreadOf("Opening ");
    ASSERT_TRUE(thread);

    harness.Publish(car);
    harness.Publish(car);
    harness.Gate().Release();
    ASSERT_TRUE(harness.PumpUntil([&] { return found.size() == 1; }));
    // The scanner waits for the rest in short rounds, going back to sleep after each: every
    // round is a chance it had to go on with the second listing, whose hand-over would be
    // taken here at once.
    const long sleeps = VoluntarySleeps(*thread).value_or(0);
    ASSERT_TRUE(harness.PumpUntil(
        [&] { return found.size() > 1 || VoluntarySleeps(*thread).value_or(0) >= sleeps + 25; }));
    EXPECT_EQ(found.size(), 1u) << "the second listing waits for the first one's rest";
    rests.front().set_value();
    ASSERT_TRUE(harness.PumpUntil([&] { return found.size() == 2; }));

    scanner.RequestStop();
    ASSERT_TRUE(harness.PumpUntil([&] { return scanner.Finished(); }, 10s))
        << "a stop ends the wait for a rest that never comes";
}

// A pass that ends early leaves the older new listings untried; the next pass still finds
// them below the ones it stored.
TEST(CheckThread, ListingsLeftUntriedByAFailedPassAreNotHiddenByStoredOnes) {
    ScannerHarness harness;
    const sim::Listing car = harness.SomeCar();
    CheckThread& scanner = harness.MakeScanner();
    std::int32_t refuse = 0;
    std::vector<std::int32_t> stored;
    scanner.SetOnCarFound([&](CheckThread&, const CarInfo& vehicle) {
        if (vehicle.Id == refuse) {
            refuse = 0;
            throw std::runtime_error("the store refused it");
        }
        stored.push_back(vehicle.Id);
    });
    scanner.Start();
    ASSERT_TRUE(harness.PumpUntil([&] { return harness.Gate().Waiting(); }));

    const auto oldest = harness.Publish(car);
    const auto middle = harness.Publish(car);
    const auto newest = harness.Publish(car);
    refuse = middle.id;
    ASSERT_TRUE(harness.RunOnePass());
    EXPECT_EQ(stored, std::vector<std::int32_t>{newest.id});
    ASSERT_TRUE(harness.RunOnePass());
    EXPECT_EQ(stored, (std::vector<std::int32_t>{newest.id, middle.id, oldest.id}));
}

// After a restart the scanner knows the listings stored for its task; when the first page
// lists one of them, what was published above it while the program was not running is
// reported at once.
TEST(CheckThread, FirstPassReportsWhatWasPublishedAboveAStoredListing) {
    ScannerHarness harness;
    const sim::Listing car = harness.SomeCar();
    const auto stored = harness.Publish(car);
    const auto missedOlder = harness.Publish(car);
    const auto missedNewer = harness.Publish(car);
    CheckThread& scanner = harness.MakeScanner();
    scanner.AddKnownId(stored.id);
    scanner.Start();
    ASSERT_TRUE(harness.PumpUntil([&] { return harness.Gate().Waiting(); }));
    EXPECT_EQ(harness.FoundIds(), (std::vector<std::int32_t>{missedNewer.id, missedOlder.id}));
    ASSERT_TRUE(harness.RunOnePass());
    EXPECT_EQ(harness.Found().size(), 2u);
}

// A scanner keeps its HTTP client, and with it its connection, from pass to pass: a pass
// costs no new connection, and the detail and picture requests go over it too.
TEST(CheckThread, PassesShareOneConnectionToTheSite) {
    ScannerHarness harness;
    sim::Listing car = harness.SomeCar();
    car.hasPicture = true;
    harness.MakeScanner().Start();
    ASSERT_TRUE(harness.PumpUntil([&] { return harness.Gate().Waiting(); }));
    harness.Publish(car);
    ASSERT_TRUE(harness.RunOnePass());
    ASSERT_TRUE(harness.RunOnePass());
    ASSERT_EQ(harness.Found().size(), 1u);
    EXPECT_FALSE(harness.Found().front().Picture.empty());

    const sim::SimulatorStats stats = harness.Site().Stats();
    EXPECT_EQ(stats.requests[static_cast<std::size_t>(RequestKind::Search)], 3u);
    EXPECT_EQ(stats.requests[static_cast<std::size_t>(RequestKind::Picture)], 1u);
    EXPECT_EQ(stats.acceptedConnections, 1u);
}

// Each kind of failed search request is logged, and the scanner goes on with the next pass.
TEST(CheckThread, FailedSearchRequestsAreLoggedAndLaterPassesWork) {
    const struct {
        Fault fault;
        const char* logged;
    } cases[] = {
        {Fault::Status500, "500"},
        {Fault::Status503, "503"},
        {Fault::Drop, "GET "},
        {Fault::Delay, "GET "},  // past the 10-second read time-out
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(sim::FaultName(c.fault)));
        ScannerHarness harness;
        const sim::Listing car = harness.SomeCar();
        harness.MakeScanner().Start();
        ASSERT_TRUE(harness.PumpUntil([&] { return harness.Gate().Waiting(); }));

        // Every request while the fault lasts: libcurl itself retries a reused connection
        // that dies without an answer.
        harness.Site().SetFault(RequestKind::Search, c.fault, FaultRule{.probability = 1});
        const auto published = harness.Publish(car);
        ASSERT_TRUE(harness.RunOnePass());  // fails
        EXPECT_TRUE(harness.Found().empty());
        EXPECT_TRUE(harness.Gate().Logged(c.logged));
        harness.Site().ClearFaults();
        ASSERT_TRUE(harness.RunOnePass());  // a new client, the same search
        EXPECT_EQ(harness.FoundIds(), std::vector<std::int32_t>{published.id});
    }
}

TEST(CheckThread, UnreachableSiteIsRetriedUntilItAnswers) {
    int port = 0;
    {
        ScannerHarness probe;  // finds a free port, then leaves it closed
        port = probe.Site().Port();
    }
    ScannerHarness harness(port, false);
    const sim::Listing car = harness.SomeCar();
    harness.MakeScanner("http://127.0.0.1:" + std::to_string(port)).Start();
    ASSERT_TRUE(harness.PumpUntil([&] { return harness.Gate().Logged("GET "); }));
    EXPECT_FALSE(harness.Gate().Waiting()) << "a failed first pass is repeated, not skipped";

    harness.Site().Start();
    ASSERT_TRUE(harness.PumpUntil([&] { return harness.Gate().Waiting(); }));
    const auto published = harness.Publish(car);
    ASSERT_TRUE(harness.RunOnePass());
    EXPECT_EQ(harness.FoundIds(), std::vector<std::int32_t>{published.id});
}

TEST(CheckThread, StopDuringAPauseEndsTheScannerPromptly) {
    ScannerHarness harness;
    // After a failed pass this scanner pauses for a minute.
    Pacing pacing = FastPacing();
    pacing.errorMinSlices = pacing.errorMaxSlices = 30'000'000;
    CheckThread& scanner = harness.MakeScanner(harness.BaseUrl(), pacing);
    scanner.Start();
    ASSERT_TRUE(harness.PumpUntil([&] { return harness.Gate().Waiting(); }));
    harness.Site().SetFault(RequestKind::Search, Fault::Status500, FaultRule{.next = 1});
    harness.Gate().Release();
    // The failure is logged, then the scanner sleeps in its pause. The line is looked for
    // first, so the log's lock is free while the thread is looked at.
    const std::string failure = "HTTP status 500";
    ASSERT_TRUE(harness.PumpUntil([&] {
        const std::optional<pid_t> thread = harness.Gate().ThreadOf(failure);
        return thread && SleepsOnFutex(*thread);
    }));

    scanner.RequestStop();
    ASSERT_TRUE(harness.PumpUntil([&] { return scanner.Finished(); }, 10s))
        << "the pause went on after the stop";
    EXPECT_TRUE(harness.Gate().Logged("Thread TCheckThread stopped"));
}

TEST(CheckThread, StopDuringAnEntryWalkLetsTheWalkFinish) {
    ScannerHarness harness;
    const sim::Listing car = harness.SomeCar();
    CheckThread& scanner = harness.MakeScanner();
    scanner.Start();
    ASSERT_TRUE(harness.PumpUntil([&] { return harness.Gate().Waiting(); }));
    for (int i = 0; i < 3; ++i) {
        harness.Publish(car);
    }
    harness.Gate().Release();
    ASSERT_TRUE(harness.PumpUntil([&] { return !harness.Found().empty(); }));
    scanner.RequestStop();
    ASSERT_TRUE(harness.PumpUntil([&] { return scanner.Finished(); }));
    EXPECT_EQ(harness.Found().size(), 3u);
}

}  // namespace
}  // namespace marvolt::test
