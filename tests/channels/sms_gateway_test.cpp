// The SMS gateway client's encodings and answer rules.
#include "channels/sms_gateway.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace marvolt {
namespace {

// The expected digests are fixed upper-case hex strings; the last case uses non-ASCII text, so the
// digest is of its multi-byte encoding rather than of one byte per character.
TEST(Md5HexTest, GivesUpperCaseHexOfTheBytes) {
    struct Case {
        std::string text;
        const char* expected;
    };
    const Case cases[] = {
        {"", "D41D8CD98F00B204E9800998ECF8427E"},
        {"abc", "900150983CD24FB0D6963F7D28E17F72"},
        {"demo", "FEF19BB75F0B0FA01EE56F7DF47E9BB7"},
        {"zażółć", "884C73F2B5319AB2BBDA84AACB14EC68"},  // the UTF-8 bytes
    };
    for (const Case& c : cases) {
        // SCOPED_TRACE adds the input text to any failure report, so it is clear which case of the
        // loop broke.
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Md5Hex(c.text), c.expected);
    }
}

// The table fixes the rules: a space becomes '+'; letters, digits and _*-. stay as they are; every
// other byte, including '%' itself, becomes '%' and two upper-case hex digits. A two-byte
// character such as "ż" therefore gives two escapes.
TEST(UrlEncodeTest, FollowsTheByteRules) {
    struct Case {
        std::string text;
        const char* expected;
    };
    // The control-byte case is built with an explicit length of 3 because a plain literal would
    // stop at its leading NUL; an empty input must give an empty output.
    const Case cases[] = {
        {"New car", "New+car"},
        {"100%", "100%25"},
        {"a:b", "a%3Ab"},
        {"\r\n", "%0D%0A"},
        {"AZaz09_*-.", "AZaz09_*-."},
        {"+&=?#/~'\"", "%2B%26%3D%3F%23%2F%7E%27%22"},
        {"ż", "%C5%BC"},
        {std::string("\0\x7F\xFF", 3), "%00%7F%FF"},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(UrlEncode(c.text), c.expected);
    }
}

// This complements the table by checking all 256 byte values, so no byte outside the kept set and
// the space can slip through unescaped.
TEST(UrlEncodeTest, EveryByteIsKeptOrEscapedWithTwoUpperCaseDigits) {
    const std::string kept = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_*-.";
    for (int value = 0; value < 256; ++value) {
        // The cast keeps the byte pattern for values 128 to 255, which become negative where char
        // is signed, so the encoder sees the same raw bytes as in real text.
        const char byte = static_cast<char>(value);
        const std::string encoded = UrlEncode(std::string(1, byte));
        SCOPED_TRACE(value);
        // The kept set is tested first and the space second; every other byte, '+' and '%' among
        // them, must take the escape branch.
        if (kept.find(byte) != std::string::npos) {
            EXPECT_EQ(encoded, std::string(1, byte));
        } else if (byte == ' ') {
            EXPECT_EQ(encoded, "+");
        } else {
            char expected[4];
            // "%%%02X" writes a literal '%' followed by two zero-padded upper-case hex digits,
            // e.g. value 10 gives "%0A"; four chars hold those three plus the terminating NUL.
            std::snprintf(expected, sizeof expected, "%%%02X", value);
            EXPECT_EQ(encoded, expected);
        }
    }
}

// The tests are substring checks made in a fixed order, with every error check ahead of "OK:".
// That is why "ERROR:131" counts as "ERROR:13", "OK:1 ERROR:103" gives NoFunds and "ERROR:102
// ERROR:103" gives NoFunds. Matching is case-sensitive, and unlisted codes or an empty answer give
// Unrecognised.
TEST(ClassifySmsAnswerTest, TheFirstMatchingTestDecides) {
    struct Case {
        const char* answer;
        SmsResult expected;
    };
    const Case cases[] = {
        {"ERROR:13", SmsResult::InvalidPhoneNumber},
        {"ERROR:131", SmsResult::InvalidPhoneNumber},  // substring tests
        {"ERROR:103 ERROR:13", SmsResult::InvalidPhoneNumber},
        {"ERROR:103", SmsResult::NoFunds},
        {"OK:1 ERROR:103", SmsResult::NoFunds},
        {"ERROR:101", SmsResult::InvalidLogin},
        {"ERROR:102", SmsResult::InvalidLogin},
        {"ERROR:102 ERROR:103", SmsResult::NoFunds},
        {"OK:4711", SmsResult::Sent},
        {"id OK: 7", SmsResult::Sent},
        {"ok:1", SmsResult::Unrecognised},  // case-sensitive
        {"error:13", SmsResult::Unrecognised},
        {"ERROR:8", SmsResult::Unrecognised},
        {"", SmsResult::Unrecognised},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        EXPECT_EQ(ClassifySmsAnswer(c.answer), c.expected);
    }
}

// Unrecognised has no text and yields nullptr, so callers must check before showing a message;
// EXPECT_STREQ compares contents, while EXPECT_EQ checks the null pointer.
TEST(SmsResultMessageTest, EveryResultButUnrecognisedHasItsMessage) {
    EXPECT_STREQ(SmsResultMessage(SmsResult::InvalidPhoneNumber), "Invalid phone number");
    EXPECT_STREQ(SmsResultMessage(SmsResult::NoFunds), "There are no funds in your account");
    EXPECT_STREQ(SmsResultMessage(SmsResult::InvalidLogin), "Invalid login or password");
    EXPECT_STREQ(SmsResultMessage(SmsResult::Sent), "SMS sent");
    EXPECT_EQ(SmsResultMessage(SmsResult::Unrecognised), nullptr);
}

// Pieces are cut at ';', CR and LF; empty pieces are dropped, and a quote keeps separators inside
// its piece until the same quote kind closes it. The second piece is returned, e.g.
// ";;;OK;;;250;;" gives OK and 250, so "250". Fewer than two pieces, or "ERROR:" anywhere, gives
// an empty result.
TEST(BalanceFromAnswerTest, TakesTheSecondPieceOfAQuoteAwareSplit) {
    struct Case {
        const char* name;
        std::string answer;
        const char* expected;
    };
    const Case cases[] = {
        {"two pieces", "OK;250", "250"},
        {"more pieces", "credits;250;details;x", "250"},
        {"empty piece dropped", "OK;;250", "250"},
        {"empty pieces everywhere", ";;;OK;;;250;;", "250"},
        {"line breaks separate", "\r\nOK\r\n250\r\n", "250"},
        {"mixed separators", "OK\n;\r\n250", "250"},
        {"double quotes protect separators", "\"a;b\";c", "c"},
        {"quotes stay in the piece", "x;\"1;2\"", "\"1;2\""},
        {"single quotes too", "x;'1\r\n2';y", "'1\r\n2'"},
        {"other quote does not close", "x;'a\"b;c';d", "'a\"b;c'"},
        {"quote in the middle of a piece", "x;ab\"c;d\"e;f", "ab\"c;d\"e"},
        {"unterminated quote runs to the end", "x;'open;rest", "'open;rest"},
        {"blanks are kept", "x; 250 ", " 250 "},
        {"one piece", "250", ""},
        {"empty answer", "", ""},
        {"only separators", ";\r\n;", ""},
        {"an error anywhere", "OK;250;ERROR:101", ""},
        {"an error first", "ERROR:102", ""},
    };
    for (const Case& c : cases) {
        // The case name is traced instead of the answer because answers hold CR, LF and quotes.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(BalanceFromAnswer(c.answer), c.expected);
    }
}

// The password travels as its Md5Hex digest, the same value the "demo" case above expects. The
// number's '+' goes out literally, unlike UrlEncode's "%2B".
TEST(SmsRequestTest, AddressesCarryTheAccountNumberAndEncodedText) {
    const SmsGateway gateway{QStringLiteral("http://127.0.0.1:8080"), QStringLiteral("demo"),
                             QStringLiteral("demo")};
    EXPECT_EQ(SendSmsUrl(gateway, QStringLiteral("+48123456789"),
                         QStringLiteral("New car: 100% Škoda\r\nok")),
              "http://127.0.0.1:8080/sms.do?username=demo&password=FEF19BB75F0B0FA01EE56F7DF47E9BB7"
              "&to=+48123456789&message=New+car%3A+100%25+%C5%A0koda%0D%0Aok&from=Orvanta");
    EXPECT_EQ(
        BalanceUrl(gateway),
        "http://127.0.0.1:8080/user.do?username=demo&password=FEF19BB75F0B0FA01EE56F7DF47E9BB7"
        "&credits=1&details=1");
    // An empty number still emits the "to" parameter with an empty value between its neighbours.
    EXPECT_THAT(SendSmsUrl(gateway, QString(), QStringLiteral("x")), ::testing::HasSubstr("&to=&"));
}

// A number or user name that would end the query value or start another parameter is escaped;
// what a number normally holds goes out as typed.
TEST(SmsRequestTest, ValuesCannotBreakOutOfTheirParameter) {
    const SmsGateway gateway{QStringLiteral("http://h"), QStringLiteral("me&admin=1"),
                             QStringLiteral("p")};
    const std::string url =
        SendSmsUrl(gateway, QStringLiteral("+48 123&to=999#x"), QStringLiteral("t"));
    EXPECT_THAT(url, ::testing::StartsWith("http://h/sms.do?username=me%26admin%3D1&"));
    // Number escaping differs from UrlEncode: '+' is kept, while the space becomes "%20" instead
    // of '+'.
    EXPECT_THAT(url, ::testing::HasSubstr("&to=+48%20123%26to%3D999%23x&message=t&"));
}

}  // namespace
}  // namespace marvolt
