/*
 * Holds two constant tables: the context-menu items in their shown order, each with a tag, and the
 * tag-to-placeholder pairs. PlaceholderMenuItems hands out the first table, and PlaceholderForTag
 * searches the second one entry after another.
 */
#include "settings/placeholders.h"

#include <array>

#include "core/translator.h"

namespace marvolt {

namespace {

// Each tag here has an entry in kPlaceholders, so PlaceholderForTag finds a placeholder for every
// menu item.
constexpr std::array<PlaceholderItem, 10> kItems = {{
    {MarkText("Fuel"), 7},
    {MarkText("Engine capacity"), 4},
    {MarkText("Mileage"), 8},
    {MarkText("Description"), 9},
    {MarkText("First registration"), 11},
    {MarkText("Car description"), 12},
    {MarkText("Price"), 13},
    {MarkText("Transmission"), 14},
    {MarkText("Seller contact data"), 15},
    {MarkText("Features"), 6},
}};

struct TaggedPlaceholder {
    int tag;
    const char* placeholder;
};

constexpr std::array<TaggedPlaceholder, 12> kPlaceholders = {{
    {1, "%ID%"},
    {4, "%CAPACITY%"},
    {5, "%CONSTRUCTION_YEAR%"},
    {6, "%FEATURES%"},
    {7, "%FUEL%"},
    {8, "%MILEAGE%"},
    {9, "%DESCRIPTION%"},
    {11, "%FIRST_REGISTRATION%"},
    {12, "%CAR_INFO%"},
    {13, "%PRICE%"},
    {14, "%GEARBOX%"},
    {15, "%SELLER%"},
}};

}  // namespace

std::span<const PlaceholderItem> PlaceholderMenuItems() {
    return kItems;
}

// A tag with no entry, such as 2 or 3, yields nullopt. For tag 14 the loop stops at the eleventh
// entry and returns "%GEARBOX%".
std::optional<QLatin1String> PlaceholderForTag(int tag) {
    for (const TaggedPlaceholder& entry : kPlaceholders) {
        if (entry.tag == tag) {
            return QLatin1String(entry.placeholder);
        }
    }
    return std::nullopt;
}

}  // namespace marvolt
