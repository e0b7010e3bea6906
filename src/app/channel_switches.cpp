/*
 * Builds a two-entry combo box in the parent widget for each of the four notification channels,
 * plus a checkable action owned by this object, and keeps each box and its action in step. kTraits
 * is indexed by the channel's enum value and supplies the object names, caption, setting key and
 * default entry. A box change reaches OnSwitchChanged through the connection that Attach makes and
 * sets the action's check mark. Triggering the action goes through OnToggled, which detaches that
 * connection while it moves the box. Entry 0 is "Disabled" and entry 1 is "Enabled".
 */
#include "app/channel_switches.h"

#include <QAction>
#include <QComboBox>

#include "data/settings_keys.h"

namespace marvolt {

namespace {

struct ChannelTraits {
    const char* switchName;
    const char* toggleName;
    const char* toggleCaption;
    QLatin1String key;
    int defaultEntry;
};

// In the order of ChannelSwitches::Channel.
const ChannelTraits kTraits[] = {
    {"cbSMSNotification", "actSMSNotification",
     QT_TRANSLATE_NOOP("ChannelSwitches", "SMS notification"), keys::kSmsNotification, 0},
    {"cbTrayNotification", "actTrayNotification",
     QT_TRANSLATE_NOOP("ChannelSwitches", "Tray hint notification"), keys::kTrayNotification, 1},
    {"cbEmailNotification", "actEmailNotification",
     QT_TRANSLATE_NOOP("ChannelSwitches", "Email notification"), keys::kEmailNotification, 0},
    {"cbiSoundNotification", "actSoundNotification",
     QT_TRANSLATE_NOOP("ChannelSwitches", "Sound notification"), keys::kSoundNotification, 0},
};

// The enum values run from 0 to 3, matching the rows of kTraits and the slots of both arrays.
std::size_t Index(ChannelSwitches::Channel channel) {
    return static_cast<std::size_t>(channel);
}

}  // namespace

ChannelSwitches::ChannelSwitches(QWidget* parent) : QObject(parent) {
    for (const Channel channel : kAll) {
        const ChannelTraits& traits = kTraits[Index(channel)];
        auto* box = new QComboBox(parent);
        box->setObjectName(QLatin1String(traits.switchName));
        box->setFixedWidth(100);
        // The two entries start without text; Retranslate at the end of the constructor fills them
        // in.
        box->addItem(QString());
        box->addItem(QString());
        auto* toggle = new QAction(this);
        toggle->setObjectName(QLatin1String(traits.toggleName));
        toggle->setCheckable(true);
        switches_[Index(channel)] = box;
        toggles_[Index(channel)] = toggle;
        connect(toggle, &QAction::triggered, this, [this, channel] { OnToggled(channel); });
        Attach(channel);
        // The first addItem made entry 0 current. Clearing the index to -1 makes setting the
        // default a real change, which the attached handler sees.
        box->setCurrentIndex(-1);
        SetEntry(channel, traits.defaultEntry);
    }
    Retranslate();
}

QComboBox* ChannelSwitches::Switch(Channel channel) const {
    return switches_[Index(channel)];
}

QAction* ChannelSwitches::Toggle(Channel channel) const {
    return toggles_[Index(channel)];
}

bool ChannelSwitches::IsOn(Channel channel) const {
    return Entry(channel) != 0;
}

int ChannelSwitches::Entry(Channel channel) const {
    return Switch(channel)->currentIndex();
}

void ChannelSwitches::SetEntry(Channel channel, int entry) {
    QComboBox* box = Switch(channel);
    // Example: with the two entries, an entry of 2 or -1 is ignored, and neither the box nor the
    // check mark changes.
    if (entry < 0 || entry >= box->count()) {
        return;
    }
    box->setCurrentIndex(entry);
    // Also when the entry stays: the check mark follows every setting by the program.
    OnSwitchChanged(channel);
}

QLatin1String ChannelSwitches::SettingKey(Channel channel) {
    return kTraits[Index(channel)].key;
}

int ChannelSwitches::DefaultEntry(Channel channel) {
    return kTraits[Index(channel)].defaultEntry;
}

void ChannelSwitches::Retranslate() {
    for (const Channel channel : kAll) {
        QComboBox* box = Switch(channel);
        box->setItemText(0, tr("Disabled"));
        box->setItemText(1, tr("Enabled"));
        Toggle(channel)->setText(tr(kTraits[Index(channel)].toggleCaption));
    }
}

void ChannelSwitches::OnSwitchChanged(Channel channel) {
    Toggle(channel)->setChecked(IsOn(channel));
}

void ChannelSwitches::OnToggled(Channel channel) {
    // QAction has flipped its check mark already; the switch follows it.
    Detach(channel);
    Switch(channel)->setCurrentIndex(Toggle(channel)->isChecked() ? 1 : 0);
    Attach(channel);
}

void ChannelSwitches::Attach(Channel channel) {
    connect(Switch(channel), &QComboBox::currentIndexChanged, this,
            [this, channel] { OnSwitchChanged(channel); });
}

void ChannelSwitches::Detach(Channel channel) {
    // Removes the connection that Attach made from this box's index signal to this object.
    disconnect(Switch(channel), &QComboBox::currentIndexChanged, this, nullptr);
}

}  // namespace marvolt
