#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace marvolt::sim {

// One "key=value" piece of a query, as it came: neither side decoded yet.
struct QueryPiece {
    std::string_view key;
    std::string_view value;
};

// The pieces of a query string, empty pieces (as between "&&") left out. A piece without "="
// has an empty value.
std::vector<QueryPiece> SplitQuery(std::string_view query);

// A key or value with every "%XX" (hexadecimal digits of either case) turned into its byte;
// with plusIsSpace, "+" stands for a blank as HTML forms send it. A "%" without two hexadecimal
// digits after it stays as it is.
std::string PercentDecode(std::string_view text, bool plusIsSpace = true);

// The decoded value of the first piece whose decoded key is `key`.
std::optional<std::string> FirstValue(const std::vector<QueryPiece>& pieces, std::string_view key,
                                      bool plusIsSpace = true);

// The query string of a request target: what follows the first "?", or nothing.
std::string_view QueryOf(std::string_view target);

// A decimal integer that fills the whole text (a leading "-" allowed) and fits an int.
std::optional<int> ToInt(std::string_view text);

}  // namespace marvolt::sim
