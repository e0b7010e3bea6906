#pragma once

#include "channels/notification_dispatch.h"
#include "core/translator.h"

namespace marvolt {

class Balloons;
class ChannelSwitches;
class HornSound;
class NotificationChannels;
class SettingsStore;

// The tray program's announcement of a stored vehicle, channel after channel, each testing
// its switch at that moment: the tray balloon, then SMS and e-mail (sent elsewhere; their
// future is returned), then the sound. The balloon's listing is remembered, so a click on the
// balloon can open it.
class WindowDispatch : public NotificationDispatch {
  public:
    WindowDispatch(const ChannelSwitches& switches, Balloons& balloons,
                   NotificationChannels& channels, HornSound& horn, SettingsStore& settings,
                   Translator translate)
        : switches_(switches),
          balloons_(balloons),
          channels_(channels),
          horn_(horn),
          settings_(settings),
          translate_(std::move(translate)) {}

    std::shared_future<void> Notify(const CarInfo& car) override;
    // A vehicle that another program stored, and announced by SMS and e-mail: only this
    // desktop's balloon and sound.
    void NotifyOnDesktop(const CarInfo& car);
    // Several of them at once, as after a long absence: one balloon that counts them, and the
    // sound once.
    void NotifyManyOnDesktop(int count);

    // The listing whose "New car found" balloon was shown last; 0 for none.
    int RememberedListing() const { return rememberedListing_; }
    void ForgetListing() { rememberedListing_ = 0; }

  private:
    void ShowBalloon(const CarInfo& car);
    void PlaySound();

    const ChannelSwitches& switches_;
    Balloons& balloons_;
    NotificationChannels& channels_;
    HornSound& horn_;
    SettingsStore& settings_;
    const Translator translate_;
    int rememberedListing_ = 0;
};

}  // namespace marvolt
