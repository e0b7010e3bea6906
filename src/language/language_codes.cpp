/*
 * Holds a fixed table of languages and looks codes up in it by their lower-cased two-letter
 * prefix.
 */
#include "language/language_codes.h"

#include <array>

namespace marvolt {

namespace {

constexpr std::array<Language, 10> kLanguages = {{
    {"Czech", "cs", true},
    {"English", "en", true},
    {"German", "de", true},
    {"Hungarian", "hu", true},
    {"Lithuanian", "lt", true},
    {"Polish", "pl", true},
    {"Romanian", "ro", true},
    {"Russian", "ru", true},
    {"Ukrainian", "ua", true},
    {"Spanish", "es", false},
}};

}  // namespace

std::span<const Language> KnownLanguages() {
    return kLanguages;
}

QString ShortLanguageCode(const QString& code) {
    // A code shorter than two letters stays whole, lower-cased, and matches no language.
    return code.left(2).toLower();
}

std::optional<Language> ListedLanguage(const QString& code) {
    const QString shortCode = ShortLanguageCode(code);
    for (const Language& language : kLanguages) {
        // Spanish is known but not listed, so "es_ES" gives nothing here, while "PL_pl" matches
        // Polish.
        if (language.listed && shortCode == QLatin1String(language.code)) {
            return language;
        }
    }
    return std::nullopt;
}

}  // namespace marvolt
