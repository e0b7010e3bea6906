#pragma once

#include <QString>

#include "data/data_module.h"

namespace marvolt {

// What a found vehicle's coded columns show, on its card and in an export.

// The name of a code in a lookup list; empty for a code the list does not hold (0: the page
// gave no recognised value).
QString LookupName(const LookupList& list, int code);
// The door count: "2/3", "4/5", "6/7", or empty for a code without one.
QString DoorsText(int doors);

}  // namespace marvolt
