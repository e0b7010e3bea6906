// Found vehicles in the window: stored, announced through the switched-on channels in order,
// and taken in while a modal box is open or a channel hangs.
#include <QComboBox>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTcpServer>
#include <QTimer>

#include "app/channel_switches.h"
#include "app/horn_sound.h"
#include "app/window_dispatch.h"
#include "data/settings_keys.h"
#include "simulator/faults.h"
#include "support/main_window_fixture.h"

namespace marvolt::test {
namespace {

using Channel = ChannelSwitches::Channel;
using namespace std::chrono_literals;

// The horn file built with the program plays; a missing file just leaves Started false, with no
// error box and no exception.
TEST(HornSound, PlaysTheBuiltHornAndStaysSilentWithoutAFile) {
    HornSound horn(QStringLiteral(MARVOLT_HORN));
    horn.Play();
    EXPECT_TRUE(horn.Started());
    HornSound missing(QStringLiteral("/nonexistent/Horn.wav"));
    missing.Play();
    EXPECT_FALSE(missing.Started());
}

// Only the beginning of the formatted text is checked: the car's headline, from %CAR_INFO%.
TEST_F(MainWindowTest, NewCarShowsItsBalloonAndRemembersTheListing) {
    AddTask();
    data_.Settings().WriteSetting(keys::kTrayNotificationFormat,
                                  QStringLiteral("%CAR_INFO% for %PRICE%"));
    MainWindow& window = MakeWindow();
    const int listing = FindOneCar();
    ASSERT_NE(listing, 0);
    ASSERT_TRUE(window.BalloonHints().Current().has_value());
    const Balloons::Balloon& balloon = *window.BalloonHints().Current();
    EXPECT_EQ(balloon.title, QStringLiteral("New car found"));
    EXPECT_TRUE(balloon.text.startsWith(QString::fromStdString(car_.headline)))
        << balloon.text.toStdString();
    EXPECT_EQ(balloon.seconds, 60);
    // The dispatcher keeps the listing of the new-car balloon for as long as that balloon is on
    // show.
    EXPECT_EQ(window.Dispatch().RememberedListing(), listing);
    // A balloon that has gone leaves nothing to open.
    Q_EMIT window.BalloonHints().timedOut();
    EXPECT_EQ(window.Dispatch().RememberedListing(), 0);
}

// With the tray channel written as off, FindOneCar still returns the stored listing, but no
// new-car balloon appears and no listing is remembered.
TEST_F(MainWindowTest, EverySwitchOffStoresWithoutAnnouncing) {
    AddTask();
    data_.Settings().WriteSetting(keys::kTrayNotification, 0);
    MainWindow& window = MakeWindow();
    ASSERT_NE(FindOneCar(), 0) << "stored all the same";
    EXPECT_NE(window.BalloonHints().Current()->title, QStringLiteral("New car found"));
    EXPECT_EQ(window.Dispatch().RememberedListing(), 0);
    EXPECT_TRUE(prompter_.boxes.empty());
}

TEST_F(MainWindowTest, FailingMailFollowsTheTrayBalloonWithAnErrorBalloon) {
    AddTask();
    // A port where nothing listens: the mail server refuses at once.
    QTcpServer closed;
    // Binding to a free port, noting it and closing it again leaves a port on which a connection
    // is refused at once.
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const int port = closed.serverPort();
    closed.close();
    SettingsStore& settings = data_.Settings();
    settings.WriteSetting(keys::kEmailNotification, 1);
    settings.WriteSetting(keys::kEmailServer, QStringLiteral("127.0.0.1"));
    settings.WriteSetting(keys::kEmailPort, port);
    settings.WriteSetting(keys::kEmailRecipient, QStringLiteral("buyer@example.org"));
    MainWindow& window = MakeWindow();
    ASSERT_NE(FindOneCar(), 0);
    // The mail attempt ends after the car balloon, so the error balloon is awaited.
    ASSERT_TRUE(PumpUntil(
        [&] { return window.BalloonHints().Current()->title == QStringLiteral("Error"); }));
    const Balloons::Balloon& balloon = *window.BalloonHints().Current();
    EXPECT_EQ(balloon.icon, Balloons::Icon::Error);
    EXPECT_EQ(balloon.seconds, 60);
    EXPECT_FALSE(balloon.text.isEmpty());
    // The error balloon replaced the car's, and with it the remembered listing was cleared.
    EXPECT_EQ(window.Dispatch().RememberedListing(), 0) << "the error balloon took the car's place";
    EXPECT_TRUE(prompter_.boxes.empty()) << "background failures are balloons only";
}

TEST_F(MainWindowTest, MissingHornIsSilent) {
    AddTask();
    data_.Settings().WriteSetting(keys::kSoundNotification, 1);
    MainWindow& window = MakeWindow([](MainWindow::Options& options) {
        options.hornFile = QStringLiteral("/nonexistent/Horn.wav");
    });
    // The sound switch reads 1 from the setting, so the horn is tried even though its file is
    // missing.
    ASSERT_EQ(window.Switches().Entry(Channel::Sound), 1);
    ASSERT_NE(FindOneCar(), 0);
    EXPECT_TRUE(prompter_.boxes.empty());
    EXPECT_EQ(window.BalloonHints().Current()->title, QStringLiteral("New car found"));
}

// The search waits at gate_ until the delete confirmation box opens; the prompter hook then
// publishes a car, releases the gate and runs its own loop, polling every 5 ms until the car is
// stored.
TEST_F(MainWindowTest, HandOverIsTakenInWhileAMessageBoxIsOpen) {
    AddTask();
    MainWindow& window = MakeWindow();
    ASSERT_TRUE(PumpUntil([this] { return gate_.Waiting(); }));
    int listing = 0;
    bool storedWhileOpen = false;
    prompter_.whileOpen = [&] {
        // A modal box runs its own loop; the hand-over must be taken in there.
        listing = site_.Publish(car_).id;
        gate_.Release();
        QEventLoop modal;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, &modal, [&] {
            // The task's ID_SCHEDULE is read from the first row of the tasks table.
            if (Stored(data_.Tasks().Value(0, u"ID_SCHEDULE").toInt(), listing)) {
                storedWhileOpen = true;
                modal.quit();
            }
        });
        poll.start(5);
        // Ends the nested loop after 30 s if the car never arrives, so the test cannot hang.
        QTimer::singleShot(30000, &modal, &QEventLoop::quit);
        modal.exec();
    };
    window.findChild<QAction*>(QStringLiteral("actDelete"))->trigger();
    EXPECT_TRUE(storedWhileOpen);
    EXPECT_EQ(data_.Tasks().RowCount(), 1) << "answered No";
}

// A 50 ms ticker records the longest gap between its ticks; if a hanging channel blocked the event
// loop, the gap would grow to the length of the hang.
TEST_F(MainWindowTest, WindowKeepsRespondingWhileTheChannelsHang) {
    AddTask();
    // A mail server that takes the connection and never says a word, and a gateway that
    // answers only after its delay.
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    // With probability 1.0, every gateway request is delayed.
    site_.Site().SetFault(sim::RequestKind::Gateway, sim::Fault::Delay, {.probability = 1.0});
    SettingsStore& settings = data_.Settings();
    settings.WriteSetting(keys::kSmsNotification, 1);
    settings.WriteSetting(keys::kPhoneNumber, QStringLiteral("48600100200"));
    settings.WriteSetting(keys::kEmailNotification, 1);
    settings.WriteSetting(keys::kEmailServer, QStringLiteral("127.0.0.1"));
    // The silent server accepts the connection but never sends the SMTP greeting.
    settings.WriteSetting(keys::kEmailPort, static_cast<int>(silent.serverPort()));
    settings.WriteSetting(keys::kEmailRecipient, QStringLiteral("buyer@example.org"));
    MainWindow& window = MakeWindow();

    QElapsedTimer clock;
    qint64 last = 0;
    qint64 longestGap = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        longestGap = std::max(longestGap, clock.elapsed() - last);
        last = clock.elapsed();
    });
    clock.start();
    ticker.start(50);
    const int listing = PublishAfterFirstPass();
    ASSERT_NE(listing, 0);
    // Task id 1 is the one task added above.
    ASSERT_TRUE(PumpUntil([&] { return Stored(1, listing); }));
    EXPECT_EQ(window.BalloonHints().Current()->title, QStringLiteral("New car found"));
    // The SMS waits for the gateway until its time-out, then the e-mail for the server's
    // greeting until its own; the window goes on all the while.
    EXPECT_TRUE(PumpUntil(
        [&] { return window.BalloonHints().Current()->title == QStringLiteral("Error"); }, 40s));
    ticker.stop();
    // Gaps under one second show that the loop kept running while both channels waited.
    EXPECT_LT(longestGap, 1000) << "the event loop stood still for " << longestGap << " ms";
}

}  // namespace
}  // namespace marvolt::test
