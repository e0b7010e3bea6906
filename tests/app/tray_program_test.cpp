// The built marvolt-scanner on an X server of its own (Xvfb) against the site stand-in: it
// scans, stores what it finds, gives way to itself, and ends within a second of SIGTERM.
#include <gtest/gtest.h>
#include <signal.h>

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>

#include "data/data_module.h"
#include "data/task_store.h"
#include "support/private_desktop.h"
#include "support/scan_setup.h"
#include "support/temp_database.h"
#include "support/test_site.h"

namespace marvolt::test {
namespace {

using namespace std::chrono_literals;

// Reads a process's standard error as it comes.
class ErrorLines {
  public:
    explicit ErrorLines(QProcess& process) : process_(process) {}
    // Waits until `part` was written `times` times; false after `deadline`.
    bool WaitFor(const QString& part, int times, std::chrono::steady_clock::time_point deadline) {
        while (text_.count(part) < times) {
            if (std::chrono::steady_clock::now() > deadline ||
                process_.state() == QProcess::NotRunning) {
                return false;
            }
            process_.waitForReadyRead(100);
            text_ += QString::fromUtf8(process_.readAllStandardError());
        }
        return true;
    }
    const QString& Text() const { return text_; }

  private:
    QProcess& process_;
    QString text_;
};

// The program's environment: the deployment file, a private runtime folder and no session bus
// (no tray and no notification service, so the window shows at start), on `platform`.
QProcessEnvironment ProgramEnvironment(const QString& ini, const QString& runtimeFolder,
                                       const QString& platform) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);
    environment.insert(QStringLiteral("MARVOLT_CONFIG"), ini);
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeFolder);
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
                       QStringLiteral("unix:path=/nonexistent"));
    return environment;
}

TEST(TrayProgram, ScansStoresGivesWayToItselfAndEndsWithinASecondOfSigterm) {
    TempDatabase database;
    TestSite site;
    sim::Listing car = site.SomeCar();
    const int idSchedule =
        SaveTask(DataModule(database.Path()).Database(), EveryCarOfMake(car.makeId));
    QTemporaryDir folder;
    const QString ini = folder.filePath(QStringLiteral("marvolt.ini"));
    WriteDeployment(ini, database.Path(), site.BaseUrl());

    ChildProcess xvfb;
    const QString display = StartXvfb(xvfb);
    ASSERT_FALSE(display.isEmpty()) << "Xvfb did not start";

    QProcessEnvironment environment = ProgramEnvironment(ini, folder.path(), QStringLiteral("xcb"));
    environment.insert(QStringLiteral("DISPLAY"), display);

    QProcess program;
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(MARVOLT_SCANNER_BINARY), {});
    ASSERT_TRUE(program.waitForStarted());
    ErrorLines err(program);
    const auto deadline = std::chrono::steady_clock::now() + 90s;
    // Its first pass has learnt the page once the second opens it; a listing published then
    // is found by the pass after it at the latest, which has ended once the next one opens.
    ASSERT_TRUE(err.WaitFor(QStringLiteral("Opening "), 2, deadline)) << err.Text().toStdString();
    const int listing = site.Publish(car).id;
    ASSERT_TRUE(err.WaitFor(QStringLiteral("Opening "), 4, deadline)) << err.Text().toStdString();

    QProcess second;
    second.setProcessEnvironment(environment);
    second.start(QStringLiteral(MARVOLT_SCANNER_BINARY), {});
    ASSERT_TRUE(second.waitForFinished(15000));
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_EQ(second.readAllStandardError(), QByteArray()) << "it only hands over";
    EXPECT_EQ(program.state(), QProcess::Running);

    const auto asked = std::chrono::steady_clock::now();
    ::kill(static_cast<pid_t>(program.processId()), SIGTERM);
    ASSERT_TRUE(program.waitForFinished(10000));
    const auto took = std::chrono::steady_clock::now() - asked;
    EXPECT_LT(took, 1s) << std::chrono::duration_cast<std::chrono::milliseconds>(took).count()
                        << " ms";
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);

    DataModule data(database.Path());
    const std::vector<int> stored = data.KnownIds(idSchedule);
    EXPECT_NE(std::find(stored.begin(), stored.end(), listing), stored.end())
        << err.Text().toStdString();
    EXPECT_FALSE(data.Settings().ReadSetting(QStringLiteral("Width")).has_value())
        << "a stop signal ends the program without saving the window's state";
}

// A start-up error's message box runs a loop of its own; a stop signal must end the program
// there too, or a desktop session's logout waits for it.
TEST(TrayProgram, EndsWithinASecondOfSigtermWhileShowingAStartUpError) {
    QTemporaryDir folder;
    const QString notADatabase = folder.filePath(QStringLiteral("NOT_A_DATABASE.FDB"));
    {
        QFile file(notADatabase);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(16384, 'x'));
    }
    const QString ini = folder.filePath(QStringLiteral("marvolt.ini"));
    WriteDeployment(ini, notADatabase, "http://127.0.0.1:9");

    QProcess program;
    program.setProcessEnvironment(
        ProgramEnvironment(ini, folder.path(), QStringLiteral("offscreen")));
    program.start(QStringLiteral(MARVOLT_SCANNER_BINARY), {});
    ASSERT_TRUE(program.waitForStarted());
    ErrorLines err(program);
    ASSERT_TRUE(
        err.WaitFor(QStringLiteral("Cannot start: "), 1, std::chrono::steady_clock::now() + 60s))
        << err.Text().toStdString();
    ASSERT_EQ(program.state(), QProcess::Running) << "the message box waits for the user";

    const auto asked = std::chrono::steady_clock::now();
    ::kill(static_cast<pid_t>(program.processId()), SIGTERM);
    ASSERT_TRUE(program.waitForFinished(10000)) << "SIGTERM did not end it";
    const auto took = std::chrono::steady_clock::now() - asked;
    EXPECT_LT(took, 1s) << std::chrono::duration_cast<std::chrono::milliseconds>(took).count()
                        << " ms";
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
}

}  // namespace
}  // namespace marvolt::test
