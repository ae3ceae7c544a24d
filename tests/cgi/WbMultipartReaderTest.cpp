/*
 * Checks the streaming multipart/form-data reader. It is fed a body in arbitrary slices, calls a
 * handler's BeginPart, PartData and EndPart for each part, and Finish checks that the body ended
 * properly. WbMultipartBoundary takes the boundary from a Content-Type value. Recorder collects
 * the parts and checks the order of the calls. Read feeds a body in fixed-size pieces and returns
 * either the parts or the thrown error's kind and message. Most cases run at many piece sizes, so
 * a boundary, header or line end split across Feed calls must give the same result as one whole
 * body.
 */
#include "cgi/WbMultipartReader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace wb {
namespace {

using namespace std::string_literals;

// Holds a part's head with its content gathered. The defaulted == lets whole vectors of parts be
// compared with EXPECT_EQ.
struct Part {
    std::string name;
    std::optional<std::string> fileName;
    std::string contentType;
    std::string content;

    bool operator==(const Part&) const = default;
};

// Printing only the content's size keeps failure messages short when content is megabytes or
// binary. A missing file name prints as "(field)".
std::ostream& operator<<(std::ostream& out, const Part& part) {
    return out << "{" << part.name << ", " << part.fileName.value_or("(field)") << ", "
               << part.contentType << ", " << part.content.size() << " bytes}";
}

// Keeps what the reader hands on, and checks that it comes in order.
class Recorder : public TWbMultipartHandler {
public:
    std::vector<Part> parts;
    bool inPart = false;

    void BeginPart(TWbPartHead head) override {
        // A BeginPart while a part is still open means an EndPart was skipped. Each part starts
        // with empty content that PartData fills.
        EXPECT_FALSE(inPart);
        inPart = true;
        parts.push_back({head.Name, head.FileName, head.ContentType, ""});
    }
    void PartData(std::string_view data) override {
        EXPECT_TRUE(inPart);
        // An empty slice is counted as a fault, so the reader must skip the call rather than pass
        // zero bytes.
        EXPECT_FALSE(data.empty());
        parts.back().content.append(data);
    }
    void EndPart() override {
        EXPECT_TRUE(inPart);
        inPart = false;
    }
};

// Reads Body in pieces of Piece bytes; the parts, or the error's kind and message.
struct Outcome {
    std::vector<Part> parts;
    std::optional<EWbMultipartError::TKind> kind;
    std::string message;
};

Outcome Read(const std::string& boundary, const std::string& body, size_t piece) {
    Outcome outcome;
    Recorder recorder;
    // Construction, each Feed and Finish share one try, so an error from any of them ends reading.
    // The parts recorded before the error are still returned, which shows how far reading got.
    try {
        TWbMultipartReader reader(boundary, recorder);
        for (size_t at = 0; at < body.size(); at += piece)
            reader.Feed(body.data() + at, std::min(piece, body.size() - at));
        reader.Finish();
        // After a successful Finish, no part may be left open.
        EXPECT_FALSE(recorder.inPart);
    } catch (const EWbMultipartError& error) {
        outcome.kind = error.Kind();
        outcome.message = error.Message();
    }
    outcome.parts = recorder.parts;
    return outcome;
}

// Small primes move the split points to shifting offsets against boundaries and line ends. 1 << 20
// is larger than these bodies, so each is also fed whole.
const size_t kPieces[] = {1, 2, 3, 5, 7, 13, 64, 1000, 1 << 20};

// What a browser sends for a form with a text field, a text area, a file and a file field left
// empty. The file holds what looks like the start of a boundary, a NUL and a CR before the line
// end; its name has '"' as browsers write it.
const std::string kFileContent =
    "--\r\n-\r\n--\r\n----WebKitFormBoundaryQx\r\n------WebKitFormBoundaryQ\0\r\r\n"s;
const std::string kBrowserBody =
    "------WebKitFormBoundaryQx7\r\n"
    "Content-Disposition: form-data; name=\"name\"\r\n"
    "\r\n"
    "Zo\xEB & Co\r\n"
    "------WebKitFormBoundaryQx7\r\n"
    "Content-Disposition: form-data; name=\"note\"\r\n"
    "\r\n"
    "line 1\r\nline 2\r\n\r\n"
    "------WebKitFormBoundaryQx7\r\n"
    "Content-Disposition: form-data; name=\"file\"; filename=\"a %22b%22.txt\"\r\n"
    "Content-Type: text/plain\r\n"
    "\r\n" +
    kFileContent +
    "\r\n"
    "------WebKitFormBoundaryQx7\r\n"
    "Content-Disposition: form-data; name=\"empty\"; filename=\"\"\r\n"
    "Content-Type: application/octet-stream\r\n"
    "\r\n"
    "\r\n"
    "------WebKitFormBoundaryQx7--\r\n";

TEST(WbMultipartReader, ReadsFieldsAndFilesInPiecesOfEverySize) {
    // Parts with no Content-Type header get "text/plain". The file name is kept as sent, with %22
    // not decoded, and the field left empty has an empty file name, not none.
    const std::vector<Part> expected = {
        {"name", std::nullopt, "text/plain", "Zo\xEB & Co"},
        {"note", std::nullopt, "text/plain", "line 1\r\nline 2\r\n"},
        {"file", "a %22b%22.txt", "text/plain", kFileContent},
        {"empty", "", "application/octet-stream", ""},
    };
    for (const size_t piece : kPieces) {
        SCOPED_TRACE(piece);
        // This is the boundary as CONTENT_TYPE gives it. The lines in the body hold two more
        // dashes, since each delimiter line is "--" and then the boundary.
        const Outcome outcome = Read("----WebKitFormBoundaryQx7", kBrowserBody, piece);
        EXPECT_EQ(outcome.kind, std::nullopt) << outcome.message;
        EXPECT_EQ(outcome.parts, expected);
    }
}

// Every row is read with boundary "b" at every piece size. A preamble and an epilogue are skipped,
// even a further "--b" after the closing one. Spaces and tabs may sit between a boundary and its
// line end. Header names, "form-data" and parameter names match in any case, unknown headers are
// ignored and blanks around values are trimmed. filename* is never read, so a part with only
// filename* is a text field.
TEST(WbMultipartReader, AcceptsWhatRfc7578Allows) {
    const struct {
        const char* name;
        std::string body;
        std::vector<Part> parts;
    } cases[] = {
        {"no part at all", "--b--", {}},
        {"preamble and epilogue", "ignored\r\n--b\r\nContent-Disposition: form-data; name=a\r\n\r\n"
                                  "1\r\n--b--\r\nignored too\r\n--b\r\n",
         {{"a", std::nullopt, "text/plain", "1"}}},
        {"blanks after a boundary", "--b \t \r\nContent-Disposition: form-data; name=a\r\n\r\n1\r\n"
                                    "--b\t\r\nContent-Disposition: form-data; name=b\r\n\r\n2\r\n--b--",
         {{"a", std::nullopt, "text/plain", "1"}, {"b", std::nullopt, "text/plain", "2"}}},
        {"empty content", "--b\r\nContent-Disposition: form-data; name=a\r\n\r\n\r\n--b--",
         {{"a", std::nullopt, "text/plain", ""}}},
        {"headers in any case, unknown ones, blanks",
         "--b\r\ncontent-disposition:FORM-DATA;NAME=\"a\" ;  FileName=\"x.png\"  \r\n"
         "X-Extra: 1\r\nCONTENT-TYPE:  image/png \r\n\r\nPNG\r\n--b--",
         {{"a", "x.png", "image/png", "PNG"}}},
        {"filename* is not read", "--b\r\nContent-Disposition: form-data; name=\"a\"; "
                                  "filename*=UTF-8''x.txt\r\n\r\n1\r\n--b--",
         {{"a", std::nullopt, "text/plain", "1"}}},
        {"filename* beside filename", "--b\r\nContent-Disposition: form-data; name=\"a\"; "
                                      "filename*=UTF-8''%C3%A9.txt; filename=\"e.txt\"\r\n\r\n1\r\n--b--",
         {{"a", "e.txt", "text/plain", "1"}}},
        {"a name as browsers escape it",
         "--b\r\nContent-Disposition: form-data; name=\"say %22hi%22%0D%0Anow %0a%41\"\r\n\r\n"
         "1\r\n--b--",
         {{"say \"hi\"\r\nnow \n%41", std::nullopt, "text/plain", "1"}}},
        {"a path as the file name, as sent",
         "--b\r\nContent-Disposition: form-data; name=f; filename=\"C:\\dir\\x %22y%22.txt\"\r\n"
         "\r\nx\r\n--b--",
         {{"f", "C:\\dir\\x %22y%22.txt", "text/plain", "x"}}},
        {"';' and '=' inside quotes", "--b\r\nContent-Disposition: form-data; name=\"a;b=c\"\r\n\r\n"
                                      "1\r\n--b--",
         {{"a;b=c", std::nullopt, "text/plain", "1"}}},
        {"content with line ends, CRs and dashes",
         "--b\r\nContent-Disposition: form-data; name=a\r\n\r\n\r\n\r\r\n-\r\n-b\r\n--\r\n--c\r\n--b--",
         {{"a", std::nullopt, "text/plain", "\r\n\r\r\n-\r\n-b\r\n--\r\n--c"}}},
        {"a header line at the limit",
         "--b\r\nX: " + std::string(8189, 'x') + "\r\nContent-Disposition: form-data; name=a\r\n"
                                                  "\r\n1\r\n--b--",
         {{"a", std::nullopt, "text/plain", "1"}}},
        {"bytes of every value", "--b\r\nContent-Disposition: form-data; name=a; filename=z\r\n\r\n" +
                                     std::string("\0\xFF\x80\r\x7F", 5) + "\r\n--b--",
         {{"a", "z", "text/plain", std::string("\0\xFF\x80\r\x7F", 5)}}},
    };
    // In names, %22, %0D and %0A, in either case, are decoded while %41 stays. File names are kept
    // as sent, with backslashes and %22. The limit row's line is "X: " plus 8189 bytes, exactly
    // 8192, which must pass. Content may hold NUL, bytes above 0x7F and a CR just before the final
    // line end.
    for (const auto& c : cases) {
        for (const size_t piece : kPieces) {
            SCOPED_TRACE(std::string(c.name) + ", pieces of " + std::to_string(piece));
            const Outcome outcome = Read("b", c.body, piece);
            EXPECT_EQ(outcome.kind, std::nullopt) << outcome.message;
            EXPECT_EQ(outcome.parts, c.parts);
        }
    }
}

std::string Field(const std::string& name, const std::string& value) {
    // Builds one text part with a quoted name, ending with the line end that comes before the next
    // delimiter. Callers append "--b--" to close the body, or leave it off to test a missing final
    // boundary.
    return "--b\r\nContent-Disposition: form-data; name=\"" + name + "\"\r\n\r\n" + value + "\r\n";
}

// "--bb" starts with "--b", so it is found but followed by 'b' rather than a line end or "--".
// Part numbers count from 1, and errors outside any part, such as a cut final boundary, carry no
// part prefix. A blank before ':' and a folded line both fail as header lines. A quoted value ends
// at the first '"', so a backslash escape leaves 'b\".txt"' where ';' belongs.
TEST(WbMultipartReader, RefusesMalformedBodiesAndBodiesOverTheLimits) {
    const std::string disposition = "Content-Disposition: form-data; name=a\r\n";
    std::string manyParts;
    // 1001 parts, one over the limit the message gives, each with its own name.
    for (int i = 0; i < 1001; ++i) manyParts += Field("f" + std::to_string(i), "v");
    std::string hundredThousandParts;
    // The same name repeated, with no closing delimiter. The part limit must trip long before the
    // body runs out, since its error is expected rather than a missing final boundary.
    for (int i = 0; i < 100000; ++i) hundredThousandParts += Field("f", "v");
    std::string manyHeaders = "--b\r\n" + disposition;
    // The disposition plus these sixteen lines makes 17 headers.
    for (int i = 0; i < 16; ++i) manyHeaders += "X-H: 1\r\n";
    const auto M = EWbMultipartError::Malformed;
    const auto L = EWbMultipartError::OverLimit;
    // NUL positions count within the header line: in 'Content-Disposition: form-data; name="a',
    // the 'a' is byte 39, so the NUL is byte 40. In "Content-Type: a\nb", the LF is byte 16. "X: "
    // plus 8190 bytes makes 8193, one past the limit in the message.
    const struct {
        const char* name;
        std::string body;
        EWbMultipartError::TKind kind;
        std::string message;
    } cases[] = {
        {"empty body", "", M, "the body does not hold the boundary that CONTENT_TYPE gives"},
        {"another boundary", "--c\r\n" + disposition + "\r\n1\r\n--c--", M,
         "the body does not hold the boundary that CONTENT_TYPE gives"},
        {"a longer boundary", "--bb\r\n" + disposition + "\r\n1\r\n--bb--", M,
         "a boundary is followed by neither a line end nor \"--\""},
        {"no final boundary", Field("a", "1"), M, "part 1: the body ends before its final boundary"},
        {"cut in the content", "--b\r\n" + disposition + "\r\n12", M,
         "part 1: the body ends before its final boundary"},
        {"cut in the headers", "--b\r\nContent-Disp", M,
         "part 1: the body ends before its final boundary"},
        {"cut in the final boundary", Field("a", "1") + "--b-", M,
         "the body ends before its final boundary"},
        {"no line end after a boundary", "--b" + disposition, M,
         "a boundary is followed by neither a line end nor \"--\""},
        {"LF alone after a boundary", "--b\n" + disposition + "\r\n1\r\n--b--", M,
         "a boundary is followed by neither a line end nor \"--\""},
        {"a part with no headers", "--b\r\n\r\n1\r\n--b--", M,
         "part 1: it has no Content-Disposition to give its name"},
        {"no name", "--b\r\nContent-Disposition: form-data; filename=x\r\n\r\n1\r\n--b--", M,
         "part 1: its Content-Disposition gives no name"},
        {"an empty name", Field("", "1") + "--b--", M,
         "part 1: its Content-Disposition gives no name"},
        {"not form-data", "--b\r\nContent-Disposition: attachment; name=a\r\n\r\n1\r\n--b--", M,
         "part 1: its Content-Disposition is 'attachment; name=a', not form-data"},
        {"a header without ':'", "--b\r\n" + disposition + "Content-Type text/plain\r\n\r\n--b--", M,
         "part 1: the header line 'Content-Type text/plain' is not a name, ':' and a value"},
        {"a blank before ':'", "--b\r\nContent-Disposition : form-data; name=a\r\n\r\n--b--", M,
         "part 1: the header line 'Content-Disposition : form-data; name=a' is not a name"},
        {"a folded header", "--b\r\nContent-Disposition: form-data;\r\n name=a\r\n\r\n--b--", M,
         "part 1: the header line ' name=a' is not a name, ':' and a value"},
        {"NUL in a name", "--b\r\nContent-Disposition: form-data; name=\"a" + std::string(1, '\0') +
                              "b\"\r\n\r\n1\r\n--b--",
         M, "part 1: a header line holds a NUL byte at byte 40"},
        {"NUL in a header name", "--b\r\nX" + std::string(1, '\0') + ": 1\r\n" + disposition + "\r\n--b--",
         M, "part 1: a header line holds a NUL byte at byte 2"},
        {"LF alone in a header line", "--b\r\n" + disposition + "Content-Type: a\nb\r\n\r\n--b--", M,
         "part 1: a header line holds a line feed (LF) at byte 16"},
        {"a parameter without a value", "--b\r\nContent-Disposition: form-data; name\r\n\r\n--b--", M,
         "part 1: its Content-Disposition has 'name' where a parameter belongs"},
        {"no ';' between parameters",
         "--b\r\nContent-Disposition: form-data; name=\"a\" filename=\"b\"\r\n\r\n--b--", M,
         "part 1: its Content-Disposition has 'filename=\"b\"' where ';' belongs"},
        {"an open quote", "--b\r\nContent-Disposition: form-data; name=\"a\r\n\r\n--b--", M,
         "part 1: its Content-Disposition has a quoted value without its closing quote"},
        {"a quote escaped with '\\'",
         "--b\r\nContent-Disposition: form-data; name=a; filename=\"a \\\"b\\\".txt\"\r\n\r\n--b--",
         M, "part 1: its Content-Disposition has 'b\\\".txt\"' where ';' belongs"},
        {"two names", "--b\r\nContent-Disposition: form-data; name=a; name=b\r\n\r\n--b--", M,
         "part 1: it gives its name twice"},
        {"two file names", "--b\r\nContent-Disposition: form-data; name=a; filename=x; filename=y\r\n"
                           "\r\n--b--",
         M, "part 1: it gives its file name twice"},
        {"two dispositions", "--b\r\n" + disposition + disposition + "\r\n--b--", M,
         "part 1: it has two Content-Disposition headers"},
        {"two types", "--b\r\n" + disposition + "Content-Type: a\r\nContent-Type: b\r\n\r\n--b--", M,
         "part 1: it has two Content-Type headers"},
        {"a bad part after good ones", Field("a", "1") + Field("b", "2") + "--b\r\n\r\n\r\n--b--", M,
         "part 3: it has no Content-Disposition to give its name"},
        {"a header line of 1 MB", "--b\r\nX-Long: " + std::string(1 << 20, 'x') + "\r\n", L,
         "part 1: a header line is over 8192 bytes, the limit"},
        {"a header line one byte over",
         "--b\r\nX: " + std::string(8190, 'x') + "\r\n" + disposition + "\r\n--b--", L,
         "part 1: a header line is over 8192 bytes, the limit"},
        {"17 headers", manyHeaders + "\r\n--b--", L, "part 1: it has over 16 headers, the limit"},
        {"1001 parts", manyParts + "--b--", L, "the body has over 1000 parts, the limit"},
        {"100,000 parts", hundredThousandParts, L, "the body has over 1000 parts, the limit"},
        {"a name over 1024 bytes", Field(std::string(1025, 'n'), "1") + "--b--", L,
         "part 1: its name is over 1024 bytes, the limit"},
        {"a file name over 1024 bytes",
         "--b\r\nContent-Disposition: form-data; name=a; filename=\"" + std::string(1025, 'f') +
             "\"\r\n\r\n--b--",
         L, "part 1: its filename is over 1024 bytes, the limit"},
        {"blanks without end after a boundary", "--b" + std::string(9000, ' '), L,
         "a boundary is followed by over 8192 blanks"},
    };
    for (const auto& c : cases) {
        // The pieces are 1 byte, 7 bytes, 4096 bytes, and one larger than the body, which feeds it
        // in a single call.
        for (const size_t piece : {size_t{1}, size_t{7}, size_t{4096}, c.body.size() + 1}) {
            // The bodies over 100000 bytes are the 1 MB header line and the 100,000-part body.
            if (piece == 1 && c.body.size() > 100000) continue;  // the same, only slower
            SCOPED_TRACE(std::string(c.name) + ", pieces of " + std::to_string(piece));
            const Outcome outcome = Read("b", c.body, piece);
            EXPECT_EQ(outcome.kind, c.kind);
            // starts_with lets a row give only the leading part of a message, as the "a blank
            // before ':'" row does.
            EXPECT_TRUE(outcome.message.starts_with(c.message)) << outcome.message;
        }
    }
}

// A 4 MB file goes through at three piece sizes. PeakHeld must stay within one piece plus
// kMaxHeaderLine plus 2, so with pieces of 100 the reader may hold at most 100 + kMaxHeaderLine +
// 2 bytes. That bound means file content is passed on as it arrives, not gathered.
TEST(WbMultipartReader, HoldsNoMoreThanAHeaderLineBesideThePieceItIsGiven) {
    const std::string head = "--b\r\nContent-Disposition: form-data; name=a; filename=x\r\n\r\n";
    const std::string content(4 << 20, 'x');
    const std::string body = head + content + "\r\n--b--\r\n";
    for (const size_t piece : {size_t{1}, size_t{100}, size_t{64 * 1024}}) {
        SCOPED_TRACE(piece);
        Recorder recorder;
        TWbMultipartReader reader("b", recorder);
        for (size_t at = 0; at < body.size(); at += piece)
            reader.Feed(body.data() + at, std::min(piece, body.size() - at));
        reader.Finish();
        // Complete confirms the closing delimiter was seen, not merely that Finish threw nothing.
        EXPECT_TRUE(reader.Complete());
        EXPECT_EQ(recorder.parts.at(0).content.size(), content.size());
        EXPECT_LE(reader.PeakHeld(), piece + TWbMultipartReader::kMaxHeaderLine + 2);
    }
}

// The parameter name matches in any case, and an unquoted value ends at ';' or a blank. A quoted
// value may hold spaces and punctuation, but not a trailing space. The length must be 1 to 70, so
// 70 bytes pass and 71 fail. CR and LF show as '?' in the message, and anything but ';' after a
// closing quote is refused.
TEST(WbMultipartReader, BoundaryComesFromTheContentType) {
    const std::string seventy(70, 'z');
    const struct {
        std::string type;
        std::optional<std::string> boundary;
        std::string message;
    } cases[] = {
        {"multipart/form-data; boundary=----WebKitFormBoundaryQx7", "----WebKitFormBoundaryQx7", ""},
        {"multipart/form-data; charset=UTF-8; BOUNDARY=\"a b:c'()+_,-./=?\"", "a b:c'()+_,-./=?", ""},
        {"multipart/form-data;boundary=x", "x", ""},
        {"multipart/form-data; boundary=x ; charset=y", "x", ""},
        {"multipart/form-data; boundary=" + seventy, seventy, ""},
        {"multipart/form-data", std::nullopt, "CONTENT_TYPE gives no boundary"},
        {"multipart/form-data; charset=x", std::nullopt, "CONTENT_TYPE gives no boundary"},
        {"multipart/form-data; boundary=", std::nullopt,
         "the boundary in CONTENT_TYPE is 0 characters long; it is 1 to 70"},
        {"multipart/form-data; boundary=\"\"", std::nullopt,
         "the boundary in CONTENT_TYPE is 0 characters long"},
        {"multipart/form-data; boundary=" + seventy + "z", std::nullopt,
         "the boundary in CONTENT_TYPE is 71 characters long; it is 1 to 70"},
        {"multipart/form-data; boundary=a@b", std::nullopt,
         "the boundary in CONTENT_TYPE, 'a@b', holds a character a boundary cannot hold"},
        {"multipart/form-data; boundary=\"ab \"", std::nullopt,
         "the boundary in CONTENT_TYPE, 'ab ', holds a character a boundary cannot hold"},
        {"multipart/form-data; boundary=\"a\r\nb\"", std::nullopt,
         "the boundary in CONTENT_TYPE, 'a??b', holds a character"},
        {"multipart/form-data; boundary=\"ab", std::nullopt,
         "a parameter of CONTENT_TYPE lacks its closing quote"},
        {"multipart/form-data; boundary=\"ab\"x", std::nullopt,
         "CONTENT_TYPE has 'x' where ';' belongs"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        try {
            // value_or makes the comparison fail if a row that expects an error gets a result.
            // When the call throws, the row passes only if it expected no boundary and the message
            // starts with its text.
            EXPECT_EQ(WbMultipartBoundary(c.type), c.boundary.value_or("(an error)"));
        } catch (const EWbMultipartError& error) {
            EXPECT_FALSE(c.boundary) << error.Message();
            EXPECT_TRUE(error.Message().starts_with(c.message)) << error.Message();
        }
    }
}

}  // namespace
}  // namespace wb
