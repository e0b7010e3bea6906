/*
 * Holds the fixed labels of the task editor's choice lists and builds its list of registration
 * years; each label's index in its array is the code a task stores.
 */
#include "data/task_limits.h"

#include <QDate>

#include "core/translator.h"

namespace marvolt {

namespace {

constexpr const char* kVehicleKinds[] = {MarkText("Cars"), MarkText("Motorcycles"),
                                         MarkText("Trucks")};
constexpr const char* kFuels[] = {MarkText("Any"), MarkText("Petrol"), MarkText("Diesel"),
                                  MarkText("LPG")};
constexpr const char* kGearboxes[] = {MarkText("Any"), MarkText("Manual"), MarkText("Automatic"),
                                      MarkText("Semi-automatic")};
constexpr const char* kDamaged[] = {MarkText("Do not search"), MarkText("Also damaged"),
                                    MarkText("Only damaged")};
constexpr const char* kSellerTypes[] = {MarkText("Any"), MarkText("Dealer"),
                                        MarkText("Private Seller")};
constexpr const char* kClimatisations[] = {
    MarkText("Any"), MarkText("Manual or automatic climatisation"),
    MarkText("Automatic air conditioning"), MarkText("No climatisation")};
constexpr const char* kDoorCounts[] = {MarkText("Any"), "2/3", "4/5", "6/7"};

// Below 1991 the list offers only these marks.
constexpr int kOldYears[] = {1980, 1975, 1970, 1965, 1960, 1900};
// Inclusive lower end of the run of single years: a current year Y gives Y - 1990 entries before
// the fixed marks.
constexpr int kOldestYearByYear = 1991;

}  // namespace

// Each span views a static array, so it stays valid for the whole run of the program.
std::span<const char* const> VehicleKindLabels() {
    return kVehicleKinds;
}
std::span<const char* const> FuelLabels() {
    return kFuels;
}
std::span<const char* const> GearboxLabels() {
    return kGearboxes;
}
std::span<const char* const> DamagedLabels() {
    return kDamaged;
}
std::span<const char* const> SellerTypeLabels() {
    return kSellerTypes;
}
std::span<const char* const> ClimatisationLabels() {
    return kClimatisations;
}
std::span<const char* const> DoorCountLabels() {
    return kDoorCounts;
}

// Codes run from 0 to size minus one, so the four fuel labels give 3; an empty span would give -1.
int LastCode(std::span<const char* const> labels) {
    return static_cast<int>(labels.size()) - 1;
}

std::vector<int> RegistrationYears() {
    std::vector<int> years;
    // Counts down, so the newest year comes first; a clock set before 1991 yields no single years,
    // only the fixed marks.
    for (int year = QDate::currentDate().year(); year >= kOldestYearByYear; --year) {
        years.push_back(year);
    }
    // The fixed marks are appended after the single years, keeping the whole list descending.
    years.insert(years.end(), std::begin(kOldYears), std::end(kOldYears));
    return years;
}

}  // namespace marvolt
