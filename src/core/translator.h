#pragma once

#include <QString>
#include <functional>

namespace marvolt {

// Translates one user-visible text into the current language.
using Translator = std::function<QString(const char*)>;

// The translator used until a language is chosen: the English text itself.
QString EnglishText(const char* text);

// Marks a text that is kept in a table and translated later, where it is shown, so that the
// message extractor (xgettext --keyword=MarkText) still finds it. Returns the text unchanged.
constexpr const char* MarkText(const char* text) {
    return text;
}

}  // namespace marvolt
