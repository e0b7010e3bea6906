#include "app/window_state.h"

#include <QComboBox>
#include <QToolBar>
#include <algorithm>
#include <array>

#include "app/channel_switches.h"
#include "app/main_window.h"
#include "data/settings_keys.h"
#include "data/settings_store.h"

namespace marvolt {

namespace {

// Where a toolbar sits in the dock: its row, and its place within the row.
struct Placement {
    int row = 0;
    int pos = 0;
};

// The placement restored last, kept on the toolbar for a window that was never laid out.
const char* const kRowProperty = "marvoltRow";
const char* const kPosProperty = "marvoltPos";

Placement Stored(const QToolBar* bar) {
    return {bar->property(kRowProperty).toInt(), bar->property(kPosProperty).toInt()};
}

// The placement as the dock shows it now. The rows of the two toolbars differ when their tops
// do; within a row, the leftmost comes first. Toolbars that share one spot have not been laid
// out (the window was never shown) and keep what was restored.
std::array<Placement, 2> Measure(const QToolBar* first, const QToolBar* second) {
    if (first->pos() == second->pos()) {
        return {Stored(first), Stored(second)};
    }
    if (first->y() != second->y()) {
        return {Placement{first->y() > second->y() ? 1 : 0, 0},
                Placement{second->y() > first->y() ? 1 : 0, 0}};
    }
    return {Placement{0, first->x() > second->x() ? 1 : 0},
            Placement{0, second->x() > first->x() ? 1 : 0}};
}

}  // namespace

void RestoreToolbarsAndSort(MainWindow& window, const SettingsStore& settings) {
    struct Bar {
        QToolBar* bar;
        Placement placement;
    };
    std::array<Bar, 2> bars = {
        Bar{window.EditToolbar(),
            {settings.ReadSettingInteger(keys::kEditToolbarRow, 0),
             settings.ReadSettingInteger(keys::kEditToolbarPos, 0)}},
        Bar{window.OtherToolbar(),
            {settings.ReadSettingInteger(keys::kOtherToolbarRow, 0),
             settings.ReadSettingInteger(keys::kOtherToolbarPos, 1)}},
    };
    std::stable_sort(bars.begin(), bars.end(), [](const Bar& a, const Bar& b) {
        return std::pair(a.placement.row, a.placement.pos) <
               std::pair(b.placement.row, b.placement.pos);
    });
    for (std::size_t i = 0; i < bars.size(); ++i) {
        window.removeToolBar(bars[i].bar);
        if (i > 0 && bars[i].placement.row != bars[i - 1].placement.row) {
            window.addToolBarBreak(Qt::TopToolBarArea);
        }
        window.addToolBar(Qt::TopToolBarArea, bars[i].bar);
        bars[i].bar->show();
        bars[i].bar->setProperty(kRowProperty, bars[i].placement.row);
        bars[i].bar->setProperty(kPosProperty, bars[i].placement.pos);
    }
    window.SortChoice()->setCurrentIndex(settings.ReadSettingInteger(keys::kSortItemIndex, 0));
}

void RestoreGeometryAndSwitches(MainWindow& window, const SettingsStore& settings) {
    if (settings.ReadSetting(keys::kWidth)) {
        window.resize(settings.ReadSettingInteger(keys::kWidth, 0), window.height());
    }
    if (settings.ReadSetting(keys::kTop)) {
        window.move(window.x(), settings.ReadSettingInteger(keys::kTop, 0));
    }
    if (settings.ReadSetting(keys::kHeight)) {
        window.resize(window.width(), settings.ReadSettingInteger(keys::kHeight, 0));
    }
    if (settings.ReadSetting(keys::kLeft)) {
        window.move(settings.ReadSettingInteger(keys::kLeft, 0), window.y());
    }
    // The layouts of the task list (tvSchedule) and of the results view (tvResults) are
    // restored here by the results view.
    for (const ChannelSwitches::Channel channel : ChannelSwitches::kAll) {
        const QLatin1String key = ChannelSwitches::SettingKey(channel);
        if (settings.ReadSetting(key)) {
            window.Switches().SetEntry(channel, settings.ReadSettingInteger(key, 0));
        }
    }
}

void RestoreTaskFilter(MainWindow& window, const SettingsStore& settings) {
    if (!settings.ReadSetting(keys::kShowResultsId)) {
        return;
    }
    const int entry = settings.ReadSettingInteger(keys::kShowResultsId, 0);
    if (entry >= 0 && entry < window.TaskFilter()->count()) {
        window.TaskFilter()->setCurrentIndex(entry);
    }
}

void SaveWindowState(const MainWindow& window, SettingsStore& settings) {
    const auto [edit, other] = Measure(window.EditToolbar(), window.OtherToolbar());
    settings.WriteSetting(keys::kShowResultsId, window.TaskFilter()->currentIndex());
    settings.WriteSetting(keys::kWidth, window.width());
    settings.WriteSetting(keys::kTop, window.y());
    settings.WriteSetting(keys::kLeft, window.x());
    settings.WriteSetting(keys::kHeight, window.height());
    settings.WriteSetting(keys::kEditToolbarRow, edit.row);
    settings.WriteSetting(keys::kEditToolbarPos, edit.pos);
    settings.WriteSetting(keys::kOtherToolbarRow, other.row);
    settings.WriteSetting(keys::kOtherToolbarPos, other.pos);
    settings.WriteSetting(keys::kSortItemIndex, window.SortChoice()->currentIndex());
    // The layouts of the task list (tvSchedule) and of the results view (tvResults) are
    // saved here by the results view.
    for (const ChannelSwitches::Channel channel : ChannelSwitches::kAll) {
        settings.WriteSetting(ChannelSwitches::SettingKey(channel),
                              window.Switches().Entry(channel));
    }
}

}  // namespace marvolt
