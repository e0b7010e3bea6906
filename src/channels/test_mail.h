#pragma once

#include <QString>

#include "channels/mail_settings.h"
#include "core/translator.h"

namespace marvolt {

// What the test e-mail tells the user.
struct MailTestOutcome {
    bool sent = false;
    QString message;  // "Message sent" (translated), or the failure's message
};

// Sends the test e-mail: `templateText` with the sample values as its body, the given values
// whether stored or not. Never raises; every failure becomes the outcome's message.
MailTestOutcome SendTestMail(const MailSettings& settings, const QString& templateText,
                             const Translator& translate = EnglishText);

}  // namespace marvolt
