#pragma once

#include <QString>
#include <functional>
#include <variant>
#include <vector>

#include "channels/channel_worker.h"
#include "channels/notification_dispatch.h"
#include "channels/send_mail.h"
#include "channels/sms_gateway.h"
#include "core/debug_log.h"
#include "core/deployment_config.h"
#include "core/translator.h"

namespace marvolt {

class SettingsStore;

// What a channel has to tell the user: the tray application shows it as a balloon, `marvolt
// run` prints it.
struct ChannelEvent {
    enum class Icon { Information, Error };
    QString title;
    QString text;
    Icon icon = Icon::Information;
    int seconds = 0;
};

// The SMS about one found vehicle, complete: sending it needs nothing else.
struct SmsToSend {
    SmsGateway gateway;
    QString phoneNumber;
    QString text;
};

// One channel's part of a prepared notification: the SMS or the e-mail to send, or the event
// that says why the channel could not be prepared.
using PreparedChannel = std::variant<SmsToSend, SendMail, ChannelEvent>;

// Everything the switched-on channels send for one found vehicle, in channel order (SMS, then
// e-mail). A plain value: it holds no reference to the database and may cross threads.
struct PreparedNotification {
    std::vector<PreparedChannel> channels;
};

// The SMS and e-mail channels of a found vehicle, in that order, each when switched on. The
// work is split in two steps so that the slow network part can leave the owner's thread:
//
// - Prepare runs on the owner's thread (the one whose database connection `settings` uses):
//   it tests the switches and reads each channel's template and settings afresh. A channel
//   whose reading fails (a database error, a port setting that is not a port) becomes an
//   "Error" event in its place and never keeps the next channel from being prepared.
// - Send talks only to the SMS gateway and the mail server and touches no database, so it may
//   run on any thread, e.g. one worker that sends the notifications in the order the vehicles
//   arrived. Gateway refusals and failed e-mails become events; a failed SMS request goes only
//   to the debug log. `translate` and `log` are called on the thread that sends; the sink given at
//   construction is used by Notify only.
//
// (The tray hint and the sound belong to the tray application.)
class NotificationChannels : public NotificationDispatch {
  public:
    using EventSink = std::function<void(const ChannelEvent&)>;

    NotificationChannels(SettingsStore& settings, DeploymentConfig config, EventSink events,
                         Translator translate = EnglishText, DebugLog log = DebugLog());

    // Owner's thread only, as is Prepare that reads them.
    void SetSmsEnabled(bool on) { smsEnabled_ = on; }
    void SetEmailEnabled(bool on) { emailEnabled_ = on; }
    bool SmsEnabled() const { return smsEnabled_; }
    bool EmailEnabled() const { return emailEnabled_; }

    // Owner's thread: reads the database.
    PreparedNotification Prepare(const CarInfo& car) const;
    // Any thread: the network only. Each event goes to `events` on this thread as soon as its
    // channel is done. Never raises for a channel's failure.
    void Send(const PreparedNotification& notification, const EventSink& events) const;

    // Sends through `worker` from now on (null: on the calling thread). The worker must
    // outlive every Notify that uses it.
    void SetWorker(ChannelWorker* worker) { worker_ = worker; }

    // Prepare on the calling thread, then Send: on the worker when one is set (the future is
    // ready once it has sent), otherwise at once. Events go to the sink given at construction,
    // on the thread that sends.
    std::shared_future<void> Notify(const CarInfo& car) override;

  private:
    SettingsStore& settings_;
    const DeploymentConfig config_;
    const EventSink events_;
    const Translator translate_;
    const DebugLog log_;
    bool smsEnabled_ = false;
    bool emailEnabled_ = false;
    ChannelWorker* worker_ = nullptr;
};

}  // namespace marvolt
