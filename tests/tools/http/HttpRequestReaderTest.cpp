/*
 * Tests how THttpRequestReader turns bytes into requests. Feed takes bytes in any split and
 * returns a state: Incomplete, Body, Complete or Refused. Request gives the parsed head and body,
 * Next moves on to bytes kept after a complete request, and RefusalStatus and RefusalMessage
 * report a refusal. FeedInPieces cuts one input into equal pieces so the same input can be tried
 * whole and byte by byte. The cases check that the result does not depend on the split, that a
 * refusal carries an HTTP status and stays final, and the body, 100-continue and keep-alive rules.
 */
#include "http/HttpRequestReader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace wbhttp {
namespace {

using TState = THttpRequestReader::TState;

// Feeds Bytes in pieces of Piece bytes and gives the reader's last state.
TState FeedInPieces(THttpRequestReader& reader, const std::string& bytes, size_t piece) {
    // Starting from the reader's current state means an empty input gives that state back
    // unchanged.
    TState state = reader.State();
    // Feeding stops at Refused because a refused reader answers Refused to anything more. substr
    // clamps the last piece, so 10 bytes in pieces of 7 go as 7 and then 3.
    for (size_t at = 0; at < bytes.size() && state != TState::Refused; at += piece)
        state = reader.Feed(std::string_view(bytes).substr(at, piece));
    return state;
}

// However the bytes come, the same request comes out, and the one after it too.
TEST(HttpRequestReader, ReadsRequestsInPiecesOfAnySize) {
    // The leading blank line is skipped before the request line. "Content-Type:" has no blank
    // after the colon and two after the value, and X-Empty has no value at all. "000010" is read
    // as 10, and the body is exactly 10 bytes, two of them not text, which must pass through
    // untouched.
    const std::string first =
        "\r\nPOST /api/picture/My%20Text.png?version=3&token=a%2Bb+c HTTP/1.1\r\n"
        "Host: 127.0.0.1:8400\r\n"
        "Content-Type:application/json  \r\n"
        "X-Empty:\r\n"
        "Content-Length: 000010\r\n"
        "\r\n"
        "{\"a\":\"\xE9\xFF\"}";
    // An HTTP/1.0 request needs no Host line, unlike the HTTP/1.1 "no Host" case, which is
    // refused.
    const std::string second = "GET / HTTP/1.0\r\n\r\n";
    // Sizes 1, 2 and 7 cut CRLF pairs, header names and the body at different places.
    for (const size_t piece : {first.size() + second.size(), size_t{1}, size_t{2}, size_t{7}}) {
        SCOPED_TRACE("pieces of " + std::to_string(piece));
        THttpRequestReader reader;
        // Complete comes although the second request's bytes are already in; the reader stops
        // after the first.
        ASSERT_EQ(FeedInPieces(reader, first + second, piece), TState::Complete);
        const THttpRequest& request = reader.Request();
        EXPECT_EQ(request.Method, "POST");
        // Target stays raw, Path is percent-decoded, Query stays encoded, and QueryParameter
        // decodes "%2B" to "+" and "+" to a blank.
        EXPECT_EQ(request.Target, "/api/picture/My%20Text.png?version=3&token=a%2Bb+c");
        EXPECT_EQ(request.Path, "/api/picture/My Text.png");
        EXPECT_EQ(request.Query, "version=3&token=a%2Bb+c");
        EXPECT_EQ(request.QueryParameter("token"), "a+b c");
        EXPECT_EQ(request.QueryParameter("version"), "3");
        EXPECT_EQ(request.QueryParameter("other"), std::nullopt);
        // Names are lowercased and kept in order, values lose their surrounding blanks, and
        // Content-Length keeps its raw text.
        EXPECT_EQ(request.Headers,
                  (std::vector<std::pair<std::string, std::string>>{
                      {"host", "127.0.0.1:8400"},
                      {"content-type", "application/json"},
                      {"x-empty", ""},
                      {"content-length", "000010"}}));
        EXPECT_EQ(request.Body, "{\"a\":\"\xE9\xFF\"}");
        // An HTTP/1.1 request without a Connection header keeps the connection.
        EXPECT_TRUE(request.KeepAlive());

        // Next parses the second request from the bytes already kept, with no further Feed.
        ASSERT_EQ(reader.Next(), TState::Complete);
        EXPECT_EQ(reader.Request().Method, "GET");
        EXPECT_EQ(reader.Request().MinorVersion, 0);
        EXPECT_EQ(reader.Request().Body, "");
        // Once nothing is left over, Next waits for more input and the reader counts as not
        // started.
        EXPECT_EQ(reader.Next(), TState::Incomplete);
        EXPECT_FALSE(reader.Started());
    }
}

// Whatever a lenient reader would have to guess at, and whatever is over a limit, is refused
// with the status to answer, before more of it is kept.
TEST(HttpRequestReader, RefusesWhatItWouldHaveToGuessAtAndWhatIsOverItsLimits) {
    // Small limits let each over-limit case be written in a few bytes.
    const THttpLimits limits{.MaxRequestLine = 64, .MaxHeaderBytes = 256, .MaxHeaders = 4,
                             .MaxBody = 16};
    const std::string host = "Host: h\r\n";
    // message is only a part that RefusalMessage must contain, so the wording around it may
    // change.
    const struct {
        const char* name;
        std::string bytes;
        int status;
        const char* message;
    } cases[] = {
        {"a chunked body", "POST / HTTP/1.1\r\n" + host + "Transfer-Encoding: chunked\r\n\r\n",
         411, "Content-Length only"},
        {"a body over the limit, before it comes",
         "POST / HTTP/1.1\r\n" + host + "Content-Length: 17\r\n\r\n", 413,
         "the body is 17 bytes long: the server takes at most 16"},
        {"a length beyond any number",
         "POST / HTTP/1.1\r\n" + host + "Content-Length: 99999999999999999999999\r\n\r\n", 413,
         "at most 16"},
        {"two lengths",
         "POST / HTTP/1.1\r\n" + host + "Content-Length: 1\r\nContent-Length: 2\r\n\r\n", 400,
         "two Content-Lengths"},
        {"a signed length", "POST / HTTP/1.1\r\n" + host + "Content-Length: +1\r\n\r\n", 400,
         "not a number"},
        {"a list of lengths", "POST / HTTP/1.1\r\n" + host + "Content-Length: 1, 1\r\n\r\n", 400,
         "not a number"},
        {"a line end without CR", "GET / HTTP/1.1\n", 400, "without CR"},
        {"a CR without line end", "GET / HTTP/1.1\r" + host, 400, "does not end a line"},
        {"a folded header line", "GET / HTTP/1.1\r\n" + host + "X-A: 1\r\n 2\r\n\r\n", 400,
         "obsolete line folding"},
        {"a NUL in a header",
         "GET / HTTP/1.1\r\n" + host + "X-A: a" + std::string(1, '\0') + "b\r\n\r\n", 400,
         "X-A holds a NUL"},
        {"a blank before the colon", "GET / HTTP/1.1\r\nHost : h\r\n\r\n", 400, "not Name: value"},
        {"a NUL in the path", "GET /a.ini%00.png HTTP/1.1\r\n" + host + "\r\n", 400,
         "a NUL or another control character"},
        {"a line end in the path", "GET /a%0d%0aX:%20y HTTP/1.1\r\n" + host + "\r\n", 400,
         "control character"},
        {"a lone percent sign", "GET /a%zz HTTP/1.1\r\n" + host + "\r\n", 400, "two hexadecimal"},
        {"a blank in the target", "GET /a b HTTP/1.1\r\n" + host + "\r\n", 400, "holds a blank"},
        {"an absolute target", "GET http://h/ HTTP/1.1\r\n" + host + "\r\n", 400, "not a path"},
        {"no version", "GET /\r\n\r\n", 400, "not METHOD TARGET HTTP/1.1"},
        {"another version", "GET / HTTP/2.0\r\n" + host + "\r\n", 505,
         "HTTP/1.1 and HTTP/1.0 only"},
        {"no Host", "GET / HTTP/1.1\r\n\r\n", 400, "names its Host"},
        {"two Hosts", "GET / HTTP/1.1\r\n" + host + host + "\r\n", 400, "Host twice"},
        {"another expectation", "POST / HTTP/1.1\r\n" + host + "Expect: 200-ok\r\n\r\n", 417,
         "100-continue"},
        {"a request line over the limit", "GET /" + std::string(64, 'a'), 414,
         "longer than 64 bytes"},
        {"a header section over the limit",
         "GET / HTTP/1.1\r\n" + host + "X: " + std::string(250, 'a'), 431,
         "longer than 256 bytes"},
        {"too many header lines",
         "GET / HTTP/1.1\r\n" + host + "A: 1\r\nB: 2\r\nC: 3\r\nD: 4\r\n\r\n", 431,
         "more than 4 header lines"},
    };
    // Some cases end before their header section does: a 69-byte unfinished request line, and a
    // 278-byte header section against 256. Both must be refused on length alone, and a
    // Content-Length of 17 must be refused before any body comes.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Byte-by-byte feeding checks that each refusal is made as soon as the offending byte
        // arrives, not only when the whole input is seen.
        for (const size_t piece : {c.bytes.size(), size_t{1}}) {
            THttpRequestReader reader(limits);
            ASSERT_EQ(FeedInPieces(reader, c.bytes, piece), TState::Refused);
            EXPECT_EQ(reader.RefusalStatus(), c.status);
            EXPECT_NE(reader.RefusalMessage().find(c.message), std::string::npos)
                << reader.RefusalMessage();
            // A refusal is final: bytes fed after it are not parsed.
            EXPECT_EQ(reader.Feed("more"), TState::Refused);
        }
    }
}

// Feed reports Body once the header section is complete and the body is still short.
TEST(HttpRequestReader, TellsTheStagesOfARequest) {
    THttpRequestReader reader;
    // Blank lines before a request are dropped without starting one.
    EXPECT_EQ(reader.Feed("\r\n\r\n"), TState::Incomplete);
    EXPECT_FALSE(reader.Started()) << "blank lines are no request yet";
    EXPECT_EQ(reader.Feed("P"), TState::Incomplete);
    EXPECT_TRUE(reader.Started());
    // The Expect value is matched without regard to case. Two of the three body bytes arrive, so
    // the state is Body.
    EXPECT_EQ(reader.Feed("OST / HTTP/1.1\r\nHost: h\r\nExpect: 100-Continue\r\nContent-Length: 3"
                          "\r\n\r\nab"),
              TState::Body);
    EXPECT_EQ(reader.Request().Path, "/") << "the header section is there before the body";
    // WantsContinue holds only while an asked-for body is still outstanding; once the body is
    // complete it is false again.
    EXPECT_TRUE(reader.WantsContinue());
    EXPECT_EQ(reader.Feed("c"), TState::Complete);
    EXPECT_FALSE(reader.WantsContinue());
    EXPECT_EQ(reader.Request().Body, "abc");
}

// Connection values are matched without regard to case and as a list, so "upgrade, close" closes.
// HTTP/1.0 closes unless it asks for keep-alive.
TEST(HttpRequestReader, KeepsTheConnectionAsTheClientAsks) {
    const struct {
        const char* head;
        bool keep;
    } cases[] = {
        {"GET / HTTP/1.1\r\nHost: h\r\n\r\n", true},
        {"GET / HTTP/1.1\r\nHost: h\r\nConnection: Close\r\n\r\n", false},
        {"GET / HTTP/1.1\r\nHost: h\r\nConnection: upgrade, close\r\n\r\n", false},
        {"GET / HTTP/1.0\r\n\r\n", false},
        {"GET / HTTP/1.0\r\nConnection: keep-alive\r\n\r\n", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.head);
        THttpRequestReader reader;
        // Each head is fed whole and has no body, so one Feed completes it.
        ASSERT_EQ(reader.Feed(c.head), TState::Complete);
        EXPECT_EQ(reader.Request().KeepAlive(), c.keep);
    }
}

}  // namespace
}  // namespace wbhttp
