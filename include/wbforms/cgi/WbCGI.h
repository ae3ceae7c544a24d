#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "wbforms/cgi/WbCookie.h"
#include "wbforms/cgi/WbUploadedFile.h"
#include "wbforms/host/Exception.h"
#include "wbforms/host/TComponent.h"
#include "wbforms/host/TStrings.h"

namespace wb {

class TWbPage;

// Where a TWbCGI takes its request from. The default, Process(), is the CGI program's own:
// the environment through getenv and the body from standard input (descriptor 0). A test or a
// FastCGI loop hands in its own functions.
struct TWbCGIRequest {
    // The value of a request variable ("QUERY_STRING", "CONTENT_LENGTH", ...), or nullopt when
    // it is not set.
    std::function<std::optional<std::string>(const std::string& Name)> Variable;
    // Reads up to Size bytes of the request body into Buffer, as read(2) does: the number of
    // bytes read, 0 at the end of the body, -1 with errno set on a failure.
    std::function<ssize_t(char* Buffer, size_t Size)> ReadBody;

    static TWbCGIRequest Process();
};

// Writes all Size bytes of Data somewhere, or raises EInOutError.
using TWbCGIWriter = std::function<void(const char* Data, size_t Size)>;

// A response that cannot be made as asked: a header or cookie that is not allowed, a status out
// of range, a change of the head after it was sent. The message names the call and the fault.
class EWbResponseError : public Exception {
public:
    using Exception::Exception;
};

// The non-visual component through which a CGI program reads its request's form variables and
// writes its response. The request is read once, on the first FormVar (or LoadFormVars,
// BodyError or Files): the items of the whole query string, then, for a form sent with the
// method POST, those of the body: as application/x-www-form-urlencoded, or as
// multipart/form-data, whose text fields join the items as an urlencoded body's would and whose
// files Files gives. The component holds the request's files; they go with it.
class TWbCGI : public TComponent {
public:
    explicit TWbCGI(TComponent* AOwner);
    static void Publish();
    ~TWbCGI() override;


    // Writes Text as the next part of the response: the head on this component's first call,
    // then on every call an empty line (CR LF), Text and CR LF. The head is
    // "Content-Type: text/html" and CR LF when nothing below changed it. A failed write raises
    // EInOutError; what was written before stays written. A failure in the head leaves it
    // unwritten, so the next Send writes it again. After Redirect, Send raises EWbResponseError.
    void Send(const std::string& Text);
    // Sends the document of Page (its put) as Send does; a page that declares a Charset goes out
    // as "text/html; charset=..." unless SetContentType set a type before.
    void SendPage(TWbPage& Page);
    // True once the head has been written.
    bool HeaderWritten() const { return FHeaderWritten; }

    // The head of the response, written by the first Send: "Status: CODE REASON" when a status
    // was set, "Content-Type: TYPE", then the added headers in the order they were added, each
    // line ending in CR LF. Each of these raises EWbResponseError once the head was written, and
    // refuses what would not stay one header: a name that is not an HTTP token, a value with a
    // control character in it (CR, LF and NUL among them; a tab is allowed).

    // The status, from 200 to 599 (a CGI answer is final, so no 1xx); Reason is the standard
    // phrase when empty, or the name of the code's class for a code without one.
    void SetStatus(int Code, const std::string& Reason = "");
    // 200 until SetStatus or Redirect sets another.
    int Status() const { return FStatus; }
    // Adds a header; several of one name go out each on its own line (two Set-Cookie). Status,
    // Content-Type and Content-Length are refused: the first two have their own calls, the
    // last is the web server's to count.
    void AddHeader(const std::string& Name, const std::string& Value);
    // The type of what Send writes: "text/html" unless set ("text/plain",
    // "text/html; charset=UTF-8").
    void SetContentType(const std::string& Type);
    // Answers with a redirect to Location, whole: the status Code (301, 302, 303, 307 or 308;
    // others are refused), a Location header after the headers added before, and a short page
    // with a link for clients that do not follow it. A Location with a control character is
    // refused. Nothing may be sent after it.
    void Redirect(const std::string& Location, int Code = 303);

    // The whole value of QUERY_STRING; empty when it is not set.
    std::string GetQueryString() const;
    // Appends the request's items (as sent, not decoded) to the form-variable list, creating it
    // first when it does not exist yet: the items of the query string as it stands now, then
    // those of the body, which is read on the first call only. FormVar calls it once, when it
    // creates the list; a program may call it earlier (to check BodyError before reading any
    // field), and FormVar then answers from what that call loaded. A second call appends the
    // same items once more, which FormVar's first-match rule hides.
    void LoadFormVars();
    // The decoded value of the first item whose name, as sent or decoded, is Name; Default,
    // decoded, when there is none. Decoding turns "+" into a blank and "%" with two hexadecimal
    // digits into that byte, and leaves any other "%" as it is.
    std::string FormVar(const std::string& Name, const std::string& Default);
    // The decoded values of every item named Name, in request order (a list box that allows
    // several selections sends one item per selected option).
    std::vector<std::string> FormVarValues(const std::string& Name);
    // The form-variable list: every item as it was sent, query string first, then body (the
    // text fields of a multipart body as an urlencoded body would carry them).
    const TStrings& FormVars();

    // Why the request body was not used, or empty when it was used or there was none to read: a
    // missing or invalid CONTENT_LENGTH, a body over a limit, a body shorter than announced, a
    // failed read, a multipart body that is not well formed or whose file could not be kept.
    // The message names the fault, and the part of a multipart body it is in. Nothing of a body
    // that was not used is seen: no item and no file. Reads the request first if nothing has
    // read it yet.
    const std::string& BodyError();
    // The status that answers BodyError: 413 for a body over a limit, 500 when the server could
    // not keep a file, 400 for anything else; 0 when there is no error.
    int BodyErrorStatus();
    // The largest urlencoded body that is read, in bytes, and the most that the text fields of a
    // multipart body may take together; 1 MiB unless the program sets another before the
    // request is read. A larger body is not read at all.
    size_t MaxBodySize() const { return FMaxBodySize; }
    void SetMaxBodySize(size_t Value) { FMaxBodySize = Value; }

    // The files of a multipart/form-data body, in body order (a file field with no file chosen
    // sends none), and the first of the field FieldName, or nullptr.
    const std::vector<TWbUploadedFile>& Files();
    const TWbUploadedFile* File(const std::string& FieldName);
    // The largest multipart body that is read, in bytes: 64 MiB unless set. A larger one is not
    // read at all.
    size_t MaxUploadSize() const { return FMaxUploadSize; }
    void SetMaxUploadSize(size_t Value) { FMaxUploadSize = Value; }
    // The largest file of a multipart body: 64 MiB unless set. A larger one makes the body
    // unused.
    uint64_t MaxFileSize() const { return FMaxFileSize; }
    void SetMaxFileSize(uint64_t Value) { FMaxFileSize = Value; }
    // How much of the files is kept in memory, together: 1 MiB unless set. A file that would
    // take more goes to a temporary file in UploadDirectory, by default TMPDIR, or /tmp.
    size_t UploadMemoryLimit() const { return FUploadMemoryLimit; }
    void SetUploadMemoryLimit(size_t Value) { FUploadMemoryLimit = Value; }
    const std::string& UploadDirectory() const { return FUploadDirectory; }
    void SetUploadDirectory(std::string Value) { FUploadDirectory = std::move(Value); }

    // The request's cookies, read from HTTP_COOKIE on the first call (WbParseCookieHeader
    // says how, and which limits it keeps): the value of the cookie Name, the first one sent
    // when the name comes more than once, or nullopt; and every cookie, each name once.
    std::optional<std::string> Cookie(const std::string& Name);
    const std::vector<std::pair<std::string, std::string>>& Cookies();
    // Sets a cookie with the response: a Set-Cookie header as WbSetCookieHeader writes it. Raises
    // EWbResponseError for a cookie that browsers would not take, and once the head was written.
    void SetCookie(const TWbCookie& Cookie);

    // The request's variables, as CGI and FastCGI alike hand them over: empty when not set.
    std::string RequestMethod() const { return VariableText("REQUEST_METHOD"); }
    std::string ContentType() const { return VariableText("CONTENT_TYPE"); }
    std::string RemoteAddress() const { return VariableText("REMOTE_ADDR"); }
    std::string UserAgent() const { return VariableText("HTTP_USER_AGENT"); }
    std::string Referrer() const { return VariableText("HTTP_REFERER"); }
    std::string ScriptName() const { return VariableText("SCRIPT_NAME"); }
    std::string PathInfo() const { return VariableText("PATH_INFO"); }
    // Any variable of the request ("SERVER_NAME", "HTTPS", "HTTP_ACCEPT_LANGUAGE"), or nullopt
    // when it is not set.
    std::optional<std::string> Variable(const std::string& Name) const;

    // Where the request comes from: Process() unless set before the request is read. A function
    // left empty reads as no variables set, or an empty body.
    void SetRequest(TWbCGIRequest Request);
    // Where the response goes: the file descriptor Handle, written with write(2); 1 (standard
    // output) by default. A closed reader (EPIPE) or a full non-blocking output (EAGAIN) is a
    // failed write; SIGPIPE does not end the process.
    int OutputHandle() const { return FOutputHandle; }
    void SetOutputHandle(int Handle);
    // Where the response goes when it is not a descriptor (a FastCGI stream, a test's buffer).
    void SetOutput(TWbCGIWriter Writer);

private:
    // The name of an item of the form-variable list, worked out once when the item is loaded.
    struct TItemName {
        size_t Length;        // of the name as sent, before the first "="; npos without "="
        bool DecodedDiffers;  // the name decoded is not the name as sent
        std::string Decoded;  // the name decoded, when it differs
    };

    void AppendItems(const std::string& Text);
    // The value part of the first item of that name, as sent or decoded, from item Index on.
    std::optional<std::string_view> FindValue(const std::string& Name, size_t& Index) const;
    void EnsureFormVars();
    void ReadBodyOnce();
    std::optional<size_t> BodyLength(size_t Limit);
    std::string ReadBodyText(size_t Length);
    void ReadMultipartBody(const std::string& Type, size_t Length);
    ssize_t ReadSome(char* Buffer, size_t Size);
    void BodyEnded(size_t Got, size_t Length, ssize_t Count);
    void BodyFailed(int Status, const std::string& Reason);
    void Write(const std::string& Data);
    void CheckHeadOpen(const char* Call) const;
    std::string VariableText(const std::string& Name) const;
    std::string Head() const;

    bool FHeaderWritten = false;
    bool FRedirected = false;
    int FStatus = 200;
    std::string FReason;  // empty: no Status line
    std::string FContentType = "text/html";
    bool FContentTypeSet = false;  // by SetContentType
    std::vector<std::pair<std::string, std::string>> FHeaders;
    std::optional<std::vector<std::pair<std::string, std::string>>> FCookies;
    std::unique_ptr<TStringList> FFormVars;
    std::vector<TItemName> FItemNames;  // one for each item of FFormVars
    TWbCGIRequest FRequest;
    bool FBodyRead = false;
    std::string FBody;
    std::string FBodyError;
    int FBodyErrorStatus = 0;
    size_t FMaxBodySize = 1024 * 1024;
    std::vector<TWbUploadedFile> FFiles;
    size_t FMaxUploadSize = 64 * 1024 * 1024;
    uint64_t FMaxFileSize = 64 * 1024 * 1024;
    size_t FUploadMemoryLimit = 1024 * 1024;
    std::string FUploadDirectory;
    int FOutputHandle = 1;
    TWbCGIWriter FOutput;
};

}  // namespace wb
