// A user without a desktop: creates the database, manages search tasks and scans with
// `marvolt run` until it is told to stop; found vehicles are printed and stored.
#include <gtest/gtest.h>
#include <signal.h>

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <map>

#include "data/data_module.h"
#include "data/settings_keys.h"
#include "data/task_store.h"
#include "support/loopback_listener.h"
#include "support/pump_events.h"
#include "support/scan_setup.h"
#include "support/test_site.h"

namespace marvolt::test {
namespace {

using namespace std::chrono_literals;

struct Outcome {
    int exitCode = -1;
    QString out;
    QString err;
};

class HeadlessScanningTest : public ::testing::Test {
  protected:
    HeadlessScanningTest() {
        QFile ini(folder_.filePath(QStringLiteral("marvolt.ini")));
        EXPECT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write(("[site]\nBaseUrl=" + site_.BaseUrl() + "\n").c_str());
        environment_.insert(QStringLiteral("MARVOLT_CONFIG"), ini.fileName());
    }

    // Runs `marvolt` on the test's database: init-db takes it as its argument, the other
    // commands as --database.
    void Prepare(QProcess& process, QStringList arguments) {
        arguments << (arguments.first() == QLatin1String("init-db")
                          ? QStringList{database_}
                          : QStringList{QStringLiteral("--database"), database_});
        process.setProcessEnvironment(environment_);
        process.start(QStringLiteral(MARVOLT_BINARY), arguments);
        EXPECT_TRUE(process.waitForStarted());
    }

    Outcome Marvolt(const QStringList& arguments) {
        QProcess process;
        Prepare(process, arguments);
        EXPECT_TRUE(process.waitForFinished(30000));
        return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
                QString::fromUtf8(process.readAllStandardError())};
    }

    QTemporaryDir folder_;
    QString database_ = folder_.filePath(QStringLiteral("MARVOLT.FDB"));
    QProcessEnvironment environment_ = QProcessEnvironment::systemEnvironment();
    TestSite site_;
};

TEST_F(HeadlessScanningTest, TaskCommandsStoreWhatTheEditorWould) {
    ASSERT_EQ(Marvolt({QStringLiteral("init-db")}).exitCode, 0);
    const Outcome added =
        Marvolt({QStringLiteral("task"), QStringLiteral("add"), QStringLiteral("--make"),
                 QStringLiteral("1028"), QStringLiteral("--fuel"), QStringLiteral("2"),
                 QStringLiteral("--country"), QStringLiteral("Germany"), QStringLiteral("--zip"),
                 QStringLiteral("10115"), QStringLiteral("--price-to"), QStringLiteral("15000"),
                 QStringLiteral("--registration-from"), QStringLiteral("2005"),
                 QStringLiteral("--registration-to"), QStringLiteral("2010"),
                 QStringLiteral("--inactive")});
    ASSERT_EQ(added.exitCode, 0) << added.err.toStdString();
    EXPECT_EQ(added.out, QStringLiteral("Added task 1\n"));
    EXPECT_EQ(
        Marvolt({QStringLiteral("task"), QStringLiteral("enable"), QStringLiteral("1")}).exitCode,
        0);
    {
        DataModule data(database_);
        ASSERT_EQ(data.Tasks().RowCount(), 1);
        const RowSet& tasks = data.Tasks();
        EXPECT_EQ(tasks.Value(0, u"TASK_ACTIVE").toInt(), 1);
        EXPECT_EQ(tasks.Value(0, u"MAKEMODEL").toString(), QStringLiteral("Audi "));
        EXPECT_EQ(tasks.Value(0, u"FUEL").toInt(), 2);
        EXPECT_EQ(tasks.Value(0, u"REGISTRATION").toString(), QStringLiteral("2005 - 2010"));
        EXPECT_EQ(tasks.Value(0, u"PRICE").toString(), QStringLiteral("0 EUR - 15000 EUR"));
        EXPECT_EQ(tasks.Value(0, u"COUNTRY").toString(), QStringLiteral("Germany"));
        for (const char16_t* any :
             {u"ID_MODEL", u"TRANSMISSION", u"SELLER_TYPE", u"CLIMATISATION", u"DOORS"}) {
            EXPECT_TRUE(tasks.Value(0, QStringView(any)).isNull())
                << QStringView(any).toString().toStdString() << " stores null for Any";
        }
    }
    const Outcome missing =
        Marvolt({QStringLiteral("task"), QStringLiteral("delete"), QStringLiteral("7")});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_TRUE(missing.err.contains(QStringLiteral("There is no task 7")));
    const Outcome badCode =
        Marvolt({QStringLiteral("task"), QStringLiteral("add"), QStringLiteral("--make"),
                 QStringLiteral("1028"), QStringLiteral("--fuel"), QStringLiteral("9")});
    EXPECT_EQ(badCode.exitCode, 2);
    EXPECT_EQ(
        Marvolt({QStringLiteral("task"), QStringLiteral("delete"), QStringLiteral("1")}).exitCode,
        0);
    EXPECT_EQ(
        Marvolt({QStringLiteral("task"), QStringLiteral("list")}).out.count(QLatin1Char('\n')), 1)
        << "the heading only";
}

TEST_F(HeadlessScanningTest, RunPrintsAndStoresNewVehiclesAndStopsOnSigterm) {
    ASSERT_EQ(Marvolt({QStringLiteral("init-db")}).exitCode, 0);
    sim::Listing car = site_.SomeCar();
    // Without years the task spans the editor's whole year list, 1900 to the current year.
    car.registrationYear = 2010;
    ASSERT_EQ(
        Marvolt({QStringLiteral("task"), QStringLiteral("add"), QStringLiteral("--make"),
                 QString::number(car.makeId), QStringLiteral("--damaged"), QStringLiteral("1")})
            .exitCode,
        0);

    QProcess run;
    Prepare(run, {QStringLiteral("run")});
    // The first pass learns the page; listings published after it are new. Until one is
    // printed, a new one goes online every few seconds, in case the first pass was slow.
    std::vector<sim::Listing> published;
    QString out;
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    auto nextPublication = std::chrono::steady_clock::now() + 1s;
    while (!out.contains(QLatin1Char('\n')) && std::chrono::steady_clock::now() < deadline) {
        if (std::chrono::steady_clock::now() > nextPublication) {
            published.push_back(site_.Publish(car));
            nextPublication += 4s;
        }
        run.waitForReadyRead(200);
        out += QString::fromUtf8(run.readAllStandardOutput());
    }
    ASSERT_FALSE(published.empty());
    const QRegularExpressionMatch line =
        QRegularExpression(QStringLiteral("^task 1\tlisting (\\d+)\t(.*)\t(\\d+) EUR\n"))
            .match(out);
    ASSERT_TRUE(line.hasMatch()) << out.toStdString();
    const int printed = line.captured(1).toInt();
    EXPECT_TRUE(std::any_of(published.begin(), published.end(),
                            [&](const sim::Listing& listing) { return listing.id == printed; }));
    EXPECT_EQ(line.captured(2).toStdString(), car.headline);
    EXPECT_EQ(line.captured(3).toInt(), car.price);

    ::kill(static_cast<pid_t>(run.processId()), SIGTERM);
    ASSERT_TRUE(run.waitForFinished(5000));
    EXPECT_EQ(run.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(run.exitCode(), 0);

    DataModule data(database_);
    const std::vector<int> stored = data.KnownIds(1);
    EXPECT_NE(std::find(stored.begin(), stored.end(), printed), stored.end());
}

// SIGTERM ends `marvolt run` within a second whatever its scanners are doing: pausing between
// passes, waiting for a search page that hangs, or receiving a page or picture that trickles
// in, while an e-mail waits for a server that never answers; with a thousand active tasks as
// with one.
TEST_F(HeadlessScanningTest, RunEndsWithinASecondOfSigtermWhateverTheScannersDo) {
    // Accepts connections into its backlog and never answers: a mail server that hangs.
    const LoopbackListener silent;
    const struct {
        const char* name;
        int tasks;
        std::vector<sim::RequestKind> trickling;
        bool searchHangs;
        bool silentMailServer;
    } cases[] = {
        {"pausing", 1, {}, false, false},
        {"a search page that hangs", 3, {}, true, false},
        {"pages and pictures that trickle in",
         3,
         {sim::RequestKind::Detail, sim::RequestKind::Picture},
         false,
         false},
        {"an e-mail to a server that never answers", 1, {}, false, true},
        {"a thousand tasks", 1000, {}, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(database_);
        ASSERT_EQ(Marvolt({QStringLiteral("init-db")}).exitCode, 0);
        sim::Listing car = site_.SomeCar();
        car.hasPicture = true;
        {
            DataModule data(database_);
            const TaskRecord task = EveryCarOfMake(car.makeId);
            for (int i = 0; i < c.tasks; ++i) {
                SaveTask(data.Database(), task);
            }
            if (c.silentMailServer) {
                data.Settings().WriteSetting(keys::kEmailNotification, 1);
                data.Settings().WriteSetting(keys::kEmailServer, QStringLiteral("127.0.0.1"));
                data.Settings().WriteSetting(keys::kEmailPort, silent.Port());
                data.Settings().WriteSetting(keys::kEmailRecipient,
                                             QStringLiteral("buyer@example.org"));
            }
        }
        site_.Site().ClearFaults();
        for (const sim::RequestKind kind : c.trickling) {
            site_.Site().SetFault(kind, sim::Fault::Trickle, {.probability = 1.0});
        }
        if (c.searchHangs) {
            site_.Site().SetFault(sim::RequestKind::Search, sim::Fault::Delay,
                                  {.probability = 1.0});
        }

        QProcess run;
        Prepare(run, {QStringLiteral("run"), QStringLiteral("--verbose")});
        // Waits until every scanner runs and, unless the search hangs, one has made a later
        // pass, until the site has taken in those searches; with trickling pages, until a
        // listing published after that is being read.
        QString err;
        const auto deadline = std::chrono::steady_clock::now() + 60s;
        const auto seen = [&](const QString& part) {
            while (!err.contains(part) && std::chrono::steady_clock::now() < deadline) {
                run.waitForReadyRead(100);
                err += QString::fromUtf8(run.readAllStandardError());
            }
            return err.contains(part);
        };
        ASSERT_TRUE(seen(QStringLiteral(" active task(s)"))) << err.toStdString();
        if (!c.searchHangs) {
            ASSERT_TRUE(seen(QStringLiteral("Opening "))) << err.toStdString();
        }
        const std::uint64_t expected = c.tasks + (c.searchHangs ? 0 : 1);
        const auto searches = [&] {
            return site_.Site()
                .Stats()
                .requests[static_cast<std::size_t>(sim::RequestKind::Search)];
        };
        ASSERT_TRUE(PumpUntil([&] { return searches() >= expected; }, 60s))
            << searches() << " of " << expected << " searches";
        if (!c.trickling.empty()) {
            site_.Publish(car);
            ASSERT_TRUE(seen(QStringLiteral("Evaluating page")) ||
                        seen(QStringLiteral("failed, to be tried again")))
                << err.toStdString();
        }
        if (c.silentMailServer) {
            // The vehicle is printed once stored; its e-mail is then waiting for a greeting.
            site_.Publish(car);
            while (run.bytesAvailable() == 0 && std::chrono::steady_clock::now() < deadline) {
                run.waitForReadyRead(100);
            }
            ASSERT_GT(run.bytesAvailable(), 0) << "no vehicle was found";
        }

        const auto asked = std::chrono::steady_clock::now();
        ::kill(static_cast<pid_t>(run.processId()), SIGTERM);
        ASSERT_TRUE(run.waitForFinished(10000));
        const auto took = std::chrono::steady_clock::now() - asked;
        EXPECT_LT(took, 1s) << std::chrono::duration_cast<std::chrono::milliseconds>(took).count()
                            << " ms";
        EXPECT_EQ(run.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(run.exitCode(), 0);
        const QString end = QString::fromUtf8(run.readAllStandardError());
        EXPECT_TRUE(end.contains(QStringLiteral("marvolt run: stopped"))) << end.toStdString();
        // The message in the silent server's hands is not waited for. A thousand threads may
        // take longer than the ending's half second to finish under a sanitizer; the deadline
        // ends the process then, which is what it is there for.
        if (c.silentMailServer) {
            EXPECT_TRUE(end.contains(QStringLiteral("without waiting"))) << end.toStdString();
        } else if (c.tasks < 1000) {
            EXPECT_FALSE(end.contains(QStringLiteral("without waiting"))) << end.toStdString();
        }
    }
}

// A soak under mixed faults of every kind: every listing published for the task is printed
// exactly once, or given up after three failed tries with a trace line; no vehicle is printed
// blank. Runs a minute; MARVOLT_SOAK_SECONDS sets another length for a longer run by hand.
TEST_F(HeadlessScanningTest, RunUnderMixedFaultsLosesNothingAndReportsNothingTwice) {
    const int seconds = qEnvironmentVariableIsSet("MARVOLT_SOAK_SECONDS")
                            ? qEnvironmentVariableIntValue("MARVOLT_SOAK_SECONDS")
                            : 60;
    ASSERT_EQ(Marvolt({QStringLiteral("init-db")}).exitCode, 0);
    sim::Listing car = site_.SomeCar();
    car.registrationYear = 2010;
    car.hasPicture = true;
    ASSERT_EQ(
        Marvolt({QStringLiteral("task"), QStringLiteral("add"), QStringLiteral("--make"),
                 QString::number(car.makeId), QStringLiteral("--damaged"), QStringLiteral("1")})
            .exitCode,
        0);
    using sim::Fault;
    using sim::RequestKind;
    const struct {
        RequestKind kind;
        Fault fault;
        double probability;
    } faults[] = {
        {RequestKind::Search, Fault::Status503, 0.02},
        {RequestKind::Search, Fault::Drop, 0.02},
        {RequestKind::Detail, Fault::BadUtf8, 0.10},
        {RequestKind::Detail, Fault::PriceWithDot, 0.05},
        {RequestKind::Detail, Fault::Status500, 0.04},
        {RequestKind::Detail, Fault::Drop, 0.02},
        {RequestKind::Picture, Fault::MissingPicture, 0.10},
        {RequestKind::Picture, Fault::Status503, 0.05},
    };
    for (const auto& f : faults) {
        site_.Site().SetFault(f.kind, f.fault, {.probability = f.probability});
    }

    QProcess run;
    Prepare(run, {QStringLiteral("run"), QStringLiteral("--verbose")});
    QString out;
    QString err;
    const auto read = [&] {
        run.waitForReadyRead(100);
        out += QString::fromUtf8(run.readAllStandardOutput());
        err += QString::fromUtf8(run.readAllStandardError());
    };
    // Publishing starts once the first pass has learnt the page: a later pass has begun.
    const auto started = std::chrono::steady_clock::now() + 60s;
    while (!err.contains(QStringLiteral("Opening ")) &&
           std::chrono::steady_clock::now() < started) {
        read();
    }
    ASSERT_TRUE(err.contains(QStringLiteral("Opening "))) << err.toStdString();
    std::vector<std::int32_t> published;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    auto next = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() < end) {
        if (std::chrono::steady_clock::now() >= next) {
            published.push_back(site_.Publish(car).id);
            // The site lists the twenty newest: slow enough that none falls off the first
            // page while a scanner sits out error pauses (up to a minute each) one after
            // another, which the design accepts and this test is not about.
            next += 6s;
        }
        read();
    }
    // The last listings get time for their passes, and their retries after an error pause.
    site_.Site().ClearFaults();
    const auto settle = std::chrono::steady_clock::now() + 90s;
    const auto accounted = [&](std::int32_t id) {
        const QString listing = QString::number(id);
        return out.contains(QStringLiteral("\tlisting ") + listing + QLatin1Char('\t')) ||
               err.contains(QStringLiteral("Listing ") + listing + QStringLiteral(" given up"));
    };
    while (!std::ranges::all_of(published, accounted) &&
           std::chrono::steady_clock::now() < settle) {
        read();
    }
    ::kill(static_cast<pid_t>(run.processId()), SIGTERM);
    ASSERT_TRUE(run.waitForFinished(10000));
    read();

    std::map<std::int32_t, int> printed;
    int blank = 0;
    for (const QString& line : out.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QStringList fields = line.split(QLatin1Char('\t'));
        ASSERT_EQ(fields.size(), 4) << line.toStdString();
        ++printed[fields[1].section(QLatin1Char(' '), 1).toInt()];
        blank += fields[2].isEmpty() || fields[3] == QStringLiteral("0 EUR") ? 1 : 0;
    }
    int missing = 0;
    int givenUp = 0;
    int duplicates = 0;
    for (const std::int32_t id : published) {
        const bool wasGivenUp = err.contains(QStringLiteral("Listing %1 given up").arg(id));
        givenUp += wasGivenUp ? 1 : 0;
        if (printed.count(id) == 0 && !wasGivenUp) {
            ++missing;
            ADD_FAILURE() << "listing " << id << " was lost; its trace lines:\n"
                          << err.split(QLatin1Char('\n'))
                                 .filter(QString::number(id))
                                 .join(QLatin1Char('\n'))
                                 .toStdString();
        }
        EXPECT_FALSE(printed.count(id) > 0 && wasGivenUp) << id;
    }
    for (const auto& [id, times] : printed) {
        duplicates += times > 1 ? times - 1 : 0;
    }
    std::printf(
        "soak: %zu published, %zu printed, %d given up, %d missing, %d duplicates, "
        "%d blank\n",
        published.size(), printed.size(), givenUp, missing, duplicates, blank);
    EXPECT_EQ(missing, 0);
    EXPECT_EQ(duplicates, 0);
    EXPECT_EQ(blank, 0);
    EXPECT_EQ(printed.size() + static_cast<std::size_t>(givenUp), published.size());
}

}  // namespace
}  // namespace marvolt::test
