/*
 * Builds the answer a CGI request gets for a page of a form file, then sends it. The request's
 * values are first refilled into the form, the chosen component renders its HTML, and the content
 * type carries the character set of the nearest enclosing page that declares one.
 */
#include "FormPage.h"

#include "Command.h"
#include "wbforms/cgi/WbFormRefill.h"
#include "wbforms/core/WbPage.h"
#include "wbforms/host/Exception.h"

namespace wbforms_cli {

namespace {

// The character set of the page Component lies on, or of Component itself when it is a page.
std::string CharsetOf(const wb::TControl& Component) {
    // The walk starts at Component itself and moves up through its parents, so the innermost page
    // with a non-empty Charset wins; if none has one, the default content type stays.
    for (const wb::TControl* at = &Component; at != nullptr; at = at->Parent())
        if (const auto* page = dynamic_cast<const wb::TWbPage*>(at); page && !page->Charset().empty())
            return page->Charset();
    return {};
}

}  // namespace

TFormAnswer MakeFormAnswer(const wb::TFormFile& File, const std::string& Component, wb::TWbCGI& CGI,
                           const char* PickAnother) {
    // The refill happens before the component renders, so put sees the values the request carried.
    wb::WbRefillForm(File.Form(), CGI);
    auto& component =
        ChooseComponent<wb::TWbVisibleComponent>(File, Component, kPageOrPart, PickAnother);
    TFormAnswer answer;
    try {
        answer.Page = component.put();
    } catch (const wb::Exception& e) {
        throw wb::Exception(File.FileName() + ": " + component.Name() + ": " + e.Message());
    }
    if (const std::string charset = CharsetOf(component); !charset.empty())
        answer.ContentType = "text/html; charset=" + charset;
    return answer;
}

void SendFormAnswer(wb::TWbCGI& CGI, const TFormAnswer& Answer) {
    // An empty ContentType leaves the CGI object's own content type as it is.
    if (!Answer.ContentType.empty()) CGI.SetContentType(Answer.ContentType);
    CGI.Send(Answer.Page);
}

}  // namespace wbforms_cli
