/*
 * Reads a multipart/form-data body in pieces of any size and hands each part to a
 * TWbMultipartHandler without holding the whole body. Feed runs Step over the new bytes plus
 * FCarry, the tail an earlier call could not finish. Preamble and Content look for the delimiter,
 * AfterBoundary tells a next part from the final "--", and Headers reads lines until an empty one
 * starts the content. For each part the handler gets BeginPart, PartData any number of times, then
 * EndPart. Finish must follow the last Feed, and every fault throws through Fail.
 */
#include "cgi/WbMultipartReader.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "cgi/WbHttpFields.h"

namespace wb {

namespace {

constexpr std::string_view kLineEnd = "\r\n";

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view TrimmedLeft(std::string_view Text) {
    while (!Text.empty() && IsBlank(Text.front())) Text.remove_prefix(1);
    return Text;
}

std::string_view Trimmed(std::string_view Text) {
    Text = TrimmedLeft(Text);
    while (!Text.empty() && IsBlank(Text.back())) Text.remove_suffix(1);
    return Text;
}

// Compares ignoring the case of letters, so "BOUNDARY" matches "boundary".
bool SameText(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// Accepts letters, digits, '()+_,-./:=? and the blank; the caller also refuses a blank as the last
// character.
bool IsBoundaryCharacter(char c) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
    return std::string_view("'()+_,-./:=? ").find(c) != std::string_view::npos;
}

// A text quoted in a message, cut short, its control characters shown as "?".
std::string Shown(std::string_view Text) {
    constexpr size_t kShown = 40;
    std::string shown(Text.substr(0, kShown));
    for (char& c : shown)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
    return "'" + shown + (Text.size() > kShown ? "...'" : "'");
}

// Browsers write '"', CR and LF in a name as "%22", "%0D" and "%0A", and nothing else so.
std::string DecodedName(std::string_view Sent) {
    std::string name;
    name.reserve(Sent.size());
    // Matches ignore case, so "%0d" is decoded too. Any other escape stays as sent, so "a%22b%41"
    // gives a"b%41. Near the end, substr yields fewer than three bytes, which match nothing.
    for (size_t i = 0; i < Sent.size(); ++i) {
        const std::string_view escape = Sent.substr(i, 3);
        if (SameText(escape, "%22")) {
            name += '"';
        } else if (SameText(escape, "%0D")) {
            name += '\r';
        } else if (SameText(escape, "%0A")) {
            name += '\n';
        } else {
            name += Sent[i];
            continue;
        }
        i += 2;
    }
    return name;
}

// The parameter's value at the start of Rest, quoted or not; Rest moves past it. A quoted value
// ends at the next '"': browsers escape none inside (they write '"' as "%22").
std::optional<std::string_view> ParameterValue(std::string_view& Rest) {
    // A quoted value may hold ';' and blanks as they are, and only a missing closing quote gives
    // nullopt. An unquoted value runs to the next ';' or the end, with blanks trimmed.
    if (!Rest.empty() && Rest.front() == '"') {
        const size_t close = Rest.find('"', 1);
        if (close == std::string_view::npos) return std::nullopt;
        const std::string_view value = Rest.substr(1, close - 1);
        Rest.remove_prefix(close + 1);
        return value;
    }
    const size_t end = std::min(Rest.find(';'), Rest.size());
    const std::string_view value = Trimmed(Rest.substr(0, end));
    Rest.remove_prefix(end);
    return value;
}

}  // namespace

std::string WbMultipartBoundary(std::string_view ContentType) {
    // Declared to return a string so that each fault can be written as return fail(...); it always
    // throws.
    const auto fail = [](const std::string& Fault) -> std::string {
        throw EWbMultipartError(EWbMultipartError::Malformed, Fault);
    };
    // rest starts at the first ';', past the media type; without one the loop never runs and no
    // boundary is found. For "multipart/form-data; charset=utf-8; boundary="a b"", charset is
    // checked and skipped, and a b is returned.
    std::string_view rest = ContentType.substr(std::min(ContentType.find(';'), ContentType.size()));
    while (!rest.empty()) {
        rest = TrimmedLeft(rest.substr(1));  // past the ';'
        const size_t equals = rest.find('=');
        const std::string_view name = Trimmed(rest.substr(0, equals));
        // A parameter without '=' ends the search, so the fault reported is a missing boundary
        // rather than a malformed type.
        if (equals == std::string_view::npos) break;
        rest = TrimmedLeft(rest.substr(equals + 1));
        const std::optional<std::string_view> value = ParameterValue(rest);
        if (!value) return fail("a parameter of CONTENT_TYPE lacks its closing quote");
        rest = TrimmedLeft(rest);
        // Every parameter up to the boundary must be followed by ';' or the end of the text;
        // parameters after the boundary are not read.
        if (!rest.empty() && rest.front() != ';')
            return fail("CONTENT_TYPE has " + Shown(rest) + " where ';' belongs");
        if (!SameText(name, "boundary")) continue;
        if (value->empty() || value->size() > TWbMultipartReader::kMaxBoundary)
            return fail("the boundary in CONTENT_TYPE is " + std::to_string(value->size()) +
                        " characters long; it is 1 to 70");
        if (!std::all_of(value->begin(), value->end(), IsBoundaryCharacter) ||
            value->back() == ' ')
            return fail("the boundary in CONTENT_TYPE, " + Shown(*value) +
                        ", holds a character a boundary cannot hold");
        return std::string(*value);
    }
    return fail("CONTENT_TYPE gives no boundary");
}

TWbMultipartReader::TWbMultipartReader(std::string_view Boundary, TWbMultipartHandler& Handler)
    : FDelimiter("\r\n--" + std::string(Boundary)), FHandler(Handler) {
    // The first boundary may start the body: reading it as if a line ended before it lets one
    // search find every boundary.
    FCarry = kLineEnd;
}

void TWbMultipartReader::Feed(const char* Data, size_t Size) {
    // With nothing carried, the caller's buffer is read in place and only its unread tail is
    // copied. Otherwise the piece is appended to the carry and the read prefix is erased. The
    // first call always takes the second path, because the constructor leaves a line end in
    // FCarry.
    if (FCarry.empty()) {
        std::string_view input(Data, Size);
        Run(input);
        FCarry.assign(input);
    } else {
        FCarry.append(Data, Size);
        // Measured right after appending as well, when the carry is at its largest.
        FPeakHeld = std::max(FPeakHeld, FCarry.size());
        std::string_view input(FCarry);
        Run(input);
        FCarry.erase(0, FCarry.size() - input.size());
    }
    FPeakHeld = std::max(FPeakHeld, FCarry.size());
}

void TWbMultipartReader::Finish() {
    if (FState == TState::Epilogue) return;
    // A body that never showed the boundary gets its own message; it is then still in Preamble
    // with no parts. In every state but Epilogue, Finish throws.
    if (FState == TState::Preamble && FParts == 0)
        Fail(EWbMultipartError::Malformed,
             "the body does not hold the boundary that CONTENT_TYPE gives");
    Fail(EWbMultipartError::Malformed, "the body ends before its final boundary");
}

void TWbMultipartReader::Run(std::string_view& Input) {
    // Stops when the input is used up or a step needs more bytes. Each step that returns true has
    // consumed bytes and changed state, so the loop always ends.
    while (!Input.empty() && Step(Input)) {
    }
}

// One step of the reading; false when it needs more of the body than Input holds.
bool TWbMultipartReader::Step(std::string_view& Input) {
    switch (FState) {
        case TState::Preamble:
        case TState::Content: return ScanForBoundary(Input);
        case TState::AfterBoundary: return AfterBoundary(Input);
        case TState::Headers: return HeaderLine(Input);
        // Bytes after the final boundary are discarded.
        case TState::Epilogue: Input = {}; return false;
    }
    return false;
}

// Hands on what comes before the next boundary, and keeps what may be the start of one.
bool TWbMultipartReader::ScanForBoundary(std::string_view& Input) {
    // memmem finds the delimiter anywhere in Input. When it is absent, PartialDelimiter holds back
    // a tail that may be its beginning, and only the bytes before that tail are handed on; in
    // Preamble those bytes are dropped.
    const void* found = memmem(Input.data(), Input.size(), FDelimiter.data(), FDelimiter.size());
    const size_t end = found == nullptr ? PartialDelimiter(Input)
                                        : static_cast<size_t>(static_cast<const char*>(found) -
                                                              Input.data());
    if (FState == TState::Content && end > 0) FHandler.PartData(Input.substr(0, end));
    Input.remove_prefix(end);
    if (found == nullptr) return false;
    Input.remove_prefix(FDelimiter.size());
    if (FState == TState::Content) FHandler.EndPart();
    FState = TState::AfterBoundary;
    return true;
}

// Where, near its end, Input holds the start of a boundary that may go on in the next piece;
// its size when it holds none.
size_t TWbMultipartReader::PartialDelimiter(std::string_view Input) const {
    // Only the last size minus 1 bytes can begin a delimiter that runs past the end. With
    // delimiter CR LF "--XY" and input ending "abc" CR LF "-", the CR three bytes from the end
    // starts a prefix of the delimiter, so those three bytes are kept for the next piece.
    const size_t from = Input.size() - std::min(Input.size(), FDelimiter.size() - 1);
    for (size_t at = from; at < Input.size(); ++at) {
        const void* cr = std::memchr(Input.data() + at, '\r', Input.size() - at);
        if (cr == nullptr) break;
        at = static_cast<size_t>(static_cast<const char*>(cr) - Input.data());
        if (FDelimiter.starts_with(Input.substr(at))) return at;
    }
    return Input.size();
}

// A boundary is the last one when "--" follows it, else blanks and a line end lead to a part.
bool TWbMultipartReader::AfterBoundary(std::string_view& Input) {
    // Two bytes are needed to tell "--" from blanks or a line end.
    if (Input.size() < 2) return false;
    if (Input.starts_with("--")) {
        Input.remove_prefix(2);
        FState = TState::Epilogue;
        return true;
    }
    size_t blanks = 0;
    while (blanks < Input.size() && IsBlank(Input[blanks])) ++blanks;
    // The blanks are counted again on each call until the line end arrives, and a run of them is
    // capped like a header line.
    if (blanks > kMaxHeaderLine)
        Fail(EWbMultipartError::OverLimit, "a boundary is followed by over " +
                                               std::to_string(kMaxHeaderLine) + " blanks");
    if (Input.size() - blanks < kLineEnd.size()) return false;
    if (Input.substr(blanks, kLineEnd.size()) != kLineEnd)
        Fail(EWbMultipartError::Malformed,
             "a boundary is followed by neither a line end nor \"--\"");
    Input.remove_prefix(blanks + kLineEnd.size());
    // FParts counts the parts begun, and Fail's messages number parts by it from 1.
    if (FParts == kMaxParts)
        Fail(EWbMultipartError::OverLimit,
             "the body has over " + std::to_string(kMaxParts) + " parts, the limit");
    ++FParts;
    FState = TState::Headers;
    FHead = {};
    FHeaders = 0;
    FHasDisposition = false;
    FHasContentType = false;
    FLineScanned = 0;
    return true;
}

bool TWbMultipartReader::HeaderLine(std::string_view& Input) {
    // FLineScanned is how far the last unfinished search got. Starting one byte before it finds a
    // CR that ended the previous piece whose LF begins this one.
    const size_t end = Input.find(kLineEnd, FLineScanned > 0 ? FLineScanned - 1 : 0);
    // A CR at the very end may be the start of the line end.
    const size_t length =
        end != std::string_view::npos ? end : Input.size() - (Input.ends_with('\r') ? 1 : 0);
    // The length is checked before a line end has arrived, so a line that never ends cannot make
    // the carry grow past the limit.
    if (length > kMaxHeaderLine)
        Fail(EWbMultipartError::OverLimit,
             "a header line is over " + std::to_string(kMaxHeaderLine) + " bytes, the limit");
    if (end == std::string_view::npos) {
        FLineScanned = Input.size();
        return false;
    }
    const std::string_view line = Input.substr(0, end);
    Input.remove_prefix(end + kLineEnd.size());
    FLineScanned = 0;
    if (line.empty()) {
        BeginContent();
        return true;
    }
    if (++FHeaders > kMaxHeaders)
        Fail(EWbMultipartError::OverLimit,
             "it has over " + std::to_string(kMaxHeaders) + " headers, the limit");
    Header(line);
    return true;
}

void TWbMultipartReader::Header(std::string_view Line) {
    // The line was already split at CR LF, so this rejects a lone CR or LF, a NUL or any other
    // control inside it.
    if (const auto fault = WbFieldValueFault(Line))
        Fail(EWbMultipartError::Malformed, "a header line " + *fault);
    const size_t colon = Line.find(':');
    const std::string_view name = Line.substr(0, colon);
    if (colon == std::string_view::npos || !WbIsHttpToken(name))
        Fail(EWbMultipartError::Malformed, "the header line " + Shown(Line) +
                                               " is not a name, ':' and a value");
    const std::string_view value = Trimmed(Line.substr(colon + 1));
    // Only these two headers are kept; any other well-formed header is ignored.
    if (SameText(name, "Content-Disposition")) {
        if (FHasDisposition)
            Fail(EWbMultipartError::Malformed, "it has two Content-Disposition headers");
        FHasDisposition = true;
        Disposition(value);
    } else if (SameText(name, "Content-Type")) {
        if (FHasContentType) Fail(EWbMultipartError::Malformed, "it has two Content-Type headers");
        FHasContentType = true;
        FHead.ContentType = value;
    }
}

// "form-data; name=\"field\"; filename=\"file.txt\"": the name and the file name; other
// parameters ("filename*" among them) are left alone.
void TWbMultipartReader::Disposition(std::string_view Value) {
    const size_t semicolon = std::min(Value.find(';'), Value.size());
    if (!SameText(Trimmed(Value.substr(0, semicolon)), "form-data"))
        Fail(EWbMultipartError::Malformed,
             "its Content-Disposition is " + Shown(Value) + ", not form-data");
    bool named = false;
    std::string_view rest = Value.substr(semicolon);
    while (!(rest = TrimmedLeft(rest)).empty()) {
        if (rest.front() != ';')
            Fail(EWbMultipartError::Malformed,
                 "its Content-Disposition has " + Shown(rest) + " where ';' belongs");
        rest = TrimmedLeft(rest.substr(1));
        // A trailing ';' with nothing after it is accepted.
        if (rest.empty()) break;
        const size_t equals = rest.find('=');
        const std::string_view parameter = Trimmed(rest.substr(0, equals));
        if (equals == std::string_view::npos || !WbIsHttpToken(parameter))
            Fail(EWbMultipartError::Malformed,
                 "its Content-Disposition has " + Shown(rest) + " where a parameter belongs");
        rest = TrimmedLeft(rest.substr(equals + 1));
        const std::optional<std::string_view> value = ParameterValue(rest);
        if (!value)
            Fail(EWbMultipartError::Malformed,
                 "its Content-Disposition has a quoted value without its closing quote");
        const bool isName = SameText(parameter, "name");
        // The limit applies to the value as sent, before DecodedName shortens any escape.
        // "filename*" differs from "filename" in length, so it falls through and is ignored.
        if ((isName || SameText(parameter, "filename")) && value->size() > kMaxName)
            Fail(EWbMultipartError::OverLimit, "its " + std::string(parameter) + " is over " +
                                                   std::to_string(kMaxName) + " bytes, the limit");
        if (isName) {
            if (named) Fail(EWbMultipartError::Malformed, "it gives its name twice");
            named = true;
            FHead.Name = DecodedName(*value);
        } else if (SameText(parameter, "filename")) {
            if (FHead.FileName) Fail(EWbMultipartError::Malformed, "it gives its file name twice");
            // The file name is kept as sent, without decoding. An empty one still marks the part
            // as a file.
            FHead.FileName = std::string(*value);
        }
    }
}

void TWbMultipartReader::BeginContent() {
    // A part without a name fails here, whether its disposition is missing, lacks a name parameter
    // or gives name="".
    if (FHead.Name.empty())
        Fail(EWbMultipartError::Malformed,
             FHasDisposition ? "its Content-Disposition gives no name"
                             : "it has no Content-Disposition to give its name");
    FState = TState::Content;
    // FHead is moved out here, and AfterBoundary resets it before the next part's headers.
    FHandler.BeginPart(std::move(FHead));
}

void TWbMultipartReader::Fail(EWbMultipartError::TKind Kind, const std::string& Fault) const {
    // Faults inside a part name it, as in "part 2: it has two Content-Type headers"; faults in the
    // preamble, after a boundary or at the end do not.
    if (FState == TState::Headers || FState == TState::Content)
        throw EWbMultipartError(Kind, "part " + std::to_string(FParts) + ": " + Fault);
    throw EWbMultipartError(Kind, Fault);
}

}  // namespace wb
