/*
 * Reads the configuration dialog's keys from the settings store into one ConfigurationSettings
 * value and writes them back key by key. Text keys fall back to example texts or to empty text, as
 * Defaults chooses. Templates always come from LoadNotificationTemplate. A stored port that is not
 * a valid port is carried as text, so Write leaves it untouched and Mail refuses to send with it.
 */
#include "channels/configuration_settings.h"

#include "channels/notification_template.h"
#include "core/conversion_error.h"
#include "data/settings_keys.h"
#include "data/settings_store.h"

namespace marvolt {

namespace {

// A text key and what the dialog shows while it is missing; sending uses empty text instead.
QString ReadText(const SettingsStore& store, QLatin1String key,
                 ConfigurationSettings::Defaults defaults, const char* shown = "") {
    // Shown gives the example text and Used gives empty text, so with Used a missing phone number
    // reads as "".
    return store.ReadSettingText(key, defaults == ConfigurationSettings::Defaults::Shown
                                          ? QString::fromLatin1(shown)
                                          : QString());
}

// The stored port, or nothing when the stored text is not a port.
std::optional<int> ReadPort(const SettingsStore& store) {
    try {
        // A missing key reads as kDefaultSmtpPort and is checked like a stored one. Stored text
        // that is not a number raises ConversionError, which is caught below.
        const int port = store.ReadSettingInteger(keys::kEmailPort, kDefaultSmtpPort);
        if (IsValidSmtpPort(port)) {
            return port;
        }
    } catch (const ConversionError&) {
        // Not a number: no port either.
    }
    return std::nullopt;
}

}  // namespace

ConfigurationSettings ConfigurationSettings::Read(const SettingsStore& store, Defaults defaults,
                                                  const Translator& translate) {
    ConfigurationSettings settings;
    settings.phoneNumber = ReadText(store, keys::kPhoneNumber, defaults, "+48123456789");
    settings.smsTemplate = LoadNotificationTemplate(store, keys::kSmsNotificationFormat, translate);
    settings.trayTemplate =
        LoadNotificationTemplate(store, keys::kTrayNotificationFormat, translate);
    settings.emailTemplate =
        LoadNotificationTemplate(store, keys::kEmailNotificationFormat, translate);
    settings.mail.server = ReadText(store, keys::kEmailServer, defaults, "smtp.example.com");
    // For example, a stored "70000" fails IsValidSmtpPort: mail.port is left as MailSettings
    // initialises it, and invalidPort holds "70000".
    if (const std::optional<int> port = ReadPort(store)) {
        settings.mail.port = *port;
    } else {
        settings.invalidPort = store.ReadSetting(keys::kEmailPort).value_or(QString());
    }
    settings.mail.useSsl = store.ReadSettingBoolean(keys::kEmailSsl, false);
    settings.mail.login = ReadText(store, keys::kEmailLogin, defaults, "john.smith");
    settings.mail.password = ReadText(store, keys::kEmailPassword, defaults);
    settings.mail.recipient = ReadText(store, keys::kEmailRecipient, defaults);
    settings.mail.senderEmail =
        ReadText(store, keys::kEmailSenderEmail, defaults, "john.smith@example.com");
    // Kept optional rather than defaulted, so Write can tell "none stored" apart from a stored
    // code.
    settings.language = store.ReadSetting(keys::kLanguage);
    return settings;
}

void ConfigurationSettings::Write(SettingsStore& store) const {
    store.WriteSetting(keys::kPhoneNumber, phoneNumber);
    store.WriteSetting(keys::kSmsNotificationFormat, smsTemplate);
    store.WriteSetting(keys::kTrayNotificationFormat, trayTemplate);
    store.WriteSetting(keys::kEmailNotificationFormat, emailTemplate);
    store.WriteSetting(keys::kEmailServer, mail.server);
    // Writing mail.port here would replace the user's invalid text with the default port without a
    // word.
    if (!invalidPort) {
        store.WriteSetting(keys::kEmailPort, mail.port);
    }
    store.WriteSetting(keys::kEmailSsl, mail.useSsl);
    store.WriteSetting(keys::kEmailLogin, mail.login);
    store.WriteSetting(keys::kEmailPassword, mail.password);
    store.WriteSetting(keys::kEmailRecipient, mail.recipient);
    store.WriteSetting(keys::kEmailSenderEmail, mail.senderEmail);
    if (language) {
        store.WriteSetting(keys::kLanguage, *language);
    }
}

MailSettings ConfigurationSettings::Mail() const {
    // Read goes on past a bad port. The error appears only when the mail settings are asked for,
    // and it names the stored text and the allowed range.
    if (invalidPort) {
        throw ConversionError(QStringLiteral("The e-mail port setting \"%1\" is not valid: a port "
                                             "is a whole number from %2 to %3")
                                  .arg(*invalidPort)
                                  .arg(kMinSmtpPort)
                                  .arg(kMaxSmtpPort)
                                  .toStdString());
    }
    return mail;
}

}  // namespace marvolt
