/*
 * Reads HTTP/1.1 and HTTP/1.0 requests from bytes that may arrive in any pieces, as a state
 * machine. The reader stays Incomplete until the head's blank line is found, then Body until
 * Content-Length bytes have followed, then Complete; it becomes Refused, with a status and a
 * message, at the first rule broken. Feed appends bytes and parses them. Next drops the finished
 * request's bytes and parses what remains, so pipelined requests come out one at a time. The free
 * helpers throw ERefused, and Parse turns that into the refused state.
 */
#include "http/HttpRequestReader.h"

#include <algorithm>
#include <charconv>
#include <stdexcept>

namespace wbhttp {

namespace {

// A request the reader refuses: the status to answer and why.
struct ERefused {
    int Status;
    std::string Message;
};

// The characters of a method or a header name.
bool IsTokenChar(unsigned char c) {
    if (c >= '0' && c <= '9') return true;
    // Setting bit 0x20 folds upper-case ASCII letters into lower case, so one range test serves
    // both.
    if ((c | 0x20) >= 'a' && (c | 0x20) <= 'z') return true;
    return std::string_view("!#$%&'*+-.^_`|~").find(static_cast<char>(c)) != std::string_view::npos;
}

bool IsToken(std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
        return IsTokenChar(static_cast<unsigned char>(c));
    });
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool IsControl(unsigned char c) { return c < 0x20 || c == 0x7F; }

std::string Lower(std::string_view text) {
    std::string lower(text);
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return lower;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if ((c | 0x20) >= 'a' && (c | 0x20) <= 'f') return (c | 0x20) - 'a' + 10;
    return -1;
}

// %XX becomes the byte XX; Strict refuses a '%' without two hexadecimal digits, which a lenient
// reading keeps as it is.
std::optional<std::string> PercentDecode(std::string_view text, bool plusIsBlank, bool strict) {
    std::string decoded;
    decoded.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // A '%' counts as an escape only with two hex digits after it. Too close to the end of the
        // text, or followed by a bad digit, it is no escape.
        const int high = c == '%' && i + 2 < text.size() ? HexDigit(text[i + 1]) : -1;
        const int low = high >= 0 ? HexDigit(text[i + 2]) : -1;
        if (c == '%' && low >= 0) {
            decoded += static_cast<char>(high * 16 + low);
            i += 2;
        } else if (c == '%' && strict) {
            return std::nullopt;
        } else {
            // In queries '+' stands for a blank; in paths it stays '+'.
            decoded += plusIsBlank && c == '+' ? ' ' : c;
        }
    }
    return decoded;
}

std::string_view Trim(std::string_view text) {
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    return text;
}

void ParseTarget(std::string_view target, THttpRequest& request) {
    // Only targets that start with '/' are taken: an absolute URL or "*" is refused.
    if (target.empty() || target.front() != '/')
        throw ERefused{400, "the request's target is not a path"};
    // The raw target must be visible ASCII: a blank, a control byte or any byte from 0x7F up is
    // refused before decoding.
    for (const char c : target)
        if (static_cast<unsigned char>(c) <= 0x20 || static_cast<unsigned char>(c) >= 0x7F)
            throw ERefused{400, "the request's target holds a blank, a control character or a "
                                "byte beyond ASCII"};
    request.Target = target;
    const size_t question = target.find('?');
    // The query is kept raw, still percent-encoded, for QueryParameter to decode item by item.
    if (question != std::string_view::npos) request.Query = target.substr(question + 1);
    const auto path = PercentDecode(target.substr(0, question), false, true);
    if (!path)
        throw ERefused{400, "the path holds a '%' that is not followed by two hexadecimal digits"};
    // This check runs after decoding, so an encoded %00 or %0A in the path is refused as well.
    if (std::any_of(path->begin(), path->end(),
                    [](char c) { return IsControl(static_cast<unsigned char>(c)); }))
        throw ERefused{400, "the path holds a NUL or another control character"};
    request.Path = *path;
}

void ParseRequestLine(std::string_view line, THttpRequest& request) {
    // The target lies between the first and the last blank: "GET /a HTTP/1.1" gives the method
    // GET, the target /a and the version HTTP/1.1. With a single blank, first equals last.
    const size_t first = line.find(' ');
    const size_t last = line.rfind(' ');
    if (first == std::string_view::npos || first == last)
        throw ERefused{400, "the request line is not METHOD TARGET HTTP/1.1"};
    const std::string_view method = line.substr(0, first);
    const std::string_view version = line.substr(last + 1);
    if (!IsToken(method)) throw ERefused{400, "the request's method is not a name"};
    request.Method = method;
    if (version == "HTTP/1.1")
        request.MinorVersion = 1;
    else if (version == "HTTP/1.0")
        request.MinorVersion = 0;
    else if (version.size() == 8 && version.starts_with("HTTP/") && IsDigit(version[5]) &&
             version[6] == '.' && IsDigit(version[7]))
        throw ERefused{505, "the server speaks HTTP/1.1 and HTTP/1.0 only"};
    else
        throw ERefused{400, "the request line is not METHOD TARGET HTTP/1.1"};
    ParseTarget(line.substr(first + 1, last - first - 1), request);
}

void ParseHeaderLine(std::string_view line, THttpRequest& request, const THttpLimits& limits) {
    // A line that starts with a blank or a tab would continue the header before it; such folding
    // is refused rather than joined.
    if (!line.empty() && (line.front() == ' ' || line.front() == '\t'))
        throw ERefused{400, "a header line continues the one before it (obsolete line folding)"};
    const size_t colon = line.find(':');
    const std::string_view name = line.substr(0, colon);
    if (colon == std::string_view::npos || !IsToken(name))
        throw ERefused{400, "a header line is not Name: value"};
    const std::string_view value = Trim(line.substr(colon + 1));
    for (const char c : value)
        if (c != '\t' && IsControl(static_cast<unsigned char>(c)))
            throw ERefused{400, "the header " + std::string(name) +
                                    " holds a NUL or another control character"};
    // The count is checked before adding, so exactly MaxHeaders lines are accepted and one more
    // gives 431.
    if (request.Headers.size() == limits.MaxHeaders)
        throw ERefused{431, "the request has more than " + std::to_string(limits.MaxHeaders) +
                                " header lines"};
    // Names are stored in lower case, and values keep their case. Repeated headers are all kept,
    // in order.
    request.Headers.emplace_back(Lower(name), value);
}

// The body's length, from the one Content-Length (repeated only with the same value).
size_t BodyLength(const THttpRequest& request, const THttpLimits& limits) {
    std::optional<std::string_view> length;
    for (const auto& [name, value] : request.Headers) {
        // Every Content-Length line is checked. Repeats must be textually equal, so "5" and "05"
        // count as two different lengths.
        if (name != "content-length") continue;
        if (value.empty() || value.find_first_not_of("0123456789") != std::string::npos)
            throw ERefused{400, "the Content-Length is not a number of bytes"};
        if (length && *length != value)
            throw ERefused{400, "the request has two Content-Lengths"};
        length = value;
    }
    if (!length) return 0;
    // Leading zeros are dropped first: "000" leaves no digits and a length of 0. A number too big
    // for size_t makes from_chars fail and gives 413, just as one over MaxBody does.
    const std::string_view digits = length->substr(std::min(length->find_first_not_of('0'),
                                                            length->size()));
    size_t bytes = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), bytes);
    if ((!digits.empty() && error != std::errc()) || bytes > limits.MaxBody)
        throw ERefused{413, "the body is " + std::string(*length) +
                                " bytes long: the server takes at most " +
                                std::to_string(limits.MaxBody)};
    return bytes;
}

// What the body's length and the connection depend on.
size_t CheckHeaders(const THttpRequest& request, const THttpLimits& limits) {
    const auto hosts = std::count_if(request.Headers.begin(), request.Headers.end(),
                                     [](const auto& header) { return header.first == "host"; });
    if (hosts > 1) throw ERefused{400, "the request names its Host twice"};
    // Host may appear at most once, and an HTTP/1.1 request must name it exactly once.
    if (hosts == 0 && request.MinorVersion == 1)
        throw ERefused{400, "an HTTP/1.1 request names its Host"};
    // Any Transfer-Encoding is refused, so a body's length comes only from Content-Length, or is
    // zero.
    if (request.Header("transfer-encoding") != nullptr)
        throw ERefused{411, "the server takes a body with a Content-Length only, not in a "
                            "transfer coding such as chunked"};
    // Only 100-continue passes, compared without regard to case; WantsContinue later relies on
    // this.
    if (const std::string* expect = request.Header("expect");
        expect != nullptr && Lower(*expect) != "100-continue")
        throw ERefused{417, "the server knows no expectation but 100-continue"};
    return BodyLength(request, limits);
}

// The header section without its final blank line: lines that end in CR LF.
void ParseHead(std::string_view head, THttpRequest& request, const THttpLimits& limits) {
    // The head holds no final CR LF. The request line runs to the first CR LF, or to the end when
    // there are no header lines, in which case the loop is skipped.
    const size_t firstEnd = head.find("\r\n");
    ParseRequestLine(head.substr(0, firstEnd), request);
    for (size_t start = firstEnd; start != std::string_view::npos;) {
        start += 2;
        // The last header line has no CR LF after it, so end is npos and that line runs to the end
        // of the head; start then becomes npos and stops the loop.
        const size_t end = head.find("\r\n", start);
        ParseHeaderLine(head.substr(start, end - start), request, limits);
        start = end;
    }
}

}  // namespace

// Name must be given in lower case, as the headers are stored; of repeated headers, the first is
// returned.
const std::string* THttpRequest::Header(std::string_view Name) const {
    for (const auto& [name, value] : Headers)
        if (name == Name) return &value;
    return nullptr;
}

std::optional<std::string> THttpRequest::QueryParameter(std::string_view Name) const {
    std::string_view rest = Query;
    while (!rest.empty()) {
        const size_t amp = rest.find('&');
        const std::string_view item = rest.substr(0, amp);
        rest = amp == std::string_view::npos ? std::string_view() : rest.substr(amp + 1);
        const size_t equals = item.find('=');
        // The item's name is decoded leniently, with '+' as a blank, so a%20b and a+b both match
        // "a b". The first matching item wins, and a name with no '=' gives an empty string.
        if (PercentDecode(item.substr(0, equals), true, false) != std::string(Name)) continue;
        return equals == std::string_view::npos
                   ? std::string()
                   : *PercentDecode(item.substr(equals + 1), true, false);
    }
    return std::nullopt;
}

bool THttpRequest::KeepAlive() const {
    const std::string* connection = Header("connection");
    const std::string options = connection != nullptr ? Lower(*connection) : "";
    const auto names = [&](std::string_view option) {
        std::string_view rest = options;
        while (!rest.empty()) {
            const size_t comma = rest.find(',');
            if (Trim(rest.substr(0, comma)) == option) return true;
            rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
        }
        return false;
    };
    // Connection is read as a comma list, lower-cased and trimmed: "Keep-Alive, Upgrade" names
    // keep-alive.
    return MinorVersion == 1 ? !names("close") : names("keep-alive");
}

THttpRequestReader::THttpRequestReader(const THttpLimits& Limits) : FLimits(Limits) {}

THttpRequestReader::TState THttpRequestReader::Feed(std::string_view Bytes) {
    // Once refused, the reader ignores every further byte and stays refused.
    if (FState == TState::Refused) return FState;
    FBuffer.append(Bytes);
    // While a complete request waits for Next, new bytes are only stored, since they belong to the
    // next request.
    return FState == TState::Complete ? FState : Parse();
}

bool THttpRequestReader::WantsContinue() const {
    // This is true only while waiting for the body, because CheckHeaders has already refused any
    // expectation other than 100-continue. An HTTP/1.0 request never gets it.
    const std::string* expect = FState == TState::Body ? FRequest.Header("expect") : nullptr;
    return expect != nullptr && FRequest.MinorVersion == 1;
}

THttpRequestReader::TState THttpRequestReader::Next() {
    if (FState != TState::Complete) return FState;
    // Drops exactly the finished request's head and body. Any bytes after them start the next
    // request and are parsed at once.
    FBuffer.erase(0, FHeadEnd + FBodyLength);
    FRequest = THttpRequest();
    FState = TState::Incomplete;
    FScanned = FHeadEnd = FBodyLength = 0;
    FLineEnded = false;
    return Parse();
}

THttpRequestReader::TState THttpRequestReader::Parse() {
    try {
        if (FState == TState::Incomplete) {
            if (!FindHeadEnd()) return FState;
            // FHeadEnd lies one past the blank line, so taking 4 off leaves out the final CR LF CR
            // LF.
            ParseHead(std::string_view(FBuffer).substr(0, FHeadEnd - 4), FRequest, FLimits);
            FBodyLength = CheckHeaders(FRequest, FLimits);
            FState = TState::Body;
        }
        // Waits until the whole body is buffered; bytes beyond it stay in the buffer for Next.
        if (FBuffer.size() - FHeadEnd < FBodyLength) return FState;
        FRequest.Body = FBuffer.substr(FHeadEnd, FBodyLength);
        return FState = TState::Complete;
    } catch (const ERefused& refused) {
        return Refuse(refused.Status, refused.Message);
    }
}

// Looks at each byte once, however the bytes come: line ends, the request line's length and
// the header section's size are checked as they arrive, so that a request over a limit is
// refused before the rest of it is kept. Blank lines before the request line are dropped.
bool THttpRequestReader::FindHeadEnd() {
    // At the start of a request, CR LF pairs before it are dropped. A lone CR may begin another
    // such pair, so scanning waits for more bytes.
    if (FScanned == 0) {
        size_t blank = 0;
        while (FBuffer.compare(blank, 2, "\r\n") == 0) blank += 2;
        FBuffer.erase(0, blank);
        if (FBuffer == "\r") return false;
    }
    for (; FScanned < FBuffer.size(); ++FScanned) {
        const size_t i = FScanned;
        // Each byte is checked as it arrives, so a head over the limit is refused without keeping
        // the rest: with a limit of 8192, the byte at index 8192 gives 431.
        if (i >= FLimits.MaxHeaderBytes)
            throw ERefused{431, "the header section is longer than " +
                                    std::to_string(FLimits.MaxHeaderBytes) + " bytes"};
        const char c = FBuffer[i];
        // Every CR must be followed by an LF and every LF preceded by a CR; a bare one is refused.
        if (i > 0 && FBuffer[i - 1] == '\r' && c != '\n')
            throw ERefused{400, "a CR in the header section does not end a line"};
        if (c == '\n' && (i == 0 || FBuffer[i - 1] != '\r'))
            throw ERefused{400, "a line of the header section ends without CR"};
        if (c == '\n') FLineEnded = true;
        // Until the first LF only the request line is being read, so its length limit applies to
        // those bytes alone.
        if (!FLineEnded && i >= FLimits.MaxRequestLine)
            throw ERefused{414, "the request line is longer than " +
                                    std::to_string(FLimits.MaxRequestLine) + " bytes"};
        // The head ends at the LF that completes CR LF CR LF. FScanned moves past it as well, so
        // the scan's place and FHeadEnd agree.
        if (c == '\n' && i >= 3 && FBuffer.compare(i - 3, 4, "\r\n\r\n") == 0) {
            FHeadEnd = ++FScanned;
            return true;
        }
    }
    return false;
}

THttpRequestReader::TState THttpRequestReader::Refuse(int Status, std::string Message) {
    FRefusalStatus = Status;
    FRefusalMessage = std::move(Message);
    // The buffered bytes are dropped along with the request.
    FBuffer.clear();
    return FState = TState::Refused;
}

}  // namespace wbhttp
