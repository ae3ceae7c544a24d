/*
 * Implements TWbCGI, the request and the answer of a CGI program. The answer is a head (Status,
 * Content-Type, added fields) that the first Send writes once, followed by text; every call that
 * changes the head must come before that Send, and Redirect sends a whole answer and closes it.
 * Output goes to a writer callback when one is set, else to a file handle with SIGPIPE held back.
 * Form fields load on the first call that needs them: query-string items, then body items
 * (URL-encoded or multipart), kept raw beside a parallel table of their names; body failures are
 * recorded, not raised.
 */
#include "wbforms/cgi/WbCGI.h"

#include "wbforms/core/WbPage.h"

#include "wbforms/formfile/Published.h"

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string_view>

#include "cgi/WbHttpFields.h"
#include "cgi/WbMultipartBody.h"
#include "cgi/WbMultipartReader.h"
#include "wbforms/host/Exception.h"

namespace wb {

namespace {

constexpr std::string_view kFormContentType = "application/x-www-form-urlencoded";
constexpr std::string_view kMultipartContentType = "multipart/form-data";
// The most that a single read asks for: the URL-encoded body grows by at most this much per read,
// and the multipart buffer holds no more.
constexpr size_t kBodyChunk = 64 * 1024;

// Keeps SIGPIPE from ending the process while this thread writes: the signal is blocked, and
// one that our own write raised is taken out of the pending set before the old mask returns.
// A SIGPIPE that was pending before is left alone, and so are the program's own handlers.
class TPipeSignalBlock {
public:
    // Notes whether SIGPIPE was pending before it is blocked: a standard signal is pending at most
    // once, so a SIGPIPE our write raises then merges with that earlier one, which must not be
    // taken away.
    TPipeSignalBlock() {
        sigemptyset(&FPipe);
        sigaddset(&FPipe, SIGPIPE);
        sigset_t pending;
        sigemptyset(&pending);
        sigpending(&pending);
        FWasPending = sigismember(&pending, SIGPIPE) == 1;
        pthread_sigmask(SIG_BLOCK, &FPipe, &FOldMask);
    }
    // Takes out the SIGPIPE our own write raised, with a zero timeout so it never waits, before
    // the old mask returns; otherwise unblocking would deliver it.
    ~TPipeSignalBlock() {
        if (FRaised && !FWasPending) {
            const timespec noWait{};
            while (sigtimedwait(&FPipe, nullptr, &noWait) == -1 && errno == EINTR) {
            }
        }
        pthread_sigmask(SIG_SETMASK, &FOldMask, nullptr);
    }
    TPipeSignalBlock(const TPipeSignalBlock&) = delete;
    TPipeSignalBlock& operator=(const TPipeSignalBlock&) = delete;

    void Raised() { FRaised = true; }

private:
    sigset_t FPipe;
    sigset_t FOldMask;
    bool FWasPending = false;
    bool FRaised = false;
};

std::string OutputName(int Handle) {
    if (Handle == STDOUT_FILENO) return "standard output";
    return "file handle " + std::to_string(Handle);
}

// A full non-blocking output (EAGAIN) gets a reason that says so, ahead of the system's error
// text.
[[noreturn]] void RaiseWriteError(int Handle, int Error) {
    std::string reason = std::strerror(Error);
    if (Error == EAGAIN || Error == EWOULDBLOCK) reason = "the output is full (" + reason + ")";
    throw EInOutError("Cannot write the response to " + OutputName(Handle) + ": " + reason);
}

// Writes every byte or raises; an interrupted write goes on, a full non-blocking output is a
// failure rather than a reason to spin.
void WriteToHandle(int Handle, const char* Data, size_t Size) {
    // Held across the flushes as well as the loop, since flushing standard output can also hit a
    // closed pipe.
    TPipeSignalBlock block;
    if (Handle == STDOUT_FILENO) {
        // What the program printed through the C and C++ streams goes out first, in call order.
        std::cout.flush();
        std::fflush(stdout);
    }
    while (Size > 0) {
        const ssize_t written = ::write(Handle, Data, Size);
        if (written > 0) {
            Data += written;
            Size -= static_cast<size_t>(written);
            continue;
        }
        if (written < 0 && errno == EINTR) continue;
        // A write that returned zero made no progress; it is reported as EIO rather than retried
        // forever.
        const int error = written < 0 ? errno : EIO;
        if (error == EPIPE) block.Raised();
        RaiseWriteError(Handle, error);
    }
}

int HexValue(char Digit) {
    if (Digit >= '0' && Digit <= '9') return Digit - '0';
    if (Digit >= 'A' && Digit <= 'F') return Digit - 'A' + 10;
    if (Digit >= 'a' && Digit <= 'f') return Digit - 'a' + 10;
    return -1;
}

// "+" becomes a blank, "%" with two hexadecimal digits the byte they give; any other "%" stays.
std::string Decode(std::string_view Text) {
    std::string result;
    result.reserve(Text.size());
    for (size_t i = 0; i < Text.size(); ++i) {
        const char c = Text[i];
        if (c == '+') {
            result += ' ';
        } else if (c == '%' && i + 2 < Text.size() && HexValue(Text[i + 1]) >= 0 &&
                   HexValue(Text[i + 2]) >= 0) {
            result += static_cast<char>(HexValue(Text[i + 1]) * 16 + HexValue(Text[i + 2]));
            i += 2;
        } else {
            result += c;
        }
    }
    return result;
}

// Every part between "&"s, empty ones included; nothing after a final "&".
std::vector<std::string_view> SplitItems(std::string_view Text) {
    std::vector<std::string_view> items;
    while (!Text.empty()) {
        const size_t ampersand = Text.find('&');
        items.push_back(Text.substr(0, ampersand));
        if (ampersand == std::string_view::npos) break;
        Text.remove_prefix(ampersand + 1);
    }
    return items;
}

bool SameText(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// The media type of a Content-Type value, without parameters such as "; charset=...".
std::string_view MediaType(std::string_view ContentType) {
    ContentType = ContentType.substr(0, ContentType.find(';'));
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!ContentType.empty() && blank(ContentType.front())) ContentType.remove_prefix(1);
    while (!ContentType.empty() && blank(ContentType.back())) ContentType.remove_suffix(1);
    return ContentType;
}

// CONTENT_LENGTH is one or more decimal digits; anything else, or a number too large to hold,
// is no length.
std::optional<size_t> ParseLength(std::string_view Text) {
    if (Text.empty()) return std::nullopt;
    size_t length = 0;
    for (const char c : Text) {
        if (c < '0' || c > '9') return std::nullopt;
        const size_t digit = static_cast<size_t>(c - '0');
        // length * 10 + digit fits in size_t exactly when length is at most (SIZE_MAX - digit) /
        // 10, so the test comes before the multiplication; signs, blanks and "1e3" fail the digit
        // test.
        if (length > (SIZE_MAX - digit) / 10) return std::nullopt;
        length = length * 10 + digit;
    }
    return length;
}

// A request value quoted in a message, cut short when it is long; a control character shows as
// "?", so that the message stays one line.
std::string Quoted(std::string_view Text) {
    constexpr size_t kShown = 40;
    std::string shown(Text.substr(0, kShown));
    for (char& c : shown)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
    return "'" + shown + (Text.size() <= kShown ? "'" : "...'");
}

constexpr std::string_view kNotUsed = "Request body not used: ";

// The head's fields that have calls of their own, or that the web server works out.
bool IsReservedHeader(std::string_view Name) {
    return SameText(Name, "Status") || SameText(Name, "Content-Type") ||
           SameText(Name, "Content-Length");
}

// WbFieldValueFault describes what is wrong with Value, or gives nothing; the message quotes the
// value through Quoted.
void CheckValue(const std::string& What, std::string_view Value) {
    if (const auto fault = WbFieldValueFault(Value))
        throw EWbResponseError(What + " " + Quoted(Value) + " " + *fault);
}

bool IsRedirect(int Code) {
    return Code == 301 || Code == 302 || Code == 303 || Code == 307 || Code == 308;
}

// Every "&", "<", ">" and '"' as an entity: an address is shown exactly as it is sent.
std::string EscapeAll(std::string_view Text) {
    std::string escaped;
    for (const char c : Text) {
        switch (c) {
            case '&': escaped += "&amp;"; break;
            case '<': escaped += "&lt;"; break;
            case '>': escaped += "&gt;"; break;
            case '"': escaped += "&quot;"; break;
            default: escaped += c;
        }
    }
    return escaped;
}

// The address is escaped once and serves both as the link target and as its text; Reason becomes
// the title.
std::string RedirectPage(const std::string& Location, std::string_view Reason) {
    const std::string address = EscapeAll(Location);
    std::string page = "<HTML><HEAD><TITLE>";
    page += Reason;
    page += "</TITLE></HEAD><BODY><P>The page is at <A HREF=\"";
    page += address;
    page += "\">";
    page += address;
    page += "</A>.</P></BODY></HTML>";
    return page;
}

}  // namespace

// The running process's request: variables come from its environment, where an unset one is
// nullopt rather than empty, and the body from standard input.
TWbCGIRequest TWbCGIRequest::Process() {
    TWbCGIRequest request;
    request.Variable = [](const std::string& Name) -> std::optional<std::string> {
        const char* value = std::getenv(Name.c_str());
        if (value == nullptr) return std::nullopt;
        return std::string(value);
    };
    request.ReadBody = [](char* Buffer, size_t Size) { return ::read(STDIN_FILENO, Buffer, Size); };
    return request;
}

TWbCGI::TWbCGI(TComponent* AOwner) : TComponent(AOwner), FRequest(TWbCGIRequest::Process()) {}

TWbCGI::~TWbCGI() = default;

// Empty callbacks are replaced, so the readers never call an empty function: no name then has a
// value, and a body that is announced ends at once and is recorded as ending after 0 bytes.
void TWbCGI::SetRequest(TWbCGIRequest Request) {
    FRequest = std::move(Request);
    if (!FRequest.Variable)
        FRequest.Variable = [](const std::string&) -> std::optional<std::string> { return {}; };
    if (!FRequest.ReadBody) FRequest.ReadBody = [](char*, size_t) -> ssize_t { return 0; };
}

void TWbCGI::Publish() {
    Published<TWbCGI>("TWbCGI", "TComponent")
        .Summary("the request and the answer of a CGI program; no part of the page");
}

// Clears the writer, because Write prefers a writer over the handle.
void TWbCGI::SetOutputHandle(int Handle) {
    FOutputHandle = Handle;
    FOutput = nullptr;
}

void TWbCGI::SetOutput(TWbCGIWriter Writer) { FOutput = std::move(Writer); }

// Each text goes out between two line ends. Because Head ends each field with its own line end,
// the first text's leading one is the blank line that closes the head. Example: Send("a") then
// Send("b") writes the head, "\r\na\r\n", then "\r\nb\r\n".
void TWbCGI::Send(const std::string& Text) {
    if (FRedirected) throw EWbResponseError("Send: the answer is complete: Redirect sent it whole");
    if (!FHeaderWritten) Write(Head());
    // Set only after the head was written, so a head whose write raised leaves HeaderWritten false
    // and the head still open.
    FHeaderWritten = true;
    std::string part;
    part.reserve(Text.size() + 4);
    part += "\r\n";
    part += Text;
    part += "\r\n";
    Write(part);
}

// Without a reason, which only SetStatus sets, no Status field is written and the server picks the
// status (200 under CGI). The added fields follow Content-Type in the order they were added,
// duplicates included.
std::string TWbCGI::Head() const {
    std::string head;
    if (!FReason.empty()) {
        head += "Status: ";
        head += std::to_string(FStatus);
        head += ' ';
        head += FReason;
        head += "\r\n";
    }
    head += "Content-Type: ";
    head += FContentType;
    head += "\r\n";
    for (const auto& [name, value] : FHeaders) {
        head += name;
        head += ": ";
        head += value;
        head += "\r\n";
    }
    return head;
}

void TWbCGI::CheckHeadOpen(const char* Call) const {
    if (FHeaderWritten || FRedirected)
        throw EWbResponseError(std::string(Call) +
                               ": the head of the response was sent already; set it before the "
                               "first Send");
}

// The range is checked before the reason. An empty reason takes WbReasonPhrase of the code:
// SetStatus(404, "") writes "Status: 404 " followed by that phrase.
void TWbCGI::SetStatus(int Code, const std::string& Reason) {
    CheckHeadOpen("SetStatus");
    if (Code < 200 || Code > 599)
        throw EWbResponseError("SetStatus: " + std::to_string(Code) +
                               " is not the status of an answer; it must be from 200 to 599");
    CheckValue("SetStatus: the reason", Reason);
    FStatus = Code;
    FReason = Reason.empty() ? std::string(WbReasonPhrase(Code)) : Reason;
}

// The name must be a token and none of the three fields handled elsewhere. A name added twice
// gives two fields. Example: AddHeader("status", ...) is refused with "use SetStatus".
void TWbCGI::AddHeader(const std::string& Name, const std::string& Value) {
    CheckHeadOpen("AddHeader");
    if (!WbIsHttpToken(Name))
        throw EWbResponseError("AddHeader: " + Quoted(Name) + " is not a header name (a token: " +
                               "letters, digits and !#$%&'*+-.^_`|~)");
    if (IsReservedHeader(Name))
        throw EWbResponseError("AddHeader: " + Name + " is not added as a header: " +
                               (SameText(Name, "Content-Length")
                                    ? std::string("the web server counts the length")
                                    : "use Set" + std::string(SameText(Name, "Status")
                                                                  ? "Status"
                                                                  : "ContentType")));
    CheckValue("AddHeader: the value of " + Name, Value);
    FHeaders.emplace_back(Name, Value);
}

// The page's charset is announced only while no content type has been set explicitly; an explicit
// one is kept as given.
void TWbCGI::SendPage(TWbPage& Page) {
    if (!FContentTypeSet && !Page.Charset().empty())
        SetContentType("text/html; charset=" + Page.Charset());
    Send(Page.put());
}

void TWbCGI::SetContentType(const std::string& Type) {
    CheckHeadOpen("SetContentType");
    if (Type.empty()) throw EWbResponseError("SetContentType: the type is empty");
    CheckValue("SetContentType: the type", Type);
    FContentType = Type;
    FContentTypeSet = true;
}

// SetStatus(Code) is called with its default reason, and the stored FReason then titles the page
// that follows the Location field. FRedirected is set only after Send, because Send refuses once
// it is set.
void TWbCGI::Redirect(const std::string& Location, int Code) {
    CheckHeadOpen("Redirect");
    if (!IsRedirect(Code))
        throw EWbResponseError("Redirect: " + std::to_string(Code) +
                               " is not a redirect; use 301, 302, 303, 307 or 308");
    if (Location.empty()) throw EWbResponseError("Redirect: the Location is empty");
    CheckValue("Redirect: the Location", Location);
    SetStatus(Code);
    FHeaders.emplace_back("Location", Location);
    const std::string page = RedirectPage(Location, FReason);
    Send(page);
    FRedirected = true;
}

// Names compare exactly, case included; when a name repeats, the first in the Cookie field wins.
std::optional<std::string> TWbCGI::Cookie(const std::string& Name) {
    for (const auto& [name, value] : Cookies())
        if (name == Name) return value;
    return std::nullopt;
}

// Parsed once, on first use, from HTTP_COOKIE (empty when unset); later calls return the cached
// pairs.
const std::vector<std::pair<std::string, std::string>>& TWbCGI::Cookies() {
    if (!FCookies) FCookies = WbParseCookieHeader(VariableText("HTTP_COOKIE"));
    return *FCookies;
}

void TWbCGI::SetCookie(const TWbCookie& Cookie) {
    CheckHeadOpen("SetCookie");
    FHeaders.emplace_back("Set-Cookie", WbSetCookieHeader(Cookie));
}

std::optional<std::string> TWbCGI::Variable(const std::string& Name) const {
    return FRequest.Variable(Name);
}

std::string TWbCGI::VariableText(const std::string& Name) const {
    return FRequest.Variable(Name).value_or("");
}

void TWbCGI::Write(const std::string& Data) {
    if (FOutput)
        FOutput(Data.data(), Data.size());
    else
        WriteToHandle(FOutputHandle, Data.data(), Data.size());
}

std::string TWbCGI::GetQueryString() const {
    return FRequest.Variable("QUERY_STRING").value_or("");
}

// The list is made before anything is read, so EnsureFormVars never loads twice. Query items go in
// before body items, so FormVar prefers a query value.
void TWbCGI::LoadFormVars() {
    if (!FFormVars) FFormVars = std::make_unique<TStringList>();
    AppendItems(GetQueryString());
    ReadBodyOnce();
    AppendItems(FBody);
}

// Each item is kept raw in FFormVars, with a FItemNames entry at the same index: the position of
// its first "=" (npos when there is none, which no lookup matches) and the decoded name only when
// decoding changes it. Example: "first%20name=Ann" records 12 and "first name"; "a=1" records 1
// and no decoded name.
void TWbCGI::AppendItems(const std::string& Text) {
    for (const std::string_view item : SplitItems(Text)) {
        FFormVars->Add(std::string(item));
        const size_t length = item.find('=');
        std::string decoded =
            length == std::string_view::npos ? std::string() : Decode(item.substr(0, length));
        const bool differs = length != std::string_view::npos && decoded != item.substr(0, length);
        FItemNames.push_back({length, differs, differs ? std::move(decoded) : std::string()});
    }
}

// Scans from Index and leaves it at the match, so a caller goes on from Index + 1. A name matches
// raw or decoded: "first name" finds both "first%20name=Ann" and "first+name=Ann". The value is a
// still-encoded view into FFormVars.
std::optional<std::string_view> TWbCGI::FindValue(const std::string& Name, size_t& Index) const {
    for (; Index < FItemNames.size(); ++Index) {
        const TItemName& name = FItemNames[Index];
        if (name.Length == std::string_view::npos) continue;
        const std::string_view item = (*FFormVars)[static_cast<int32_t>(Index)];
        if (item.substr(0, name.Length) == Name || (name.DecodedDiffers && name.Decoded == Name))
            return item.substr(name.Length + 1);
    }
    return std::nullopt;
}

// Default is decoded like a found value: FormVar("x", "a+b") gives "a b" when no "x" was sent.
std::string TWbCGI::FormVar(const std::string& Name, const std::string& Default) {
    EnsureFormVars();
    size_t index = 0;
    if (const auto value = FindValue(Name, index)) return Decode(*value);
    return Decode(Default);
}

// Every value of the name in order, query values before body values, each decoded.
std::vector<std::string> TWbCGI::FormVarValues(const std::string& Name) {
    EnsureFormVars();
    std::vector<std::string> values;
    for (size_t index = 0; const auto value = FindValue(Name, index); ++index)
        values.push_back(Decode(*value));
    return values;
}

const TStrings& TWbCGI::FormVars() {
    EnsureFormVars();
    return *FFormVars;
}

// Set only when the body was refused; it then begins "Request body not used: ", and
// BodyErrorStatus gives 400, 413 or 500.
const std::string& TWbCGI::BodyError() {
    EnsureFormVars();
    return FBodyError;
}

int TWbCGI::BodyErrorStatus() {
    EnsureFormVars();
    return FBodyErrorStatus;
}

const std::vector<TWbUploadedFile>& TWbCGI::Files() {
    EnsureFormVars();
    return FFiles;
}

// The first upload under that exact field name. FFiles is filled at most once, before this first
// returns, so the pointer stays valid while the object lives.
const TWbUploadedFile* TWbCGI::File(const std::string& FieldName) {
    for (const TWbUploadedFile& file : Files())
        if (file.FieldName() == FieldName) return &file;
    return nullptr;
}

void TWbCGI::EnsureFormVars() {
    if (!FFormVars) LoadFormVars();
}

// The flag is set first, so a failed read is never repeated. Only a POST of one of the two form
// types is read; any other body stays unread and records no error. A multipart body is measured
// against FMaxUploadSize, a URL-encoded one against FMaxBodySize.
void TWbCGI::ReadBodyOnce() {
    if (FBodyRead) return;
    FBodyRead = true;
    if (FRequest.Variable("REQUEST_METHOD").value_or("") != "POST") return;
    const std::string type = FRequest.Variable("CONTENT_TYPE").value_or("");
    if (SameText(MediaType(type), kFormContentType)) {
        if (const std::optional<size_t> length = BodyLength(FMaxBodySize))
            FBody = ReadBodyText(*length);
    } else if (SameText(MediaType(type), kMultipartContentType)) {
        if (const std::optional<size_t> length = BodyLength(FMaxUploadSize))
            ReadMultipartBody(type, *length);
    }
}

// The length CONTENT_LENGTH announces; nullopt, with the reason in FBodyError, when it announces
// none or one over Limit.
std::optional<size_t> TWbCGI::BodyLength(size_t Limit) {
    const std::string announced = FRequest.Variable("CONTENT_LENGTH").value_or("");
    if (announced.empty()) {
        BodyFailed(400, "CONTENT_LENGTH is not set");
        return std::nullopt;
    }
    const std::optional<size_t> length = ParseLength(announced);
    if (!length) {
        BodyFailed(400, "CONTENT_LENGTH " + Quoted(announced) + " is not a number of bytes");
        return std::nullopt;
    }
    if (*length > Limit) {
        BodyFailed(413, "its " + std::to_string(*length) + " bytes are over the limit of " +
                            std::to_string(Limit) + " bytes");
        return std::nullopt;
    }
    return length;
}

// The body, exactly Length bytes; empty, with the reason in FBodyError, when it cannot be had.
std::string TWbCGI::ReadBodyText(size_t Length) {
    std::string body;
    size_t got = 0;
    while (got < Length) {
        const size_t chunk = std::min(Length - got, kBodyChunk);
        body.resize(got + chunk);
        const ssize_t count = ReadSome(body.data() + got, chunk);
        if (count <= 0) {
            BodyEnded(got, Length, count);
            return {};
        }
        got += static_cast<size_t>(count);
    }
    body.resize(got);
    return body;
}

// Reads the body through a multipart reader as it arrives, never more than a chunk at a time:
// the fields and files are kept only when the whole body was read and well formed.
void TWbCGI::ReadMultipartBody(const std::string& Type, size_t Length) {
    // Fields and files are taken only after Finish returns, so a raise or the early return on a
    // short body leaves FBody and FFiles empty. An over-limit multipart error records 413, any
    // other multipart error 400, and an EInOutError 500.
    try {
        TWbMultipartCollector collector(
            {FMaxBodySize, FMaxFileSize, FUploadMemoryLimit, FUploadDirectory});
        TWbMultipartReader reader(WbMultipartBoundary(Type), collector);
        std::vector<char> buffer(std::min(Length, kBodyChunk));
        for (size_t got = 0; got < Length;) {
            const ssize_t count = ReadSome(buffer.data(), std::min(Length - got, buffer.size()));
            if (count <= 0) return BodyEnded(got, Length, count);
            reader.Feed(buffer.data(), static_cast<size_t>(count));
            got += static_cast<size_t>(count);
        }
        reader.Finish();
        TWbMultipartForm form = collector.Take();
        FBody = std::move(form.Items);
        FFiles = std::move(form.Files);
    } catch (const EWbMultipartError& e) {
        BodyFailed(e.Kind() == EWbMultipartError::OverLimit ? 413 : 400, e.Message());
    } catch (const EInOutError& e) {
        BodyFailed(500, e.Message());
    }
}

// Reads up to Size bytes of the body, going on after an interruption: the number read (never
// more than Size), 0 at its end, -1 with errno set on a failure.
ssize_t TWbCGI::ReadSome(char* Buffer, size_t Size) {
    for (;;) {
        const ssize_t count = FRequest.ReadBody(Buffer, Size);
        // The count is clamped to Size in case a ReadBody callback reports more than it was asked
        // for.
        if (count > 0) return static_cast<ssize_t>(std::min(static_cast<size_t>(count), Size));
        if (count < 0 && errno == EINTR) continue;
        return count;
    }
}

// The body stopped after Got of its Length bytes: Count is 0 at its end, -1 on a failure.
void TWbCGI::BodyEnded(size_t Got, size_t Length, ssize_t Count) {
    // Called right after the failed read, so errno still holds its cause.
    if (Count < 0)
        BodyFailed(400, std::string("reading it failed: ") + std::strerror(errno));
    else
        BodyFailed(400, "it ended after " + std::to_string(Got) + " of the " +
                            std::to_string(Length) + " bytes announced by CONTENT_LENGTH");
}

// Example: an unset CONTENT_LENGTH gives "Request body not used: CONTENT_LENGTH is not set" with
// status 400.
void TWbCGI::BodyFailed(int Status, const std::string& Reason) {
    FBodyError = std::string(kNotUsed) + Reason;
    FBodyErrorStatus = Status;
}

}  // namespace wb
