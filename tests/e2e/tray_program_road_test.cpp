// The built marvolt-scanner on a desktop without a system tray: its window shows at start, a
// found vehicle comes as a desktop notification over the session bus, and the notification's
// default action opens the listing in the browser. On a desktop with a tray it starts hidden,
// and a second start hands over to it: the running one shows its window.
#include <gtest/gtest.h>
#include <signal.h>

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <chrono>
#include <functional>

#include "core/listing_address.h"
#include "data/data_module.h"
#include "data/task_store.h"
#include "support/notification_service.h"
#include "support/private_desktop.h"
#include "support/scan_setup.h"
#include "support/temp_database.h"
#include "support/test_site.h"

namespace marvolt::test {
namespace {

using namespace std::chrono_literals;

// One run of the program, with what it writes on standard error.
class Program {
  public:
    explicit Program(const QProcessEnvironment& environment) {
        process_.setProcessEnvironment(environment);
        process_.start(QStringLiteral(MARVOLT_SCANNER_BINARY), {});
    }
    ~Program() {
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished(5000);
        }
    }

    QProcess& Process() { return process_; }
    // Takes in the session bus's calls and the program's output until `done`, or until
    // `timeout` has passed or the program ended; whether `done` came true.
    bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout = 60s) {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline ||
                process_.state() == QProcess::NotRunning) {
                return false;
            }
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            process_.waitForReadyRead(20);
            err_ += QString::fromUtf8(process_.readAllStandardError());
        }
        return true;
    }
    // Whether it wrote `part` on standard error at least `times` times, waiting for it.
    bool Wrote(const QString& part, int times = 1) {
        return WaitUntil([&] { return err_.count(part) >= times; });
    }
    const QString& Err() const { return err_; }
    // Ends it as the session would, without saving; false when it does not end.
    bool Stop() {
        ::kill(static_cast<pid_t>(process_.processId()), SIGTERM);
        return process_.waitForFinished(10000) && process_.exitCode() == 0;
    }

  private:
    QProcess process_;
    QString err_;
};

// Whether the program's main window is mapped on its display (a tray icon has no title).
bool WindowShows(const QProcessEnvironment& environment, qint64 pid) {
    QProcess xdotool;
    xdotool.setProcessEnvironment(environment);
    xdotool.start(QStringLiteral("xdotool"),
                  {QStringLiteral("search"), QStringLiteral("--all"),
                   QStringLiteral("--onlyvisible"), QStringLiteral("--pid"), QString::number(pid),
                   QStringLiteral("--name"), QStringLiteral("^Marvolt Scanner$")});
    return xdotool.waitForFinished(10000) && xdotool.exitCode() == 0 &&
           !xdotool.readAllStandardOutput().trimmed().isEmpty();
}

class TrayProgramRoadTest : public ::testing::Test {
  protected:
    TrayProgramRoadTest() {
        idSchedule_ =
            SaveTask(DataModule(database_.Path()).Database(), EveryCarOfMake(car_.makeId));
        const QString ini = folder_.filePath(QStringLiteral("marvolt.ini"));
        WriteDeployment(ini, database_.Path(), site_.BaseUrl());
        // The desktop's opener of addresses, in place of a browser: it writes them down.
        QFile opener(folder_.filePath(QStringLiteral("xdg-open")));
        EXPECT_TRUE(opener.open(QIODevice::WriteOnly));
        opener.write(QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$1\" >> '%1'\n")
                         .arg(folder_.filePath(QStringLiteral("opened")))
                         .toUtf8());
        opener.setPermissions(opener.permissions() | QFileDevice::ExeOwner);

        environment_.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        environment_.insert(QStringLiteral("MARVOLT_CONFIG"), ini);
        environment_.insert(QStringLiteral("XDG_RUNTIME_DIR"), folder_.path());
        environment_.insert(QStringLiteral("PATH"), folder_.path() + QLatin1Char(':') +
                                                        environment_.value(QStringLiteral("PATH")));
    }

    QStringList Opened() {
        QFile file(folder_.filePath(QStringLiteral("opened")));
        return file.open(QIODevice::ReadOnly)
                   ? QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts)
                   : QStringList();
    }

    TempDatabase database_;
    TestSite site_;
    sim::Listing car_ = site_.SomeCar();
    int idSchedule_ = 0;
    QTemporaryDir folder_;
    // The session bus and the display of the test entry, where trayer holds the tray.
    QProcessEnvironment environment_ = QProcessEnvironment::systemEnvironment();
};

TEST_F(TrayProgramRoadTest, WithoutATrayNotificationsOpenTheListingAndASecondStartHandsOver) {
    NotificationService notifications;
    ASSERT_TRUE(notifications.Register()) << "needs the test entry's session bus";
    ChildProcess xvfb;
    const QString bare = StartXvfb(xvfb);
    ASSERT_FALSE(bare.isEmpty()) << "Xvfb did not start";
    QProcessEnvironment noTray = environment_;
    noTray.insert(QStringLiteral("DISPLAY"), bare);

    int listing = 0;
    {
        Program program(noTray);
        ASSERT_TRUE(program.Process().waitForStarted());
        ASSERT_TRUE(program.WaitUntil(
            [&] { return WindowShows(noTray, program.Process().processId()); }, 20s))
            << "without a tray the window shows at start\n"
            << program.Err().toStdString();
        // Its first pass has learnt the page once the second opens it; a listing published
        // then is found by the pass after it.
        ASSERT_TRUE(program.Wrote(QStringLiteral("Opening "), 2)) << program.Err().toStdString();
        car_.hasPicture = true;
        listing = site_.Publish(car_).id;
        const auto newCar = [&] {
            return std::find_if(notifications.shown.begin(), notifications.shown.end(),
                                [](const NotificationService::Shown& shown) {
                                    return shown.summary == QStringLiteral("New car found");
                                });
        };
        ASSERT_TRUE(program.WaitUntil([&] { return newCar() != notifications.shown.end(); }))
            << program.Err().toStdString();
        const NotificationService::Shown found = *newCar();
        EXPECT_TRUE(found.body.contains(QString::fromStdString(car_.headline)))
            << found.body.toStdString();
        EXPECT_TRUE(found.actions.contains(QStringLiteral("default")));
        EXPECT_EQ(found.timeout, 60000);

        // A click on the notification opens the listing.
        notifications.Emit("ActionInvoked", {found.id, QStringLiteral("default")});
        ASSERT_TRUE(program.WaitUntil([&] { return !Opened().isEmpty(); }, 10s))
            << program.Err().toStdString();
        EXPECT_EQ(Opened(),
                  QStringList{ListingAddress(QString::fromStdString(site_.BaseUrl()), listing)});
        ASSERT_TRUE(program.WaitUntil(
            [&] {
                return std::count(notifications.closed.begin(), notifications.closed.end(),
                                  found.id) == 1;
            },
            10s))
            << "a clicked notification is closed";
        EXPECT_TRUE(program.Stop());
    }
    const std::vector<int> stored = DataModule(database_.Path()).KnownIds(idSchedule_);
    EXPECT_EQ(std::count(stored.begin(), stored.end(), listing), 1);

    // On the desktop with a tray the program starts hidden; a second start shows its window.
    Program program(environment_);
    ASSERT_TRUE(program.Wrote(QStringLiteral("Started, "))) << program.Err().toStdString();
    EXPECT_FALSE(WindowShows(environment_, program.Process().processId()))
        << "with a tray it starts hidden";
    QProcess second;
    second.setProcessEnvironment(environment_);
    second.start(QStringLiteral(MARVOLT_SCANNER_BINARY), {});
    ASSERT_TRUE(second.waitForFinished(15000));
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_EQ(second.readAllStandardError(), QByteArray()) << "it only hands over";
    EXPECT_TRUE(program.WaitUntil(
        [&] { return WindowShows(environment_, program.Process().processId()); }, 10s))
        << "the running one shows its window";
    EXPECT_TRUE(program.Stop());
}

}  // namespace
}  // namespace marvolt::test
