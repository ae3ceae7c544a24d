#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace wbhttp {

// What a request may hold. A request over a limit is refused before more of it is kept: the
// reader never holds more than the header section's limit plus the body's limit (plus what one
// read brings beyond them).
struct THttpLimits {
    // The request line: method, target and version.
    size_t MaxRequestLine = 8 * 1024;
    // The whole header section, request line included.
    size_t MaxHeaderBytes = 32 * 1024;
    size_t MaxHeaders = 100;
    // A body comes with a Content-Length of at most this; chunked bodies are refused.
    size_t MaxBody = 4 * 1024 * 1024;
};

struct THttpRequest {
    std::string Method;
    // As sent: the path and the query.
    std::string Target;
    // The path, percent-decoded; it never holds a NUL or another control character.
    std::string Path;
    // The query as sent, without the '?'.
    std::string Query;
    int MinorVersion = 1;
    // In the order sent, names in lower case, values without the blanks around them.
    std::vector<std::pair<std::string, std::string>> Headers;
    std::string Body;

    // The value of the header named Name (in lower case), or nullptr.
    const std::string* Header(std::string_view Name) const;
    // The first parameter of the query named Name, percent-decoded ('+' is a blank), or nothing.
    std::optional<std::string> QueryParameter(std::string_view Name) const;
    // Whether the client keeps the connection for another request.
    bool KeepAlive() const;
};

// Reads HTTP/1.1 requests from the bytes of a connection as they come, in pieces of any size.
// It parses only: no socket, no clock (the server keeps the time).
//
// It takes request lines of the form "METHOD /path?query HTTP/1.x", header lines
// "Name: value", and bodies announced by Content-Length. It refuses, with the status to answer
// and a message naming the fault or the limit: a line over its limit (414), a header section
// over its limits (431), a body over its limit (413), a body in a transfer coding such as
// chunked (411: send it with a length), an expectation other than 100-continue (417), another
// version than 1.0 and 1.1 (505), and everything a lenient reader would have to guess at (400):
// a line end without CR or a CR without line end, folded header lines, NUL and other control
// characters, a malformed or repeated Content-Length, a repeated Host, an HTTP/1.1 request
// without Host, a target that is not a path, a percent sign not followed by two hexadecimal
// digits. Blank lines before a request line are skipped, as clients that end a body with one
// need.
class THttpRequestReader {
public:
    enum class TState {
        Incomplete,  // the header section is not complete yet
        Body,        // the header section is read (Request() holds it), the body is coming
        Complete,    // Request() is the whole request
        Refused,     // RefusalStatus() and RefusalMessage() say why; nothing more is read
    };

    explicit THttpRequestReader(const THttpLimits& Limits = {});

    // Takes the next bytes of the connection and gives the state of the request. Bytes beyond
    // a complete request are kept for the next one.
    TState Feed(std::string_view Bytes);
    TState State() const { return FState; }
    // Whether any byte of the request came (blank lines before it do not count).
    bool Started() const { return !FBuffer.empty(); }
    // The header section is read, the body is still to come, and the client waits to be told
    // to send it (Expect: 100-continue).
    bool WantsContinue() const;

    const THttpRequest& Request() const { return FRequest; }
    int RefusalStatus() const { return FRefusalStatus; }
    const std::string& RefusalMessage() const { return FRefusalMessage; }

    // Starts on the next request of the connection with the bytes that came after the complete
    // one; gives its state.
    TState Next();

private:
    TState Parse();
    bool FindHeadEnd();
    TState Refuse(int Status, std::string Message);

    THttpLimits FLimits;
    std::string FBuffer;
    TState FState = TState::Incomplete;
    THttpRequest FRequest;
    size_t FScanned = 0;  // how far the search for the end of the header section went
    bool FLineEnded = false;  // the request line's end was seen
    size_t FHeadEnd = 0;  // where the body begins
    size_t FBodyLength = 0;
    int FRefusalStatus = 0;
    std::string FRefusalMessage;
};

}  // namespace wbhttp
