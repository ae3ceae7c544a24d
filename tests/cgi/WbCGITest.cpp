/*
 * Tests TWbCGI against fake sources in place of a real CGI process. FakeRequest supplies the
 * request variables and a body that is handed out in chunks, and it counts each read. Written and
 * Pipe collect the response bytes. Each test builds a component, gives it a request through
 * SetRequest and an output through SetOutput or SetOutputHandle, then checks the form items,
 * files, cookies, body errors and response bytes that come out. Some tests change the fake after
 * the first lookup, which shows that the request is read once per component. Other tests show that
 * a refused head or redirect call leaves both the output and the status untouched.
 */
#include "wbforms/cgi/WbCGI.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "support/HeapInUse.h"
#include "support/FilesIn.h"
#include "support/Pictures.h"
#include "wbforms/host/Exception.h"
#include "wbforms/host/Forms.h"

namespace wb {
namespace {

using Items = std::vector<std::string>;

// A request made up by the test: its variables, its body handed out at most Chunk bytes a
// read, and a count of what the component asked for.
struct FakeRequest {
    // Looked up by name through Variable; a name missing from the map answers nullopt, which is
    // not the same as a variable set to the empty string.
    std::map<std::string, std::string> variables;
    std::string body;
    // Caps the bytes handed out by each read, 1048576 by default; tests lower it to 2, 5 or 1000
    // so that the component has to put the body together from several reads.
    size_t chunk = 1 << 20;
    int failWith = 0;  // an errno that the next read reports, once
    // Counts only lookups of QUERY_STRING, so a test can show the query was fetched exactly once
    // however many form lookups follow.
    int queryReads = 0;
    // Counts every call to ReadBody, failed ones included, so that an EINTR retry shows up as an
    // extra read.
    int bodyReads = 0;
    // Bytes of the body handed out so far; tests compare it with how much of the body the
    // component took, and setting it back to zero rewinds the body.
    size_t bodyOffset = 0;

    // Both lambdas capture this, so the FakeRequest must outlive every read the component makes,
    // and any field changed after SetRequest is seen by later reads.
    TWbCGIRequest Make() {
        TWbCGIRequest request;
        request.Variable = [this](const std::string& name) -> std::optional<std::string> {
            if (name == "QUERY_STRING") ++queryReads;
            const auto found = variables.find(name);
            if (found == variables.end()) return std::nullopt;
            return found->second;
        };
        request.ReadBody = [this](char* buffer, size_t size) -> ssize_t {
            ++bodyReads;
            if (failWith != 0) {
                // Setting errno and clearing failWith in one step makes only the first read fail;
                // the next read then hands out body as usual.
                errno = std::exchange(failWith, 0);
                return -1;
            }
            // The count is the smallest of the buffer size, the chunk and what is left. For
            // example, "b=2&c=3" with chunk 2 comes out as 2, 2, 2 and 1 bytes, and every later
            // read returns 0.
            const size_t count = std::min({size, chunk, body.size() - bodyOffset});
            std::copy_n(body.data() + bodyOffset, count, buffer);
            bodyOffset += count;
            return static_cast<ssize_t>(count);
        };
        return request;
    }
};

// Sets only QUERY_STRING; with no REQUEST_METHOD the component has no body to read.
FakeRequest Query(const std::string& query) {
    FakeRequest request;
    request.variables["QUERY_STRING"] = query;
    return request;
}

// CONTENT_LENGTH is the exact size of the body; tests that need a wrong or missing length
// overwrite or erase it afterwards.
FakeRequest FormPost(const std::string& query, const std::string& body) {
    FakeRequest request = Query(query);
    request.variables["REQUEST_METHOD"] = "POST";
    request.variables["CONTENT_TYPE"] = "application/x-www-form-urlencoded";
    request.variables["CONTENT_LENGTH"] = std::to_string(body.size());
    request.body = body;
    return request;
}

// Copies the component's TStrings into a vector so that EXPECT_EQ can compare it with a braced
// list.
Items ItemsOf(const TStrings& list) { return Items(list.begin(), list.end()); }

// Both ends of a pipe, closed at the end of the test.
struct Pipe {
    // -1 marks a closed end, so the destructor closes only ends that are still open.
    int read = -1;
    int write = -1;

    // A failed pipe is recorded as a test failure, but construction goes on with the ends that
    // pipe returned.
    Pipe() {
        int ends[2];
        EXPECT_EQ(pipe(ends), 0);
        read = ends[0];
        write = ends[1];
    }
    ~Pipe() {
        CloseRead();
        if (write >= 0) close(write);
    }
    // Closing the read end stands for a reader that has gone away; setting it to -1 keeps the
    // destructor from closing it a second time.
    void CloseRead() {
        if (read >= 0) close(read);
        read = -1;
    }
    // Everything written so far; the write end must not block the test.
    std::string Drain() {
        // With O_NONBLOCK an empty pipe makes read return -1 at once instead of waiting, and that
        // ends the loop below.
        fcntl(read, F_SETFL, fcntl(read, F_GETFL) | O_NONBLOCK);
        std::string data;
        char buffer[4096];
        ssize_t count;
        while ((count = ::read(read, buffer, sizeof buffer)) > 0) data.append(buffer, count);
        return data;
    }
};

// Every sent text is tried twice, once as a value and once as the default of an absent name, which
// shows defaults are decoded the same way. Traces: "%%41" keeps the first '%' because '%' is not a
// hex digit, then decodes "%41" to 'A'. "%2541" decodes "%25" to '%', and the result is not
// scanned again, so it gives "%41".
TEST(WbCGI, FormValuesAndDefaultsAreDecodedOnce) {
    const struct {
        const char* name;
        std::string sent;
        std::string expected;
    } cases[] = {
        {"escaped comma", "a%2Cb", "a,b"},
        {"escaped percent", "100%25", "100%"},
        {"plus", "x+y", "x y"},
        {"plus and escaped plus", "a+%2B", "a +"},
        {"encoded exclamation mark", "a+b%21", "a b!"},
        {"lower and mixed case hex", "%4a%4A%e9%E9%eF", "JJ\xE9\xE9\xEF"},
        {"zero byte", "%00", std::string("\0", 1)},
        {"decoded once", "%2541", "%41"},
        {"lone percent", "%", "%"},
        {"percent at end", "50%", "50%"},
        {"one digit", "%4", "%4"},
        {"one digit at end", "a%2", "a%2"},
        {"two characters", "%2", "%2"},
        {"not hexadecimal", "%G1", "%G1"},
        {"second digit not hexadecimal", "%4G", "%4G"},
        {"percent before escape", "%%41", "%A"},
        {"plus inside escape", "%4+", "%4 "},
        {"empty", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeRequest request = Query("v=" + c.sent);
        // A null argument is enough for these tests; no form is needed for request parsing.
        TWbCGI cgi(nullptr);
        cgi.SetRequest(request.Make());
        // A name that is present answers with its decoded value and ignores the default.
        EXPECT_EQ(cgi.FormVar("v", "unused"), c.expected);
        // For an absent name the default itself is decoded, so "x+y" comes back as "x y".
        EXPECT_EQ(cgi.FormVar("absent", c.sent), c.expected);
    }
}

// Items are split at every '&' and kept as sent. Empty items from a leading or doubled '&' stay,
// while a trailing '&' adds nothing. So "a=1&&b=2" gives three items, and "&&" gives two empty
// ones.
TEST(WbCGI, QueryStringSplitsAtEveryAmpersand) {
    const struct {
        const char* query;
        Items items;
    } cases[] = {
        {"a=1&b=2", {"a=1", "b=2"}},
        {"a=1&&b=2", {"a=1", "", "b=2"}},
        {"&a=1", {"", "a=1"}},
        {"a=1&", {"a=1"}},
        {"&", {""}},
        {"&&", {"", ""}},
        {"", {}},
        {"flag&x=", {"flag", "x="}},
        {"a=%26&b+c=%3D", {"a=%26", "b+c=%3D"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.query);
        FakeRequest request = Query(c.query);
        TWbCGI cgi(nullptr);
        cgi.SetRequest(request.Make());
        // FormVars gives the raw items, with escapes such as "%26" left undecoded.
        EXPECT_EQ(ItemsOf(cgi.FormVars()), c.items);
    }
}

// A name matches an item's name either as sent or after decoding, and the first match wins.
// "%78=1&x=2" answers "1" because "%78" decodes to "x". Matching is by case. An item without '='
// such as "flag" is no match, while "x=" gives an empty value. Only the first '=' splits, so
// "x=a=b" gives "a=b".
TEST(WbCGI, FirstItemWithTheNameAsSentOrDecodedWins) {
    const struct {
        const char* query;
        const char* name;
        const char* expected;
    } cases[] = {
        {"x=1&x=2", "x", "1"},
        {"xy=1", "x", "d"},
        {"xy=1", "xy", "1"},
        {"x=1", "X", "d"},
        {"flag&x=", "flag", "d"},
        {"flag&x=", "x", ""},
        {"x=a=b", "x", "a=b"},
        {"first+name=Ann", "first name", "Ann"},
        {"first+name=Ann", "first+name", "Ann"},
        {"a%3Db=1", "a=b", "1"},
        {"a%3Db=1", "a%3Db", "1"},
        {"%78=1&x=2", "x", "1"},
        {"x%=1", "x%", "1"},
        {"=v", "", "v"},
        {"", "x", "d"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.query) + " / " + c.name);
        FakeRequest request = Query(c.query);
        TWbCGI cgi(nullptr);
        cgi.SetRequest(request.Make());
        EXPECT_EQ(cgi.FormVar(c.name, "d"), c.expected);
    }
}

// Collects every decoded value of the name in order: "%33" becomes "3", and the bare item "c" with
// no '=' is left out.
TEST(WbCGI, FormVarValuesGivesEveryItemOfTheName) {
    FakeRequest request = Query("c=1&d=2&c=%33&c");
    TWbCGI cgi(nullptr);
    cgi.SetRequest(request.Make());
    EXPECT_EQ(cgi.FormVarValues("c"), (Items{"1", "3"}));
    EXPECT_EQ(cgi.FormVarValues("e"), Items{});
}

// After the first lookup, the query, the body and the body offset are all changed; the answers
// stay the same, and both counters stay at one.
TEST(WbCGI, RequestIsReadOnce) {
    FakeRequest request = FormPost("a=1", "b=2");
    TWbCGI cgi(nullptr);
    cgi.SetRequest(request.Make());
    EXPECT_EQ(cgi.FormVar("a", "d"), "1");
    request.variables["QUERY_STRING"] = "a=changed";
    request.body = "b=changed";
    // A rewound offset would let a second read get "b=changed", so the unchanged "2" shows the
    // body was not read again.
    request.bodyOffset = 0;
    EXPECT_EQ(cgi.FormVar("a", "d"), "1");
    EXPECT_EQ(cgi.FormVar("b", "d"), "2");
    EXPECT_EQ(cgi.BodyError(), "");
    EXPECT_EQ(request.queryReads, 1);
    // One read is enough because the three-byte body fits into one chunk; the component stops at
    // CONTENT_LENGTH rather than reading on until a read returns 0.
    EXPECT_EQ(request.bodyReads, 1);
}

// Calling LoadFormVars first still leaves exactly one fetch of the query; FormVar then uses the
// list that LoadFormVars built.
TEST(WbCGI, LoadFormVarsBeforeFormVarLoadsTheListFormVarUses) {
    FakeRequest request = FormPost("a=1", "b=2");
    TWbCGI cgi(nullptr);
    cgi.SetRequest(request.Make());
    cgi.LoadFormVars();
    EXPECT_EQ(cgi.FormVar("b", "d"), "2");
    EXPECT_EQ(request.queryReads, 1);

    // A second load appends the same items again; the first ones still answer.
    cgi.LoadFormVars();
    // The second load repeats the items without reading the body again, since bodyReads stays at
    // 1, and the first copies still win the lookups.
    EXPECT_EQ(ItemsOf(cgi.FormVars()), (Items{"a=1", "b=2", "a=1", "b=2"}));
    EXPECT_EQ(cgi.FormVar("a", "d"), "1");
    EXPECT_EQ(request.bodyReads, 1);
}

// The query string is longer than 20000 bytes, and GetQueryString returns all of it. The query
// holds 2000 items that each end in '&', plus "last=end", so there are 2001 items.
TEST(WbCGI, WholeQueryStringIsRead) {
    std::string query;
    for (int i = 0; i < 2000; ++i)
        query += "f" + std::to_string(i) + "=v" + std::to_string(i) + "&";
    query += "last=end";
    ASSERT_GT(query.size(), 20000u);
    FakeRequest request = Query(query);
    TWbCGI cgi(nullptr);
    cgi.SetRequest(request.Make());
    EXPECT_EQ(cgi.GetQueryString(), query);
    EXPECT_EQ(cgi.FormVar("last", "d"), "end");
    EXPECT_EQ(cgi.FormVars().Count(), 2001);

    // With QUERY_STRING unset, the query is empty, there are no items, and defaults are still
    // decoded.
    FakeRequest unset;
    TWbCGI empty(nullptr);
    empty.SetRequest(unset.Make());
    EXPECT_EQ(empty.GetQueryString(), "");
    EXPECT_EQ(empty.FormVar("x", "a+b"), "a b");
    EXPECT_EQ(empty.FormVars().Count(), 0);
}

// The default source: the process's environment and standard input.
TEST(WbCGI, ProcessRequestReadsEnvironmentAndStandardInput) {
    // The 5000-byte value makes the query long, and "%41" checks that values taken from the
    // environment are decoded too.
    const std::string query = "q=" + std::string(5000, 'x') + "&r=%41";
    setenv("QUERY_STRING", query.c_str(), 1);
    setenv("REQUEST_METHOD", "POST", 1);
    setenv("CONTENT_TYPE", "application/x-www-form-urlencoded", 1);
    // The length matches "b=2&c=3" exactly. The pipe's write end stays open, so a read past these
    // 7 bytes would block; the test only finishes because the component stops at CONTENT_LENGTH.
    setenv("CONTENT_LENGTH", "7", 1);
    Pipe body;
    ASSERT_EQ(write(body.write, "b=2&c=3", 7), 7);
    // Standard input is saved here so that it can be put back after the test.
    const int savedInput = dup(STDIN_FILENO);
    // From here until the restore, the pipe's read end serves as the process's standard input.
    ASSERT_GE(dup2(body.read, STDIN_FILENO), 0);

    TWbCGI cgi(nullptr);
    EXPECT_EQ(cgi.GetQueryString(), query);
    EXPECT_EQ(cgi.FormVar("r", "d"), "A");
    EXPECT_EQ(cgi.FormVar("c", "d"), "3");
    EXPECT_EQ(cgi.BodyError(), "");

    // Standard input and the four variables are put back so that later tests in the process do not
    // see this request.
    dup2(savedInput, STDIN_FILENO);
    close(savedInput);
    for (const char* name : {"QUERY_STRING", "REQUEST_METHOD", "CONTENT_TYPE", "CONTENT_LENGTH"})
        unsetenv(name);
}

// Runs each case with chunk 2 and checks the items, the error text and how many body bytes were
// taken. A limit of 0 keeps the default limit. The content type is matched without regard to case,
// with blanks trimmed and parameters ignored, but it must be the whole type. A GET, a missing
// method or another type leaves the body unread, with no error.
TEST(WbCGI, FormPostBodyIsReadWithinItsLengthAndTheLimit) {
    const struct {
        const char* name;
        std::map<std::string, std::string> variables;
        std::string body;
        size_t limit;
        Items items;
        std::string error;  // a part of BodyError; empty when there is none
        size_t consumed;    // bytes taken from the body
    } cases[] = {
        {"form post",
         {{"REQUEST_METHOD", "POST"},
          {"CONTENT_TYPE", "application/x-www-form-urlencoded"},
          {"CONTENT_LENGTH", "7"}},
         "b=2&c=3", 0, {"q=1", "b=2", "c=3"}, "", 7},
        {"type with parameters in another case",
         {{"REQUEST_METHOD", "POST"},
          {"CONTENT_TYPE", " Application/X-WWW-Form-URLencoded ; charset=ISO-8859-1"},
          {"CONTENT_LENGTH", "3"}},
         "b=2", 0, {"q=1", "b=2"}, "", 3},
        {"body exactly at the limit",
         {{"REQUEST_METHOD", "POST"},
          {"CONTENT_TYPE", "application/x-www-form-urlencoded"},
          {"CONTENT_LENGTH", "8"}},
         "b=2&c=34", 8, {"q=1", "b=2", "c=34"}, "", 8},
        {"body over the limit",
         {{"REQUEST_METHOD", "POST"},
          {"CONTENT_TYPE", "application/x-www-form-urlencoded"},
          {"CONTENT_LENGTH", "9"}},
         "b=2&c=345", 8, {"q=1"}, "its 9 bytes are over the limit of 8 bytes", 0},
        {"body shorter than announced",
         {{"REQUEST_METHOD", "POST"},
          {"CONTENT_TYPE", "application/x-www-form-urlencoded"},
          {"CONTENT_LENGTH", "10"}},
         "b=2", 0, {"q=1"}, "it ended after 3 of the 10 bytes", 3},
        {"more body than announced",
         {{"REQUEST_METHOD", "POST"},
          {"CONTENT_TYPE", "application/x-www-form-urlencoded"},
          {"CONTENT_LENGTH", "3"}},
         "b=2&c=3", 0, {"q=1", "b=2"}, "", 3},
        {"empty body",
         {{"REQUEST_METHOD", "POST"},
          {"CONTENT_TYPE", "application/x-www-form-urlencoded"},
          {"CONTENT_LENGTH", "0"}},
         "", 0, {"q=1"}, "", 0},
        {"no length",
         {{"REQUEST_METHOD", "POST"}, {"CONTENT_TYPE", "application/x-www-form-urlencoded"}},
         "b=2", 0, {"q=1"}, "CONTENT_LENGTH is not set", 0},
        {"empty length",
         {{"REQUEST_METHOD", "POST"},
          {"CONTENT_TYPE", "application/x-www-form-urlencoded"},
          {"CONTENT_LENGTH", ""}},
         "b=2", 0, {"q=1"}, "CONTENT_LENGTH is not set", 0},
        {"negative length",
         {{"REQUEST_METHOD", "POST"},
          {"CONTENT_TYPE", "application/x-www-form-urlencoded"},
          {"CONTENT_LENGTH", "-1"}},
         "b=2", 0, {"q=1"}, "CONTENT_LENGTH '-1' is not a number of bytes", 0},
        {"length with a blank",
         {{"REQUEST_METHOD", "POST"},
          {"CONTENT_TYPE", "application/x-www-form-urlencoded"},
          {"CONTENT_LENGTH", "3 "}},
         "b=2", 0, {"q=1"}, "is not a number of bytes", 0},
        {"length too large for any number",
         {{"REQUEST_METHOD", "POST"},
          {"CONTENT_TYPE", "application/x-www-form-urlencoded"},
          {"CONTENT_LENGTH", "99999999999999999999999"}},
         "b=2", 0, {"q=1"}, "is not a number of bytes", 0},
        {"multipart form that is not one",
         {{"REQUEST_METHOD", "POST"},
          {"CONTENT_TYPE", "multipart/form-data; boundary=x"},
          {"CONTENT_LENGTH", "3"}},
         "b=2", 0, {"q=1"}, "the body does not hold the boundary that CONTENT_TYPE gives", 3},
        {"other multipart type",
         {{"REQUEST_METHOD", "POST"},
          {"CONTENT_TYPE", "multipart/mixed; boundary=x"},
          {"CONTENT_LENGTH", "3"}},
         "b=2", 0, {"q=1"}, "", 0},
        {"urlencoded type as a prefix only",
         {{"REQUEST_METHOD", "POST"},
          {"CONTENT_TYPE", "application/x-www-form-urlencodedx"},
          {"CONTENT_LENGTH", "3"}},
         "b=2", 0, {"q=1"}, "", 0},
        {"get with a body",
         {{"REQUEST_METHOD", "GET"},
          {"CONTENT_TYPE", "application/x-www-form-urlencoded"},
          {"CONTENT_LENGTH", "3"}},
         "b=2", 0, {"q=1"}, "", 0},
        {"no method",
         {{"CONTENT_TYPE", "application/x-www-form-urlencoded"}, {"CONTENT_LENGTH", "3"}},
         "b=2", 0, {"q=1"}, "", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeRequest request = Query("q=1");
        request.variables.insert(c.variables.begin(), c.variables.end());
        request.body = c.body;
        // Two bytes a read, so even a three-byte body takes two reads.
        request.chunk = 2;  // the body arrives in pieces
        TWbCGI cgi(nullptr);
        cgi.SetRequest(request.Make());
        // Zero means the case keeps the component's default limit.
        if (c.limit != 0) cgi.SetMaxBodySize(c.limit);
        EXPECT_EQ(ItemsOf(cgi.FormVars()), c.items);
        // The expected error is checked as a part of the text, which must always begin with the
        // fixed prefix.
        if (c.error.empty())
            EXPECT_EQ(cgi.BodyError(), "");
        else
            EXPECT_TRUE(cgi.BodyError().starts_with("Request body not used: ") &&
                        cgi.BodyError().find(c.error) != std::string::npos)
                << cgi.BodyError();
        // Shows where reading stopped. A body over the limit is refused from its announced length,
        // with 0 bytes taken. A short body is read to its end, 3 bytes, and then dropped. An
        // over-long body is read only up to CONTENT_LENGTH.
        EXPECT_EQ(request.bodyOffset, c.consumed);
    }
}

// The default limit is 1048576 bytes, and the limit is inclusive. The body "big=" plus size-4
// bytes is exactly size bytes long. So 1048576 is read whole, while 1048577 is refused before any
// byte is taken.
TEST(WbCGI, DefaultLimitIsOneMebibyte) {
    EXPECT_EQ(TWbCGI(nullptr).MaxBodySize(), 1048576u);
    for (const size_t size : {size_t{1048576}, size_t{1048577}}) {
        SCOPED_TRACE(size);
        const std::string body = "big=" + std::string(size - 4, 'x');
        FakeRequest request = FormPost("", body);
        TWbCGI cgi(nullptr);
        cgi.SetRequest(request.Make());
        const bool fits = size <= 1048576;
        EXPECT_EQ(cgi.FormVar("big", "").size(), fits ? size - 4 : 0);
        EXPECT_EQ(cgi.BodyError().empty(), fits);
        EXPECT_EQ(request.bodyOffset, fits ? size : 0);
    }
}

// A read that fails with EINTR is tried again and the body is used. A read that fails with EIO
// drops the whole body: the query items still answer, and the error ends with the strerror text.
TEST(WbCGI, FailedOrInterruptedBodyRead) {
    FakeRequest interrupted = FormPost("", "b=2");
    interrupted.failWith = EINTR;
    TWbCGI resumed(nullptr);
    resumed.SetRequest(interrupted.Make());
    EXPECT_EQ(resumed.FormVar("b", "d"), "2");
    EXPECT_EQ(resumed.BodyError(), "");

    FakeRequest failing = FormPost("a=1", "b=2");
    failing.failWith = EIO;
    TWbCGI failed(nullptr);
    failed.SetRequest(failing.Make());
    EXPECT_EQ(failed.FormVar("b", "d"), "d");
    EXPECT_EQ(failed.FormVar("a", "d"), "1");
    EXPECT_EQ(failed.BodyError(), "Request body not used: reading it failed: Input/output error");
}

// Query items come before body items, so a name found in both gives the query's value first, and
// FormVarValues lists both in that order.
TEST(WbCGI, QueryItemsComeBeforeBodyItems) {
    FakeRequest request = FormPost("a=query&q=1", "a=body&b=2");
    TWbCGI cgi(nullptr);
    cgi.SetRequest(request.Make());
    EXPECT_EQ(cgi.FormVar("a", "d"), "query");
    EXPECT_EQ(cgi.FormVar("b", "d"), "2");
    EXPECT_EQ(cgi.FormVarValues("a"), (Items{"query", "body"}));
}

// The first Send writes "Content-Type: text/html" and an empty line. Each text ends in CR LF, and
// consecutive texts are separated by an empty line. Line ends inside a text are written as they
// are.
TEST(WbCGI, SendWritesHeaderOncePerComponentAndCrLfLines) {
    const struct {
        const char* name;
        Items texts;
        std::string expected;
    } cases[] = {
        {"one text", {"A"}, "Content-Type: text/html\r\n\r\nA\r\n"},
        {"two texts", {"A", "B"}, "Content-Type: text/html\r\n\r\nA\r\n\r\nB\r\n"},
        {"empty text", {""}, "Content-Type: text/html\r\n\r\n\r\n"},
        {"line ends in the text stay", {"a\nb"}, "Content-Type: text/html\r\n\r\na\nb\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Pipe output;
        TWbCGI cgi(nullptr);
        cgi.SetOutputHandle(output.write);
        for (const std::string& text : c.texts) cgi.Send(text);
        EXPECT_EQ(output.Drain(), c.expected);
        EXPECT_TRUE(cgi.HeaderWritten());
    }

    // Two components on the same handle each write their own header, so the header state belongs
    // to each component and not to the handle or the form.
    Pipe shared;
    TForm form;
    auto* first = new TWbCGI(&form);
    auto* second = new TWbCGI(&form);
    first->SetOutputHandle(shared.write);
    second->SetOutputHandle(shared.write);
    first->Send("1");
    second->Send("2");
    first->Send("3");
    EXPECT_EQ(shared.Drain(),
              "Content-Type: text/html\r\n\r\n1\r\nContent-Type: text/html\r\n\r\n2\r\n\r\n3\r\n");
}

// A writer callback receives byte for byte what a file handle would get.
TEST(WbCGI, SendToAnotherWriterGivesTheSameBytes) {
    std::string written;
    TWbCGI cgi(nullptr);
    cgi.SetOutput([&written](const char* data, size_t size) { written.append(data, size); });
    cgi.Send("A");
    cgi.Send("B");
    EXPECT_EQ(written, "Content-Type: text/html\r\n\r\nA\r\n\r\nB\r\n");
}

// The bytes a component writes, gathered.
struct Written {
    std::string bytes;
    TWbCGIWriter Writer() {
        return [this](const char* data, size_t size) { bytes.append(data, size); };
    }
};

// The head is put together at the first Send: a Status line only if a status was set, then
// Content-Type, then added headers in call order. A status set after AddHeader still comes first.
// Setting 200 explicitly writes its Status line, 418 gets the phrase "Client Error", and the last
// SetStatus wins.
TEST(WbCGI, FirstSendWritesTheHeadAsSet) {
    const struct {
        const char* name;
        std::function<void(TWbCGI&)> set;
        std::string head;
    } cases[] = {
        {"nothing set", [](TWbCGI&) {}, "Content-Type: text/html\r\n"},
        {"a status with its standard phrase", [](TWbCGI& cgi) { cgi.SetStatus(404); },
         "Status: 404 Not Found\r\nContent-Type: text/html\r\n"},
        {"200 set on purpose", [](TWbCGI& cgi) { cgi.SetStatus(200); },
         "Status: 200 OK\r\nContent-Type: text/html\r\n"},
        {"a code without a standard phrase", [](TWbCGI& cgi) { cgi.SetStatus(418); },
         "Status: 418 Client Error\r\nContent-Type: text/html\r\n"},
        {"a reason of one's own, the last status wins",
         [](TWbCGI& cgi) {
             cgi.SetStatus(500);
             cgi.SetStatus(422, "Order incomplete");
         },
         "Status: 422 Order incomplete\r\nContent-Type: text/html\r\n"},
        {"another type", [](TWbCGI& cgi) { cgi.SetContentType("text/html; charset=UTF-8"); },
         "Content-Type: text/html; charset=UTF-8\r\n"},
        {"headers in call order, two of one name",
         [](TWbCGI& cgi) {
             cgi.AddHeader("Set-Cookie", "a=1");
             cgi.AddHeader("Cache-Control", "no-store");
             cgi.AddHeader("Set-Cookie", "b=2");
             cgi.SetStatus(201);
             cgi.SetContentType("text/plain");
         },
         "Status: 201 Created\r\nContent-Type: text/plain\r\nSet-Cookie: a=1\r\n"
         "Cache-Control: no-store\r\nSet-Cookie: b=2\r\n"},
        {"a tab, Latin-1 and an empty value",
         [](TWbCGI& cgi) {
             // A tab and a byte above 0x7F pass in a value. An empty value still gets the blank
             // after the colon.
             cgi.AddHeader("X-Note", "a\tcaf\xE9");
             cgi.AddHeader("X-Empty", "");
         },
         "Content-Type: text/html\r\nX-Note: a\tcaf\xE9\r\nX-Empty: \r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Written out;
        TWbCGI cgi(nullptr);
        cgi.SetOutput(out.Writer());
        c.set(cgi);
        cgi.Send("A");
        cgi.Send("B");
        EXPECT_EQ(out.bytes, c.head + "\r\nA\r\n\r\nB\r\n");
    }
}

// Once Send has written the head, each call that would change it throws EWbResponseError; the
// message begins with the method's name.
TEST(WbCGI, HeadCannotChangeOnceWritten) {
    const struct {
        const char* name;
        std::function<void(TWbCGI&)> call;
    } cases[] = {
        {"SetStatus", [](TWbCGI& cgi) { cgi.SetStatus(404); }},
        {"AddHeader", [](TWbCGI& cgi) { cgi.AddHeader("X-A", "1"); }},
        {"SetContentType", [](TWbCGI& cgi) { cgi.SetContentType("text/plain"); }},
        {"Redirect", [](TWbCGI& cgi) { cgi.Redirect("/elsewhere"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Written out;
        TWbCGI cgi(nullptr);
        cgi.SetOutput(out.Writer());
        cgi.Send("A");
        try {
            c.call(cgi);
            ADD_FAILURE() << "no exception";
        } catch (const EWbResponseError& error) {
            EXPECT_EQ(error.Message(), std::string(c.name) +
                                           ": the head of the response was sent already; set "
                                           "it before the first Send");
        }
        // The refused call left nothing in the output, so the second text follows as if no call
        // had been made.
        cgi.Send("B");
        EXPECT_EQ(out.bytes, "Content-Type: text/html\r\n\r\nA\r\n\r\nB\r\n");
    }
}

// Nothing that would end a header early, or start one, gets into the head; a refused call
// changes nothing.
TEST(WbCGI, HeadRefusesWhatWouldNotStayOneHeader) {
    const struct {
        const char* name;
        std::function<void(TWbCGI&)> call;
        std::string message;
    } cases[] = {
        {"CR LF in a value", [](TWbCGI& cgi) { cgi.AddHeader("X-A", "1\r\nSet-Cookie: evil=1"); },
         "AddHeader: the value of X-A '1??Set-Cookie: evil=1' holds a carriage return (CR) at "
         "byte 2"},
        {"LF alone", [](TWbCGI& cgi) { cgi.AddHeader("X-A", "1\nX-B: 2"); },
         "AddHeader: the value of X-A '1?X-B: 2' holds a line feed (LF) at byte 2"},
        {"NUL", [](TWbCGI& cgi) { cgi.AddHeader("X-A", std::string("a\0b", 3)); },
         "AddHeader: the value of X-A 'a?b' holds a NUL byte at byte 2"},
        {"escape character", [](TWbCGI& cgi) { cgi.AddHeader("X-A", "\x1B[2J"); },
         "AddHeader: the value of X-A '?[2J' holds the byte 0x1B at byte 1"},
        {"CR LF in a name", [](TWbCGI& cgi) { cgi.AddHeader("X-A\r\nX-B", "1"); },
         "AddHeader: 'X-A??X-B' is not a header name (a token: letters, digits and "
         "!#$%&'*+-.^_`|~)"},
        {"empty name", [](TWbCGI& cgi) { cgi.AddHeader("", "1"); },
         "AddHeader: '' is not a header name"},
        {"blank in a name", [](TWbCGI& cgi) { cgi.AddHeader("X A", "1"); },
         "AddHeader: 'X A' is not a header name"},
        {"colon in a name", [](TWbCGI& cgi) { cgi.AddHeader("X-A: 1\r\nX-B", "2"); },
         "AddHeader: 'X-A: 1??X-B' is not a header name"},
        {"Status", [](TWbCGI& cgi) { cgi.AddHeader("status", "302 Found"); },
         "AddHeader: status is not added as a header: use SetStatus"},
        {"Content-Type", [](TWbCGI& cgi) { cgi.AddHeader("Content-type", "text/plain"); },
         "AddHeader: Content-type is not added as a header: use SetContentType"},
        {"Content-Length", [](TWbCGI& cgi) { cgi.AddHeader("Content-Length", "3"); },
         "AddHeader: Content-Length is not added as a header: the web server counts the length"},
        {"status 199", [](TWbCGI& cgi) { cgi.SetStatus(199); },
         "SetStatus: 199 is not the status of an answer; it must be from 200 to 599"},
        {"status 100", [](TWbCGI& cgi) { cgi.SetStatus(100); }, "SetStatus: 100 is not"},
        {"status 600", [](TWbCGI& cgi) { cgi.SetStatus(600); }, "SetStatus: 600 is not"},
        {"status -200", [](TWbCGI& cgi) { cgi.SetStatus(-200); }, "SetStatus: -200 is not"},
        {"reason with CR LF", [](TWbCGI& cgi) { cgi.SetStatus(200, "OK\r\nX-A: 1"); },
         "SetStatus: the reason 'OK??X-A: 1' holds a carriage return (CR) at byte 3"},
        {"type with LF", [](TWbCGI& cgi) { cgi.SetContentType("text/html\nX-A: 1"); },
         "SetContentType: the type 'text/html?X-A: 1' holds a line feed (LF) at byte 10"},
        {"empty type", [](TWbCGI& cgi) { cgi.SetContentType(""); },
         "SetContentType: the type is empty"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Written out;
        TWbCGI cgi(nullptr);
        cgi.SetOutput(out.Writer());
        try {
            c.call(cgi);
            ADD_FAILURE() << "no exception";
        } catch (const EWbResponseError& error) {
            EXPECT_TRUE(error.Message().starts_with(c.message)) << error.Message();
        }
        // After a refusal nothing is written, the status is still 200, and the next Send writes
        // the default head.
        EXPECT_EQ(out.bytes, "");
        EXPECT_EQ(cgi.Status(), 200);
        cgi.Send("A");
        EXPECT_EQ(out.bytes, "Content-Type: text/html\r\n\r\nA\r\n");
    }
}

// Redirect writes the whole response at once. It sends the status with its phrase, Content-Type,
// headers added earlier and Location as given, then a small page whose link has &, ", < and >
// escaped as entities. After that both Send and a second Redirect throw.
TEST(WbCGI, RedirectAnswersWholeWithStatusLocationAndALink) {
    const struct {
        int code;
        const char* reason;
    } cases[] = {
        {301, "Moved Permanently"}, {302, "Found"}, {303, "See Other"},
        {307, "Temporary Redirect"}, {308, "Permanent Redirect"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        Written out;
        TWbCGI cgi(nullptr);
        cgi.SetOutput(out.Writer());
        cgi.AddHeader("Set-Cookie", "name=Ann");
        cgi.Redirect("/thanks?a=1&b=\"<2>\"", c.code);
        const std::string reason = c.reason;
        EXPECT_EQ(out.bytes, "Status: " + std::to_string(c.code) + " " + reason +
                                 "\r\nContent-Type: text/html\r\nSet-Cookie: name=Ann\r\n"
                                 "Location: /thanks?a=1&b=\"<2>\"\r\n\r\n"
                                 "<HTML><HEAD><TITLE>" + reason + "</TITLE></HEAD><BODY>"
                                 "<P>The page is at <A HREF=\"/thanks?a=1&amp;b=&quot;&lt;2&gt;"
                                 "&quot;\">/thanks?a=1&amp;b=&quot;&lt;2&gt;&quot;</A>.</P>"
                                 "</BODY></HTML>\r\n");
        EXPECT_EQ(cgi.Status(), c.code);
        EXPECT_TRUE(cgi.HeaderWritten());
        EXPECT_THROW(cgi.Send("more"), EWbResponseError);
        EXPECT_THROW(cgi.Redirect("/again"), EWbResponseError);
    }
    // 303 unless told otherwise: the browser follows it with GET.
    Written out;
    TWbCGI cgi(nullptr);
    cgi.SetOutput(out.Writer());
    cgi.Redirect("http://example.org/done");
    EXPECT_TRUE(out.bytes.starts_with("Status: 303 See Other\r\n")) << out.bytes;
}

// Only 301, 302, 303, 307 and 308 are accepted. An empty Location, or one that holds CR, LF or
// NUL, is refused. A refusal writes nothing, the header is not counted as written, and the status
// stays 200.
TEST(WbCGI, RedirectRefusesOtherCodesAndUnsafeLocations) {
    const struct {
        const char* name;
        std::string location;
        int code;
        std::string message;
    } cases[] = {
        {"200", "/a", 200, "Redirect: 200 is not a redirect; use 301, 302, 303, 307 or 308"},
        {"300", "/a", 300, "Redirect: 300 is not a redirect"},
        {"304", "/a", 304, "Redirect: 304 is not a redirect"},
        {"306", "/a", 306, "Redirect: 306 is not a redirect"},
        {"404", "/a", 404, "Redirect: 404 is not a redirect"},
        {"empty", "", 303, "Redirect: the Location is empty"},
        {"CR LF", "/a\r\nSet-Cookie: x=1", 303,
         "Redirect: the Location '/a??Set-Cookie: x=1' holds a carriage return (CR) at byte 3"},
        {"LF", "/a\n", 302, "Redirect: the Location '/a?' holds a line feed (LF) at byte 3"},
        {"NUL", std::string("/a\0b", 4), 303, "Redirect: the Location '/a?b' holds a NUL byte"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Written out;
        TWbCGI cgi(nullptr);
        cgi.SetOutput(out.Writer());
        try {
            cgi.Redirect(c.location, c.code);
            ADD_FAILURE() << "no exception";
        } catch (const EWbResponseError& error) {
            EXPECT_TRUE(error.Message().starts_with(c.message)) << error.Message();
        }
        EXPECT_EQ(out.bytes, "");
        EXPECT_FALSE(cgi.HeaderWritten());
        EXPECT_EQ(cgi.Status(), 200);
    }
}

// HTTP_COOKIE is split into name=value pairs. Quotes around a value are removed, but escapes stay
// until WbCookieDecode decodes them. Names match by case. For a repeated name the first value
// wins, and Cookies lists that name once. Changing the variable later changes nothing, because the
// header was read at the first lookup.
TEST(WbCGI, CookiesAreReadFromTheRequestOnce) {
    FakeRequest request;
    request.variables["HTTP_COOKIE"] = "name=Zo%EB; theme=\"dark\"; name=older";
    TWbCGI cgi(nullptr);
    cgi.SetRequest(request.Make());
    EXPECT_EQ(cgi.Cookie("name"), "Zo%EB");
    EXPECT_EQ(WbCookieDecode(cgi.Cookie("name").value()), "Zo\xEB");
    EXPECT_EQ(cgi.Cookie("theme"), "dark");
    EXPECT_EQ(cgi.Cookie("absent"), std::nullopt);
    EXPECT_EQ(cgi.Cookie("Name"), std::nullopt);
    request.variables["HTTP_COOKIE"] = "name=changed";
    EXPECT_EQ(cgi.Cookies(), (std::vector<std::pair<std::string, std::string>>{
                                 {"name", "Zo%EB"}, {"theme", "dark"}}));

    FakeRequest none;
    TWbCGI without(nullptr);
    without.SetRequest(none.Make());
    EXPECT_EQ(without.Cookie("name"), std::nullopt);
    EXPECT_TRUE(without.Cookies().empty());
}

// WbCookieEncode escapes the ';' and the blank, giving "Zo%EB%3B%20x". The attributes follow in
// the order Path, Max-Age, HttpOnly, SameSite. The raw value "a;b" is refused and adds no header.
// After Send, SetCookie throws like the other head calls.
TEST(WbCGI, SetCookieAddsASetCookieHeaderOrRefuses) {
    Written out;
    TWbCGI cgi(nullptr);
    cgi.SetOutput(out.Writer());
    TWbCookie name{.Name = "name", .Value = WbCookieEncode("Zo\xEB; x"), .Path = "/cgi-bin/order"};
    name.MaxAge = 86400;
    name.HttpOnly = true;
    name.SameSite = TWbSameSite::Lax;
    cgi.SetCookie(name);
    EXPECT_THROW(cgi.SetCookie({.Name = "bad", .Value = "a;b"}), EWbResponseError);
    cgi.SetCookie({.Name = "theme", .Value = "dark"});
    cgi.Send("A");
    EXPECT_EQ(out.bytes,
              "Content-Type: text/html\r\n"
              "Set-Cookie: name=Zo%EB%3B%20x; Path=/cgi-bin/order; Max-Age=86400; HttpOnly; "
              "SameSite=Lax\r\n"
              "Set-Cookie: theme=dark\r\n\r\nA\r\n");
    try {
        cgi.SetCookie({.Name = "late", .Value = "1"});
        ADD_FAILURE() << "no exception";
    } catch (const EWbResponseError& error) {
        EXPECT_TRUE(error.Message().starts_with("SetCookie: the head of the response was sent"))
            << error.Message();
    }
}

// Each accessor returns its variable, or an empty string when the variable is unset. Variable
// returns an optional, so HTTPS set to "" differs from SERVER_PORT, which is unset.
TEST(WbCGI, RequestVariablesAreTheRequestsOwn) {
    FakeRequest request;
    request.variables = {
        {"REQUEST_METHOD", "POST"},           {"CONTENT_TYPE", "multipart/form-data; boundary=x"},
        {"REMOTE_ADDR", "192.0.2.7"},         {"HTTP_USER_AGENT", "Browser/1.0"},
        {"HTTP_REFERER", "http://a.org/form"}, {"SCRIPT_NAME", "/cgi-bin/upload"},
        {"PATH_INFO", "/extra/path"},         {"SERVER_NAME", "example.org"},
        {"HTTPS", ""},
    };
    TWbCGI cgi(nullptr);
    cgi.SetRequest(request.Make());
    const struct {
        const char* variable;
        std::string (TWbCGI::*get)() const;
    } cases[] = {
        {"REQUEST_METHOD", &TWbCGI::RequestMethod}, {"CONTENT_TYPE", &TWbCGI::ContentType},
        {"REMOTE_ADDR", &TWbCGI::RemoteAddress},    {"HTTP_USER_AGENT", &TWbCGI::UserAgent},
        {"HTTP_REFERER", &TWbCGI::Referrer},        {"SCRIPT_NAME", &TWbCGI::ScriptName},
        {"PATH_INFO", &TWbCGI::PathInfo},
    };
    FakeRequest unset;
    TWbCGI empty(nullptr);
    empty.SetRequest(unset.Make());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.variable);
        // at() is used because every variable named in the table is present in the map.
        EXPECT_EQ((cgi.*c.get)(), request.variables.at(c.variable));
        EXPECT_EQ((empty.*c.get)(), "");
    }
    EXPECT_EQ(cgi.Variable("SERVER_NAME"), "example.org");
    EXPECT_EQ(cgi.Variable("HTTPS"), "");
    EXPECT_EQ(cgi.Variable("SERVER_PORT"), std::nullopt);
}

// A multipart/form-data body as a browser writes it.
struct Multipart {
    std::string boundary = "----FormBoundary7MA4YWxk";
    std::string body;

    Multipart& Field(const std::string& name, const std::string& value) {
        body += "--" + boundary + "\r\nContent-Disposition: form-data; name=\"" + name +
                "\"\r\n\r\n" + value + "\r\n";
        return *this;
    }
    Multipart& File(const std::string& name, const std::string& fileName, const std::string& type,
                    const std::string& content) {
        body += "--" + boundary + "\r\nContent-Disposition: form-data; name=\"" + name +
                "\"; filename=\"" + fileName + "\"\r\nContent-Type: " + type + "\r\n\r\n" +
                content + "\r\n";
        return *this;
    }
    std::string End() const { return body + "--" + boundary + "--\r\n"; }
};

// FormPost sets CONTENT_LENGTH to the full closed body; only the content type is replaced, and it
// carries the boundary.
FakeRequest MultipartPost(const std::string& query, const Multipart& form) {
    FakeRequest request = FormPost(query, form.End());
    request.variables["CONTENT_TYPE"] = "multipart/form-data; boundary=" + form.boundary;
    return request;
}

// Text fields join FormVars after the query items and are encoded again: a blank becomes '+', and
// other special bytes become %XX in capitals, so "your note" becomes "your+note". Files are kept
// apart, in order. A part with an empty file name and no content gives no file. The 3009-byte
// photo is over the 1000-byte memory limit, so it is kept on disk. SafeFileName keeps only the
// last path element. A chunk of 5 splits boundaries across reads.
TEST(WbCGI, MultipartFieldsJoinTheFormVariablesAndFilesAreKept) {
    test::TempDir directory;
    // Holds CR LF and a zero byte, so the content must come back byte for byte and not be cut at a
    // line end or a NUL.
    const std::string photo = std::string("\x89PNG\r\n\x1A\n\0", 9) + std::string(3000, 'p');
    Multipart form;
    form.Field("name", "Zo\xEB \"Ann\" & Co+1=2 100%")
        .Field("your note", "line 1\r\nline 2")
        .Field("colours", "red")
        .File("photo", "me.png", "image/png", photo)
        .Field("colours", "blue")
        .File("empty", "", "application/octet-stream", "")
        .File("photo", "C:\\x\\second.txt", "text/plain", "two");
    FakeRequest request = MultipartPost("colours=green&step=2", form);
    request.chunk = 5;
    TWbCGI cgi(nullptr);
    cgi.SetRequest(request.Make());
    cgi.SetUploadMemoryLimit(1000);
    cgi.SetUploadDirectory(directory.Path());

    EXPECT_EQ(cgi.BodyError(), "");
    EXPECT_EQ(cgi.BodyErrorStatus(), 0);
    EXPECT_EQ(cgi.FormVar("name", ""), "Zo\xEB \"Ann\" & Co+1=2 100%");
    EXPECT_EQ(cgi.FormVar("your note", ""), "line 1\r\nline 2");
    EXPECT_EQ(cgi.FormVarValues("colours"), (Items{"green", "red", "blue"}));
    EXPECT_EQ(ItemsOf(cgi.FormVars()),
              (Items{"colours=green", "step=2", "name=Zo%EB+%22Ann%22+%26+Co%2B1%3D2+100%25",
                     "your+note=line+1%0D%0Aline+2", "colours=red", "colours=blue"}));
    ASSERT_EQ(cgi.Files().size(), 2u);
    const TWbUploadedFile* first = cgi.File("photo");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, &cgi.Files()[0]);
    EXPECT_EQ(first->FileName(), "me.png");
    EXPECT_EQ(first->ContentType(), "image/png");
    EXPECT_EQ(first->Size(), photo.size());
    EXPECT_EQ(first->Content(), photo);
    EXPECT_FALSE(first->InMemory());
    EXPECT_EQ(cgi.Files()[1].FileName(), "C:\\x\\second.txt");
    EXPECT_EQ(cgi.Files()[1].SafeFileName(), "second.txt");
    EXPECT_EQ(cgi.Files()[1].Content(), "two");
    // The name of a text field gives no file.
    EXPECT_EQ(cgi.File("empty"), nullptr);
    EXPECT_EQ(cgi.File("name"), nullptr);
    EXPECT_EQ(request.bodyOffset, request.body.size());
}

// Each 5000-byte file is over the 100-byte memory limit, so both go to temporary files with mode
// 0600. Leaving the scope by an exception destroys the component, and the directory is then empty.
TEST(WbCGI, TemporaryFilesLastAsLongAsTheComponent) {
    test::TempDir directory;
    Multipart form;
    form.File("a", "a.bin", "application/octet-stream", std::string(5000, 'a'))
        .File("b", "b.bin", "application/octet-stream", std::string(5000, 'b'));
    std::vector<std::string> paths;
    try {
        FakeRequest request = MultipartPost("", form);
        TWbCGI cgi(nullptr);
        cgi.SetRequest(request.Make());
        cgi.SetUploadMemoryLimit(100);
        cgi.SetUploadDirectory(directory.Path());
        for (const TWbUploadedFile& file : cgi.Files()) {
            paths.push_back(file.TempPath());
            EXPECT_EQ(test::Permissions(file.TempPath()), 0600u);
        }
        EXPECT_EQ(test::FilesIn(directory.Path()).size(), 2u);
        // The exception unwinds through the component's destructor, the path a failing handler
        // would take.
        throw Exception("the handler failed");
    } catch (const Exception&) {
    }
    ASSERT_EQ(paths.size(), 2u);
    EXPECT_TRUE(test::FilesIn(directory.Path()).empty());
}

// A body that is not used leaves nothing: no item of it, no file, no temporary file.
TEST(WbCGI, MultipartBodyThatCannotBeUsedLeavesNothing) {
    Multipart good;
    good.Field("name", "Ann").File("file", "a.bin", "application/octet-stream", std::string(3000, 'x'));
    const std::string body = good.End();
    const std::string type = "multipart/form-data; boundary=" + good.boundary;
    // Drops the leading "--", boundary and CR LF, which is boundary.size() + 4 characters, then
    // puts the same text back. It appends a third part whose Content-Disposition has no name
    // before the closing boundary.
    const std::string nameless = "--" + good.boundary + "\r\n" + good.body.substr(good.boundary.size() + 4) +
                                 "--" + good.boundary + "\r\nContent-Disposition: form-data\r\n\r\n"
                                 "x\r\n--" + good.boundary + "--\r\n";
    const struct {
        const char* name;
        std::string type;
        std::string length;
        std::string body;
        std::function<void(TWbCGI&)> limit;
        int failWith;
        int status;
        std::string error;
        std::optional<size_t> consumed;  // nullopt: the reading stopped somewhere in the body
    } cases[] = {
        {"over the limit of the body", type, std::to_string(body.size()), body,
         [&](TWbCGI& cgi) { cgi.SetMaxUploadSize(body.size() - 1); }, 0, 413,
         "its " + std::to_string(body.size()) + " bytes are over the limit of " +
             std::to_string(body.size() - 1) + " bytes",
         0},
        {"a file over its limit", type, std::to_string(body.size()), body,
         [](TWbCGI& cgi) { cgi.SetMaxFileSize(2999); }, 0, 413,
         "the file 'a.bin' of the field 'file' is over the limit of 2999 bytes a file",
         std::nullopt},
        {"fields over their limit", type, std::to_string(body.size()), body,
         [](TWbCGI& cgi) { cgi.SetMaxBodySize(6); }, 0, 413,
         "its text fields are over the limit of 6 bytes", std::nullopt},
        {"no boundary", "multipart/form-data", std::to_string(body.size()), body, nullptr, 0, 400,
         "CONTENT_TYPE gives no boundary", 0},
        {"another boundary", "multipart/form-data; boundary=other", std::to_string(body.size()),
         body, nullptr, 0, 400, "the body does not hold the boundary that CONTENT_TYPE gives",
         body.size()},
        {"no final boundary", type, std::to_string(good.body.size()), good.body, nullptr, 0, 400,
         "part 2: the body ends before its final boundary", good.body.size()},
        {"a part without a name", type, std::to_string(nameless.size()), nameless, nullptr, 0, 400,
         "part 3: its Content-Disposition gives no name", std::nullopt},
        {"shorter than announced", type, std::to_string(body.size() + 1), body, nullptr, 0, 400,
         "it ended after " + std::to_string(body.size()) + " of the " +
             std::to_string(body.size() + 1) + " bytes announced by CONTENT_LENGTH",
         body.size()},
        {"a failed read", type, std::to_string(body.size()), body, nullptr, EIO, 400,
         "reading it failed: Input/output error", 0},
        {"no length", type, "", body, nullptr, 0, 400, "CONTENT_LENGTH is not set", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir directory;
        FakeRequest request = FormPost("q=1", c.body);
        request.variables["CONTENT_TYPE"] = c.type;
        if (c.length.empty())
            request.variables.erase("CONTENT_LENGTH");
        else
            request.variables["CONTENT_LENGTH"] = c.length;
        request.failWith = c.failWith;
        // Reads of 1000 bytes leave the 3000-byte file spread over several reads.
        request.chunk = 1000;
        TWbCGI cgi(nullptr);
        cgi.SetRequest(request.Make());
        // A memory limit of 10 bytes sends the file to disk, so each case also shows that its
        // temporary file is removed.
        cgi.SetUploadMemoryLimit(10);
        cgi.SetUploadDirectory(directory.Path());
        if (c.limit) c.limit(cgi);
        EXPECT_TRUE(cgi.BodyError().starts_with("Request body not used: " + c.error))
            << cgi.BodyError();
        EXPECT_EQ(cgi.BodyErrorStatus(), c.status);
        EXPECT_EQ(ItemsOf(cgi.FormVars()), Items{"q=1"});
        EXPECT_TRUE(cgi.Files().empty());
        EXPECT_TRUE(test::FilesIn(directory.Path()).empty());
        if (c.consumed) {
            EXPECT_EQ(request.bodyOffset, *c.consumed);
        }
    }
}

// A large upload goes through a bounded amount of memory to its temporary file: the heap the
// component uses while it reads 50 MB stays within its memory limit and a mebibyte.
TEST(WbCGI, LargeUploadIsStreamedToDiskInBoundedMemory) {
    constexpr size_t kSize = 50 * 1000 * 1000;
    const auto byteAt = [](size_t at) { return static_cast<char>(at % 251); };
    const std::string head =
        "--b\r\nContent-Disposition: form-data; name=\"big\"; filename=\"big.bin\"\r\n\r\n";
    const std::string tail = "\r\n--b\r\nContent-Disposition: form-data; name=\"n\"\r\n\r\n"
                             "after\r\n--b--\r\n";
    // The announced length is the head, the file and the tail, so the component reads exactly what
    // ReadBody produces.
    const size_t length = head.size() + kSize + tail.size();
    size_t offset = 0;
    size_t peak = 0;
    TWbCGIRequest request;
    request.Variable = [&](const std::string& name) -> std::optional<std::string> {
        if (name == "REQUEST_METHOD") return "POST";
        if (name == "CONTENT_TYPE") return "multipart/form-data; boundary=b";
        if (name == "CONTENT_LENGTH") return std::to_string(length);
        return std::nullopt;
    };
    // The body is made as it is read, so that the test holds none of it.
    request.ReadBody = [&](char* buffer, size_t size) -> ssize_t {
        // The heap is sampled at each read, so the peak covers the whole time the body is being
        // taken in.
        peak = std::max(peak, test::HeapInUse());
        // Capping at the bytes left makes every read after the end return 0.
        size = std::min(size, length - offset);
        for (size_t i = 0; i < size; ++i, ++offset) {
            if (offset < head.size())
                buffer[i] = head[offset];
            else if (offset < head.size() + kSize)
                buffer[i] = byteAt(offset - head.size());
            else
                buffer[i] = tail[offset - head.size() - kSize];
        }
        return static_cast<ssize_t>(size);
    };
    test::TempDir directory;
    std::string path;
    {
        TWbCGI cgi(nullptr);
        cgi.SetRequest(request);
        cgi.SetUploadDirectory(directory.Path());
        // Taken after setup and before BodyError, which is the first call here that reads the
        // body.
        const size_t before = test::HeapInUse();
        EXPECT_EQ(cgi.BodyError(), "");
        EXPECT_LE(peak - before, cgi.UploadMemoryLimit() + (1u << 20));
        EXPECT_EQ(cgi.FormVar("n", ""), "after");
        const TWbUploadedFile* file = cgi.File("big");
        ASSERT_NE(file, nullptr);
        EXPECT_FALSE(file->InMemory());
        EXPECT_EQ(file->Size(), kSize);
        path = file->TempPath();
        EXPECT_EQ(std::filesystem::file_size(path), kSize);
        std::vector<char> buffer(1 << 20);
        size_t mismatches = 0;
        for (uint64_t at = 0; at < kSize;) {
            // Read takes an offset and a buffer and returns how many bytes it filled; asserting a
            // positive count keeps a short file from looping forever.
            const size_t count = file->Read(at, buffer.data(), buffer.size());
            ASSERT_GT(count, 0u);
            for (size_t i = 0; i < count; ++i) mismatches += buffer[i] != byteAt(at + i);
            at += count;
        }
        EXPECT_EQ(mismatches, 0u);
    }
    // The temporary file outlives the reads but not the component.
    EXPECT_FALSE(std::filesystem::exists(path));
}

// Reports whether SIGPIPE is pending, that is, raised while blocked and not yet delivered. The
// tests require that a failed write leaves none behind.
bool PipeSignalPending() {
    sigset_t pending;
    sigemptyset(&pending);
    sigpending(&pending);
    return sigismember(&pending, SIGPIPE) == 1;
}

// Writing to a pipe with no reader throws EInOutError, whose message names the handle and the
// strerror text, instead of ending the process. If the header line itself fails, the header still
// counts as unwritten.
TEST(WbCGI, SendToClosedPipeRaisesAndKeepsTheProcessAlive) {
    // The header line fails: the header still counts as unwritten.
    Pipe closed;
    closed.CloseRead();
    TWbCGI cgi(nullptr);
    cgi.SetOutputHandle(closed.write);
    try {
        cgi.Send("A");
        ADD_FAILURE() << "no exception";
    } catch (const EInOutError& error) {
        EXPECT_EQ(error.Message(),
                  "Cannot write the response to file handle " + std::to_string(closed.write) +
                      ": Broken pipe");
    }
    EXPECT_FALSE(cgi.HeaderWritten());
    EXPECT_FALSE(PipeSignalPending());

    // The header went out, then the reader left: the second part fails, the header stays written.
    Pipe output;
    TWbCGI sent(nullptr);
    sent.SetOutputHandle(output.write);
    sent.Send("A");
    output.CloseRead();
    EXPECT_THROW(sent.Send("B"), EInOutError);
    EXPECT_TRUE(sent.HeaderWritten());
    EXPECT_FALSE(PipeSignalPending());
}

// A full non-blocking output makes Send throw instead of waiting. The 4 MiB text is larger than
// the pipe holds. The 27 bytes "Content-Type: text/html" with CR LF, and the empty line with CR
// LF, fit first, so the header counts as written while the text fails partway.
TEST(WbCGI, SendToFullNonBlockingPipeRaisesInsteadOfWaiting) {
    Pipe output;
    ASSERT_EQ(fcntl(output.write, F_SETFL, fcntl(output.write, F_GETFL) | O_NONBLOCK), 0);

    // Bigger than the pipe: the header line fits, the text does not.
    const std::string text(4 << 20, 'x');
    TWbCGI big(nullptr);
    big.SetOutputHandle(output.write);
    try {
        big.Send(text);
        ADD_FAILURE() << "no exception";
    } catch (const EInOutError& error) {
        EXPECT_NE(error.Message().find("the output is full"), std::string::npos) << error.Message();
    }
    EXPECT_TRUE(big.HeaderWritten());

    // Now the pipe is full: a fresh component's header line fails.
    TWbCGI next(nullptr);
    next.SetOutputHandle(output.write);
    // The pipe is now full, so this component's header line fails and its header is not counted as
    // written.
    EXPECT_THROW(next.Send("y"), EInOutError);
    EXPECT_FALSE(next.HeaderWritten());

    // What was written before the failure stays written.
    const std::string data = output.Drain();
    ASSERT_GT(data.size(), 27u);
    EXPECT_EQ(data.substr(0, 27), "Content-Type: text/html\r\n\r\n");
    // Everything after the 27-byte head is 'x': the part of the text that fit, with no byte from
    // the second component.
    EXPECT_EQ(data.find_first_not_of('x', 27), std::string::npos);
}

}  // namespace
}  // namespace wb
