#include "language/translation.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QLocale>
#include <QTranslator>
#include <boost/locale/gnu_gettext.hpp>
#include <boost/locale/message.hpp>
#include <locale>
#include <mutex>

#include "core/debug_log.h"
#include "core/shared_files.h"
#include "language/language_codes.h"

namespace marvolt {

namespace {

using Catalogue = boost::locale::message_format<char>;

// The catalogue of one language, held in a locale so that copies share it and it lives as long
// as the last lookup that uses it.
std::locale LoadCatalogue(const QString& folder, const QString& code) {
    const QString language = ShortLanguageCode(code);
    if (language.isEmpty()) {
        return std::locale::classic();
    }
    boost::locale::gnu_gettext::messages_info info;
    info.language = language.toStdString();
    // "pl_PL.UTF-8@euro": the country sits between "_" and the encoding or variant.
    const qsizetype underscore = code.indexOf(QLatin1Char('_'));
    if (underscore >= 0) {
        qsizetype end = underscore + 1;
        while (end < code.size() && code.at(end) != QLatin1Char('.') &&
               code.at(end) != QLatin1Char('@')) {
            ++end;
        }
        info.country = code.mid(underscore + 1, end - underscore - 1).toStdString();
    }
    info.encoding = "UTF-8";
    info.paths.push_back(QFile::encodeName(folder).toStdString());
    info.domains.emplace_back("default");
    try {
        return std::locale(std::locale::classic(),
                           boost::locale::gnu_gettext::create_messages_facet<char>(info));
    } catch (const std::exception& error) {
        // A damaged catalogue leaves the English texts; the program goes on.
        DebugLog().Write("The catalogue of \"" + code.toStdString() +
                         "\" cannot be read: " + error.what());
        return std::locale::classic();
    }
}

// The translation of `text` in `catalogue`, or null when it has none.
QString LookUp(const std::locale& catalogue, const char* text) {
    if (text == nullptr || *text == '\0' || !std::has_facet<Catalogue>(catalogue)) {
        return {};
    }
    const char* translated = std::use_facet<Catalogue>(catalogue).get(0, nullptr, text);
    return translated == nullptr ? QString() : QString::fromUtf8(translated);
}

}  // namespace

struct Translation::State {
    QString folder;
    mutable std::mutex mutex;
    QString code;
    std::locale catalogue;

    std::locale Current() const {
        std::lock_guard lock(mutex);
        return catalogue;
    }
    QString Translate(const char* text) const {
        const QString translated = LookUp(Current(), text);
        return translated.isNull() ? QString::fromUtf8(text) : translated;
    }
};

// Serves tr() from the current catalogue. The context is not used: one catalogue entry per
// English text, whichever window shows it. An empty answer lets Qt keep the English text.
class Translation::Bridge : public QTranslator {
  public:
    explicit Bridge(std::shared_ptr<const State> state) : state_(std::move(state)) {}

    QString translate(const char* /*context*/, const char* sourceText,
                      const char* /*disambiguation*/, int /*n*/) const override {
        return LookUp(state_->Current(), sourceText);
    }
    bool isEmpty() const override { return !std::has_facet<Catalogue>(state_->Current()); }

  private:
    std::shared_ptr<const State> state_;
};

Translation::Translation(const QString& folder, const QString& code)
    : state_(std::make_shared<State>()) {
    state_->folder = folder;
    state_->code = code;
    state_->catalogue = LoadCatalogue(folder, code);
    bridge_ = std::make_unique<Bridge>(state_);
    if (QCoreApplication::instance() != nullptr) {
        QCoreApplication::installTranslator(bridge_.get());
    }
}

Translation::~Translation() {
    if (QCoreApplication::instance() != nullptr) {
        QCoreApplication::removeTranslator(bridge_.get());
    }
}

QString Translation::StartCode() {
    const QString lang = qEnvironmentVariable("LANG");
    return lang.isEmpty() ? QLocale::system().name() : lang;
}

QString Translation::CatalogueFolder() {
    return SharedFilePath(QStringLiteral("locale"));
}

void Translation::Switch(const QString& code) {
    std::locale catalogue = LoadCatalogue(state_->folder, code);
    {
        std::lock_guard lock(state_->mutex);
        state_->code = code;
        state_->catalogue = std::move(catalogue);
    }
    if (QCoreApplication::instance() != nullptr) {
        QEvent changed(QEvent::LanguageChange);
        QCoreApplication::sendEvent(QCoreApplication::instance(), &changed);
    }
}

QString Translation::CurrentCode() const {
    std::lock_guard lock(state_->mutex);
    return state_->code;
}

QString Translation::Translate(const char* text) const {
    return state_->Translate(text);
}

Translator Translation::AsTranslator() const {
    return [state = std::shared_ptr<const State>(state_)](const char* text) {
        return state->Translate(text);
    };
}

}  // namespace marvolt
