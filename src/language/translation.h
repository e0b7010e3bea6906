#pragma once

#include <QString>
#include <memory>

#include "core/translator.h"

class QTranslator;

namespace marvolt {

// The interface language: GNU gettext catalogues of the domain "default", one per language in
// <folder>/<code>/LC_MESSAGES/default.mo, and the language currently used. While the object
// lives, a translator serving tr() from the current catalogue is installed in the application
// object, and a switch sends QEvent::LanguageChange so that every window retranslates itself.
// One object serves the process; it is used from the UI thread, its Translator from any.
class Translation {
  public:
    // Starts in `code` (see Switch) with the catalogues under `folder`.
    Translation(const QString& folder, const QString& code);
    ~Translation();
    Translation(const Translation&) = delete;
    Translation& operator=(const Translation&) = delete;

    // The code the environment asks for at start: LANG, or else the system locale's name.
    static QString StartCode();
    // The shared folder "locale" (see SharedFilePath).
    static QString CatalogueFolder();

    // Uses the catalogue of `code` ("pl", "pl_PL.UTF-8"): of its first two letters and
    // country when there is one, else of its first two letters; without a catalogue the
    // English texts stay.
    void Switch(const QString& code);
    // The code last switched to, as it was given.
    QString CurrentCode() const;

    // The text in the current language, or the text itself when the catalogue lacks it.
    QString Translate(const char* text) const;
    // The same lookup for the GUI-free libraries: safe on any thread, follows later switches
    // and may outlive this object.
    Translator AsTranslator() const;

  private:
    struct State;
    class Bridge;
    std::shared_ptr<State> state_;
    std::unique_ptr<QTranslator> bridge_;
};

}  // namespace marvolt
