// Several built programs on one database file: `marvolt run` twice, racing to scan, with
// `marvolt` commands beside them. One scans, the other waits; a kill -9 of the one that scans
// hands the scanning to the other, which reports what was published meanwhile, and no listing
// is stored twice.
#include <gtest/gtest.h>
#include <signal.h>

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <memory>

#include "data/data_module.h"
#include "data/task_store.h"
#include "support/scan_setup.h"
#include "support/test_site.h"

namespace marvolt::test {
namespace {

using namespace std::chrono_literals;

// A running `marvolt run` and what it has written so far.
class RunningScan {
  public:
    // Starts `marvolt run --database <database>` with the given environment. A start failure is
    // only recorded as a failed expectation, so later WaitFor calls on such a process return false
    // at once.
    RunningScan(const QProcessEnvironment& environment, const QString& database) {
        process_.setProcessEnvironment(environment);
        process_.start(QStringLiteral(MARVOLT_BINARY),
                       {QStringLiteral("run"), QStringLiteral("--database"), database});
        EXPECT_TRUE(process_.waitForStarted());
    }
    // Kills a process that is still running and waits up to 10 s, so that neither scanner outlives
    // the test and its temporary folder. After KillHard the state is NotRunning and nothing is
    // done here.
    ~RunningScan() {
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished(10000);
        }
    }

    // Waits until standard error (`inErr`) or output holds `part` `times` times; false after
    // `limit`.
    bool WaitFor(const QString& part, bool inErr, std::chrono::milliseconds limit = 60s,
                 int times = 1) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        for (;;) {
            // Both streams are gathered on every round. Text read while waiting for one part stays
            // in out_ and err_, so later calls also count lines that earlier waits already saw.
            out_ += QString::fromUtf8(process_.readAllStandardOutput());
            err_ += QString::fromUtf8(process_.readAllStandardError());
            // Counts include earlier lines. At the second `scanning 1 active task(s)` wait,
            // `times` of 2 passes only when the line appears again after the one printed at start.
            if ((inErr ? err_ : out_).count(part) >= times) {
                return true;
            }
            // Output is checked before the deadline. With a limit of 0 s, this is a single look at
            // what has already arrived. A process that has ended returns false without waiting out
            // the limit.
            if (std::chrono::steady_clock::now() > deadline ||
                process_.state() == QProcess::NotRunning) {
                return false;
            }
            // Sleeps at most 50 ms, so the deadline and the process state are checked often.
            process_.waitForReadyRead(50);
        }
    }
    qint64 Pid() const { return process_.processId(); }
    // SIGKILL ends the scanner without any chance to hand over its lease. The other program has to
    // wait for the lease to expire.
    void KillHard() {
        ::kill(static_cast<pid_t>(process_.processId()), SIGKILL);
        process_.waitForFinished(10000);
    }
    const QString& Out() const { return out_; }
    // Output and error together, used as the message of a failed assertion.
    std::string Log() const { return QString(out_ + err_).toStdString(); }

  private:
    QProcess process_;
    QString out_;
    QString err_;
};

class SharedDatabaseTest : public ::testing::Test {
  protected:
    SharedDatabaseTest() {
        WriteDeployment(folder_.filePath(QStringLiteral("marvolt.ini")), database_,
                        site_.BaseUrl());
        environment_.insert(QStringLiteral("MARVOLT_CONFIG"),
                            folder_.filePath(QStringLiteral("marvolt.ini")));
        // A silent scanner is taken over after 3 s instead of half a minute.
        environment_.insert(QStringLiteral("MARVOLT_LEASE_EXPIRY_SECONDS"), QStringLiteral("3"));
    }

    // Runs one command to its end, up to 30 s, and gives its exit code.
    int Marvolt(const QStringList& arguments) {
        QProcess process;
        process.setProcessEnvironment(environment_);
        process.start(QStringLiteral(MARVOLT_BINARY), arguments);
        EXPECT_TRUE(process.waitForFinished(30000));
        return process.exitCode();
    }

    // The tabs on both sides keep the id from matching a longer one, so `listing 1` does not match
    // inside `listing 12`.
    static QString Listing(int id) { return QStringLiteral("\tlisting %1\t").arg(id); }

    QTemporaryDir folder_;
    // Declared after folder_, so the temporary folder already exists when this path is built.
    QString database_ = folder_.filePath(QStringLiteral("MARVOLT.FDB"));
    QProcessEnvironment environment_ = QProcessEnvironment::systemEnvironment();
    TestSite site_;
};

TEST_F(SharedDatabaseTest, OneRunScansTheOtherTakesOverAfterAKillAndNothingIsStoredTwice) {
    ASSERT_EQ(Marvolt({QStringLiteral("init-db"), database_}), 0);
    sim::Listing car = site_.SomeCar();
    int task = 0;
    {
        // Kept in its own scope, so this connection is gone before the two programs start.
        DataModule data(database_);
        task = SaveTask(data.Database(), EveryCarOfMake(car.makeId));
    }
    // Both start at once; whichever takes the lease first scans.
    auto first = std::make_unique<RunningScan>(environment_, database_);
    auto second = std::make_unique<RunningScan>(environment_, database_);
    ASSERT_TRUE(first->WaitFor(QStringLiteral("marvolt run: "), true));
    ASSERT_TRUE(second->WaitFor(QStringLiteral("marvolt run: "), true));
    // Only the scanner prints this line. If `first` prints it, `second` is not waited on.
    ASSERT_TRUE(first->WaitFor(QStringLiteral("scanning 1 active task(s)"), true, 5s) ||
                second->WaitFor(QStringLiteral("scanning 1 active task(s)"), true, 5s));
    // A 0 s limit only looks at output already read. When `first` did not scan, the swap makes
    // `first` the scanner.
    if (!first->WaitFor(QStringLiteral("scanning 1 active task(s)"), true, 0s)) {
        std::swap(first, second);
    }
    const QString waiting =
        QStringLiteral("waiting to scan: marvolt run (process %1)").arg(first->Pid());
    ASSERT_TRUE(second->WaitFor(waiting, true)) << second->Log();

    // A command beside two running programs.
    EXPECT_EQ(Marvolt({QStringLiteral("task"), QStringLiteral("add"), QStringLiteral("--make"),
                       QString::number(car.makeId), QStringLiteral("--inactive"),
                       QStringLiteral("--database"), database_}),
              0);

    // Switched on elsewhere, the task gets a scanner in the program that scans, at once.
    const auto enabled = std::chrono::steady_clock::now();
    // Task 2 is the inactive task added by the previous command.
    EXPECT_EQ(Marvolt({QStringLiteral("task"), QStringLiteral("enable"), QStringLiteral("2"),
                       QStringLiteral("--database"), database_}),
              0);
    ASSERT_TRUE(first->WaitFor(QStringLiteral("scanning 2 active task(s)"), true, 10s))
        << first->Log();
    // The scanner must pick up the enabled task in under 3 s.
    EXPECT_LT(std::chrono::steady_clock::now() - enabled, 3s);
    EXPECT_EQ(Marvolt({QStringLiteral("task"), QStringLiteral("disable"), QStringLiteral("2"),
                       QStringLiteral("--database"), database_}),
              0);
    ASSERT_TRUE(first->WaitFor(QStringLiteral("scanning 1 active task(s)"), true, 10s, 2));

    const int before = site_.Publish(car).id;
    ASSERT_TRUE(first->WaitFor(Listing(before), false)) << first->Log();

    // `meanwhile` is published while no program scans. Only the second program's takeover pass can
    // find it.
    first->KillHard();
    const auto killed = std::chrono::steady_clock::now();
    const int meanwhile = site_.Publish(car).id;
    ASSERT_TRUE(second->WaitFor(QStringLiteral("scanning 1 active task(s)"), true))
        << second->Log();
    const auto tookOver = std::chrono::steady_clock::now() - killed;
    // The takeover comes from lease expiry, which the fixture sets to 3 s.
    EXPECT_LT(tookOver, 10s) << "an expiry of 3 s";
    ASSERT_TRUE(second->WaitFor(Listing(meanwhile), false)) << second->Log();
    const int after = site_.Publish(car).id;
    ASSERT_TRUE(second->WaitFor(Listing(after), false)) << second->Log();
    // `before` is already stored, so the second program must not report it again.
    EXPECT_FALSE(second->Out().contains(Listing(before))) << "stored by the first already";

    DataModule data(database_);
    std::vector<int> stored = data.KnownIds(task);
    std::sort(stored.begin(), stored.end());
    // A duplicate would lengthen the sorted vector, so equality proves each of the three ids is
    // stored exactly once.
    EXPECT_EQ(stored, (std::vector<int>{before, meanwhile, after}));
}

}  // namespace
}  // namespace marvolt::test
