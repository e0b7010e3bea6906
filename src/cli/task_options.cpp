/*
 * Declares the command-line options for a search task's columns and reads them back into a
 * TaskValues, either loosely or as strictly as the task editor. The option tables pair each option
 * name with its column text, which becomes the help description, and a pointer to the TaskValues
 * member it fills, so AddTaskOptions and ReadTaskOptions loop over the same rows.
 * ReadEditorTaskOptions first reads through ReadTaskOptions, then checks the numbers against the
 * editor's bounds, replaces the registration years, and checks text lengths, the country and the
 * model option that fits the kind. Each refusal is a UsageError that names the option.
 */
#include "cli/task_options.h"

#include <algorithm>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "cli/options.h"
#include "data/task_limits.h"
#include "scanner/search_address.h"

namespace marvolt::cli {

namespace {

// One option per task column: its name, the column, and where its value goes.
struct NumberOption {
    const char16_t* name;
    const char16_t* column;
    // A pointer to a TaskValues member, so one loop can assign every column through task.*field
    // without a case per option.
    std::int32_t TaskValues::*field;
};

struct TextOption {
    const char16_t* name;
    const char16_t* column;
    std::string TaskValues::*field;
};

// AddTaskOptions registers each row with the default "0", and ReadTaskOptions reads it as any
// int32. The second text is only help text, shown beside the option.
constexpr NumberOption kNumberOptions[] = {
    {u"task-id", u"ID_SCHEDULE", &TaskValues::idSchedule},
    {u"kind", u"VEHICLE_KIND: 0 cars, 1 motorcycles, 2 trucks", &TaskValues::vehicleKind},
    {u"make", u"ID_MAKE", &TaskValues::makeId},
    {u"model-id", u"ID_MODEL (cars)", &TaskValues::modelId},
    {u"fuel", u"FUEL: 0 any, 1 petrol, 2 diesel, 3 LPG", &TaskValues::fuel},
    {u"damaged", u"DAMAGED: 0 exclude damaged, 1 also damaged, 2 only damaged",
     &TaskValues::damaged},
    {u"transmission", u"TRANSMISSION: 0 any, 1 manual, 2 automatic, 3 semi-automatic",
     &TaskValues::transmission},
    {u"seller-type", u"SELLER_TYPE: 0 any, 1 dealer, 2 private", &TaskValues::sellerType},
    {u"doors", u"DOORS: 0 any, 1 2/3, 2 4/5, 3 6/7", &TaskValues::doors},
    {u"climatisation", u"CLIMATISATION: 0 any, 1 manual or automatic, 2 automatic, 3 none",
     &TaskValues::climatisation},
    {u"power-from", u"POWER_FROM (kW)", &TaskValues::powerFrom},
    {u"power-to", u"POWER_TO (kW)", &TaskValues::powerTo},
    {u"engine-from", u"ENGINE_FROM (cm3)", &TaskValues::engineFrom},
    {u"engine-to", u"ENGINE_TO (cm3)", &TaskValues::engineTo},
    {u"price-from", u"PRICE_FROM", &TaskValues::priceFrom},
    {u"price-to", u"PRICE_TO", &TaskValues::priceTo},
    {u"mileage-from", u"MILEAGE_FROM (km)", &TaskValues::mileageFrom},
    {u"mileage-to", u"MILEAGE_TO (km)", &TaskValues::mileageTo},
    {u"registration-from", u"REGISTRATION_FROM (year)", &TaskValues::registrationFrom},
    {u"registration-to", u"REGISTRATION_TO (year)", &TaskValues::registrationTo},
};

// These options have no default, so an omitted one reads as an empty string.
constexpr TextOption kTextOptions[] = {
    {u"model", u"MODEL (other kinds than cars)", &TaskValues::model},
    {u"country", u"COUNTRY, e.g. Germany", &TaskValues::country},
    {u"zip", u"ZIP (sent only with a country)", &TaskValues::zip},
};

// What the task editor's controls hold: its lists' codes and its number fields' bounds.
struct EditorBounds {
    const char16_t* name;
    std::int32_t min;
    std::int32_t max;
};

// Names must match options added by AddTaskOptions; "radius" is added there on its own. A code is
// accepted from 0 to the last code of its label list. The registration years are absent here
// because EditorYear checks them against the year list instead.
const EditorBounds kEditorBounds[] = {
    {u"kind", 0, LastCode(VehicleKindLabels())},
    {u"fuel", 0, LastCode(FuelLabels())},
    {u"damaged", 0, LastCode(DamagedLabels())},
    {u"transmission", 0, LastCode(GearboxLabels())},
    {u"seller-type", 0, LastCode(SellerTypeLabels())},
    {u"doors", 0, LastCode(DoorCountLabels())},
    {u"climatisation", 0, LastCode(ClimatisationLabels())},
    {u"engine-from", kCapacityBounds.min, kCapacityBounds.max},
    {u"engine-to", kCapacityBounds.min, kCapacityBounds.max},
    {u"power-from", kPowerBounds.min, kPowerBounds.max},
    {u"power-to", kPowerBounds.min, kPowerBounds.max},
    {u"price-from", kPriceBounds.min, kPriceBounds.max},
    {u"price-to", kPriceBounds.min, kPriceBounds.max},
    {u"mileage-from", kMileageBounds.min, kMileageBounds.max},
    {u"mileage-to", kMileageBounds.min, kMileageBounds.max},
    {u"radius", kRadiusBounds.min, kRadiusBounds.max},
};

// The editor's text fields and how many characters each takes.
struct TextLimit {
    const char16_t* name;
    qsizetype maxCharacters;
};

// Country has no length limit here, because it must match an entry of the country list anyway.
constexpr TextLimit kTextLimits[] = {{u"model", kModelMaxLength}, {u"zip", kZipMaxLength}};

QString OptionName(const char16_t* name) {
    return QString::fromUtf16(name);
}

// toLongLong in base 10 fails on empty text, fractions and values beyond long long. For example,
// "--power-to 12.5" fails the parse, and "--price-to 3000000000" against INT32_MAX fails the
// range; both raise the same message. An omitted option reads as its default "0".
long long WholeNumber(const QCommandLineParser& parser, const QString& name, long long min,
                      long long max) {
    const QString text = parser.value(name);
    bool ok = false;
    const long long value = text.toLongLong(&ok, 10);
    if (!ok || value < min || value > max) {
        throw UsageError("--" + name.toStdString() + " takes a whole number from " +
                         std::to_string(min) + " to " + std::to_string(max) + ", not \"" +
                         text.toStdString() + "\"");
    }
    return value;
}

// The items as "a, b, c", for a message that shows what an option takes.
template <typename Items, typename Text>
std::string Listed(const Items& items, Text text) {
    std::string out;
    for (const auto& item : items) {
        // The first item gets no separator because out is still empty: {1990, 1991} gives "1990,
        // 1991".
        out += (out.empty() ? "" : ", ") + text(item);
    }
    return out;
}

// isSet is true only when the option was given on the command line, so the "0" default set by
// AddTaskOptions does not count and the caller's omitted value is used. A given year must be an
// exact entry of the list; the error message spells out the whole list.
std::int32_t EditorYear(const QCommandLineParser& parser, const char16_t* name,
                        const std::vector<int>& years, std::int32_t omitted) {
    const QString option = OptionName(name);
    if (!parser.isSet(option)) {
        return omitted;
    }
    const QString text = parser.value(option);
    bool ok = false;
    const int year = text.toInt(&ok, 10);
    if (!ok || std::find(years.begin(), years.end(), year) == years.end()) {
        throw UsageError("--" + option.toStdString() + " takes a year of the task editor's list (" +
                         Listed(years, [](std::int32_t listed) { return std::to_string(listed); }) +
                         "), not \"" + text.toStdString() + "\"");
    }
    return year;
}

}  // namespace

void AddTaskOptions(QCommandLineParser& parser) {
    for (const auto& option : kNumberOptions) {
        parser.addOption({OptionName(option.name), OptionName(option.column),
                          QStringLiteral("NUMBER"), QStringLiteral("0")});
    }
    // Radius is kept out of kNumberOptions because its field is 16-bit and its range starts at 0.
    parser.addOption({QStringLiteral("radius"),
                      QStringLiteral("RADIUS (km, 0 to 65535; sent only with a zip code)"),
                      QStringLiteral("NUMBER"), QStringLiteral("0")});
    for (const auto& option : kTextOptions) {
        parser.addOption(
            {OptionName(option.name), OptionName(option.column), QStringLiteral("TEXT")});
    }
}

TaskValues ReadTaskOptions(const QCommandLineParser& parser) {
    TaskValues task;
    for (const auto& option : kNumberOptions) {
        // The range is exactly int32, so the cast never changes the value.
        task.*option.field = static_cast<std::int32_t>(
            WholeNumber(parser, OptionName(option.name), INT32_MIN, INT32_MAX));
    }
    // The range 0 to UINT16_MAX makes this narrowing cast exact.
    task.radius =
        static_cast<std::uint16_t>(WholeNumber(parser, QStringLiteral("radius"), 0, UINT16_MAX));
    for (const auto& option : kTextOptions) {
        // toStdString converts to UTF-8, so the stored text is bytes, not characters.
        task.*option.field = parser.value(OptionName(option.name)).toStdString();
    }
    return task;
}

TaskValues ReadEditorTaskOptions(const QCommandLineParser& parser) {
    TaskValues task = ReadTaskOptions(parser);
    for (const auto& bounds : kEditorBounds) {
        // The result is discarded; the call only throws. ReadTaskOptions ran first, so a value
        // outside int32 is refused with the wider range before any editor bound is checked.
        WholeNumber(parser, OptionName(bounds.name), bounds.min, bounds.max);
    }
    const std::vector<int> years = RegistrationYears();
    // These overwrite the raw years ReadTaskOptions stored. An omitted "from" takes the list's
    // last entry and an omitted "to" its first.
    task.registrationFrom = EditorYear(parser, u"registration-from", years, years.back());
    task.registrationTo = EditorYear(parser, u"registration-to", years, years.front());
    // An omitted text is empty and always passes.
    for (const auto& limit : kTextLimits) {
        const QString option = OptionName(limit.name);
        // Characters, not bytes or UTF-16 units: what the database column counts.
        if (parser.value(option).toUcs4().size() > limit.maxCharacters) {
            throw UsageError("--" + option.toStdString() + " takes at most " +
                             std::to_string(limit.maxCharacters) + " characters");
        }
    }
    // An empty country is allowed; any other must resolve to a site country code through
    // SiteCountryCode.
    if (!task.country.empty() && SiteCountryCode(task.country).empty()) {
        throw UsageError(
            "--country takes a country of the task editor's list (" +
            Listed(SiteCountries(),
                   [](const SiteCountry& country) { return std::string(country.name); }) +
            "), not \"" + task.country + "\"");
    }
    // Kind 0 is cars, as the kind option's column text lists.
    const bool car = task.vehicleKind == 0;
    if (!car && task.modelId != 0) {
        throw UsageError("--model-id is for cars (--kind 0); other kinds take --model");
    }
    if (car && !task.model.empty()) {
        throw UsageError("--model is for motorcycles and trucks; cars take --model-id");
    }
    return task;
}

}  // namespace marvolt::cli
