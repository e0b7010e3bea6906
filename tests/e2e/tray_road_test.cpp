// The whole road of a listing through the tray program's window on a real X display with a
// system tray: published on the site stand-in, found by the scanner, stored once, shown as a
// card with its picture, announced by a tray balloon, an SMS to the gateway stand-in and an
// e-mail to a real SMTP server and the horn on a sound server, opened by a click on the
// balloon; then the window's state saved at close and restored at the next start.
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QScrollBar>
#include <QSet>
#include <QSignalSpy>
#include <QSystemTrayIcon>
#include <QTest>
#include <algorithm>

#include "app/channel_switches.h"
#include "app/results_view.h"
#include "app/task_list_view.h"
#include "app/window_dispatch.h"
#include "core/listing_address.h"
#include "data/settings_keys.h"
#include "support/main_window_fixture.h"
#include "support/private_desktop.h"
#include "support/smtp_test_server.h"

namespace marvolt::test {
namespace {

using Channel = ChannelSwitches::Channel;
using namespace std::chrono_literals;

// A click of the X server's pointer at a point of the screen, as the user's mouse gives it.
bool ClickAt(QPoint global) {
    QProcess xdotool;
    xdotool.start(
        QStringLiteral("xdotool"),
        {QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(global.x()),
         QString::number(global.y()), QStringLiteral("click"), QStringLiteral("1")});
    return xdotool.waitForFinished(10000) && xdotool.exitCode() == 0;
}

// The tray's balloon on the screen: Qt's own balloon widget at the tray icon.
QWidget* ShownBalloon() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->isVisible() &&
            QLatin1String(widget->metaObject()->className()) == QLatin1String("QBalloonTip")) {
            return widget;
        }
    }
    return nullptr;
}

// How many colours the card's picture cell shows: one or two for an empty cell, many for a
// photograph.
int PictureColours(ResultsView& cards, int viewRow) {
    const QModelIndex card = cards.model()->index(viewRow, 0);
    const auto shown = [&] {
        return cards.Delegate()
            .ValueRect(CardField::Picture)
            .translated(cards.visualRect(card).topLeft());
    };
    // The picture is at the card's foot, below the designed window's view: scrolled into sight.
    if (!PumpUntil(
            [&] {
                cards.verticalScrollBar()->setValue(cards.verticalScrollBar()->maximum());
                return cards.viewport()->rect().contains(shown());
            },
            std::chrono::seconds(5))) {
        return 0;
    }
    const QImage image = cards.viewport()->grab(shown()).toImage();
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            colours.insert(image.pixel(x, y));
        }
    }
    return static_cast<int>(colours.size());
}

// What the sound server reports: a stream that starts playing is a new sink input.
class SoundEvents {
  public:
    // Subscribes, and waits until the subscription sees other clients come.
    bool Subscribe() {
        // Line-buffered: pactl's output goes to a pipe.
        pactl_.Process().start(
            QStringLiteral("stdbuf"),
            {QStringLiteral("-oL"), QStringLiteral("pactl"), QStringLiteral("subscribe")});
        for (int tries = 0; tries < 50; ++tries) {
            QProcess info;
            info.start(QStringLiteral("pactl"), {QStringLiteral("info")});
            info.waitForFinished(5000);
            if (Wait(QStringLiteral("Event 'new' on client"), std::chrono::milliseconds(100))) {
                return true;
            }
        }
        return false;
    }
    bool Wait(const QString& event, std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
        return PumpUntil(
            [&] {
                text_ += QString::fromUtf8(pactl_.Process().readAllStandardOutput());
                return text_.contains(event);
            },
            timeout);
    }
    int Count(const QString& event) {
        text_ += QString::fromUtf8(pactl_.Process().readAllStandardOutput());
        return static_cast<int>(text_.count(event));
    }

  private:
    ChildProcess pactl_;
    QString text_;
};

class TrayRoadTest : public MainWindowTest {
  protected:
    // Lets the next pass through and waits until it has ended (the one after it waits).
    bool OnePass() {
        return gate_.RunPasses([](const std::function<bool()>& done) { return PumpUntil(done); });
    }
};

TEST_F(TrayRoadTest, AListingTravelsFromTheSiteToEveryChannelAndTheStateSurvivesARestart) {
    const int idSchedule = AddTask();
    // The e-mail goes over STARTTLS; the deployment's CA file makes the test's certificate
    // trusted, as a user's own authority would be.
    SmtpTestServer mailServer(TlsOptions() << QStringLiteral("--starttls"));
    ASSERT_SERVER_UP(mailServer);
    const QString phone = QStringLiteral("+48600100200");
    SettingsStore& settings = data_.Settings();
    for (const Channel channel : ChannelSwitches::kAll) {
        settings.WriteSetting(ChannelSwitches::SettingKey(channel), 1);
    }
    settings.WriteSetting(keys::kPhoneNumber, phone);
    settings.WriteSetting(keys::kTrayNotificationFormat, QStringLiteral("%CAR_INFO%, %ID%"));
    settings.WriteSetting(keys::kSmsNotificationFormat,
                          QStringLiteral("%CAR_INFO% (%ID%), %MILEAGE% km"));
    settings.WriteSetting(keys::kEmailNotificationFormat,
                          QStringLiteral("Found: %CAR_INFO%\r\nListing %ID%, %MILEAGE% km"));
    settings.WriteSetting(keys::kEmailServer, QStringLiteral("127.0.0.1"));
    settings.WriteSetting(keys::kEmailPort, mailServer.Port());
    settings.WriteSetting(keys::kEmailSsl, true);
    settings.WriteSetting(keys::kEmailRecipient, QStringLiteral("buyer@example.org"));
    settings.WriteSetting(keys::kEmailSenderEmail, QStringLiteral("scanner@example.org"));
    OpenedUrls browser;
    SoundEvents sound;
    ASSERT_TRUE(sound.Subscribe()) << "the sound server of the test entry";

    // The program picks the tray itself, as it does at start.
    ASSERT_EQ(Balloons::Available(), Balloons::Backend::Tray) << "trayer holds the tray";
    const auto options = [](MainWindow::Options& options) {
        options.balloons = Balloons::Available();
        options.config.smsUser = QStringLiteral("demo");
        options.config.smsPassword = QStringLiteral("demo");
        options.config.mailCaFile = TestCertificate::Get().CertFile();
    };
    MainWindow& window = MakeWindow(options);
    ASSERT_TRUE(window.TrayIcon()->isVisible());
    EXPECT_FALSE(window.isVisible()) << "it starts in the tray";

    // The first pass learns the page; a listing published after it is new to the next.
    ASSERT_TRUE(PumpUntil([this] { return gate_.Waiting(); }));
    sim::Listing wanted = car_;
    wanted.hasPicture = true;
    const sim::Listing listing = site_.Publish(wanted);
    gate_.Release();
    ASSERT_TRUE(PumpUntil([&] { return Stored(idSchedule, listing.id); }));

    // Announced: the balloon at the tray icon, with the filled template.
    ASSERT_TRUE(window.BalloonHints().Current().has_value());
    EXPECT_EQ(window.BalloonHints().Current()->title, QStringLiteral("New car found"));
    EXPECT_EQ(window.BalloonHints().Current()->text, QString::fromStdString(listing.headline) +
                                                         QStringLiteral(", ") +
                                                         QString::number(listing.id));
    ASSERT_TRUE(PumpUntil([] { return ShownBalloon() != nullptr; }, 5s));
    // The horn plays.
    EXPECT_TRUE(sound.Wait(QStringLiteral("Event 'new' on sink-input"))) << "no sound started";

    // The SMS reached the gateway, then the e-mail the mail server, each with its template.
    ASSERT_TRUE(PumpUntil([&] { return !site_.Site().Messages().empty(); }));
    const std::vector<sim::SmsMessage> sms = site_.Site().Messages();
    ASSERT_EQ(sms.size(), 1u);
    EXPECT_EQ(sms[0].to, phone.toStdString());
    EXPECT_EQ(sms[0].text, listing.headline + " (" + std::to_string(listing.id) + "), " +
                               std::to_string(listing.mileage) + " km");
    const std::vector<QJsonObject> mail = mailServer.EventsUntilMessage(15000);
    ASSERT_FALSE(mail.empty()) << "no e-mail arrived";
    EXPECT_TRUE(mail.back().value(QStringLiteral("tls")).toBool()) << "sent in clear text";
    EXPECT_EQ(mail.back().value(QStringLiteral("rcpt_tos")).toArray(),
              QJsonArray{QStringLiteral("buyer@example.org")});
    EXPECT_EQ(mail.back().value(QStringLiteral("body")).toString(),
              QStringLiteral("Found: %1\nListing %2, %3 km\n")
                  .arg(QString::fromStdString(listing.headline))
                  .arg(listing.id)
                  .arg(listing.mileage));

    // Later passes see the listing again and leave it alone.
    ASSERT_TRUE(OnePass());
    ASSERT_TRUE(OnePass());
    const std::vector<int> known = data_.KnownIds(idSchedule);
    EXPECT_EQ(std::count(known.begin(), known.end(), listing.id), 1) << "stored once";
    EXPECT_EQ(site_.Site().Messages().size(), 1u) << "announced once";
    EXPECT_EQ(sound.Count(QStringLiteral("Event 'new' on sink-input")), 1);
    const std::vector<QJsonObject> later = mailServer.PendingEvents(300);
    EXPECT_TRUE(std::none_of(later.begin(), later.end(), [](const QJsonObject& event) {
        return event.value(QStringLiteral("event")).toString() == QLatin1String("message");
    })) << "mailed once";

    // A click on the balloon opens the listing in the browser.
    const QString address = ListingAddress(QString::fromStdString(site_.BaseUrl()), listing.id);
    QWidget* balloon = ShownBalloon();
    ASSERT_NE(balloon, nullptr) << "the balloon shows for a minute";
    ASSERT_TRUE(ClickAt(balloon->mapToGlobal(balloon->rect().center())));
    ASSERT_TRUE(PumpUntil([&] { return !browser.urls.isEmpty(); }, 5s));
    EXPECT_EQ(browser.urls, QStringList{address});
    EXPECT_FALSE(window.BalloonHints().Current().has_value()) << "a clicked balloon goes";

    // A click on the tray icon shows the window with the vehicle's card and its picture.
    ASSERT_TRUE(ClickAt(window.TrayIcon()->geometry().center()));
    ASSERT_TRUE(PumpUntil([&] { return window.isVisible(); }, 5s));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    ResultsView& cards = *window.ResultCards();
    ASSERT_TRUE(PumpUntil([&] { return cards.CardCount() == 1; }));
    const ResultRow& row = cards.Model().Row(0);
    EXPECT_EQ(row.id, listing.id);
    EXPECT_EQ(row.carDescription.toStdString(), listing.headline);
    EXPECT_EQ(row.price, listing.price);
    QSignalSpy details(&cards, &ResultsView::detailsArrived);
    cards.viewport()->grab();  // painting asks for the visible cards' details
    ASSERT_TRUE(PumpUntil([&] {
        return std::any_of(details.begin(), details.end(), [&](const QList<QVariant>& arrived) {
            return arrived[0].toInt() == row.idResults;
        });
    }));
    EXPECT_GT(PictureColours(cards, 0), 16) << "the card shows the listing's picture";

    // Close with Yes saves the window's state; the next start restores it.
    window.resize(760, 600);
    window.move(40, 50);
    window.SortChoice()->setCurrentIndex(2);
    window.TaskFilter()->setCurrentIndex(2);  // the task itself
    window.Switches().SetEntry(Channel::Email, 0);
    window.TaskList()->horizontalHeader()->resizeSection(1, 222);
    ASSERT_TRUE(PumpUntil([&] { return window.pos() == QPoint(40, 50); }, 5s));
    CloseAnsweringYes(window);
    ASSERT_FALSE(HasFatalFailure());
    const std::pair<QLatin1String, int> saved[] = {
        {keys::kShowResultsId, 2},
        {keys::kWidth, 760},
        {keys::kTop, 50},
        {keys::kLeft, 40},
        {keys::kHeight, 600},
        {keys::kEditToolbarRow, 0},
        {keys::kEditToolbarPos, 0},
        {keys::kOtherToolbarRow, 0},
        {keys::kOtherToolbarPos, 1},
        {keys::kSortItemIndex, 2},
        {keys::kSmsNotification, 1},
        {keys::kTrayNotification, 1},
        {keys::kEmailNotification, 0},
        {keys::kSoundNotification, 1},
    };
    ExpectSavedState(settings, saved);

    MainWindow& again = Restart(options);
    EXPECT_EQ(again.size(), QSize(760, 600));
    EXPECT_EQ(again.pos(), QPoint(40, 50));
    EXPECT_EQ(again.SortChoice()->currentIndex(), 2);
    EXPECT_EQ(again.ResultCards()->Sort(), CardSort::Mileage);
    EXPECT_EQ(again.TaskFilter()->currentIndex(), 2);
    EXPECT_EQ(again.TaskList()->horizontalHeader()->sectionSize(1), 222);
    for (const Channel channel : ChannelSwitches::kAll) {
        EXPECT_EQ(again.Switches().Entry(channel), channel == Channel::Email ? 0 : 1);
        EXPECT_EQ(again.Switches().Toggle(channel)->isChecked(), channel != Channel::Email);
    }
    ASSERT_TRUE(PumpUntil([&] { return again.ResultCards()->CardCount() == 1; }));
    EXPECT_EQ(again.ResultCards()->Model().Row(0).id, listing.id) << "the card is still there";
}

}  // namespace
}  // namespace marvolt::test
