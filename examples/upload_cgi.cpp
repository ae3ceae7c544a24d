// upload_cgi: the form of upload.dfm, which sends files, as a web application.
//
// A GET shows the form: a name, two files and a button. The form sends itself as
// multipart/form-data, and the answer lists each file received (the field, the file's name, its
// size and its SHA-256), with the form again, the name filled in. A file over 4 MB, or a body
// over 8 MB, is answered with "413 Content Too Large" and the reason; nothing of such a body is
// used. Files larger than the component keeps in memory go to a temporary file that is removed
// when the request ends. Every value taken from the request is escaped before it goes into a
// page.
//
// It runs as a CGI program and as a FastCGI application, like order_cgi; the form file is read
// from the program's own directory, once per process.
#include <unistd.h>

#include <climits>
#include <string>
#include <vector>

#include <wbforms/cgi/WbCGI.h>
#include <wbforms/cgi/WbFormCache.h>
#include <wbforms/cgi/WbFormRefill.h>
#include <wbforms/cgi/WbServe.h>
#include <wbforms/content/WbText.h>
#include <wbforms/core/WbPage.h>
#include <wbforms/formfile/FormFile.h>
#include <wbforms/forms/WbInputForm.h>
#include <wbforms/util/WbMiscTools.h>

#include "sha256.h"

using namespace wb;

namespace {

constexpr size_t kMaxFile = 4 * 1024 * 1024;
constexpr size_t kMaxBody = 8 * 1024 * 1024;

std::string ProgramDirectory() {
    char path[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0) return ".";
    const std::string program(path, static_cast<size_t>(length));
    return program.substr(0, program.rfind('/'));
}

// A new form for every request, from the form file read once per process.
TFormFile LoadForm() {
    static TWbFormCache forms({.IgnoreEvents = true});
    static const std::string directory = ProgramDirectory();
    return forms.Load(directory + "/upload.dfm");
}

// The file's SHA-256, read from memory or from its temporary file a piece at a time.
std::string Sha256Of(const TWbUploadedFile& File) {
    TSha256 digest;
    std::vector<char> buffer(64 * 1024);
    uint64_t offset = 0;
    while (const size_t count = File.Read(offset, buffer.data(), buffer.size())) {
        digest.Add(buffer.data(), count);
        offset += count;
    }
    return digest.HexDigest();
}

// One line for each file: its field, its name as sent (escaped), its size and its digest.
void ListReceived(TWbCGI& CGI, TStrings& lines) {
    for (const TWbUploadedFile& file : CGI.Files())
        lines.Add("<B>" + WbEscapeHTML(file.FieldName()) + "</B>: " +
                  WbEscapeHTML(file.FileName()) + ", " + std::to_string(file.Size()) +
                  " bytes, SHA-256 <TT>" + Sha256Of(file) + "</TT>");
    if (lines.Count() == 0) lines.Add("No file came with the form.");
}

void AnswerRequest(TWbCGI& CGI, const TWbCGIRequest&) {
    CGI.SetMaxUploadSize(kMaxBody);
    CGI.SetMaxFileSize(kMaxFile);
    const TFormFile form = LoadForm();
    // The form comes back to this program, whichever address the server gave it.
    form.Find<TWbInputForm>("Upload").SetAction(WbEscapeHTML(CGI.ScriptName()));
    if (!CGI.BodyError().empty()) {
        CGI.SetStatus(CGI.BodyErrorStatus());
        form.Find<TWbText>("Message").WriteText(TStringList{WbEscapeHTML(CGI.BodyError())});
    } else if (CGI.RequestMethod() == "POST") {
        WbRefillForm(form.Form(), CGI);
        TStringList received;
        ListReceived(CGI, received);
        form.Find<TWbText>("Received").WriteText(received);
    }
    CGI.Send(form.Find<TWbPage>("UploadPage").put());
}

}  // namespace

int main() {
    WbMiscToolsStart();
    return WbServeRequests("upload_cgi", AnswerRequest);
}
