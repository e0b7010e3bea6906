// The translation facility against the catalogues the build compiles beside the executables.
#include "language/translation.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <thread>

#include "channels/notification_template.h"
#include "data/data_module.h"
#include "data/settings_keys.h"
#include "language/language_codes.h"
#include "language/stored_language.h"
#include "support/qt_print.h"
#include "support/temp_database.h"

namespace marvolt {
namespace {

// The English source text that every case looks up. Each catalogue translates it differently, so
// the result shows which catalogue the lookup picked.
const char* const kConfiguration = "Configuration";

TEST(LanguageCodesTest, ListedLanguagesByTheirFirstTwoLetters) {
    struct Case {
        const char* code;
        const char* listedAs;  // null: no list entry
    };
    // "DE_de" reaching German shows that the first two letters are compared regardless of case.
    // "uk_UA.UTF-8" finds nothing because the list keys Ukrainian as "ua". "es" and "es_ES" find
    // nothing because Spanish is known but not listed.
    const Case cases[] = {
        {"pl_PL.UTF-8", "Polish"}, {"pl", "Polish"},         {"DE_de", "German"},
        {"ua", "Ukrainian"},       {"uk_UA.UTF-8", nullptr}, {"es", nullptr},
        {"es_ES", nullptr},        {"C.UTF-8", nullptr},     {"", nullptr},
    };
    for (const Case& c : cases) {
        const std::optional<Language> language = ListedLanguage(QString::fromLatin1(c.code));
        if (c.listedAs == nullptr) {
            EXPECT_FALSE(language) << c.code;
        } else {
            // ASSERT_TRUE leaves the whole test, so the dereference below never runs on an empty
            // optional.
            ASSERT_TRUE(language) << c.code;
            EXPECT_STREQ(language->name, c.listedAs) << c.code;
        }
    }
}

TEST(LanguageCodesTest, TheListIsAlphabeticalAndSpanishIsKnownButNotListed) {
    QStringList listed;
    bool spanishKnown = false;
    for (const Language& language : KnownLanguages()) {
        if (language.listed) {
            listed << QString::fromLatin1(language.name);
        }
        // The flag is set only by an entry coded "es" that is not listed. A listed "es" entry
        // would leave it false.
        spanishKnown |= !language.listed && QLatin1String(language.code) == QLatin1String("es");
    }
    EXPECT_EQ(listed.size(), 9);
    QStringList sorted = listed;
    sorted.sort();
    // Comparing with a sorted copy checks that KnownLanguages already yields the listed names in
    // alphabetical order.
    EXPECT_EQ(listed, sorted);
    EXPECT_TRUE(spanishKnown);
}

class TranslationTest : public ::testing::Test {
  protected:
    // The folder where the build places the compiled catalogues, shared by every case of the
    // fixture.
    const QString folder_ = Translation::CatalogueFolder();
};

TEST_F(TranslationTest, TheCatalogueOfTheLanguageOrOfItsFirstTwoLettersElseEnglish) {
    // Without the compiled Polish catalogue every case would fall back to English, and the
    // failures would blame the lookup instead of the build.
    ASSERT_TRUE(QFile::exists(folder_ + QStringLiteral("/pl/LC_MESSAGES/default.mo")))
        << "the build compiles the catalogues into " << folder_.toStdString();
    struct Case {
        const char* code;
        QString expected;
    };
    // "de_AT@euro" reaches German through its first two letters. "es" is translated although it is
    // not listed, so catalogues exist beyond the listed languages. "fr_FR.UTF-8", "C" and "" have
    // no catalogue and give the English text.
    const Case cases[] = {
        {"pl", QStringLiteral("Konfiguracja")},
        {"pl_PL.UTF-8", QStringLiteral("Konfiguracja")},
        {"de_AT@euro", QStringLiteral("Konfiguration")},
        {"ua", QStringLiteral("Налаштування")},
        {"es", QStringLiteral("Configuración")},
        {"uk_UA", QStringLiteral("Configuration")},  // "uk" has no catalogue: "ua" has
        {"fr_FR.UTF-8", QStringLiteral("Configuration")},
        {"C", QStringLiteral("Configuration")},
        {"", QStringLiteral("Configuration")},
    };
    Translation translation(folder_, QStringLiteral("en"));
    for (const Case& c : cases) {
        translation.Switch(QString::fromLatin1(c.code));
        // CurrentCode returns the code exactly as given, even when a shorter code or English
        // supplied the text.
        EXPECT_EQ(translation.CurrentCode(), QString::fromLatin1(c.code));
        EXPECT_EQ(translation.Translate(kConfiguration), c.expected) << c.code;
        // tr() of every window goes through the same catalogue.
        EXPECT_EQ(QCoreApplication::translate("AnyWindow", kConfiguration), c.expected) << c.code;
    }
    // A text missing from the catalogue comes back unchanged. The last case switched to "", so
    // English is in force here.
    EXPECT_EQ(translation.Translate("A text no catalogue has"),
              QStringLiteral("A text no catalogue has"));
}

TEST_F(TranslationTest, StartsFromLang) {
    // LANG is saved here and put back at the end, so later tests see the same environment. Failed
    // EXPECT checks do not return early, so the restore still runs.
    const QByteArray saved = qgetenv("LANG");
    qputenv("LANG", "pl_PL.UTF-8");
    EXPECT_EQ(Translation::StartCode(), QStringLiteral("pl_PL.UTF-8"));
    Translation translation(folder_, Translation::StartCode());
    EXPECT_EQ(translation.Translate(kConfiguration), QStringLiteral("Konfiguracja"));
    qputenv("LANG", saved);
}

TEST_F(TranslationTest, TheTranslatorFollowsSwitchesOnAnyThreadAndOutlivesTheFacility) {
    Translator translate;
    {
        Translation translation(folder_, QStringLiteral("en"));
        // The translator is taken while English is in force; the checks below show it follows the
        // later Switch without being fetched again.
        translate = translation.AsTranslator();
        EXPECT_EQ(
            DefaultNotificationTemplate(translate),
            QStringLiteral("New car %CAR_INFO% found. Capacity: %CAPACITY% cm3, Fuel: %FUEL%"));
        translation.Switch(QStringLiteral("de"));
        QString onWorker;
        // Calling from a second thread checks that the translator can be used off the thread that
        // made the facility and switched it.
        std::thread worker([&] { onWorker = translate("Error"); });
        worker.join();
        EXPECT_EQ(onWorker, QStringLiteral("Fehler"));
        // FuelLabel and GearboxLabel take the translator, so the same code 2 yields German labels
        // after the switch.
        EXPECT_EQ(FuelLabel(2, translate), QStringLiteral("Diesel"));
        EXPECT_EQ(GearboxLabel(2, translate), QStringLiteral("Automatik"));
        EXPECT_EQ(DefaultNotificationTemplate(translate),
                  QStringLiteral("Neues Fahrzeug %CAR_INFO% gefunden. Hubraum: %CAPACITY% cm³, "
                                 "Kraftstoff: %FUEL%"));
    }
    // The facility is destroyed by now, yet the copied translator still answers with the last
    // language switched to.
    EXPECT_EQ(translate("Error"), QStringLiteral("Fehler"));
    // Once the facility is gone, tr() no longer reaches its catalogue.
    EXPECT_EQ(QCoreApplication::translate("AnyWindow", "Error"), QStringLiteral("Error"));
}

TEST_F(TranslationTest, ADamagedCatalogueLeavesEnglish) {
    QTemporaryDir folder;
    ASSERT_TRUE(QDir(folder.path()).mkpath(QStringLiteral("de/LC_MESSAGES")));
    QFile damaged(folder.filePath(QStringLiteral("de/LC_MESSAGES/default.mo")));
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    // Written to the path where a German catalogue would be, so the facility tries to load it. It
    // must fall back to English instead of failing to construct.
    damaged.write("not a message catalogue at all, but long enough to be read as one");
    damaged.close();
    Translation translation(folder.path(), QStringLiteral("de"));
    EXPECT_EQ(translation.Translate(kConfiguration), QStringLiteral("Configuration"));
}

TEST_F(TranslationTest, TheStoredLanguageAppliesWhenThereIsOneAndTheLookupListsFollowIt) {
    test::TempDatabase database;
    // The start code is English, so any German below can only come from the stored setting.
    Translation translation(folder_, QStringLiteral("en_GB"));
    {
        DataModule data(database.Path(), translation.AsTranslator());
        // With no language stored, the call returns false and leaves the current code untouched.
        EXPECT_FALSE(ApplyStoredLanguage(data.Settings(), translation));
        EXPECT_EQ(translation.CurrentCode(), QStringLiteral("en_GB"));
        data.Settings().WriteSetting(keys::kLanguage, QStringLiteral("de"));
        // Once "de" is stored, the same call switches the facility and returns true.
        EXPECT_TRUE(ApplyStoredLanguage(data.Settings(), translation));
        EXPECT_EQ(translation.CurrentCode(), QStringLiteral("de"));
    }
    // The lookup lists are translated once, when the data module opens; SQL never is.
    DataModule data(database.Path(), translation.AsTranslator());
    ASSERT_EQ(data.FuelList().size(), 3u);
    EXPECT_EQ(data.FuelList()[0].second, QStringLiteral("Benzin"));
    ASSERT_EQ(data.ClimatisationList().size(), 3u);
    // Index 1 of the climatisation list is its automatic entry, which reads "Automatik" in German.
    EXPECT_EQ(data.ClimatisationList()[1].second, QStringLiteral("Automatik"));
}

}  // namespace
}  // namespace marvolt
