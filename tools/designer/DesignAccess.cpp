/*
 * Decides from the header section alone whether the designer's server may serve a request. Refusal
 * checks the Host, then the Origin, then the content type of a POST, then the view key in the path
 * or the access token, and returns the first refusal that applies. ViewPath is one of those checks
 * and also tells the server which file under the view address is wanted.
 */
#include "designer/DesignAccess.h"

#include "http/AccessToken.h"

namespace wbforms_designer {

namespace {

constexpr const char* kTokenHeader = "x-wbforms-token";

// What someone who opened the bare address sees: where to find the right one.
constexpr const char* kAskForTheAddress =
    "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">"
    "<title>wbforms designer</title></head><body>\n"
    "<h1>wbforms designer</h1>\n"
    "<p>Open the address that <code>wbforms design</code> printed when it started, with its "
    "<code>?token=</code>: only that address opens the designer.</p>\n"
    "</body></html>\n";

// Refusals are JSON objects {"error": message}, the same shape the API's own error answers have.
wbhttp::THttpAnswer Refused(int status, const std::string& message) {
    return {status, "application/json", "{\"error\":\"" + message + "\"}", {}};
}

bool IsOneOf(const std::string* value, const std::string& prefix, int port) {
    const std::string suffix = ":" + std::to_string(port);
    return value != nullptr &&
           (*value == prefix + "127.0.0.1" + suffix || *value == prefix + "localhost" + suffix);
}

bool Reads(const wbhttp::THttpRequest& head) {
    return head.Method == "GET" || head.Method == "HEAD";
}

// The page's modules, its style sheet and the palette's bitmaps.
bool IsPublic(const wbhttp::THttpRequest& head) {
    const std::string& path = head.Path;
    if (!Reads(head)) return false;
    if (path.starts_with("/api/"))
        return path.starts_with("/api/palette/") && path.ends_with(".bmp");
    return path.ends_with(".js") || path.ends_with(".css");
}

// A token in the header is judged on its own: when the header is present but wrong, the query is
// not consulted. A query token counts only for GET and HEAD.
bool CarriesToken(const wbhttp::THttpRequest& head, const std::string& token) {
    if (const std::string* given = head.Header(kTokenHeader))
        return wbhttp::SameToken(*given, token);
    if (!Reads(head)) return false;
    const std::optional<std::string> given = head.QueryParameter("token");
    return given && wbhttp::SameToken(*given, token);
}

}  // namespace

// For "/api/view/KEY/images/logo.gif" the key is the text between the prefix and the next slash,
// and the result is "images/logo.gif". A path without that slash, such as "/api/view/KEY", gives
// nothing, and the key is compared through SameToken, as the access token is.
std::optional<std::string> ViewPath(const std::string& Path, const TDesignAccess& Access) {
    const std::string prefix = "/api/view/";
    if (!Path.starts_with(prefix)) return std::nullopt;
    const size_t slash = Path.find('/', prefix.size());
    if (slash == std::string::npos) return std::nullopt;
    const std::string_view key(Path.data() + prefix.size(), slash - prefix.size());
    if (!wbhttp::SameToken(key, Access.ViewKey)) return std::nullopt;
    return Path.substr(slash + 1);
}

std::optional<wbhttp::THttpAnswer> Refusal(const wbhttp::THttpRequest& Head,
                                           const TDesignAccess& Access) {
    // The Host is checked first, so no other rule is judged for a request sent under a foreign
    // name.
    if (!IsOneOf(Head.Header("host"), "", Access.Port))
        return Refused(403, "the designer answers requests to 127.0.0.1 only");
    const std::string* origin = Head.Header("origin");
    // A request without any Origin passes this step. "null" passes only for reads, which is how
    // requests from the sandboxed live page arrive.
    if (origin != nullptr && !IsOneOf(origin, "http://", Access.Port) &&
        !(Reads(Head) && *origin == "null"))
        return Refused(403, "the designer answers its own page only");
    if (Head.Method == "POST") {
        const std::string* type = Head.Header("content-type");
        if (type == nullptr || !type->starts_with("application/json"))
            return Refused(415, "changes are sent as application/json");
    }
    // A view path with the right key needs no token but may only read. It is decided before the
    // token test, so a POST to it is refused with 405 even when it carries the token.
    if (ViewPath(Head.Path, Access)) {
        if (!Reads(Head)) return Refused(405, "the view address is read only");
        return std::nullopt;
    }
    if (IsPublic(Head) || CarriesToken(Head, Access.Token)) return std::nullopt;
    // A bare visit to the designer's page without the token gets a readable HTML explanation
    // instead of the JSON refusal.
    if (Reads(Head) && (Head.Path == "/" || Head.Path == "/designer.html"))
        return wbhttp::THttpAnswer{403, "text/html; charset=utf-8", kAskForTheAddress, {}};
    return Refused(403,
                   "the designer answers requests that carry its access token: open the "
                   "address wbforms design printed");
}

}  // namespace wbforms_designer
