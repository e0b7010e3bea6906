#include "channels/mail_settings.h"

#include "core/conversion_error.h"
#include "data/settings_keys.h"
#include "data/settings_store.h"

namespace marvolt {

namespace {

// A port that cannot be one is refused in terms of the setting, not of a failed connection,
// so the user knows what to correct.
int ReadPort(const SettingsStore& store) {
    try {
        const int port = store.ReadSettingInteger(keys::kEmailPort, kDefaultSmtpPort);
        if (IsValidSmtpPort(port)) {
            return port;
        }
    } catch (const ConversionError&) {
        // Not a number: said below in the same words as a number out of range.
    }
    throw ConversionError(QStringLiteral("The e-mail port setting \"%1\" is not valid: a port is "
                                         "a whole number from 1 to 65535")
                              .arg(store.ReadSetting(keys::kEmailPort).value_or(QString()))
                              .toStdString());
}

}  // namespace

MailSettings MailSettings::Read(const SettingsStore& store) {
    MailSettings settings;
    settings.server = store.ReadSettingText(keys::kEmailServer, QString());
    settings.login = store.ReadSettingText(keys::kEmailLogin, QString());
    settings.password = store.ReadSettingText(keys::kEmailPassword, QString());
    settings.useSsl = store.ReadSettingBoolean(keys::kEmailSsl, false);
    settings.port = ReadPort(store);
    settings.recipient = store.ReadSettingText(keys::kEmailRecipient, QString());
    settings.senderEmail = store.ReadSettingText(keys::kEmailSenderEmail, QString());
    return settings;
}

}  // namespace marvolt
