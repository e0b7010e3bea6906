#pragma once

#include <span>
#include <vector>

namespace marvolt {

// What the search task editor's controls can hold. `marvolt task add` takes exactly these
// values, so a task stored from the command line can always be opened in the editor.

// The range of one number field.
struct FieldBounds {
    int min;
    int max;
};

inline constexpr FieldBounds kCapacityBounds{0, 10000};  // cm3
inline constexpr FieldBounds kPowerBounds{0, 10000};     // kW
inline constexpr FieldBounds kPriceBounds{0, 99999999};  // EUR
inline constexpr FieldBounds kMileageBounds{0, 500000};  // km
inline constexpr FieldBounds kRadiusBounds{0, 1000};     // km
inline constexpr int kNewTaskRadius = 100;

// Characters (not bytes) the free-text model and the zip code take, as their columns do.
inline constexpr int kModelMaxLength = 100;
inline constexpr int kZipMaxLength = 20;

// The labels of the editor's lists in code order: a label's position is the code stored.
// "Any" (code 0, stored as null) comes first where a list has it. The labels are marked for
// translation and translated where they are shown; the door counts stand as they are.
std::span<const char* const> VehicleKindLabels();
std::span<const char* const> FuelLabels();
std::span<const char* const> GearboxLabels();
std::span<const char* const> DamagedLabels();
std::span<const char* const> SellerTypeLabels();
std::span<const char* const> ClimatisationLabels();
std::span<const char* const> DoorCountLabels();
// The highest code of such a list.
int LastCode(std::span<const char* const> labels);

// The first-registration years, newest first: the current year down to 1991, then the
// decade marks below it. The item's text is what a task stores.
std::vector<int> RegistrationYears();

}  // namespace marvolt
