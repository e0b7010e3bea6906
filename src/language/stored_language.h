#pragma once

namespace marvolt {

class SettingsStore;
class Translation;

// Switches to the language stored under "Language", when one is stored: at start and after
// the configuration dialog closes with OK. Returns whether it switched.
bool ApplyStoredLanguage(const SettingsStore& store, Translation& translation);

}  // namespace marvolt
