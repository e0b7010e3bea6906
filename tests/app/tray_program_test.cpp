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

TEST(TrayProgram, ScansStoresGivesWayToItselfAndEndsWithinASecondOfSigterm) {
    TempDatabase database;
    TestSite site;
    sim::Listing car = site.SomeCar();
    car.registrationYear = 2010;
    int idSchedule = 0;
    {
        DataModule data(database.Path());
        TaskRecord task;
        task.idMake = car.makeId;
        task.damaged = 1;
        task.registrationFrom = QStringLiteral("1900");
        idSchedule = SaveTask(data.Database(), task);
    }
    QTemporaryDir folder;
    QFile ini(folder.filePath(QStringLiteral("marvolt.ini")));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write(QStringLiteral("[database]\nPath=%1\n[site]\nBaseUrl=%2\n[sms]\nBaseUrl=%2\n")
                  .arg(database.Path(), QString::fromStdString(site.BaseUrl()))
                  .toUtf8());
    ini.close();

    QProcess xvfb;
    xvfb.start(QStringLiteral("Xvfb"),
               {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                QStringLiteral("0"), QStringLiteral("1280x1024x24"), QStringLiteral("-nolisten"),
                QStringLiteral("tcp")});
    ASSERT_TRUE(xvfb.waitForStarted());
    QByteArray display;
    while (!display.contains('\n') && xvfb.waitForReadyRead(10000)) {
        display += xvfb.readAllStandardOutput();
    }
    ASSERT_TRUE(display.contains('\n')) << "Xvfb did not start";

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"),
                       QLatin1Char(':') + QString::fromLatin1(display.trimmed()));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.insert(QStringLiteral("MARVOLT_CONFIG"), ini.fileName());
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), folder.path());
    // No session bus: no tray and no notification service, so the window shows at start.
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
                       QStringLiteral("unix:path=/nonexistent"));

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
    xvfb.terminate();
    xvfb.waitForFinished(5000);

    DataModule data(database.Path());
    const std::vector<int> stored = data.KnownIds(idSchedule);
    EXPECT_NE(std::find(stored.begin(), stored.end(), listing), stored.end())
        << err.Text().toStdString();
    EXPECT_FALSE(data.Settings().ReadSetting(QStringLiteral("Width")).has_value())
        << "a stop signal ends the program without saving the window's state";
}

}  // namespace
}  // namespace marvolt::test
