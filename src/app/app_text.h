#pragma once

#include <QString>

namespace marvolt {

// Translates a text that leaves the windows (a balloon, a channel's message, a lookup label)
// through Qt's translation, where the language selection installs its catalogue.
QString AppText(const char* text);

}  // namespace marvolt
