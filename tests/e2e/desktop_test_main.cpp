// Test entry for the end-to-end desktop tests: an X server of their own with a small system
// tray, a private session bus and a sound server, all started here before the QApplication
// on the xcb platform, so the tray icon, its balloons and the horn are real ones.
#include <gtest/gtest.h>

#include <QApplication>
#include <QSystemTrayIcon>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>

#include "support/private_desktop.h"
#include "support/pump_events.h"
#include "support/test_locks.h"

int main(int argc, char** argv) {
    using namespace marvolt::test;
    ::testing::InitGoogleTest(&argc, argv);
    // CTest's discovery only lists the tests.
    if (GTEST_FLAG_GET(list_tests)) {
        return RUN_ALL_TESTS();
    }
    ChildProcess xvfb;
    ChildProcess bus;
    ChildProcess tray;
    ChildProcess sound;
    QTemporaryDir soundFolder;
    const QString display = StartXvfb(xvfb);
    const QByteArray address = StartSessionBus(bus);
    const QString soundServer = StartSoundServer(sound, soundFolder.path());
    if (display.isEmpty() || address.isEmpty() || soundServer.isEmpty() ||
        !StartTray(tray, display)) {
        std::fprintf(stderr, "Xvfb, dbus-daemon, pulseaudio or trayer did not start\n");
        return 1;
    }
    qputenv("DISPLAY", display.toLatin1());
    qputenv("QT_QPA_PLATFORM", "xcb");
    qputenv("DBUS_SESSION_BUS_ADDRESS", address);
    qputenv("PULSE_SERVER", soundServer.toLocal8Bit());
    marvolt::test::ShareTestLockFolder();
    QApplication app(argc, argv);
    // The main window lives hidden; closing a message box must not end the test's loops.
    QApplication::setQuitOnLastWindowClosed(false);
    if (!PumpUntil([] { return QSystemTrayIcon::isSystemTrayAvailable(); },
                   std::chrono::seconds(10))) {
        std::fprintf(stderr, "trayer did not take the system tray\n");
        return 1;
    }
    return RUN_ALL_TESTS();
}
