#pragma once

#include <QString>
#include <optional>
#include <span>

namespace marvolt {

// One language the program knows: its English name, which the list shows untranslated and
// matches by, and the code under which its catalogue lies and the choice is stored.
struct Language {
    const char* name;
    const char* code;
    bool listed;  // offered in the configuration dialog's list
};

// The ten known languages, the listed ones in the list's (alphabetical) order. Ukrainian is
// "ua", not "uk": that is the code stored and the folder of its catalogue.
std::span<const Language> KnownLanguages();

// The first two letters of a language code, lower-cased: all the program uses of
// "pl_PL.UTF-8".
QString ShortLanguageCode(const QString& code);

// The listed language with this code (compared by its first two letters), if any.
std::optional<Language> ListedLanguage(const QString& code);

}  // namespace marvolt
