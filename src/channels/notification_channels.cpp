/*
 * Turns a found vehicle into a list of prepared channel messages, then sends them. Prepare runs on
 * the owner's thread and reads the switches, templates and settings. It wraps each channel's
 * preparation in Guarded, so a failure becomes an Error event in that channel's slot. Send walks
 * the list in order and hands each variant alternative to the SMS or mail sender, or passes a
 * stored event straight through. Notify joins the two: Prepare always runs on the caller, while
 * Send runs inline or as a job on the worker.
 */
#include "channels/notification_channels.h"

#include <optional>

#include "channels/configuration_settings.h"
#include "channels/notification_template.h"
#include "core/car_info.h"
#include "data/settings_keys.h"
#include "data/settings_store.h"
#include "net/http_client.h"

namespace marvolt {

namespace {

ChannelEvent ErrorEvent(const Translator& translate, const QString& text) {
    // The title passes through the translator; the event uses the error icon and is shown for 60
    // seconds.
    return {translate("Error"), text, ChannelEvent::Icon::Error, 60};
}

// One channel's preparation; whatever it raises becomes that channel's "Error" event, so the
// next channel is still prepared.
template <typename Prepare>
PreparedChannel Guarded(const Translator& translate, Prepare prepare) {
    // Only std::exception and its subclasses become an event; anything else still leaves Prepare.
    try {
        return prepare();
    } catch (const std::exception& error) {
        return ErrorEvent(translate, QString::fromStdString(error.what()));
    }
}

std::optional<ChannelEvent> SendPreparedSms(const SmsToSend& sms, const Translator& translate,
                                            const DebugLog& log) {
    std::string answer;
    // A request that fails before any answer goes only to the debug log, so the user sees no event
    // for it.
    try {
        // A client for this one request.
        HttpClient client(SmsClientOptions());
        answer = SendSms(sms.gateway, sms.phoneNumber, sms.text, client);
    } catch (const std::exception& error) {
        log.Write(error.what());
        return std::nullopt;
    }
    const SmsResult result = ClassifySmsAnswer(answer);
    // A sent message and an answer that cannot be classified both stay silent; every other result
    // becomes an SMS error with its translated message, shown for 30 seconds.
    if (result == SmsResult::Sent || result == SmsResult::Unrecognised) {
        return std::nullopt;
    }
    return ChannelEvent{QStringLiteral("SMS"), translate(SmsResultMessage(result)),
                        ChannelEvent::Icon::Error, 30};
}

std::optional<ChannelEvent> SendPreparedMail(const SendMail& mail, const Translator& translate) {
    // SendAndReport returns text only for a failure worth showing, so an empty optional means
    // nothing to report.
    if (const auto failure = SendAndReport(mail)) {
        return ErrorEvent(translate, *failure);
    }
    return std::nullopt;
}

}  // namespace

NotificationChannels::NotificationChannels(SettingsStore& settings, DeploymentConfig config,
                                           EventSink events, Translator translate, DebugLog log)
    : settings_(settings),
      config_(std::move(config)),
      events_(std::move(events)),
      translate_(std::move(translate)),
      log_(std::move(log)) {}

PreparedNotification NotificationChannels::Prepare(const CarInfo& car) const {
    PreparedNotification prepared;
    if (smsEnabled_) {
        // The lambda captures by reference, which holds because Guarded calls it at once. Reading
        // the phone number and the template here keeps the database out of Send.
        prepared.channels.push_back(Guarded(translate_, [&]() -> PreparedChannel {
            return SmsToSend{
                SmsGateway::FromDeployment(config_),
                settings_.ReadSettingText(keys::kPhoneNumber, QString()),
                FormatNotificationText(
                    LoadNotificationTemplate(settings_, keys::kSmsNotificationFormat, translate_),
                    car, translate_)};
        }));
    }
    if (emailEnabled_) {
        prepared.channels.push_back(Guarded(translate_, [&]() -> PreparedChannel {
            // Settings are read afresh for each vehicle; a read that raises here becomes only this
            // channel's Error event.
            const ConfigurationSettings stored = ConfigurationSettings::Read(
                settings_, ConfigurationSettings::Defaults::Used, translate_);
            const QString body = FormatNotificationText(stored.emailTemplate, car, translate_);
            MailSettings mail = stored.Mail();
            // The CA file comes from the deployment, not from the stored settings, so it is set on
            // the copy that Mail() returns.
            mail.caFile = config_.mailCaFile;
            return MakeNotificationMail(mail, body, translate_);
        }));
    }
    return prepared;
}

void NotificationChannels::Send(const PreparedNotification& notification,
                                const EventSink& events) const {
    for (const PreparedChannel& channel : notification.channels) {
        std::optional<ChannelEvent> event;
        // Exactly one alternative is active, so in the final branch the variant holds a
        // ChannelEvent and std::get cannot throw.
        if (const auto* sms = std::get_if<SmsToSend>(&channel)) {
            event = SendPreparedSms(*sms, translate_, log_);
        } else if (const auto* mail = std::get_if<SendMail>(&channel)) {
            event = SendPreparedMail(*mail, translate_);
        } else {
            event = std::get<ChannelEvent>(channel);
        }
        if (event) {
            // Each event reaches the sink as soon as its channel is done, so an SMS error is shown
            // before the e-mail is attempted.
            events(*event);
        }
    }
}

std::shared_future<void> NotificationChannels::Notify(const CarInfo& car) {
    PreparedNotification prepared = Prepare(car);
    // With no worker, the returned shared_future is default-constructed and not valid(), which is
    // the empty future for "nothing left".
    if (worker_ == nullptr) {
        Send(prepared, events_);
        return {};
    }
    // The prepared value is moved into the job, so the job owns its texts and settings. `this` is
    // captured too, so the object must outlive the job, whose events go to the sink given at
    // construction.
    return worker_->Enqueue([this, prepared = std::move(prepared)] { Send(prepared, events_); });
}

}  // namespace marvolt
