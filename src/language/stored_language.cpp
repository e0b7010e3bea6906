/*
 * Applies the stored language setting, if any, to the translation; without one, the current
 * language stays and false is returned.
 */
#include "language/stored_language.h"

#include "data/settings_keys.h"
#include "data/settings_store.h"
#include "language/translation.h"

namespace marvolt {

bool ApplyStoredLanguage(const SettingsStore& store, Translation& translation) {
    const std::optional<QString> stored = store.ReadSetting(keys::kLanguage);
    if (!stored) {
        return false;
    }
    translation.Switch(*stored);
    return true;
}

}  // namespace marvolt
