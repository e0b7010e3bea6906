// Test entry for widget tests: a QApplication on the offscreen platform unless the environment
// names another, and a private session bus for the desktop-notification tests.
#include <gtest/gtest.h>

#include <QApplication>
#include <QProcess>

#include "support/test_locks.h"

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    marvolt::test::ShareTestLockFolder();
    QApplication app(argc, argv);
    // The main window lives hidden; closing a message box must not end the test's loops.
    QApplication::setQuitOnLastWindowClosed(false);
    // Read by Qt when the session bus is first used, which comes later.
    QProcess bus;
    bus.start(QStringLiteral("dbus-daemon"),
              {QStringLiteral("--session"), QStringLiteral("--nofork"),
               QStringLiteral("--print-address=1")});
    if (bus.waitForReadyRead(10000)) {
        qputenv("DBUS_SESSION_BUS_ADDRESS", bus.readLine().trimmed());
    }
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    bus.kill();
    bus.waitForFinished();
    return result;
}
