#pragma once

#include <QLatin1String>
#include <optional>
#include <span>

namespace marvolt {

// One item of the template boxes' context menu: its English caption and the tag that selects
// its placeholder.
struct PlaceholderItem {
    const char* caption;
    int tag;
};

// The menu's items in their order. "%ID%" and "%CONSTRUCTION_YEAR%" have tags but no item:
// the user types them.
std::span<const PlaceholderItem> PlaceholderMenuItems();

// The placeholder a tag inserts; nothing for a tag without one.
std::optional<QLatin1String> PlaceholderForTag(int tag);

}  // namespace marvolt
