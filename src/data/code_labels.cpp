/*
 * Turns stored codes into display text, either by a linear search through a lookup list's pairs or
 * from a fixed table of door codes.
 */
#include "data/code_labels.h"

#include <algorithm>

namespace marvolt {

QString LookupName(const LookupList& list, int code) {
    const auto entry = std::find_if(list.begin(), list.end(),
                                    [code](const auto& item) { return item.first == code; });
    return entry == list.end() ? QString() : entry->second;
}

// Only codes 1 to 3 have text; 0 and every other code give empty text.
QString DoorsText(int doors) {
    switch (doors) {
        case 1:
            return QStringLiteral("2/3");
        case 2:
            return QStringLiteral("4/5");
        case 3:
            return QStringLiteral("6/7");
        default:
            return {};
    }
}

}  // namespace marvolt
