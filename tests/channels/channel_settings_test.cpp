// Templates and the configuration dialog's settings as read from a real settings store.
#include <gtest/gtest.h>

#include <QSqlQuery>

#include "channels/configuration_settings.h"
#include "channels/notification_template.h"
#include "core/conversion_error.h"
#include "data/data_module.h"
#include "data/settings_keys.h"
#include "support/qt_print.h"
#include "support/temp_database.h"

namespace marvolt {
namespace {

using namespace Qt::StringLiterals;

// Each test gets its own temporary database. data_ is declared after file_, so it opens a file
// that already exists, and store_ refers into data_ for the fixture's whole life.
class ChannelSettingsTest : public ::testing::Test {
  protected:
    test::TempDatabase file_;
    DataModule data_{file_.Path()};
    SettingsStore& store_ = data_.Settings();
};

// Prefixes each text it is given with "[de]", so a result shows whether it went through the
// translation callback.
QString Tagged(const char* text) {
    return QStringLiteral("[de]") + QString::fromUtf8(text);
}

// Covers three ways of having no template: a key never written, one written empty, and one holding
// SQL NULL. Each must give the default passed through the given translation.
TEST_F(ChannelSettingsTest, MissingNullAndEmptyTemplatesGiveTheTranslatedDefault) {
    const QString key = keys::kSmsNotificationFormat;
    EXPECT_EQ(LoadNotificationTemplate(store_, key, Tagged), DefaultNotificationTemplate(Tagged));

    store_.WriteSetting(key, QString());
    EXPECT_EQ(LoadNotificationTemplate(store_, key, Tagged), DefaultNotificationTemplate(Tagged));

    // The NULL is written with raw SQL on CONFIGURATION, outside the store, so the reader's NULL
    // case is tested apart from the empty text.
    QSqlQuery setNull(data_.Database());
    ASSERT_TRUE(setNull.exec(QStringLiteral(
        R"(UPDATE CONFIGURATION SET "VALUE" = NULL WHERE "NAME" = 'SMSNotificationFormat')")));
    EXPECT_EQ(LoadNotificationTemplate(store_, key, Tagged), DefaultNotificationTemplate(Tagged));
    // The default follows the language of the moment.
    EXPECT_EQ(LoadNotificationTemplate(store_, key), DefaultNotificationTemplate());
}

// Nothing is cached between loads, so the second write is seen by the next load. A stored text
// comes back as written, CRLF and placeholders included, with no "[de]" prefix.
TEST_F(ChannelSettingsTest, AStoredTemplateIsReadAfreshAndNotTranslated) {
    const QString key = keys::kEmailNotificationFormat;
    store_.WriteSetting(key, QStringLiteral("Found: %CAR_INFO%\r\nPrice: %PRICE%"));
    EXPECT_EQ(LoadNotificationTemplate(store_, key, Tagged),
              QStringLiteral("Found: %CAR_INFO%\r\nPrice: %PRICE%"));
    store_.WriteSetting(key, QStringLiteral("changed"));
    EXPECT_EQ(LoadNotificationTemplate(store_, key, Tagged), QStringLiteral("changed"));
    // Other channels' keys are their own.
    EXPECT_EQ(LoadNotificationTemplate(store_, keys::kTrayNotificationFormat),
              DefaultNotificationTemplate());
}

// Every key the configuration dialog keeps, read with each set of defaults: the examples the
// dialog shows, or what sending uses.
TEST_F(ChannelSettingsTest, MissingKeysReadAsTheDefaultsOfTheirUse) {
    using Settings = ConfigurationSettings;
    // Each row pairs a ConfigurationSettings text field, read through a captureless lambda stored
    // as a function pointer, with what it must hold under Shown and under Used. Shown gives
    // example values, Used gives empty texts, and both give the translated template.
    const QString translatedTemplate = DefaultNotificationTemplate(Tagged);
    const struct {
        const char* name;
        QString (*value)(const Settings&);
        QString shown, used;
    } texts[] = {
        {"phone number", [](const Settings& s) { return s.phoneNumber; }, u"+48123456789"_s, {}},
        {"SMS template", [](const Settings& s) { return s.smsTemplate; }, translatedTemplate,
         translatedTemplate},
        {"tray template", [](const Settings& s) { return s.trayTemplate; }, translatedTemplate,
         translatedTemplate},
        {"e-mail template", [](const Settings& s) { return s.emailTemplate; }, translatedTemplate,
         translatedTemplate},
        {"server", [](const Settings& s) { return s.mail.server; }, u"smtp.example.com"_s, {}},
        {"login", [](const Settings& s) { return s.mail.login; }, u"john.smith"_s, {}},
        {"password", [](const Settings& s) { return s.mail.password; }, {}, {}},
        {"recipient", [](const Settings& s) { return s.mail.recipient; }, {}, {}},
        {"sender",
         [](const Settings& s) { return s.mail.senderEmail; },
         u"john.smith@example.com"_s,
         {}},
    };
    // An empty text counts as missing.
    store_.WriteSetting(keys::kEmailLogin, QString());
    // The same checks run under both kinds of defaults. The non-text fields must read the same
    // either way: port 25, no invalid port kept, SSL off and no language.
    for (const Settings::Defaults defaults :
         {Settings::Defaults::Shown, Settings::Defaults::Used}) {
        const bool shown = defaults == Settings::Defaults::Shown;
        SCOPED_TRACE(shown ? "shown" : "used");
        const Settings settings = Settings::Read(store_, defaults, Tagged);
        for (const auto& c : texts) {
            EXPECT_EQ(c.value(settings), shown ? c.shown : c.used) << c.name;
        }
        EXPECT_EQ(settings.mail.port, 25);
        EXPECT_FALSE(settings.invalidPort);
        EXPECT_FALSE(settings.mail.useSsl);
        EXPECT_FALSE(settings.language);
    }
}

// A boolean true is stored as "-1" and the port as decimal text. An unset language writes no
// Language row at all, so reading that key afterwards gives an empty optional.
TEST_F(ChannelSettingsTest, WrittenSettingsReadBackAndNoLanguageWritesNone) {
    ConfigurationSettings written;
    written.phoneNumber = u"+49301234567"_s;
    written.smsTemplate = u"SMS %PRICE%"_s;
    written.trayTemplate = u"Tray\r\n%CAR_INFO%"_s;
    written.emailTemplate = u"Mail %FEATURES%"_s;
    written.mail.server = u"mail.example.org"_s;
    written.mail.port = 10025;
    written.mail.useSsl = true;
    written.mail.login = u"anna"_s;
    written.mail.password = u"pässword"_s;
    written.mail.recipient = u"a@example.com, b@example.com"_s;
    written.mail.senderEmail = u"me@example.com"_s;
    written.Write(store_);

    EXPECT_EQ(store_.ReadSetting(keys::kEmailPort), u"10025"_s);
    EXPECT_EQ(store_.ReadSetting(keys::kEmailSsl), u"-1"_s);
    EXPECT_FALSE(store_.ReadSetting(keys::kLanguage));
    // With every key present, both kinds of defaults read back exactly what was written, since
    // defaults only fill in missing or empty texts.
    for (const auto defaults :
         {ConfigurationSettings::Defaults::Shown, ConfigurationSettings::Defaults::Used}) {
        const ConfigurationSettings read = ConfigurationSettings::Read(store_, defaults, Tagged);
        EXPECT_EQ(read.phoneNumber, written.phoneNumber);
        EXPECT_EQ(read.smsTemplate, written.smsTemplate);
        EXPECT_EQ(read.trayTemplate, written.trayTemplate);
        EXPECT_EQ(read.emailTemplate, written.emailTemplate);
        const MailSettings mail = read.Mail();
        EXPECT_EQ(mail.server, written.mail.server);
        EXPECT_EQ(mail.port, 10025);
        EXPECT_TRUE(mail.useSsl);
        EXPECT_EQ(mail.login, written.mail.login);
        EXPECT_EQ(mail.password, written.mail.password);
        EXPECT_EQ(mail.recipient, written.mail.recipient);
        EXPECT_EQ(mail.senderEmail, written.mail.senderEmail);
        EXPECT_FALSE(read.language);
    }

    // Once a language is set, Write stores it and a later Read returns it.
    written.language = u"de"_s;
    written.Write(store_);
    EXPECT_EQ(ConfigurationSettings::Read(store_, ConfigurationSettings::Defaults::Used).language,
              u"de"_s);
}

// A stored port that is not a port is read without failing, refused only when a mail is to go
// out, and kept as stored when the settings are written back.
TEST_F(ChannelSettingsTest, AStoredPortThatIsNoPortIsKeptAndRefusedForSending) {
    // The values are zero, above 65535, negative, not a number, and empty. Unlike a missing key,
    // an empty stored port is recorded in invalidPort, and mail.port still reads as 25.
    for (const QString& stored : {u"0"_s, u"70000"_s, u"-25"_s, u"twenty-five"_s, QString()}) {
        SCOPED_TRACE(stored.toStdString());
        store_.WriteSetting(keys::kEmailPort, stored);
        ConfigurationSettings settings =
            ConfigurationSettings::Read(store_, ConfigurationSettings::Defaults::Shown);
        EXPECT_EQ(settings.invalidPort, stored);
        EXPECT_EQ(settings.mail.port, 25);
        // Mail() is where the check happens: it throws a ConversionError whose message quotes the
        // stored text and the allowed range 1 to 65535.
        try {
            settings.Mail();
            ADD_FAILURE() << "no error";
        } catch (const ConversionError& error) {
            EXPECT_EQ(QString::fromUtf8(error.what()),
                      u"The e-mail port setting \"%1\" is not valid: a port is a whole number "
                      "from 1 to 65535"_s.arg(stored));
        }
        // While invalidPort holds a value, Write puts that text back unchanged and still saves the
        // other fields, such as the server.
        settings.mail.server = u"changed.example.com"_s;
        settings.Write(store_);
        EXPECT_EQ(store_.ReadSetting(keys::kEmailPort), stored);
        EXPECT_EQ(store_.ReadSetting(keys::kEmailServer), u"changed.example.com"_s);

        // A port chosen anew replaces it.
        settings.invalidPort.reset();
        // With invalidPort cleared, Write stores mail.port as decimal text.
        settings.mail.port = 587;
        settings.Write(store_);
        EXPECT_EQ(store_.ReadSetting(keys::kEmailPort), u"587"_s);
    }
    // Both ends of the range pass Mail(). The port is written here as an int rather than as text.
    for (const int port : {1, 65535}) {
        store_.WriteSetting(keys::kEmailPort, port);
        EXPECT_EQ(
            ConfigurationSettings::Read(store_, ConfigurationSettings::Defaults::Used).Mail().port,
            port);
    }
}

}  // namespace
}  // namespace marvolt
