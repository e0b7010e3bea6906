// Query strings as the stand-in reads them: values are percent-decoded after the query is split,
// "+" is a blank where HTML forms mean one, and malformed escapes stay as they came.
#include "simulator/query_string.h"

#include <gtest/gtest.h>

#include <string>

namespace marvolt::sim {
namespace {

TEST(QueryStringTest, PercentDecodeTurnsEscapesIntoBytes) {
    struct Case {
        const char* text;
        bool plusIsSpace;
        const char* decoded;
    };
    const Case cases[] = {
        {"R%201250%20GS", true, "R 1250 GS"},
        {"10115+Berlin", true, "10115 Berlin"},
        {"10115%20Berlin", true, "10115 Berlin"},
        {"M%C3%BCnchen", true, "München"},  // the bytes of UTF-8, in upper-case hex
        {"M%c3%bcnchen", true, "München"},  // or lower-case
        {"a%2Bb", true, "a+b"},             // an encoded "+" is a plus
        {"+48%20600", false, "+48 600"},    // a phone number keeps its "+"
        {"1%260", true, "1&0"},
        {"100%", true, "100%"},  // escapes without two hexadecimal digits stay
        {"%2", true, "%2"},
        {"%G1x", true, "%G1x"},
        {"%%41", true, "%A"},
        {"", true, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PercentDecode(c.text, c.plusIsSpace), c.decoded) << c.text;
    }
}

TEST(QueryStringTest, FirstValueSplitsBeforeItDecodes) {
    const auto pieces = SplitQuery("zip=10115%26x%3D1&&x=2&model=R+1250+GS&to=%2B4860&id=%31%32");
    EXPECT_EQ(FirstValue(pieces, "zip"), "10115&x=1");
    EXPECT_EQ(FirstValue(pieces, "x"), "2");
    EXPECT_EQ(FirstValue(pieces, "model"), "R 1250 GS");
    EXPECT_EQ(FirstValue(pieces, "to", false), "+4860");
    EXPECT_EQ(FirstValue(pieces, "id"), "12");
    EXPECT_EQ(FirstValue(pieces, "missing"), std::nullopt);
    EXPECT_EQ(FirstValue(SplitQuery("make%49d=7"), "makeId"), "7");
}

}  // namespace
}  // namespace marvolt::sim
