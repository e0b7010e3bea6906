/*
 * Splits URL query strings, percent-decodes their pieces and parses whole-text integers.
 * SplitQuery and QueryOf return views into the caller's text, while PercentDecode and FirstValue
 * return strings they own.
 */
#include "simulator/query_string.h"

#include <charconv>

namespace marvolt::sim {

// The loop takes one '&' at a time: "a=1&&b" gives {a,"1"} and {b,""}, and a trailing "&" adds
// nothing. The pieces point into `query`, so that text must outlive the result.
std::vector<QueryPiece> SplitQuery(std::string_view query) {
    std::vector<QueryPiece> pieces;
    while (!query.empty()) {
        const auto end = query.find('&');
        const auto piece = query.substr(0, end);
        if (!piece.empty()) {
            const auto equals = piece.find('=');
            pieces.push_back(equals == std::string_view::npos
                                 ? QueryPiece{piece, {}}
                                 : QueryPiece{piece.substr(0, equals), piece.substr(equals + 1)});
        }
        if (end == std::string_view::npos) {
            break;
        }
        query.remove_prefix(end + 1);
    }
    return pieces;
}

std::string PercentDecode(std::string_view text, bool plusIsSpace) {
    auto hex = [](char c) -> int {
        if (c >= '0' && c <= '9') {
            return c - '0';
        }
        if (c >= 'A' && c <= 'F') {
            return c - 'A' + 10;
        }
        if (c >= 'a' && c <= 'f') {
            return c - 'a' + 10;
        }
        return -1;
    };
    std::string decoded;
    decoded.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // The size check keeps both digits inside the text, so a "%4" at the very end stays as it
        // is.
        if (text[i] == '%' && i + 2 < text.size() && hex(text[i + 1]) >= 0 &&
            hex(text[i + 2]) >= 0) {
            // Example: "%2f" gives 2*16+15 = 47, the byte '/', and both digits are then skipped.
            decoded += static_cast<char>(hex(text[i + 1]) * 16 + hex(text[i + 2]));
            i += 2;
        } else if (text[i] == '+' && plusIsSpace) {
            decoded += ' ';
        } else {
            decoded += text[i];
        }
    }
    return decoded;
}

std::optional<std::string> FirstValue(const std::vector<QueryPiece>& pieces, std::string_view key,
                                      bool plusIsSpace) {
    for (const auto& piece : pieces) {
        // Keys are always decoded with "+" as a blank; plusIsSpace applies only to the value. Only
        // the first matching piece counts.
        if (PercentDecode(piece.key) == key) {
            return PercentDecode(piece.value, plusIsSpace);
        }
    }
    return std::nullopt;
}

std::string_view QueryOf(std::string_view target) {
    const auto mark = target.find('?');
    if (mark == std::string_view::npos) {
        return {};
    }
    auto query = target.substr(mark + 1);
    // A fragment never reaches a server, but a hand-typed one must not become a value.
    return query.substr(0, query.find('#'));
}

std::optional<int> ToInt(std::string_view text) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars stops at the first non-digit, so "12x" leaves `end` short and is refused. A value
    // outside int gives result_out_of_range, and a leading "+" or blank is refused.
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

}  // namespace marvolt::sim
