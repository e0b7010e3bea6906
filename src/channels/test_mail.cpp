/*
 * Sends a one-off test e-mail built from a given template and turns every outcome into a
 * MailTestOutcome. The body is the template filled with sample values, and the mail is built with
 * the notification's sender name and subject. SendAndReport's verdict and any exception thrown
 * while building or sending all become the outcome's text.
 */
#include "channels/test_mail.h"

#include "channels/notification_template.h"
#include "channels/send_mail.h"

namespace marvolt {

MailTestOutcome SendTestMail(const MailSettings& settings, const QString& templateText,
                             const Translator& translate) {
    try {
        const SendMail mail =
            MakeNotificationMail(settings, ApplySampleValues(templateText, translate), translate);
        if (const auto failure = SendAndReport(mail)) {
            return {false, *failure};
        }
        return {true, translate("Message sent")};
    } catch (const std::exception& error) {
        return {false, QString::fromStdString(error.what())};
    }
}

}  // namespace marvolt
