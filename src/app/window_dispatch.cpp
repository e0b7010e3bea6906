#include "app/window_dispatch.h"

#include "app/balloons.h"
#include "app/channel_switches.h"
#include "app/horn_sound.h"
#include "channels/notification_channels.h"
#include "channels/notification_template.h"
#include "core/car_info.h"
#include "data/settings_keys.h"

namespace marvolt {

std::shared_future<void> WindowDispatch::Notify(const CarInfo& car) {
    using Channel = ChannelSwitches::Channel;
    if (switches_.IsOn(Channel::Tray)) {
        const QString text = FormatNotificationText(
            LoadNotificationTemplate(settings_, keys::kTrayNotificationFormat, translate_), car,
            translate_);
        balloons_.Show(translate_("New car found"), text, Balloons::Icon::Information, 60);
        rememberedListing_ = car.Id;
    }
    channels_.SetSmsEnabled(switches_.IsOn(Channel::Sms));
    channels_.SetEmailEnabled(switches_.IsOn(Channel::Email));
    std::shared_future<void> sending = channels_.Notify(car);
    if (switches_.IsOn(Channel::Sound)) {
        horn_.Play();
    }
    return sending;
}

}  // namespace marvolt
