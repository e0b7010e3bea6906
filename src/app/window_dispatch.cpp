/*
 * Sends a vehicle announcement to the tray balloon, the SMS and e-mail channels and the horn. Each
 * part reads its switch on every call rather than keeping it.
 */
#include "app/window_dispatch.h"

#include "app/balloons.h"
#include "app/channel_switches.h"
#include "app/horn_sound.h"
#include "channels/notification_channels.h"
#include "channels/notification_template.h"
#include "core/car_info.h"
#include "data/settings_keys.h"

namespace marvolt {

using Channel = ChannelSwitches::Channel;

std::shared_future<void> WindowDispatch::Notify(const CarInfo& car) {
    ShowBalloon(car);
    // The channels get the current SMS and e-mail switches just before Notify, so a switch changed
    // since the last vehicle already applies to this one.
    channels_.SetSmsEnabled(switches_.IsOn(Channel::Sms));
    channels_.SetEmailEnabled(switches_.IsOn(Channel::Email));
    std::shared_future<void> sending = channels_.Notify(car);
    PlaySound();
    return sending;
}

void WindowDispatch::NotifyOnDesktop(const CarInfo& car) {
    ShowBalloon(car);
    PlaySound();
}

void WindowDispatch::NotifyManyOnDesktop(int count) {
    if (switches_.IsOn(Channel::Tray)) {
        balloons_.Show(translate_("New cars found"), translate_("%1 new cars found").arg(count),
                       Balloons::Icon::Information, 60);
        // Which listing would a click open? None: the cards show them all.
        rememberedListing_ = 0;
    }
    PlaySound();
}

void WindowDispatch::ShowBalloon(const CarInfo& car) {
    if (switches_.IsOn(Channel::Tray)) {
        const QString text = FormatNotificationText(
            LoadNotificationTemplate(settings_, keys::kTrayNotificationFormat, translate_), car,
            translate_);
        balloons_.Show(translate_("New car found"), text, Balloons::Icon::Information, 60);
        // Set only when a balloon was actually shown, so the remembered listing is always the one
        // the last single-car balloon named.
        rememberedListing_ = car.Id;
    }
}

void WindowDispatch::PlaySound() {
    if (switches_.IsOn(Channel::Sound)) {
        horn_.Play();
    }
}

}  // namespace marvolt
