#pragma once

namespace marvolt {

class MainWindow;
class SettingsStore;

// The main window's state in the settings: read once at start, in three steps at their
// places in the window's creation, and saved once at close, every key whether it changed or
// not. A key that is absent keeps the designed value.

// The toolbars' rows and positions, then the sort choice.
void RestoreToolbarsAndSort(MainWindow& window, const SettingsStore& settings);
// Width, top, height and left (each overriding the centring), then the notification switches.
void RestoreGeometryAndSwitches(MainWindow& window, const SettingsStore& settings);
// The task filter's entry, when it names one.
void RestoreTaskFilter(MainWindow& window, const SettingsStore& settings);

void SaveWindowState(const MainWindow& window, SettingsStore& settings);

}  // namespace marvolt
