#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace wb {

// Whether the browser sends a cookie along with requests that other sites start.
enum class TWbSameSite : uint8_t { Unset, Lax, Strict, None };

// A cookie to set. Only Name is needed: an empty Path or Domain, an unset MaxAge or Expires,
// false flags and SameSite Unset leave their attribute out.
//
// Every member has its default, so that a program names only what it sets:
// SetCookie({.Name = "theme", .Value = "dark", .Path = "/"}).
struct TWbCookie {
    std::string Name{};
    std::string Value{};
    std::string Path{};    // "/cgi-bin/order"; without it the browser takes the request's directory
    std::string Domain{};  // "example.org": the site and every site under it
    std::optional<int64_t> MaxAge{};  // seconds it lives; 0 removes it
    std::optional<std::chrono::system_clock::time_point> Expires{};
    bool Secure = false;    // sent over HTTPS only
    bool HttpOnly = false;  // hidden from the page's scripts
    TWbSameSite SameSite = TWbSameSite::Unset;
};

// The value of the Set-Cookie header that sets Cookie:
// "name=value; Path=/; Domain=example.org; Max-Age=3600; Expires=Sun, 06 Nov 1994 08:49:37 GMT;
// Secure; HttpOnly; SameSite=Lax". Raises EWbResponseError (wbforms/cgi/WbCGI.h) for a cookie
// that browsers would not take: a name that is not a token; a value with a byte that a cookie
// value cannot hold (control characters, blanks, '"', ',', ';' and '\'; a value may stand
// between two '"'; WbCookieEncode makes any text a value); a name and value of more than
// kWbMaxCookieSize bytes together; a Path that does not start with "/" or holds ';' or a
// control character; a Domain that is not a host name; a negative MaxAge; SameSite None without
// Secure; a name starting "__Secure-" without Secure, or "__Host-" without Secure, with a
// Domain or with a Path other than "/".
std::string WbSetCookieHeader(const TWbCookie& Cookie);

inline constexpr size_t kWbMaxCookieSize = 4096;

// The cookies of a request's Cookie header ("a=1; b=\"2\"; c=3"), in the order sent, each name
// once with its first value (a browser sends the cookie of the most specific path first). Blanks
// around names and values are dropped, and the quotes around a quoted value; an item without
// "=", with an empty name, or with a control character is left out. Values are as sent: a
// program that set a value with WbCookieEncode reads it with WbCookieDecode.
//
// Limits: a header of at most kWbMaxCookieHeader bytes and kWbMaxCookies items; over either,
// EWbBadRequest (wbforms/cgi/WbServe.h) names it.
std::vector<std::pair<std::string, std::string>> WbParseCookieHeader(std::string_view Header);

inline constexpr size_t kWbMaxCookieHeader = 64 * 1024;
inline constexpr size_t kWbMaxCookies = 1000;

// Any bytes as a cookie value: every byte a cookie value cannot hold, and "%", becomes "%" and
// two hexadecimal digits. WbCookieDecode gives the bytes back; a "%" without two hexadecimal
// digits after it stays as it is.
std::string WbCookieEncode(std::string_view Text);
std::string WbCookieDecode(std::string_view Value);

}  // namespace wb
