/*
 * Tests the cookie helpers in four parts: building Set-Cookie header lines from TWbCookie values,
 * refusing cookies that browsers would not take with EWbResponseError, parsing a request's Cookie
 * header into name and value pairs, and turning any bytes into a legal value and back. The parser
 * enforces a size limit and a count limit and throws EWbBadRequest past them. Each test runs a
 * table of named cases through one function, with SCOPED_TRACE labelling any failure with the case
 * name. Most cookies start from Named, and each case then sets only the fields it exercises.
 */
#include "wbforms/cgi/WbCookie.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <utility>
#include <vector>

#include "wbforms/cgi/WbCGI.h"
#include "wbforms/cgi/WbServe.h"

namespace wb {
namespace {

using Cookies = std::vector<std::pair<std::string, std::string>>;

// Leaves every field other than Name and Value at its default, which the "name only" case shows
// WbSetCookieHeader writes as nothing beyond "a=".
TWbCookie Named(std::string name, std::string value = "") {
    TWbCookie cookie;
    cookie.Name = std::move(name);
    cookie.Value = std::move(value);
    return cookie;
}

// The expected strings fix the attribute order as Path, Domain, Max-Age, Expires, Secure,
// HttpOnly, SameSite, each after "; ", whatever order the fields were set in.
TEST(WbCookie, SetCookieHeaderWritesTheAttributesThatAreSet) {
    TWbCookie every = Named("id", "x%20y");
    every.Path = "/cgi-bin/order";
    every.Domain = ".example.org";
    every.MaxAge = 3600;
    // Given as seconds since the epoch; the expected header writes it as an HTTP date with day
    // name and GMT.
    every.Expires = std::chrono::system_clock::time_point(std::chrono::seconds(784111777));
    every.Secure = true;
    every.HttpOnly = true;
    every.SameSite = TWbSameSite::Lax;
    TWbCookie removed = Named("a");
    // A MaxAge of 0 still counts as set and is written as "Max-Age=0", the form that removes a
    // cookie.
    removed.MaxAge = 0;
    TWbCookie strict = Named("s", "1");
    strict.SameSite = TWbSameSite::Strict;
    TWbCookie crossSite = Named("c", "1");
    // SameSite None is refused without Secure, so Secure is needed for this case to pass.
    crossSite.SameSite = TWbSameSite::None;
    crossSite.Secure = true;
    // A __Host- name is accepted only with Secure, Path "/" and no Domain, and this cookie meets
    // all three.
    TWbCookie host = Named("__Host-id", "1");
    host.Secure = true;
    host.Path = "/";
    // A __Secure- name needs only Secure; a Domain is still allowed.
    TWbCookie secure = Named("__Secure-id", "1");
    secure.Secure = true;
    secure.Domain = "example.org";
    const struct {
        const char* name;
        TWbCookie cookie;
        std::string header;
    } cases[] = {
        {"name only", Named("a"), "a="},
        {"name and value", Named("session", "abc123"), "session=abc123"},
        {"every attribute", every,
         "id=x%20y; Path=/cgi-bin/order; Domain=.example.org; Max-Age=3600; "
         "Expires=Sun, 06 Nov 1994 08:49:37 GMT; Secure; HttpOnly; SameSite=Lax"},
        {"a quoted value", Named("q", "\"a=b\""), "q=\"a=b\""},
        {"every byte a value may hold",
         Named("v", "!#$%&'()*+-./0123456789:<=>?@AZ[]^_`az{|}~"),
         "v=!#$%&'()*+-./0123456789:<=>?@AZ[]^_`az{|}~"},
        {"removed", removed, "a=; Max-Age=0"},
        {"strict", strict, "s=1; SameSite=Strict"},
        {"cross-site and secure", crossSite, "c=1; Secure; SameSite=None"},
        {"__Host- as browsers want it", host, "__Host-id=1; Path=/; Secure"},
        {"__Secure- with Secure", secure, "__Secure-id=1; Domain=example.org; Secure"},
        {"name and value at the size browsers keep", Named("n", std::string(4095, 'v')),
         "n=" + std::string(4095, 'v')},
    };
    // The last case passes at 4096 bytes of name plus value, without counting the '='; one more
    // value byte is refused in the next test.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(WbSetCookieHeader(c.cookie), c.header);
    }
}

// Messages are compared by prefix only, so later cases give just the start of the text. Byte
// positions count from 1: the blank in "x y" is at byte 2. The CR and LF of a bad name are each
// echoed back as '?'.
TEST(WbCookie, CookiesThatBrowsersWouldNotTakeAreRefused) {
    // Takes the cookie by value, applies the change and returns the copy, so a case can set one
    // field inline.
    const auto with = [](TWbCookie cookie, auto change) {
        change(cookie);
        return cookie;
    };
    // The "too long" case counts 1 name byte plus 4096 value bytes as 4097, one over the limit.
    const struct {
        const char* name;
        TWbCookie cookie;
        std::string message;
    } cases[] = {
        {"blank in the name", Named("a b", "1"),
         "SetCookie: 'a b' is not a cookie name (a token: letters, digits and !#$%&'*+-.^_`|~)"},
        {"empty name", Named("", "1"), "SetCookie: '' is not a cookie name"},
        {"'=' in the name", Named("a=b", "1"), "SetCookie: 'a=b' is not a cookie name"},
        {"CR LF in the name", Named("a\r\nSet-Cookie: x", "1"),
         "SetCookie: 'a??Set-Cookie: x' is not a cookie name"},
        {"blank in the value", Named("a", "x y"),
         "SetCookie: a: the value holds ' ' at byte 2, which a cookie value cannot hold "
         "(WbCookieEncode makes any text a value)"},
        {"';' in the value", Named("a", "x;Domain=evil.org"), "SetCookie: a: the value holds ';' at byte 2"},
        {"',' in the value", Named("a", "x,y"), "SetCookie: a: the value holds ',' at byte 2"},
        {"'\\' in the value", Named("a", "x\\y"), "SetCookie: a: the value holds '\\' at byte 2"},
        {"'\"' inside the quotes", Named("a", "\"x\"y\""), "SetCookie: a: the value holds '\"' at byte 3"},
        {"one quote", Named("a", "\"x"), "SetCookie: a: the value holds '\"' at byte 1"},
        {"CR LF in the value", Named("a", "1\r\nSet-Cookie: b=2"),
         "SetCookie: a: the value holds a carriage return (CR) at byte 2"},
        {"NUL in the value", Named("a", std::string("1\0", 2)),
         "SetCookie: a: the value holds a NUL byte at byte 2"},
        {"Latin-1 in the value", Named("a", "caf\xE9"),
         "SetCookie: a: the value holds the byte 0xE9 at byte 4"},
        {"too long", Named("n", std::string(4096, 'v')),
         "SetCookie: n: the name and value are 4097 bytes, over the 4096 that browsers keep"},
        {"relative path", with(Named("a"), [](TWbCookie& c) { c.Path = "cgi-bin"; }),
         "SetCookie: a: the Path 'cgi-bin' does not start with '/'"},
        {"';' in the path", with(Named("a"), [](TWbCookie& c) { c.Path = "/a;Secure"; }),
         "SetCookie: a: the Path holds ';' at byte 3"},
        {"LF in the path", with(Named("a"), [](TWbCookie& c) { c.Path = "/a\nb"; }),
         "SetCookie: a: the Path holds a line feed (LF) at byte 3"},
        {"blank in the domain", with(Named("a"), [](TWbCookie& c) { c.Domain = "exa mple.org"; }),
         "SetCookie: a: the Domain is not a host name"},
        {"empty label", with(Named("a"), [](TWbCookie& c) { c.Domain = "a..org"; }),
         "SetCookie: a: the Domain is not a host name"},
        {"label starting with '-'", with(Named("a"), [](TWbCookie& c) { c.Domain = "-a.org"; }),
         "SetCookie: a: the Domain is not a host name"},
        {"a dot alone", with(Named("a"), [](TWbCookie& c) { c.Domain = "."; }),
         "SetCookie: a: the Domain is not a host name"},
        {"';' in the domain", with(Named("a"), [](TWbCookie& c) { c.Domain = "a.org;Secure"; }),
         "SetCookie: a: the Domain is not a host name"},
        {"negative age", with(Named("a"), [](TWbCookie& c) { c.MaxAge = -1; }),
         "SetCookie: a: MaxAge is -1; it is 0 or more (0 removes the cookie)"},
        {"SameSite None without Secure",
         with(Named("a"), [](TWbCookie& c) { c.SameSite = TWbSameSite::None; }),
         "SetCookie: a: SameSite None needs Secure"},
        {"__Secure- without Secure", Named("__Secure-a"),
         "SetCookie: __Secure-a: a name starting __Secure- needs Secure"},
        {"__Host- with a Domain", with(Named("__Host-a"), [](TWbCookie& c) {
             // Secure and Path are set correctly here, so the Domain alone causes the refusal.
             c.Secure = true;
             c.Path = "/";
             c.Domain = "example.org";
         }),
         "SetCookie: __Host-a: a name starting __Host- needs Secure, Path '/' and no Domain"},
        {"__Host- with another path", with(Named("__Host-a"), [](TWbCookie& c) {
             // With Secure set and no Domain, only the path "/a" breaks the __Host- rule.
             c.Secure = true;
             c.Path = "/a";
         }),
         "SetCookie: __Host-a: a name starting __Host- needs"},
    };
    // If no exception is thrown, ADD_FAILURE records it. An exception of any type other than
    // EWbResponseError escapes the catch and fails the test.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            WbSetCookieHeader(c.cookie);
            ADD_FAILURE() << "no exception";
        } catch (const EWbResponseError& error) {
            EXPECT_TRUE(error.Message().starts_with(c.message)) << error.Message();
        }
    }
}

// The parser trims blanks and tabs around names and values. It strips double quotes only when they
// surround the value, and keeps the first value of a repeated name. It drops items with no '=' or
// with an empty name, and it leaves the bytes undecoded. An item holding a control byte is dropped
// whole: in the control-character case both "a" and "c" are lost.
TEST(WbCookie, CookieHeaderGivesEachNameOnceWithItsFirstValue) {
    const struct {
        const char* name;
        std::string header;
        Cookies cookies;
    } cases[] = {
        {"two", "a=1; b=2", {{"a", "1"}, {"b", "2"}}},
        {"no blank after ';'", "a=1;b=2", {{"a", "1"}, {"b", "2"}}},
        {"blanks and tabs around", "  a = 1 ;\tb=2\t ", {{"a", "1"}, {"b", "2"}}},
        {"a quoted value", "a=\"x y\"; b=\"\"", {{"a", "x y"}, {"b", ""}}},
        {"one quote stays", "a=\"x", {{"a", "\"x"}}},
        {"repeated name: the first wins", "a=specific; b=2; a=general", {{"a", "specific"}, {"b", "2"}}},
        {"an item without '='", "flag; a=1", {{"a", "1"}}},
        {"an empty name", "=x; a=1", {{"a", "1"}}},
        {"an empty value", "a=; b=2", {{"a", ""}, {"b", "2"}}},
        {"'=' in the value", "a=x=y", {{"a", "x=y"}}},
        {"empty items", ";;a=1;;", {{"a", "1"}}},
        {"nothing", "", {}},
        {"a control character", "a=1\x01; b=2; c\x7F=3", {{"b", "2"}}},
        {"bytes as sent", "a=caf\xE9%20x", {{"a", "caf\xE9%20x"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(WbParseCookieHeader(c.header), c.cookies);
    }
}

TEST(WbCookie, CookieHeaderOverItsLimitsIsABadRequest) {
    // This header is exactly kWbMaxCookieHeader bytes, 2 for "a=" plus the rest, so it parses; one
    // more byte throws.
    std::string atLimit = "a=" + std::string(kWbMaxCookieHeader - 2, 'x');
    EXPECT_EQ(WbParseCookieHeader(atLimit).at(0).second.size(), kWbMaxCookieHeader - 2);
    try {
        WbParseCookieHeader(atLimit + "x");
        ADD_FAILURE() << "no exception";
    } catch (const EWbBadRequest& error) {
        EXPECT_EQ(error.Message(), "The Cookie header is 65537 bytes, over the limit of 65536");
    }

    std::string many;
    // Each item is "cN=1;", so the header holds exactly kWbMaxCookies cookies. The trailing ';'
    // leaves an empty item, which is skipped, so only the appended "last=1" goes over the limit.
    for (size_t i = 0; i < kWbMaxCookies; ++i) many += "c" + std::to_string(i) + "=1;";
    EXPECT_EQ(WbParseCookieHeader(many).size(), kWbMaxCookies);
    try {
        WbParseCookieHeader(many + "last=1");
        ADD_FAILURE() << "no exception";
    } catch (const EWbBadRequest& error) {
        EXPECT_EQ(error.Message(), "The Cookie header holds over 1000 cookies, the limit");
    }
}

TEST(WbCookie, EncodeMakesAnyBytesAValueAndDecodeGivesThemBack) {
    std::string every;
    // All 256 byte values, including NUL and bytes above 0x7F, must encode to a value that
    // WbSetCookieHeader accepts and that decodes back unchanged.
    for (int byte = 0; byte < 256; ++byte) every += static_cast<char>(byte);
    const std::string encoded = WbCookieEncode(every);
    EXPECT_NO_THROW(WbSetCookieHeader(Named("all", encoded)));
    EXPECT_EQ(WbCookieDecode(encoded), every);

    // Only bytes a value cannot hold become uppercase %XX: the blank, '"', ';', '%' and the byte
    // 0xEB. The '&' stays as it is.
    EXPECT_EQ(WbCookieEncode("Zo\xEB \"Ann\" & Co; 100%"), "Zo%EB%20%22Ann%22%20&%20Co%3B%20100%25");
    // Decoding leaves malformed escapes as written ("50%", "%4", "%zz1") and keeps '+' as '+'. Hex
    // digits are read in either case, so "%2a" gives '*'.
    const struct {
        const char* value;
        const char* text;
    } decoded[] = {
        {"50%", "50%"}, {"%4", "%4"}, {"%zz1", "%zz1"}, {"a+b", "a+b"}, {"%41%2a", "A*"},
    };
    for (const auto& c : decoded) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(WbCookieDecode(c.value), c.text);
    }
}

}  // namespace
}  // namespace wb
