#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

// Reading listing ids off a search page (page text, see NormalizePage).
namespace marvolt {

using KnownIds = std::unordered_set<std::int32_t>;

// The ids a walk over a search page met, in page order. When it met an id that is not a
// 32-bit number it stopped there and `error` says why; the ids before it stay valid.
struct IdScan {
    std::vector<std::int32_t> ids;
    std::string error;
};

// Every listing id on the page, whatever entry it belongs to: what a scanner's first pass
// learns.
IdScan ScanAllIds(std::string_view pageText);

// The listings a later pass handles, newest first: the entries of the page (each marked
// "listEntry normalAd" or "listEntry eyecatcherContainer") above the first id that is known
// (or met twice). A listing waiting to be tried again (`retrying`) is no longer new, but it
// must not be lost behind a newer known one: while any of them is still to be met, the walk
// goes on past known ids and takes only those.
IdScan ScanNewIds(std::string_view pageText, const KnownIds& known, const KnownIds& retrying = {});

// A listing id as the page writes it, in decimal; raises ConversionError otherwise.
std::int32_t ParseListingId(std::string_view text);

}  // namespace marvolt
