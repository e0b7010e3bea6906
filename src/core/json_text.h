#pragma once

#include <string>
#include <string_view>

namespace marvolt {

// Appends `text` as a JSON string literal. The text is UTF-8 and passes through; quotes,
// backslashes and control characters are escaped.
void AppendJsonString(std::string& out, std::string_view text);

}  // namespace marvolt
