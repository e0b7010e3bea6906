#pragma once

#include <QLatin1String>
#include <QObject>
#include <array>

class QAction;
class QComboBox;
class QWidget;

namespace marvolt {

// The four notification switches of the status bar ("Disabled" or "Enabled") and their
// checkable toggle commands. A switch's change sets its toggle's check mark; a toggle sets its
// switch with the switch's own change handling detached. Nothing is saved on a change.
class ChannelSwitches : public QObject {
    Q_OBJECT

  public:
    enum class Channel { Sms, Tray, Email, Sound };
    static constexpr std::array<Channel, 4> kAll = {Channel::Sms, Channel::Tray, Channel::Email,
                                                    Channel::Sound};

    // The switches start on their defaults: the tray hint enabled, the others disabled.
    explicit ChannelSwitches(QWidget* parent);

    // The drop-down list, a child of the parent widget until laid out.
    QComboBox* Switch(Channel channel) const;
    QAction* Toggle(Channel channel) const;
    bool IsOn(Channel channel) const;
    int Entry(Channel channel) const;
    // Chooses an entry as the program; the check mark follows. An entry that the switch does
    // not have is ignored.
    void SetEntry(Channel channel, int entry);

    // The setting that keeps the switch's entry, and the entry when it is absent.
    static QLatin1String SettingKey(Channel channel);
    static int DefaultEntry(Channel channel);

    // Sets every text again in the current language, keeping the chosen entries.
    void Retranslate();

  private:
    void OnSwitchChanged(Channel channel);
    void OnToggled(Channel channel);
    void Attach(Channel channel);
    void Detach(Channel channel);

    std::array<QComboBox*, 4> switches_{};
    std::array<QAction*, 4> toggles_{};
};

}  // namespace marvolt
