/*
 * Builds and checks Set-Cookie header values, and reads the Cookie header a request brings.
 * WbSetCookieHeader runs its checks in turn: name token, value bytes and size, Path, Domain and
 * browser rules. It throws EWbResponseError at the first check broken, so only a cookie that
 * passes every check becomes a header. WbParseCookieHeader turns a request header into name-value
 * pairs and throws EWbBadRequest when the header, or its count of items, is over a limit.
 * WbCookieEncode and WbCookieDecode percent-escape any text so it fits the bytes IsCookieOctet
 * allows.
 */
#include "wbforms/cgi/WbCookie.h"

#include <algorithm>

#include "cgi/WbHttpFields.h"
#include "wbforms/cgi/WbCGI.h"
#include "wbforms/cgi/WbServe.h"

namespace wb {

namespace {

// The bytes a cookie value may hold: printable ASCII but for blanks, '"', ',', ';' and '\'.
bool IsCookieOctet(char c) {
    // Compared as unsigned, so any byte of 0x80 or above fails the upper bound.
    const auto byte = static_cast<unsigned char>(c);
    return byte >= 0x21 && byte <= 0x7E && c != '"' && c != ',' && c != ';' && c != '\\';
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Strips only spaces and tabs from both ends; a view of blanks alone becomes empty.
std::string_view Trimmed(std::string_view Text) {
    while (!Text.empty() && IsBlank(Text.front())) Text.remove_prefix(1);
    while (!Text.empty() && IsBlank(Text.back())) Text.remove_suffix(1);
    return Text;
}

// True when WbFieldValueFault reports anything for the text; the parser uses it to drop such names
// and values.
bool HasControl(std::string_view Text) { return WbFieldValueFault(Text).has_value(); }

// The value of a hex digit in either case, or -1 for any other character, which WbCookieDecode
// takes as no escape.
int HexValue(char Digit) {
    if (Digit >= '0' && Digit <= '9') return Digit - '0';
    if (Digit >= 'A' && Digit <= 'F') return Digit - 'A' + 10;
    if (Digit >= 'a' && Digit <= 'f') return Digit - 'a' + 10;
    return -1;
}

// Every refusal is prefixed with the cookie's name, e.g. "SetCookie: id: SameSite None needs
// Secure".
[[noreturn]] void Refuse(const std::string& Name, const std::string& Fault) {
    throw EWbResponseError("SetCookie: " + Name + ": " + Fault);
}

// The value without the quotes it may stand in.
std::string_view Unquoted(std::string_view Value) {
    if (Value.size() >= 2 && Value.front() == '"' && Value.back() == '"')
        return Value.substr(1, Value.size() - 2);
    return Value;
}

void CheckValue(const TWbCookie& Cookie) {
    const std::string_view value = Unquoted(Cookie.Value);
    // One surrounding pair of quotes is allowed and not checked, and quote shifts the reported
    // position to count from the start of the raw value: for the five bytes quote, a, blank, b,
    // quote, the blank sits at i = 1 and is reported as byte 3.
    const size_t quote = value.size() < Cookie.Value.size() ? 1 : 0;
    for (size_t i = 0; i < value.size(); ++i)
        if (!IsCookieOctet(value[i]))
            Refuse(Cookie.Name, "the value holds " + WbDescribeByte(value[i]) + " at byte " +
                                    std::to_string(quote + i + 1) +
                                    ", which a cookie value cannot hold (WbCookieEncode makes "
                                    "any text a value)");
    // The size adds the name's length to the raw value's length, quotes included.
    if (Cookie.Name.size() + Cookie.Value.size() > kWbMaxCookieSize)
        Refuse(Cookie.Name, "the name and value are " +
                                std::to_string(Cookie.Name.size() + Cookie.Value.size()) +
                                " bytes, over the " + std::to_string(kWbMaxCookieSize) +
                                " that browsers keep");
}

void CheckPath(const TWbCookie& Cookie) {
    // An empty Path is left out of the header, so there is nothing to check.
    if (Cookie.Path.empty()) return;
    if (Cookie.Path.front() != '/')
        Refuse(Cookie.Name, "the Path '" + Cookie.Path + "' does not start with '/'");
    if (const auto fault = WbFieldValueFault(Cookie.Path))
        Refuse(Cookie.Name, "the Path " + *fault);
    // The header joins attributes with "; ", so a semicolon in the Path would end it early and
    // start another attribute.
    if (const size_t semicolon = Cookie.Path.find(';'); semicolon != std::string::npos)
        Refuse(Cookie.Name, "the Path holds ';' at byte " + std::to_string(semicolon + 1));
}

// A host name: labels of letters, digits and "-" between dots, not starting or ending with "-";
// a leading dot is allowed, and ignored by browsers.
bool IsHostName(std::string_view Domain) {
    // The leading dot is stripped before the 253-byte limit, so it is not counted; a trailing dot
    // leaves an empty last label and fails, as does "a..b".
    if (!Domain.empty() && Domain.front() == '.') Domain.remove_prefix(1);
    if (Domain.empty() || Domain.size() > 253) return false;
    while (true) {
        // Each pass takes one label up to the next dot; with no dot left, substr takes the rest as
        // the last label.
        const size_t dot = Domain.find('.');
        const std::string_view label = Domain.substr(0, dot);
        if (label.empty() || label.size() > 63 || label.front() == '-' || label.back() == '-')
            return false;
        for (const char c : label)
            if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                  c == '-'))
                return false;
        if (dot == std::string_view::npos) return true;
        Domain.remove_prefix(dot + 1);
    }
}

// What browsers ask of a cookie before they keep it.
void CheckBrowserRules(const TWbCookie& Cookie) {
    // MaxAge is optional; only a present, negative value is refused.
    if (Cookie.MaxAge && *Cookie.MaxAge < 0)
        Refuse(Cookie.Name, "MaxAge is " + std::to_string(*Cookie.MaxAge) +
                                "; it is 0 or more (0 removes the cookie)");
    if (Cookie.SameSite == TWbSameSite::None && !Cookie.Secure)
        Refuse(Cookie.Name, "SameSite None needs Secure");
    const std::string_view name = Cookie.Name;
    if (name.starts_with("__Secure-") && !Cookie.Secure)
        Refuse(Cookie.Name, "a name starting __Secure- needs Secure");
    // Path must equal "/" exactly, so an empty Path fails here too.
    if (name.starts_with("__Host-") &&
        (!Cookie.Secure || !Cookie.Domain.empty() || Cookie.Path != "/"))
        Refuse(Cookie.Name, "a name starting __Host- needs Secure, Path '/' and no Domain");
}

// Unset yields an empty word; WbSetCookieHeader never calls this for Unset, so "SameSite=" is
// never written bare.
const char* SameSiteWord(TWbSameSite SameSite) {
    switch (SameSite) {
        case TWbSameSite::Lax: return "Lax";
        case TWbSameSite::Strict: return "Strict";
        case TWbSameSite::None: return "None";
        case TWbSameSite::Unset: break;
    }
    return "";
}

}  // namespace

// All checks run before any text is built, so the first fault found is the one reported.
std::string WbSetCookieHeader(const TWbCookie& Cookie) {
    if (!WbIsHttpToken(Cookie.Name)) {
        // The refused name is shown with control bytes (below 0x20, and 0x7F) replaced by '?',
        // which keeps the error message printable.
        std::string shown = Cookie.Name;
        for (char& c : shown)
            if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
        throw EWbResponseError("SetCookie: '" + shown +
                               "' is not a cookie name (a token: letters, digits and "
                               "!#$%&'*+-.^_`|~)");
    }
    CheckValue(Cookie);
    CheckPath(Cookie);
    if (!Cookie.Domain.empty() && !IsHostName(Cookie.Domain))
        Refuse(Cookie.Name, "the Domain is not a host name");
    CheckBrowserRules(Cookie);

    // Attributes follow in a fixed order, each only when set: name id, value 42, Path "/", Secure
    // and SameSite Lax give "id=42; Path=/; Secure; SameSite=Lax". Max-Age and Expires may both
    // appear.
    std::string header = Cookie.Name + "=" + Cookie.Value;
    if (!Cookie.Path.empty()) header += "; Path=" + Cookie.Path;
    if (!Cookie.Domain.empty()) header += "; Domain=" + Cookie.Domain;
    if (Cookie.MaxAge) header += "; Max-Age=" + std::to_string(*Cookie.MaxAge);
    if (Cookie.Expires) header += "; Expires=" + WbHttpDate(*Cookie.Expires);
    if (Cookie.Secure) header += "; Secure";
    if (Cookie.HttpOnly) header += "; HttpOnly";
    if (Cookie.SameSite != TWbSameSite::Unset)
        header += std::string("; SameSite=") + SameSiteWord(Cookie.SameSite);
    return header;
}

std::vector<std::pair<std::string, std::string>> WbParseCookieHeader(std::string_view Header) {
    // The size limit is checked on the whole header before any splitting.
    if (Header.size() > kWbMaxCookieHeader)
        throw EWbBadRequest("The Cookie header is " + std::to_string(Header.size()) +
                            " bytes, over the limit of " + std::to_string(kWbMaxCookieHeader));
    std::vector<std::pair<std::string, std::string>> cookies;
    size_t items = 0;
    while (!Header.empty()) {
        // Every ';'-separated item counts toward kWbMaxCookies, including items skipped below for
        // lacking '=' or for a fault.
        if (++items > kWbMaxCookies)
            throw EWbBadRequest("The Cookie header holds over " + std::to_string(kWbMaxCookies) +
                                " cookies, the limit");
        const size_t end = Header.find(';');
        const std::string_view item = Header.substr(0, end);
        // Drops the item and its ';'; for the last item, which has no ';', it drops the whole
        // rest.
        Header.remove_prefix(end == std::string_view::npos ? Header.size() : end + 1);
        const size_t equals = item.find('=');
        if (equals == std::string_view::npos) continue;
        const std::string_view name = Trimmed(item.substr(0, equals));
        // Blanks are trimmed before one pair of quotes is removed, so a quoted x with blanks
        // around it yields x.
        const std::string_view value = Unquoted(Trimmed(item.substr(equals + 1)));
        // Nameless items, and items whose name or value WbFieldValueFault reports on, are skipped
        // rather than failing the request.
        if (name.empty() || HasControl(name) || HasControl(value)) continue;
        // Only the first cookie of a name is kept, with names compared exactly, case included.
        // "a=1; b; a=2" gives just a=1, and b is dropped for having no '='. The scan is linear and
        // bounded by kWbMaxCookies.
        const bool seen = std::any_of(cookies.begin(), cookies.end(),
                                      [name](const auto& cookie) { return cookie.first == name; });
        if (!seen) cookies.emplace_back(name, value);
    }
    return cookies;
}

std::string WbCookieEncode(std::string_view Text) {
    static const char kDigits[] = "0123456789ABCDEF";
    std::string encoded;
    encoded.reserve(Text.size());
    for (const char c : Text) {
        // '%' is escaped even though it is a cookie octet, so WbCookieDecode can tell escapes from
        // plain text: a blank becomes %20 and '%' becomes %25.
        if (IsCookieOctet(c) && c != '%') {
            encoded += c;
            continue;
        }
        const auto byte = static_cast<unsigned char>(c);
        encoded += '%';
        // The high nibble comes first, in upper-case hex: byte 0xE9 gives %E9.
        encoded += kDigits[byte >> 4];
        encoded += kDigits[byte & 15];
    }
    return encoded;
}

std::string WbCookieDecode(std::string_view Value) {
    std::string decoded;
    decoded.reserve(Value.size());
    for (size_t i = 0; i < Value.size(); ++i) {
        // Only a '%' followed by two hex digits is decoded. "%G1", or a '%' with fewer than two
        // bytes after it, is copied as it stands.
        if (Value[i] == '%' && i + 2 < Value.size() && HexValue(Value[i + 1]) >= 0 &&
            HexValue(Value[i + 2]) >= 0) {
            decoded += static_cast<char>(HexValue(Value[i + 1]) * 16 + HexValue(Value[i + 2]));
            // Together with the loop's ++i, this steps past all three bytes of the escape.
            i += 2;
        } else {
            decoded += Value[i];
        }
    }
    return decoded;
}

}  // namespace wb
