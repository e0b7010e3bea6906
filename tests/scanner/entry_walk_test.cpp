/*
 * Checks the two page scans of entry_walk against hand-built listing pages. Each listing is a div
 * whose class carries the entry marker and whose parkAndCompare checkbox carries the id.
 * ScanNewIds walks from the top of the page. It stops at the first known id, at an id met twice,
 * or at an id that does not read as a 32-bit number. When given ids to retry, it walks on past
 * known ids until each retry is met or the page ends. ScanAllIds reads every id marker on the
 * page, whatever entry holds it. A failure shows as a non-empty error text, and the ids read
 * before it are kept.
 */
#include "scanner/entry_walk.h"

#include <gtest/gtest.h>

#include <string>

namespace marvolt {
namespace {

// The class marker comes before the checkbox, so a scan meets the entry marker first and the id
// after it.
std::string Entry(const std::string& marker, const std::string& id) {
    return "<div class=\"" + marker +
           "\"><input type=\"checkbox\" name=\"parkAndCompare\" value=\"" + id + "\"/></div>";
}
std::string Normal(const std::string& id) {
    return Entry("listEntry normalAd", id);
}
std::string Eyecatcher(const std::string& id) {
    return Entry("listEntry eyecatcherContainer", id);
}

TEST(ScanNewIds, WalksFromTheNewestEntryUpToTheFirstKnownId) {
    const struct {
        const char* name;
        std::string page;
        KnownIds known;
        std::vector<std::int32_t> expected;
        // True when the scan must report an error text, even if it read some ids before failing.
        bool error;
    } cases[] = {
        {"two new, then a known one",
         Normal("30") + Normal("20") + Normal("10"),
         {10},
         {30, 20},
         false},
        {"the newest is known", Normal("30") + Normal("20") + Normal("10"), {30}, {}, false},
        {"nothing known", Normal("3") + Normal("2"), {}, {3, 2}, false},
        {"no entry marker", "<html><body>No results</body></html>", {}, {}, false},
        {"eye-catcher first", Eyecatcher("7") + Normal("6") + Normal("5"), {5}, {7, 6}, false},
        {"eye-catcher between normal entries",
         Normal("9") + Eyecatcher("8") + Normal("7"),
         {},
         {9, 8, 7},
         false},
        {"an id met twice ends the walk",
         Eyecatcher("4") + Normal("3") + Normal("4") + Normal("2"),
         {},
         {4, 3},
         false},
        {"an id that is no number ends the walk after the ones before",
         Normal("5") + Normal("x5") + Normal("4"),
         {},
         {5},
         true},
        {"an empty id is no number", Normal(""), {}, {}, true},
        {"an id beyond 32 bits is no number", Normal("2147483648"), {}, {}, true},
        {"the largest id", Normal("2147483647"), {}, {2147483647}, false},
        {"an id marker without an entry marker is not an entry",
         "<input name=\"parkAndCompare\" value=\"1\"/>" + Normal("2"),
         {},
         {2},
         false},
    };
    // Only whether an error exists is compared; its text is printed to help tell a failing case
    // apart.
    for (const auto& c : cases) {
        const IdScan scan = ScanNewIds(c.page, c.known);
        EXPECT_EQ(scan.ids, c.expected) << c.name;
        EXPECT_EQ(!scan.error.empty(), c.error) << c.name << ": " << scan.error;
    }
}

// A listing that failed is tried again at later passes, even once newer listings above it
// are known, and it never hides the older new ones.
TEST(ScanNewIds, ListingsToBeTriedAgainAreFoundBehindKnownOnes) {
    const struct {
        const char* name;
        std::string page;
        KnownIds known;
        KnownIds retrying;
        std::vector<std::int32_t> expected;
    } cases[] = {
        {"a retry above the newest known",
         Normal("30") + Normal("20") + Normal("10"),
         {20},
         {30},
         {30}},
        {"a retry behind a known one",
         Normal("30") + Normal("20") + Normal("10"),
         {30},
         {20},
         {20}},
        {"new ones, a known one, then the retry",
         Normal("40") + Normal("30") + Normal("20") + Normal("10"),
         {30},
         {10},
         {40, 10}},
        {"new ones below a known one are still not new",
         Normal("30") + Normal("25") + Normal("20") + Normal("10"),
         {30},
         {10},
         {10}},
        {"the walk ends once every retry is met",
         Normal("30") + Normal("20") + Normal("10") + Normal("5"),
         {30, 10},
         {20},
         {20}},
        {"a retry no longer listed does not hold the walk past the page",
         Normal("30") + Normal("20"),
         {20},
         {99},
         {30}},
        {"two retries around known ones",
         Normal("50") + Normal("40") + Normal("30") + Normal("20"),
         {40, 20},
         {50, 30},
         {50, 30}},
    };
    for (const auto& c : cases) {
        const IdScan scan = ScanNewIds(c.page, c.known, c.retrying);
        EXPECT_EQ(scan.ids, c.expected) << c.name;
        EXPECT_TRUE(scan.error.empty()) << c.name << ": " << scan.error;
    }
}

TEST(ScanNewIds, CountsCharactersNotBytesWhenSkipping) {
    // Without an id marker the walk drops the entry marker and one more character, then 28
    // characters, and reads the id from there: multi-byte characters must count as one.
    std::string page = "listEntry normalAd\u00e9";
    // Each ü is two bytes. Counting bytes, the skip of one plus 28 would end partway through this
    // run instead of at 77.
    for (int i = 0; i < 28; ++i) {
        page += "\u00fc";
    }
    // The closing quote ends the id text.
    page += "77\"";
    const IdScan scan = ScanNewIds(page, {});
    EXPECT_EQ(scan.ids, std::vector<std::int32_t>{77});
    EXPECT_TRUE(scan.error.empty()) << scan.error;
}

// The bare input before any entry marker is taken. So is the repeated 12, which ScanNewIds would
// treat as the end of its walk.
TEST(ScanAllIds, TakesEveryIdOnThePageWhateverItsEntry) {
    const std::string page = "<input name=\"parkAndCompare\" value=\"11\"/>" + Normal("12") +
                             Eyecatcher("13") + Normal("12");
    const IdScan scan = ScanAllIds(page);
    EXPECT_EQ(scan.ids, (std::vector<std::int32_t>{11, 12, 13, 12}));
    EXPECT_TRUE(scan.error.empty());

    // "one" fails the number parse. Only the 1 read before it stays, and the error quotes the
    // offending text.
    const IdScan broken = ScanAllIds(Normal("1") + Normal("one") + Normal("3"));
    EXPECT_EQ(broken.ids, std::vector<std::int32_t>{1});
    EXPECT_NE(broken.error.find("'one' is not a valid integer value"), std::string::npos)
        << broken.error;
}

}  // namespace
}  // namespace marvolt
