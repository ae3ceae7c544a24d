/*
 * Translates between the development server's HTTP types and the CGI interface. CgiRequest builds
 * the CGI variables once into a map, which is captured by a lookup closure. It also builds a
 * reader that hands out the request body in successive slices; the reader refers to the request's
 * body, so the request must outlive it. HttpAnswer splits a CGI program's output into head lines
 * and body, then maps the Status, Content-Type and Location lines onto an HTTP answer.
 */
#include "serve/CgiExchange.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <optional>

namespace wbforms_serve {

namespace {

// "accept-language" as CGI names it: HTTP_ACCEPT_LANGUAGE.
std::string HeaderVariable(const std::string& Name) {
    // "accept-language" gives "HTTP_ACCEPT_LANGUAGE". Only ASCII lower-case letters are
    // upper-cased, and every other byte but '-' is kept as it is.
    std::string variable = "HTTP_";
    for (const char c : Name)
        variable += c == '-' ? '_' : static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    return variable;
}

std::map<std::string, std::string> Variables(const wbhttp::THttpRequest& Request,
                                             const TCgiScript& Script) {
    std::map<std::string, std::string> variables = {
        {"GATEWAY_INTERFACE", "CGI/1.1"},
        {"SERVER_SOFTWARE", "wbforms-serve"},
        {"SERVER_PROTOCOL", "HTTP/1." + std::to_string(Request.MinorVersion)},
        {"SERVER_NAME", Script.ServerName},
        {"SERVER_PORT", std::to_string(Script.ServerPort)},
        {"REMOTE_ADDR", "127.0.0.1"},
        {"REQUEST_METHOD", Request.Method},
        {"REQUEST_URI", Request.Target},
        {"QUERY_STRING", Request.Query},
        {"SCRIPT_NAME", Script.Name},
        {"SCRIPT_FILENAME", Script.FileName},
        {"DOCUMENT_ROOT", Script.Root},
        {"PATH_INFO", ""},
    };
    // Header names are matched in lower case. content-type becomes CONTENT_TYPE without the HTTP_
    // prefix. The content-length header is dropped, so CONTENT_LENGTH can only come from the body
    // actually held.
    for (const auto& [name, value] : Request.Headers) {
        if (name == "content-type") variables["CONTENT_TYPE"] = value;
        else if (name != "content-length") variables[HeaderVariable(name)] = value;
    }
    // A POST with an empty body still gets CONTENT_LENGTH "0"; a GET without a body gets no
    // CONTENT_LENGTH at all.
    if (!Request.Body.empty() || Request.Method == "POST")
        variables["CONTENT_LENGTH"] = std::to_string(Request.Body.size());
    return variables;
}

// Header lines "Name: value" up to the first empty line, which may end in CR LF or LF.
bool SplitHead(const std::string& Output, std::vector<std::pair<std::string, std::string>>& Lines,
               size_t& BodyStart) {
    size_t at = 0;
    while (at < Output.size()) {
        const size_t end = Output.find('\n', at);
        // Output that ends before the empty line has no head.
        if (end == std::string::npos) return false;
        std::string line = Output.substr(at, end - at);
        if (line.ends_with('\r')) line.pop_back();
        at = end + 1;
        if (line.empty()) {
            BodyStart = at;
            return true;
        }
        const size_t colon = line.find(':');
        // One line without a colon, or starting with one, fails the whole head.
        if (colon == std::string::npos || colon == 0) return false;
        // Blanks and tabs after the colon are skipped: "Status:  404 Not Found" gives "404 Not
        // Found".
        const size_t value = line.find_first_not_of(" \t", colon + 1);
        Lines.emplace_back(line.substr(0, colon), value == std::string::npos ? "" : line.substr(value));
    }
    return false;
}

// Header names compare without regard to case, so "content-type" matches "Content-Type".
bool SameName(const std::string& A, const char* B) { return strcasecmp(A.c_str(), B) == 0; }

}  // namespace

wb::TWbCGIRequest CgiRequest(const wbhttp::THttpRequest& Request, const TCgiScript& Script) {
    wb::TWbCGIRequest cgi;
    // An unset name gives nullopt, which is distinct from a variable set to empty, such as
    // PATH_INFO.
    cgi.Variable = [variables = Variables(Request, Script)](
                       const std::string& Name) -> std::optional<std::string> {
        const auto found = variables.find(Name);
        if (found == variables.end()) return std::nullopt;
        return found->second;
    };
    // The offset lives in a shared_ptr, so copies of the reader share one position. For a 10-byte
    // body read with Size 4, successive calls return 4, 4, 2, then 0 at the end.
    cgi.ReadBody = [&Body = Request.Body, offset = std::make_shared<size_t>(0)](
                       char* Buffer, size_t Size) -> ssize_t {
        const size_t count = Body.copy(Buffer, Size, *offset);
        *offset += count;
        return static_cast<ssize_t>(count);
    };
    return cgi;
}

wbhttp::THttpAnswer HttpAnswer(const std::string& Output) {
    std::vector<std::pair<std::string, std::string>> lines;
    size_t bodyStart = 0;
    if (!SplitHead(Output, lines, bodyStart))
        return {500, "text/plain; charset=utf-8", "The form's answer has no CGI head.\n"};
    wbhttp::THttpAnswer answer;
    bool statusGiven = false, location = false;
    for (auto& [name, value] : lines) {
        if (SameName(name, "Status")) {
            // atoi reads the leading digits, so "404 Not Found" gives 404 and the reason phrase is
            // dropped. Text that is no number gives 0, which the range check below refuses.
            answer.Status = std::atoi(value.c_str());
            statusGiven = true;
        } else if (SameName(name, "Content-Type")) {
            answer.ContentType = value;
        } else {
            // Location is still passed along as a header; it only decides the 302.
            location = location || SameName(name, "Location");
            answer.Headers.emplace_back(std::move(name), std::move(value));
        }
    }
    // An explicit Status wins over the redirect.
    if (!statusGiven && location) answer.Status = 302;
    if (answer.Status < 100 || answer.Status > 599)
        return {500, "text/plain; charset=utf-8", "The form's answer has no valid status.\n"};
    answer.Body = Output.substr(bodyStart);
    return answer;
}

}  // namespace wbforms_serve
