// The scanning lease between programs on one database, each with its own connection: one
// holds it, the others wait, and it passes on when released, or when its holder falls silent
// for the expiry as the waiter's own clock measures it.
#include "intake/scanning_lease.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <chrono>
#include <memory>

#include "data/data_module.h"
#include "data/lease_store.h"
#include "support/pump_events.h"
#include "support/temp_database.h"

namespace marvolt::test {
namespace {

using namespace std::chrono_literals;

constexpr ScanningLease::Timing kFast{100ms, 600ms};

class ScanningLeaseTest : public ::testing::Test {
  protected:
    // A program on the database: its own connection and its own lease.
    struct Program {
        Program(const QString& path, const QString& name)
            : data(path), lease(data, name, kFast, DebugLog([](std::string_view) {})) {}
        DataModule data;
        ScanningLease lease;
    };

    std::unique_ptr<Program> Start(const QString& name) {
        auto program = std::make_unique<Program>(database_.Path(), name);
        program->lease.Start();
        return program;
    }

    // A holder that is not a ScanningLease: the test moves its heartbeat, or does not.
    LeaseClaimant Stranger() {
        return {QStringLiteral("stranger"), QStringLiteral("far"), 4711,
                QStringLiteral("marvolt run")};
    }

    TempDatabase database_;
    DataModule raw_{database_.Path()};
};

TEST_F(ScanningLeaseTest, OneHoldsTheOthersWaitAndAReleaseHandsItOnToExactlyOne) {
    const auto first = Start(QStringLiteral("first"));
    ASSERT_TRUE(first->lease.Held()) << "a free lease is taken at the start";
    const auto second = Start(QStringLiteral("second"));
    const auto third = Start(QStringLiteral("third"));
    EXPECT_FALSE(second->lease.Held());
    EXPECT_FALSE(third->lease.Held());
    ASSERT_TRUE(second->lease.OtherHolder().has_value());
    EXPECT_EQ(second->lease.OtherHolder()->program, QStringLiteral("first"));
    EXPECT_EQ(second->lease.OtherHolder()->processId, QCoreApplication::applicationPid());
    EXPECT_EQ(first->lease.ProgramsWaiting(), 2);

    first->lease.Release();
    EXPECT_TRUE(ReadLease(raw_.Database()).Free());
    second->lease.LookNow();
    third->lease.LookNow();
    EXPECT_NE(second->lease.Held(), third->lease.Held()) << "exactly one takes it";
    EXPECT_FALSE(first->lease.Held()) << "a released lease is not taken back";
}

TEST_F(ScanningLeaseTest, ASilentHolderIsTakenOverAfterTheExpiryAndNotBefore) {
    ASSERT_TRUE(TakeLease(raw_.Database(), Stranger(), ReadLease(raw_.Database())));
    const auto waiting = Start(QStringLiteral("waiting"));
    ASSERT_FALSE(waiting->lease.Held());
    // While the stranger's heartbeat moves, the waiter keeps waiting, look after look.
    const auto alive = std::chrono::steady_clock::now();
    ASSERT_FALSE(PumpUntil(
        [&] {
            RenewLease(raw_.Database(), QStringLiteral("stranger"));
            return waiting->lease.Held();
        },
        3 * kFast.expiry));
    EXPECT_GE(std::chrono::steady_clock::now() - alive, 3 * kFast.expiry);

    QSignalSpy gained(&waiting->lease, &ScanningLease::gained);
    const auto silent = std::chrono::steady_clock::now();
    ASSERT_TRUE(PumpUntil([&] { return waiting->lease.Held(); }, 10 * kFast.expiry));
    EXPECT_GE(std::chrono::steady_clock::now() - silent, kFast.expiry);
    EXPECT_EQ(gained.count(), 1);
    EXPECT_EQ(ReadLease(raw_.Database()).program, QStringLiteral("waiting"));
}

TEST_F(ScanningLeaseTest, AHolderWhoseLeaseWasTakenOverLetsGo) {
    const auto holder = Start(QStringLiteral("holder"));
    ASSERT_TRUE(holder->lease.Held());
    QSignalSpy lost(&holder->lease, &ScanningLease::lost);
    // Another program judged it silent (it slept) and took over.
    ASSERT_TRUE(TakeLease(raw_.Database(), Stranger(), ReadLease(raw_.Database())));
    ASSERT_TRUE(PumpUntil([&] { return !holder->lease.Held(); }, 10 * kFast.renew));
    EXPECT_EQ(lost.count(), 1);
    ASSERT_TRUE(holder->lease.OtherHolder().has_value());
    EXPECT_EQ(holder->lease.OtherHolder()->host, QStringLiteral("far"));
    EXPECT_EQ(ReadLease(raw_.Database()).holder, QStringLiteral("stranger"))
        << "the one who let go does not write over the new holder";
}

TEST_F(ScanningLeaseTest, TakingAChangedLeaseIsARaceLostNotAnError) {
    const LeaseRecord seen = ReadLease(raw_.Database());
    ASSERT_TRUE(TakeLease(raw_.Database(), Stranger(), seen));
    LeaseClaimant late = Stranger();
    late.token = QStringLiteral("late");
    EXPECT_FALSE(TakeLease(raw_.Database(), late, seen)) << "free when seen, taken since";
    const LeaseRecord held = ReadLease(raw_.Database());
    ASSERT_TRUE(RenewLease(raw_.Database(), QStringLiteral("stranger")));
    EXPECT_FALSE(TakeLease(raw_.Database(), late, held)) << "its heartbeat moved since";
    EXPECT_FALSE(RenewLease(raw_.Database(), QStringLiteral("late")));
    ReleaseLease(raw_.Database(), QStringLiteral("late"));
    EXPECT_EQ(ReadLease(raw_.Database()).holder, QStringLiteral("stranger"))
        << "only the holder releases";
}

}  // namespace
}  // namespace marvolt::test
