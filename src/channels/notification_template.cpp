/*
 * Builds notification texts by putting vehicle fields into %PLACEHOLDER% tokens of a user
 * template. FormatNotificationText runs a fixed table of steps in order. Each step calls
 * ReplaceAll on the previous step's output with a value that is computed only when the token
 * occurs. ApplySampleValues uses the same scanner case-sensitively with fixed sample values for
 * test messages. Fuel and gearbox codes map through small label tables, and labels and the default
 * template reach the translator only when they are needed.
 */
#include "channels/notification_template.h"

#include <array>

#include "core/car_info.h"
#include "data/settings_store.h"

namespace marvolt {

namespace {

constexpr const char* kDefaultTemplate =
    MarkText("New car %CAR_INFO% found. Capacity: %CAPACITY% cm3, Fuel: %FUEL%");
constexpr const char* kUnknown = MarkText("Unknown");
// The index is the stored code: 0, and any code outside 0 to 3, read as Unknown.
constexpr std::array<const char*, 4> kFuelLabels = {kUnknown, MarkText("Petrol"),
                                                    MarkText("Diesel"), MarkText("LPG")};
constexpr std::array<const char*, 4> kGearboxLabels = {
    kUnknown, MarkText("Manual"), MarkText("Automatic"), MarkText("Semi-automatic")};

QString Label(const std::array<const char*, 4>& labels, int code, const Translator& translate) {
    // A code such as 7 or -1 falls back to kUnknown instead of indexing past the array.
    const bool known = code >= 0 && code < static_cast<int>(labels.size());
    return translate(known ? labels[static_cast<std::size_t>(code)] : kUnknown);
}

// Placeholders are ASCII, and only ASCII letters have case partners that are ASCII, so
// comparing ASCII letters without case is the whole of the any-case rule. (Unicode case
// folding would also let "\u017F" stand for "S", which no user means.)
bool MatchesAt(const QString& text, qsizetype at, QLatin1String placeholder, bool ignoreCase) {
    for (qsizetype i = 0; i < placeholder.size(); ++i) {
        const char16_t c = text.at(at + i).unicode();
        // Widening through unsigned char turns the placeholder's byte into a code unit from 0 to
        // 255 without sign extension.
        const char16_t wanted = static_cast<unsigned char>(placeholder.at(i).toLatin1());
        if (c == wanted) {
            continue;
        }
        // A non-ASCII character of the text can only match exactly, and that test already failed
        // above.
        if (!ignoreCase || c >= 128) {
            return false;
        }
        // Only the text side is upper-cased, so every placeholder must be written in upper case,
        // as all of them in kSteps are; for example, "%fuel%" matches because 'f' becomes 'F'.
        const char16_t upper = (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - 32) : c;
        if (upper != wanted) {
            return false;
        }
    }
    return true;
}

// Every occurrence from left to right without overlap; the inserted value is never searched.
// The value is made only when the placeholder occurs: a label costs a translation.
template <typename MakeValue>
QString ReplaceAll(const QString& text, QLatin1String placeholder, bool ignoreCase,
                   MakeValue makeValue) {
    QString result;
    QString value;
    qsizetype copied = 0;
    bool found = false;
    // If the text is shorter than the placeholder, last is negative and the loop never runs.
    // Because at never exceeds last, MatchesAt never reads past the end.
    const qsizetype last = text.size() - placeholder.size();
    for (qsizetype at = 0; at <= last;) {
        if (!MatchesAt(text, at, placeholder, ignoreCase)) {
            ++at;
            continue;
        }
        if (!found) {
            // makeValue runs at most once, on the first match, and its result is reused for every
            // later match.
            value = makeValue();
            found = true;
        }
        result += QStringView(text).mid(copied, at - copied);
        result += value;
        // Jumping past the whole match prevents overlaps: in "%ID%ID%" only the first four
        // characters are replaced, leaving "ID%".
        at += placeholder.size();
        copied = at;
    }
    if (!found) {
        // Returning the input as it is avoids building a copy when nothing matched.
        return text;
    }
    result += QStringView(text).mid(copied);
    return result;
}

QString ReplaceAll(const QString& text, QLatin1String placeholder, const QString& value) {
    // Case-sensitive, so only the exact upper-case spelling is replaced, as ApplySampleValues
    // requires.
    return ReplaceAll(text, placeholder, false, [&value] { return value; });
}

QString Utf8(const std::string& text) {
    // The vehicle's text fields are std::string and are read as UTF-8.
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

QString DefaultNotificationTemplate(const Translator& translate) {
    return translate(kDefaultTemplate);
}

QString LoadNotificationTemplate(const SettingsStore& store, const QString& key,
                                 const Translator& translate) {
    // The default is translated on every call, even when a stored template exists, because it is
    // passed as an argument.
    return store.ReadSettingText(key, DefaultNotificationTemplate(translate));
}

QString FormatPrice(qint64 euros, const QLocale& locale) {
    // The sign is split off and the magnitude printed, so -2500 gives "-2500" + separator + "00
    // EUR", for example "-2500,00 EUR" in a locale whose separator is a comma.
    const QString digits = QString::number(euros < 0 ? -euros : euros);
    return (euros < 0 ? QStringLiteral("-") : QString()) + digits + locale.decimalPoint() +
           QStringLiteral("00 EUR");
}

QString FuelLabel(int code, const Translator& translate) {
    return Label(kFuelLabels, code, translate);
}

QString GearboxLabel(int code, const Translator& translate) {
    return Label(kGearboxLabels, code, translate);
}

QString FormatNotificationText(const QString& notificationTemplate, const CarInfo& car,
                               const Translator& translate, const QLocale& locale) {
    struct Step {
        QLatin1String placeholder;
        QString (*value)(const CarInfo&, const Translator&, const QLocale&);
    };
    // Static, so it is built once for all calls; plain function pointers suffice because no lambda
    // captures anything. The order decides which placeholders are searched again: %CAR_INFO% comes
    // after %ID%, so a car description containing %PRICE% gets the price, while one containing
    // %ID% keeps it as written.
    static const Step kSteps[] = {
        {QLatin1String("%ID%"),
         [](const CarInfo& c, const Translator&, const QLocale&) { return QString::number(c.Id); }},
        {QLatin1String("%CAPACITY%"),
         [](const CarInfo& c, const Translator&, const QLocale&) {
             return QString::number(c.EngineCapacity);
         }},
        {QLatin1String("%CONSTRUCTION_YEAR%"),
         [](const CarInfo& c, const Translator&, const QLocale&) {
             return QString::number(c.ConstructionYear);
         }},
        {QLatin1String("%FEATURES%"),
         [](const CarInfo& c, const Translator&, const QLocale&) { return Utf8(c.Features); }},
        {QLatin1String("%FUEL%"), [](const CarInfo& c, const Translator& t,
                                     const QLocale&) { return FuelLabel(c.Fuel, t); }},
        {QLatin1String("%MILEAGE%"), [](const CarInfo& c, const Translator&,
                                        const QLocale&) { return QString::number(c.Mileage); }},
        {QLatin1String("%DESCRIPTION%"),
         [](const CarInfo& c, const Translator&, const QLocale&) { return Utf8(c.Description); }},
        {QLatin1String("%CAR_INFO%"), [](const CarInfo& c, const Translator&,
                                         const QLocale&) { return Utf8(c.CarDescription); }},
        {QLatin1String("%PRICE%"), [](const CarInfo& c, const Translator&,
                                      const QLocale& l) { return FormatPrice(c.Price, l); }},
        {QLatin1String("%GEARBOX%"),
         [](const CarInfo& c, const Translator& t, const QLocale&) {
             return GearboxLabel(c.Transmission, t);
         }},
        {QLatin1String("%FIRST_REGISTRATION%"),
         [](const CarInfo& c, const Translator&, const QLocale&) {
             return Utf8(c.FirstRegistration);
         }},
        {QLatin1String("%SELLER%"),
         [](const CarInfo& c, const Translator&, const QLocale&) { return Utf8(c.Dealer); }},
    };

    // Each step works on the result of the one before, so a value holding a later
    // placeholder has it filled in turn, while an earlier one stays as written.
    QString text = notificationTemplate;
    for (const Step& step : kSteps) {
        // Wrapping the value in a lambda means a step whose placeholder is absent neither formats
        // nor translates anything.
        text = ReplaceAll(text, step.placeholder, true,
                          [&] { return step.value(car, translate, locale); });
    }
    return text;
}

QString ApplySampleValues(const QString& text, const Translator& translate) {
    QString result = ReplaceAll(text, QLatin1String("%CAR_INFO%"), QStringLiteral("BMW 325 Ci"));
    result = ReplaceAll(result, QLatin1String("%CAPACITY%"), QStringLiteral("2500"));
    // The fuel label is translated only if "%FUEL%" occurs; the other two samples are fixed
    // strings that are not translated.
    return ReplaceAll(result, QLatin1String("%FUEL%"), false, [&] { return translate("Petrol"); });
}

}  // namespace marvolt
