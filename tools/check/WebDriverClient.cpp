/*
 * Sends each WebDriver command as one HTTP/1.1 request over a fresh loopback connection, reads the
 * answer until the driver closes the connection, and returns the "value" member of its JSON body.
 * Post and Delete both go through Exchange, which sends Connection: close so that the end of the
 * stream marks the end of the answer. ParseAnswer splits off the header section and undoes chunked
 * transfer coding when the headers name it. A failure at any step, from a broken chunk to a
 * non-200 status, surfaces as wb::Exception.
 */
#include "check/WebDriverClient.h"

#include <cctype>
#include <charconv>

#include "check/LoopbackConnection.h"
#include "wbforms/host/Exception.h"

namespace wbcheck {

using nlohmann::json;

namespace {

std::string Lower(std::string Text) {
    for (char& c : Text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return Text;
}

// The body of a chunked answer.
std::string Unchunked(const std::string& Body) {
    std::string out;
    // Each chunk is a hexadecimal size line, CRLF, that many bytes and CRLF, and a size of 0 ends
    // the body with any trailer ignored. For example "5\r\nhello\r\n0\r\n\r\n" gives "hello": at 0
    // the size is 5, and at moves to 1 + 2 + 5 + 2 = 10, where the size line "0" ends it.
    for (size_t at = 0;;) {
        const size_t end = Body.find("\r\n", at);
        size_t size = 0;
        if (end == std::string::npos ||
            std::from_chars(Body.data() + at, Body.data() + end, size, 16).ptr != Body.data() + end)
            throw wb::Exception("the driver sent a broken answer");
        if (size == 0) return out;
        // A size that runs past the received bytes means the answer stopped inside a chunk.
        if (end + 2 + size > Body.size()) throw wb::Exception("the driver sent a broken answer");
        out += Body.substr(end + 2, size);
        at = end + 2 + size + 2;
    }
}

struct TAnswer {
    int Status = 0;
    std::string Body;
};

// The answer as the driver sent it, up to the end of the connection.
TAnswer ParseAnswer(const std::string& Bytes) {
    // Only the status code is taken from the status line: atoi reads the digits after the first
    // space, so "HTTP/1.1 404 Not Found" gives 404.
    const size_t head = Bytes.find("\r\n\r\n");
    if (head == std::string::npos || Bytes.compare(0, 5, "HTTP/") != 0)
        throw wb::Exception("the driver sent no HTTP answer");
    TAnswer answer;
    answer.Status = std::atoi(Bytes.c_str() + Bytes.find(' ') + 1);
    answer.Body = Bytes.substr(head + 4);
    // The headers are lowered before the search so that any capitalisation of Transfer-Encoding
    // matches; the match still needs exactly one space after the colon.
    const std::string headers = Lower(Bytes.substr(0, head));
    if (headers.find("transfer-encoding: chunked") != std::string::npos)
        answer.Body = Unchunked(answer.Body);
    return answer;
}

}  // namespace

json TWebDriverClient::Post(const std::string& Path, const json& Body,
                            TClock::time_point Deadline) const {
    return Exchange("POST", Path, Body.dump(), Deadline);
}

json TWebDriverClient::Delete(const std::string& Path, TClock::time_point Deadline) const {
    return Exchange("DELETE", Path, "", Deadline);
}

json TWebDriverClient::Exchange(const std::string& Method, const std::string& Path,
                                const std::string& Body, TClock::time_point Deadline) const {
    TLoopbackConnection connection(FPort, Deadline);
    connection.Send(Method + " " + Path + " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(FPort) +
                        "\r\nContent-Type: application/json; charset=utf-8\r\nContent-Length: " +
                        std::to_string(Body.size()) + "\r\nConnection: close\r\n\r\n" + Body,
                    Deadline);
    std::string bytes;
    // Reads in pieces of 64 KiB and checks the size after each one, so at most one piece beyond
    // kMaxAnswer is held before the refusal.
    for (std::string more; !(more = connection.Receive(1 << 16, Deadline)).empty();) {
        bytes += more;
        if (bytes.size() > kMaxAnswer) throw wb::Exception("the driver's answer is too large");
    }
    const TAnswer answer = ParseAnswer(bytes);
    json value;
    // A body that is not JSON, or JSON without "value", is reported with the status, so the
    // message shows whether the driver failed or answered in another shape.
    try {
        value = json::parse(answer.Body).at("value");
    } catch (const json::exception&) {
        throw wb::Exception("the driver answered " + std::to_string(answer.Status) +
                            " without a value");
    }
    // WebDriver errors carry an object value with "message"; that text is used when present,
    // otherwise the whole value as JSON text.
    if (answer.Status != 200)
        throw wb::Exception(Path + " failed: " +
                            (value.is_object() ? value.value("message", value.dump()) : value.dump()));
    return value;
}

}  // namespace wbcheck
