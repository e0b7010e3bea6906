// The SMS and e-mail channels of a found vehicle, with settings from a real database, the
// gateway stand-in in-process and a real SMTP server.
#include "channels/notification_channels.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonObject>
#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>
#include <mutex>
#include <thread>

#include "core/car_info.h"
#include "data/data_module.h"
#include "data/settings_keys.h"
#include "data/settings_store.h"
#include "simulator/simulator.h"
#include "support/qt_print.h"
#include "support/smtp_test_server.h"
#include "support/temp_database.h"

namespace marvolt {
namespace {

using test::SmtpTestServer;
using ::testing::HasSubstr;
using ::testing::Not;

// Shows which texts passed through the translation.
QString Polish(const char* text) {
    // Prefixes "[pl]", so a result shows which texts went through translation. In kSmsText, fuel 2
    // appears as "[pl]Diesel", showing that the fuel name is translated.
    return QStringLiteral("[pl]") + QString::fromUtf8(text);
}

// The vehicle every test announces. Its description, capacity, fuel and id fill the templates'
// placeholders.
CarInfo FoundCar() {
    CarInfo car;
    car.CarDescription = "Škoda Octavia 2.0 TDI";
    car.EngineCapacity = 1968;
    car.Fuel = 2;
    car.Id = 4242;
    car.IdSchedule = 7;
    return car;
}

const QString kPhone = QStringLiteral("+48123456789");
// kSmsText shows the lower-case "%car_info%" being filled like "%CAR_INFO%", so placeholders match
// regardless of case.
const QString kSmsTemplate = QStringLiteral("%car_info% (%ID%), %FUEL%");
const QString kSmsText = QStringLiteral("Škoda Octavia 2.0 TDI (4242), [pl]Diesel");
const QString kMailTemplate = QStringLiteral("Found: %CAR_INFO%\r\nCapacity: %CAPACITY% cm3");
// The body as the mail server reports it: the template's CRLF comes back as LF, and the last line
// also ends with one.
const QString kMailBody = QStringLiteral("Found: Škoda Octavia 2.0 TDI\nCapacity: 1968 cm3\n");

class NotificationChannelsTest : public ::testing::Test {
  protected:
    // One simulator serves as both the site and the SMS gateway. The "demo" credentials are the
    // ones it accepts: a refusal test replaces the password with "guess". The mail port is not
    // written here, because each test writes its own server's port through UseMailServer.
    NotificationChannelsTest() {
        sim::SimulatorOptions options;
        options.ratePerMinute = 0;
        options.backlog = 0;
        gateway_ = std::make_unique<sim::Simulator>(options);
        gateway_->Start();
        config_.siteBaseUrl = QString::fromStdString(gateway_->BaseUrl());
        config_.smsBaseUrl = config_.siteBaseUrl;
        config_.smsUser = QStringLiteral("demo");
        config_.smsPassword = QStringLiteral("demo");

        Settings().WriteSetting(keys::kPhoneNumber, kPhone);
        Settings().WriteSetting(keys::kSmsNotificationFormat, kSmsTemplate);
        Settings().WriteSetting(keys::kEmailNotificationFormat, kMailTemplate);
        Settings().WriteSetting(keys::kEmailServer, QStringLiteral("127.0.0.1"));
        Settings().WriteSetting(keys::kEmailRecipient, QStringLiteral("buyer@example.org"));
        Settings().WriteSetting(keys::kEmailSenderEmail, QStringLiteral("scanner@example.org"));
    }

    // Goes through data_ on every call, so it must not be used after data_ is reset.
    SettingsStore& Settings() { return data_->Settings(); }

    // The channels as `marvolt run` makes them, recording what they report.
    std::unique_ptr<NotificationChannels> Channels(bool sms, bool email) {
        // Events are appended without a lock. Log lines are stored under logMutex_, and Log()
        // reads them under the same lock.
        auto channels = std::make_unique<NotificationChannels>(
            Settings(), config_, [this](const ChannelEvent& event) { events_.push_back(event); },
            Polish, DebugLog([this](std::string_view line) {
                std::lock_guard lock(logMutex_);
                log_.emplace_back(line);
            }));
        channels->SetSmsEnabled(sms);
        channels->SetEmailEnabled(email);
        return channels;
    }

    void UseMailServer(const SmtpTestServer& server) {
        Settings().WriteSetting(keys::kEmailPort, server.Port());
    }

    // Returns a copy taken under the lock.
    std::vector<std::string> Log() {
        std::lock_guard lock(logMutex_);
        return log_;
    }

    // file_ comes before data_, so the database file exists before DataModule opens it. data_ is
    // held by pointer so a test can close the database partway through.
    test::TempDatabase file_;
    std::unique_ptr<DataModule> data_ = std::make_unique<DataModule>(file_.Path());
    std::unique_ptr<sim::Simulator> gateway_;
    DeploymentConfig config_;
    std::vector<ChannelEvent> events_;
    std::mutex logMutex_;
    std::vector<std::string> log_;
};

// With both switches off, nothing reaches the gateway, the mail server, the event sink or the log.
TEST_F(NotificationChannelsTest, BothSwitchesOffSendNothing) {
    SmtpTestServer mail({});
    ASSERT_SERVER_UP(mail);
    UseMailServer(mail);
    Channels(false, false)->Notify(FoundCar());
    EXPECT_TRUE(gateway_->Messages().empty());
    EXPECT_TRUE(mail.PendingEvents(500).empty());
    EXPECT_TRUE(events_.empty());
    EXPECT_TRUE(Log().empty());
}

TEST_F(NotificationChannelsTest, SmsGoesToThePhoneNumberWithTheFilledTemplate) {
    SmtpTestServer mail({});
    ASSERT_SERVER_UP(mail);
    UseMailServer(mail);
    const auto channels = Channels(true, false);
    channels->Notify(FoundCar());

    auto messages = gateway_->Messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].to, kPhone.toStdString());
    EXPECT_EQ(QString::fromStdString(messages[0].text), kSmsText);
    EXPECT_TRUE(events_.empty()) << "a sent SMS shows nothing";
    EXPECT_TRUE(mail.PendingEvents(500).empty()) << "the e-mail switch is off";

    // The template is read afresh for the next vehicle; an empty one gives the default.
    Settings().WriteSetting(keys::kSmsNotificationFormat, QString());
    // The empty template falls back to the default. Both the default text and the fuel name go
    // through translation, giving two "[pl]" marks.
    channels->Notify(FoundCar());
    messages = gateway_->Messages();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(QString::fromStdString(messages[1].text),
              QStringLiteral("[pl]New car Škoda Octavia 2.0 TDI found. Capacity: 1968 cm3, "
                             "Fuel: [pl]Diesel"));
}

// Each refusal gives exactly one event: the title "SMS" untranslated, a translated text, the error
// icon and 30 seconds. No message is stored and nothing is logged.
TEST_F(NotificationChannelsTest, GatewayRefusalsBecomeSmsEvents) {
    struct Case {
        const char* name;
        int balance;
        QString phone;
        QString password;
        QString message;
    };
    const Case cases[] = {
        {"no funds", 0, kPhone, QStringLiteral("demo"),
         QStringLiteral("[pl]There are no funds in your account")},
        {"not a phone number", 5, QStringLiteral("call me"), QStringLiteral("demo"),
         QStringLiteral("[pl]Invalid phone number")},
        {"empty phone number", 5, QString(), QStringLiteral("demo"),
         QStringLiteral("[pl]Invalid phone number")},
        {"wrong password", 5, kPhone, QStringLiteral("guess"),
         QStringLiteral("[pl]Invalid login or password")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        events_.clear();
        gateway_->SetSmsBalance(c.balance);
        Settings().WriteSetting(keys::kPhoneNumber, c.phone);
        // Channels are made after config_ changes, so each case runs with its own password.
        config_.smsPassword = c.password;
        Channels(true, false)->Notify(FoundCar());
        ASSERT_EQ(events_.size(), 1u);
        EXPECT_EQ(events_[0].title, QStringLiteral("SMS"));  // not translated
        EXPECT_EQ(events_[0].text, c.message);
        EXPECT_EQ(events_[0].icon, ChannelEvent::Icon::Error);
        EXPECT_EQ(events_[0].seconds, 30);
    }
    EXPECT_TRUE(gateway_->Messages().empty());
    EXPECT_TRUE(Log().empty());
}

// A request that fails shows nothing, is only logged, and the e-mail still goes out.
TEST_F(NotificationChannelsTest, AFailedSmsRequestIsLoggedAndTheEmailStillGoesOut) {
    SmtpTestServer mail({});
    ASSERT_SERVER_UP(mail);
    UseMailServer(mail);
    struct Case {
        const char* name;
        std::optional<sim::Fault> fault;
        bool closedPort;
        const char* logged;
    };
    const Case cases[] = {
        {"HTTP 500", sim::Fault::Status500, false, "The SMS gateway answered with HTTP status 500"},
        {"dropped connection", sim::Fault::Drop, false, "The SMS gateway cannot be reached"},
        {"closed port", std::nullopt, true, "The SMS gateway cannot be reached"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        {
            std::lock_guard lock(logMutex_);
            log_.clear();
        }
        events_.clear();
        if (c.fault) {
            // The fault applies to gateway requests only. The SMS fails while the mail server is
            // still reached.
            gateway_->SetFault(sim::RequestKind::Gateway, *c.fault, {0.0, 1});
        }
        if (c.closedPort) {
            // Stop is never undone, so the closed-port case has to stay last in cases.
            gateway_->Stop();
        }
        Channels(true, true)->Notify(FoundCar());
        // Clearing faults keeps one case's fault from reaching the next.
        gateway_->ClearFaults();

        const auto log = Log();
        ASSERT_EQ(log.size(), 1u);
        EXPECT_THAT(log[0], HasSubstr(c.logged));
        EXPECT_THAT(log[0], Not(HasSubstr("password="))) << "the address holds a secret";
        EXPECT_TRUE(events_.empty());
        const auto received = mail.EventsUntilMessage();
        ASSERT_FALSE(received.empty()) << "the e-mail channel must still run";
        EXPECT_EQ(received.back().value(QStringLiteral("body")).toString(), kMailBody);
    }
    EXPECT_TRUE(gateway_->Messages().empty());
}

// The subject is translated, but the sender's display name is not. The sender and recipient
// addresses come from kEmailSenderEmail and kEmailRecipient.
TEST_F(NotificationChannelsTest, EmailCarriesTheFilledTemplateAndTheSubject) {
    SmtpTestServer mail({});
    ASSERT_SERVER_UP(mail);
    UseMailServer(mail);
    Channels(false, true)->Notify(FoundCar());

    const auto received = mail.EventsUntilMessage();
    ASSERT_FALSE(received.empty());
    const QJsonObject message = received.back();
    EXPECT_EQ(message.value(QStringLiteral("subject")).toString(),
              QStringLiteral("[pl]New car found"));
    EXPECT_EQ(message.value(QStringLiteral("body")).toString(), kMailBody);
    const QJsonObject from = message.value(QStringLiteral("from")).toArray().at(0).toObject();
    EXPECT_EQ(from.value(QStringLiteral("name")).toString(), QStringLiteral("Marvolt Scanner"));
    EXPECT_EQ(from.value(QStringLiteral("address")).toString(),
              QStringLiteral("scanner@example.org"));
    EXPECT_EQ(message.value(QStringLiteral("rcpt_tos")).toArray().at(0).toString(),
              QStringLiteral("buyer@example.org"));
    EXPECT_TRUE(events_.empty());
    EXPECT_TRUE(gateway_->Messages().empty()) << "the SMS switch is off";
}

// Each case starts its own server with its own options. A failed e-mail event differs from an SMS
// one: its title is translated and it lasts 60 seconds instead of 30.
TEST_F(NotificationChannelsTest, AFailedEmailBecomesAnErrorEventUnlessItsReplyIs250) {
    struct Case {
        const char* name;
        QStringList serverOptions;
        QString login;
        const char* expected;  // nullptr: no event
    };
    const Case cases[] = {
        {"refused recipient",
         {QStringLiteral("--refuse"), QStringLiteral("buyer@example.org")},
         QString(),
         "Recipient address rejected"},
        {"wrong password",
         {QStringLiteral("--auth"), QStringLiteral("john:secret")},
         QStringLiteral("john"),
         "535"},
        {"refusal coded 250", {QStringLiteral("--data-reply-250")}, QString(), nullptr},
    };
    // The wrong-password case pairs login "john" with "guess" against a server expecting
    // "john:secret". The event text then carries the server's 535 reply code.
    Settings().WriteSetting(keys::kEmailPassword, QStringLiteral("guess"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        events_.clear();
        Settings().WriteSetting(keys::kEmailLogin, c.login);
        SmtpTestServer mail(c.serverOptions);
        ASSERT_SERVER_UP(mail);
        UseMailServer(mail);
        Channels(true, true)->Notify(FoundCar());
        if (c.expected == nullptr) {
            EXPECT_TRUE(events_.empty());
        } else {
            ASSERT_EQ(events_.size(), 1u);
            EXPECT_EQ(events_[0].title, QStringLiteral("[pl]Error"));
            EXPECT_THAT(events_[0].text.toStdString(), HasSubstr(c.expected));
            EXPECT_EQ(events_[0].icon, ChannelEvent::Icon::Error);
            EXPECT_EQ(events_[0].seconds, 60);
        }
    }
    // The SMS channel ran first each time.
    EXPECT_EQ(gateway_->Messages().size(), 3u);
}

// An empty server setting must still give one error event with some text. The text itself is not
// fixed here.
TEST_F(NotificationChannelsTest, AnUnreachableMailServerBecomesAnErrorEvent) {
    Settings().WriteSetting(keys::kEmailServer, QString());  // nothing saved yet
    Channels(false, true)->Notify(FoundCar());
    ASSERT_EQ(events_.size(), 1u);
    EXPECT_EQ(events_[0].title, QStringLiteral("[pl]Error"));
    EXPECT_FALSE(events_[0].text.isEmpty());
}

// A setting a channel cannot read becomes that channel's "Error" event; the channel before it
// has already run and the next one still runs.
TEST_F(NotificationChannelsTest, AnUnreadableSettingStopsOnlyItsOwnChannel) {
    // One mail server is shared by all cases, and the port is written again before each
    // notification.
    SmtpTestServer mail({});
    ASSERT_SERVER_UP(mail);
    struct Case {
        const char* name;
        QLatin1String key;
        QString value;
        const char* expected;
    };
    const Case cases[] = {
        {"port not a number", keys::kEmailPort, QStringLiteral("twenty-five"),
         "The e-mail port setting \"twenty-five\" is not valid"},
        {"port 0", keys::kEmailPort, QStringLiteral("0"),
         "The e-mail port setting \"0\" is not valid"},
        {"port 70000", keys::kEmailPort, QStringLiteral("70000"),
         "The e-mail port setting \"70000\" is not valid"},
        {"SSL flag not a boolean", keys::kEmailSsl, QStringLiteral("maybe"), "\"EmailSSL\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        events_.clear();
        UseMailServer(mail);
        // SSL is reset before each case, so only c.key holds a bad value.
        Settings().WriteSetting(keys::kEmailSsl, false);
        Settings().WriteSetting(c.key, c.value);
        const auto channels = Channels(true, true);
        channels->Notify(FoundCar());
        ASSERT_EQ(events_.size(), 1u);
        EXPECT_EQ(events_[0].title, QStringLiteral("[pl]Error"));
        EXPECT_THAT(events_[0].text.toStdString(), HasSubstr(c.expected));
        EXPECT_EQ(events_[0].icon, ChannelEvent::Icon::Error);
        EXPECT_EQ(events_[0].seconds, 60);
        EXPECT_TRUE(mail.PendingEvents().empty()) << "the mail server must not be contacted";

        // The SMS before it went out, and a second vehicle after it is still announced.
        UseMailServer(mail);
        // Restoring a valid port and SSL flag, then notifying through the same channels object,
        // shows that settings are read anew at each Notify.
        Settings().WriteSetting(keys::kEmailSsl, false);
        channels->Notify(FoundCar());
        // The successful second notification adds no event, so the count stays at one.
        EXPECT_EQ(events_.size(), 1u);
        // Collects server events up to the disconnect, then checks that a message was among them.
        const auto afterwards = mail.EventsUntil(QStringLiteral("disconnect"));
        EXPECT_TRUE(std::any_of(afterwards.begin(), afterwards.end(), [](const QJsonObject& e) {
            return e.value(QStringLiteral("event")) == QLatin1String("message");
        }));
    }
    // Two SMS per case, one for each Notify, so eight in all.
    EXPECT_EQ(gateway_->Messages().size(), 2 * std::size(cases));
    EXPECT_TRUE(Log().empty());
}

// A database whose settings cannot be read at all: each channel reports the database's message
// on its own and nothing escapes to the intake.
TEST_F(NotificationChannelsTest, AFailingDatabaseGivesEachChannelItsOwnError) {
    // The channels are made before the table is dropped, so only their reads at Notify fail.
    const auto channels = Channels(true, true);
    QSqlQuery drop(data_->Database());
    ASSERT_TRUE(drop.exec(QStringLiteral("DROP TABLE CONFIGURATION")))
        << drop.lastError().text().toStdString();
    ASSERT_NO_THROW(channels->Notify(FoundCar()));
    // One event per enabled channel, each naming the missing table. No SMS is sent.
    ASSERT_EQ(events_.size(), 2u);
    for (const ChannelEvent& event : events_) {
        EXPECT_EQ(event.title, QStringLiteral("[pl]Error"));
        EXPECT_THAT(event.text.toStdString(), HasSubstr("CONFIGURATION"));
        EXPECT_EQ(event.icon, ChannelEvent::Icon::Error);
        EXPECT_EQ(event.seconds, 60);
    }
    EXPECT_TRUE(gateway_->Messages().empty());
}

// What is prepared on the owner's thread is sent from another one, after the database is gone,
// in the order the vehicles came; the switches count as they were when preparing.
TEST_F(NotificationChannelsTest, APreparedNotificationIsSentFromAnotherThreadWithoutTheDatabase) {
    SmtpTestServer mail({});
    ASSERT_SERVER_UP(mail);
    UseMailServer(mail);
    const auto channels = Channels(true, true);
    CarInfo first = FoundCar();
    // Prepare reads settings and the switch states at call time. The first vehicle is prepared
    // while the port is valid; the second is prepared after the port is set to "none", so its
    // e-mail fails to prepare.
    const PreparedNotification firstPrepared = channels->Prepare(first);
    Settings().WriteSetting(keys::kEmailPort, QStringLiteral("none"));
    CarInfo second = FoundCar();
    second.Id = 4343;
    const PreparedNotification secondPrepared = channels->Prepare(second);
    channels->SetSmsEnabled(false);
    channels->SetEmailEnabled(false);
    // The switches are turned off and the database is closed, so Send can rely only on what
    // Prepare captured.
    data_.reset();

    std::vector<ChannelEvent> sent;
    std::thread::id sinkThread;
    std::thread sender([&] {
        const auto record = [&](const ChannelEvent& event) {
            sinkThread = std::this_thread::get_id();
            sent.push_back(event);
        };
        channels->Send(firstPrepared, record);
        channels->Send(secondPrepared, record);
    });
    // The id is taken before join, because a joined std::thread reports a default id.
    const std::thread::id senderThread = sender.get_id();
    sender.join();

    const auto messages = gateway_->Messages();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(QString::fromStdString(messages[0].text), kSmsText);
    // The second SMS carries the second vehicle's id through "%ID%".
    EXPECT_THAT(messages[1].text, HasSubstr("(4343)"));
    const auto received = mail.EventsUntilMessage();
    ASSERT_FALSE(received.empty());
    EXPECT_EQ(received.back().value(QStringLiteral("body")).toString(), kMailBody);
    // The second vehicle's e-mail could not be prepared; that is said, from the sending thread.
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_THAT(sent[0].text.toStdString(), HasSubstr("e-mail port setting"));
    // The sink runs on the thread that called Send.
    EXPECT_EQ(sinkThread, senderThread);
    EXPECT_TRUE(events_.empty()) << "Send reports to the sink it is given";
}

}  // namespace
}  // namespace marvolt
