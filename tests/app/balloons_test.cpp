// Balloons at the tray icon, as desktop notifications over a real D-Bus session, and in the
// status bar.
#include "app/balloons.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QStatusBar>
#include <QSystemTrayIcon>

#include "support/main_window_fixture.h"
#include "support/notification_service.h"

namespace marvolt::test {
namespace {

using namespace std::chrono_literals;

// A one-second balloon must time out by itself, a second Show must push out the first, and a click
// on the tray message must reach only the balloon on show.
TEST(Balloons, TrayBalloonsAreCutAndReportClickHidingAndTimeOut) {
    QSystemTrayIcon tray;
    Balloons balloons(Balloons::Backend::Tray, &tray, nullptr);
    QSignalSpy clicked(&balloons, &Balloons::clicked);
    QSignalSpy hidden(&balloons, &Balloons::hidden);
    QSignalSpy timedOut(&balloons, &Balloons::timedOut);

    // A 100-character title and a 300-character text come back cut to 63 and 255 characters, and
    // the 1-second lifetime makes the time-out below arrive quickly.
    balloons.Show(QString(100, QLatin1Char('t')), QString(300, QLatin1Char('x')),
                  Balloons::Icon::Warning, 1);
    ASSERT_TRUE(balloons.Current().has_value());
    EXPECT_EQ(balloons.Current()->title.size(), 63);
    EXPECT_EQ(balloons.Current()->text.size(), 255);
    EXPECT_EQ(balloons.Current()->icon, Balloons::Icon::Warning);
    // The balloon needs about one second to time out, so the events are pumped with room to spare;
    // once it has gone, Current is empty.
    ASSERT_TRUE(PumpUntil([&] { return timedOut.count() == 1; }, 5s));
    EXPECT_FALSE(balloons.Current().has_value());

    balloons.Show(QStringLiteral("first"), QStringLiteral("a"), Balloons::Icon::Information, 60);
    balloons.Show(QStringLiteral("second"), QStringLiteral("b"), Balloons::Icon::Error, 60);
    // Replacing a balloon counts as hiding it, not as a time-out.
    EXPECT_EQ(hidden.count(), 1) << "the second took the first one's place";
    Q_EMIT tray.messageClicked();
    EXPECT_EQ(clicked.count(), 1);
    EXPECT_FALSE(balloons.Current().has_value());
    // A click on a balloon that has gone is not reported again.
    Q_EMIT tray.messageClicked();
    EXPECT_EQ(clicked.count(), 1);
    // Neither the replacement nor the click counted as a time-out, so the count stays at the one
    // from the first balloon.
    EXPECT_EQ(timedOut.count(), 1);
}

// NotificationService registers on the session bus that the test entry started, so this test needs
// no real desktop.
TEST(Balloons, WithoutATrayTheyGoOutAsDesktopNotifications) {
    NotificationService service;
    ASSERT_TRUE(service.Register()) << "needs a session bus";
    // Available prefers the tray whenever the platform has one and otherwise falls back to desktop
    // notifications.
    ASSERT_EQ(Balloons::Available(), QSystemTrayIcon::isSystemTrayAvailable()
                                         ? Balloons::Backend::Tray
                                         : Balloons::Backend::DesktopNotifications);
    Balloons balloons(Balloons::Backend::DesktopNotifications, nullptr, nullptr);
    QSignalSpy clicked(&balloons, &Balloons::clicked);
    QSignalSpy hidden(&balloons, &Balloons::hidden);
    QSignalSpy timedOut(&balloons, &Balloons::timedOut);

    balloons.Show(QStringLiteral("New car found"), QString(300, QLatin1Char('x')),
                  Balloons::Icon::Information, 60);
    // The notification travels over D-Bus asynchronously, so the service has it only after the
    // event loop has run.
    ASSERT_TRUE(PumpUntil([&] { return !service.shown.empty(); }, 5s));
    EXPECT_EQ(service.shown[0].summary, QStringLiteral("New car found"));
    EXPECT_EQ(service.shown[0].body.size(), 255);
    EXPECT_TRUE(service.shown[0].actions.contains(QStringLiteral("default")));
    // The lifetime of 60 seconds goes out as 60000 milliseconds.
    EXPECT_EQ(service.shown[0].timeout, 60000);

    // Give the reply with the notification's id time to arrive, then click it.
    PumpUntil([] { return false; }, 200ms);
    // The ids 1, 2 and 3 used here are taken to be the ones the service gave the three
    // notifications, in order.
    service.Emit("ActionInvoked", {1u, QStringLiteral("default")});
    ASSERT_TRUE(PumpUntil([&] { return clicked.count() == 1; }, 5s));
    ASSERT_TRUE(PumpUntil([&] { return !service.closed.empty(); }, 5s));
    EXPECT_EQ(service.closed, std::vector<uint>{1u}) << "a clicked notification is closed";

    balloons.Show(QStringLiteral("Error"), QStringLiteral("refused"), Balloons::Icon::Error, 60);
    PumpUntil([&] { return service.shown.size() == 2; }, 5s);
    PumpUntil([] { return false; }, 200ms);
    // A close with reason "expired" turns into timedOut, not hidden.
    service.Emit("NotificationClosed", {2u, 1u});  // expired
    ASSERT_TRUE(PumpUntil([&] { return timedOut.count() == 1; }, 5s));

    balloons.Show(QStringLiteral("Error"), QStringLiteral("again"), Balloons::Icon::Error, 60);
    PumpUntil([&] { return service.shown.size() == 3; }, 5s);
    PumpUntil([] { return false; }, 200ms);
    // A close with reason "dismissed" turns into hidden.
    service.Emit("NotificationClosed", {3u, 2u});  // dismissed by the user
    ASSERT_TRUE(PumpUntil([&] { return hidden.count() == 1; }, 5s));
    // Neither close was reported as a click.
    EXPECT_EQ(clicked.count(), 1);
}

// With the status-bar backend, the title and text are joined by ": " into one message: "SMS" and
// "Invalid phone number" become "SMS: Invalid phone number".
TEST(Balloons, WithoutTrayOrServiceTheTextGoesToTheStatusBar) {
    QStatusBar bar;
    Balloons balloons(Balloons::Backend::StatusBar, nullptr, &bar);
    balloons.Show(QStringLiteral("SMS"), QStringLiteral("Invalid phone number"),
                  Balloons::Icon::Error, 30);
    EXPECT_EQ(bar.currentMessage(), QStringLiteral("SMS: Invalid phone number"));
}

}  // namespace
}  // namespace marvolt::test
