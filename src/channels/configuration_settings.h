#pragma once

#include <QString>
#include <optional>

#include "channels/mail_settings.h"
#include "core/translator.h"

namespace marvolt {

class SettingsStore;

// The settings the user keeps in the configuration dialog (rows of table CONFIGURATION): the
// SMS phone number, the three notification templates, the mail server and addresses, and the
// interface language. The dialog and the e-mail both read them here, so every key, its order
// and its defaults live in one place.
struct ConfigurationSettings {
    // What a missing key, or an empty text, reads as: the examples the dialog shows, or what
    // sending uses (empty texts). Templates read as the translated default either way; the port
    // as 25 and SSL as off.
    enum class Defaults { Shown, Used };

    QString phoneNumber;
    QString smsTemplate;
    QString trayTemplate;
    QString emailTemplate;
    MailSettings mail;  // without caFile: the deployment names it, the store does not
    // The stored port text when it is not a port from 1 to 65535 (or not a number at all);
    // mail.port then holds the default. Write leaves such a port as it is stored.
    std::optional<QString> invalidPort;
    // The interface language code; nothing when none is stored, and Write then stores none.
    std::optional<QString> language;

    // Raises DatabaseError, and ConversionError when the SSL flag is not a boolean.
    static ConfigurationSettings Read(const SettingsStore& store, Defaults defaults,
                                      const Translator& translate = EnglishText);
    // Writes every key in the dialog's order; a failure leaves the keys before it written.
    // Raises DatabaseError.
    void Write(SettingsStore& store) const;
    // The e-mail settings to send with; raises ConversionError naming the stored port when it
    // is not a port, so the user knows which setting to correct.
    MailSettings Mail() const;
};

}  // namespace marvolt
