/*
 * Checks four helpers used in HTTP responses: the token test for field names, the control-byte
 * check for field values, the reason phrase for a status code, and the date formatter. Each test
 * walks a table of inputs and expected results. SCOPED_TRACE names the current input, so a failing
 * row can be told apart.
 */
#include "cgi/WbHttpFields.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>

namespace wb {
namespace {

TEST(WbHttpFields, TokensAreLettersDigitsAndTheMarksHttpAllows) {
    // The rows cover every mark a token may hold and separators that must be refused. They also
    // cover an empty string, a trailing CR, a byte above 0x7F and an embedded NUL. The NUL row is
    // built with an explicit length, because a plain literal would end at the NUL.
    const struct {
        std::string text;
        bool token;
    } cases[] = {
        {"Set-Cookie", true},
        {"X_Y.z~1", true},
        {"!#$%&'*+-.^_`|~", true},
        {"", false},
        {"a b", false},
        {"a:b", false},
        {"a/b", false},
        {"(x)", false},
        {"a=b", false},
        {"a;b", false},
        {"\"a\"", false},
        {"X-A\r", false},
        {"\xFC", false},
        {std::string("a\0", 2), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(WbIsHttpToken(c.text), c.token);
    }
}

// A tab passes, while CR, LF, NUL, 0x7F and other control bytes are refused. Positions in the
// messages count from 1: in "ab\n" the LF is byte 3.
TEST(WbHttpFields, ValuesWithAControlCharacterAreRefusedWithItsPlace) {
    const struct {
        std::string value;
        std::optional<std::string> fault;
    } cases[] = {
        {"", std::nullopt},
        {"text/html; charset=UTF-8", std::nullopt},
        {"a\tb", std::nullopt},
        {"caf\xE9 \"quoted\" (x)", std::nullopt},
        {"a\r\nSet-Cookie: x=1", "holds a carriage return (CR) at byte 2"},
        {"ab\n", "holds a line feed (LF) at byte 3"},
        {std::string("a\0b", 3), "holds a NUL byte at byte 2"},
        {"\x7F", "holds the byte 0x7F at byte 1"},
        {"x\x1B[0m", "holds the byte 0x1B at byte 2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(WbFieldValueFault(c.value), c.fault);
    }
}

// A code the helper has no phrase for falls back to the name of its hundreds class, so 418 gives
// "Client Error" and 100 gives "Informational". 600 lies in no class and gets an empty phrase.
TEST(WbHttpFields, ReasonPhraseIsTheStandardOneOrTheClassOfTheCode) {
    const struct {
        int code;
        const char* phrase;
    } cases[] = {
        {200, "OK"},           {303, "See Other"},          {308, "Permanent Redirect"},
        {404, "Not Found"},    {413, "Content Too Large"},  {500, "Internal Server Error"},
        {299, "Successful"},   {399, "Redirection"},        {418, "Client Error"},
        {599, "Server Error"}, {100, "Informational"},      {600, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(WbReasonPhrase(c.code), c.phrase);
    }
}

TEST(WbHttpFields, DatesAreWrittenInGmtWithEnglishNames) {
    using std::chrono::seconds;
    using std::chrono::system_clock;
    const struct {
        long long since1970;
        const char* date;
    } cases[] = {
        {0, "Thu, 01 Jan 1970 00:00:00 GMT"},
        {784111777, "Sun, 06 Nov 1994 08:49:37 GMT"},
        {951782400, "Tue, 29 Feb 2000 00:00:00 GMT"},
        {4102444799, "Thu, 31 Dec 2099 23:59:59 GMT"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.date);
        // Seconds since 1970 become a system_clock time point. The rows are the epoch itself, a
        // leap day and the last second of 2099.
        EXPECT_EQ(WbHttpDate(system_clock::time_point(seconds(c.since1970))), c.date);
    }
}

}  // namespace
}  // namespace wb
