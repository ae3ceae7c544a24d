/*
 * An HTML form container. It publishes Method, Action, FormName, HiddenFields and EncType. It
 * writes a FORM opening tag with its hidden inputs, passes that and "</FORM>" to WriteTable around
 * its contents, and wraps the whole between the before and after HTML and the put events. PutInto
 * appends straight into the caller's string for this exact class and goes through put for
 * subclasses.
 */
#include "wbforms/forms/WbInputForm.h"

#include <typeinfo>

#include "wbforms/formfile/Published.h"

namespace wb {

namespace {

const char* MethodWord(T_FormMethodType Method) {
    // Any method other than Get is written as POST.
    return Method == T_FormMethodType::Get ? "GET" : "POST";
}

// A hidden line "name=value" split at its first "="; a line without "=" is a name with an
// empty value.
void AppendHiddenField(std::string& html, const std::string& line) {
    std::string name = line;
    std::string value;
    WbExtractHiddenValues(line, name, value);
    // The name and value go out unquoted, exactly as split from the line.
    html += "<INPUT TYPE=HIDDEN NAME=";
    html += name;
    html += " VALUE=";
    html += value;
    html += '>';
}

}  // namespace

TWbInputForm::TWbInputForm(TComponent* AOwner) : TWbCustomContainer(AOwner) {}

std::string TWbInputForm::put() {
    std::string html;
    // Write appends, so put starts it with an empty string.
    Write(html);
    return html;
}

void TWbInputForm::PutInto(std::string& Html) {
    // Only the exact class skips the copy that put's returned string would cost.
    if (typeid(*this) == typeid(TWbInputForm))
        Write(Html);
    else
        Html += put();  // a user's class may have its own put
}

void TWbInputForm::Write(std::string& html) {
    ActivateBeforePutEvent();
    html += WbCollapseStringList(GetHTMLBefore());
    // WriteTable gets the finished head, so the attributes and hidden fields come before the
    // contents.
    WriteTable(html, FormHead(), "</FORM>");
    html += WbCollapseStringList(GetHTMLAfter());
    ActivateAfterPutEvent();
}

void TWbInputForm::Publish() {
    Published<TWbInputForm>("TWbInputForm", "TWbCustomContainer")
        .Summary("an HTML form: a container whose controls the browser sends together to Action")
        .Enum("Method", &TWbInputForm::Method, &TWbInputForm::SetMethod, T_FormMethodTypeNames)
        .Help("how the browser sends the form: Get in the address, Post in the request's body")
        .Str("Action", &TWbInputForm::Action, &TWbInputForm::SetAction)
        .Help("address the form is sent to; '' the address of the page itself")
        .Str("FormName", &TWbInputForm::FormName, &TWbInputForm::SetFormName)
        .Help("the form's name (NAME)")
        .Strings("HiddenFields", &TWbInputForm::GetHiddenField, &TWbInputForm::SetHiddenField)
        .Help("fields sent with the form but not shown, one name=value a line")
        .Enum("EncType", &TWbInputForm::EncType, &TWbInputForm::SetEncType, T_FormEncTypeNames)
        .Help("MultipartFormData for a form that sends files (always with Post)")
        .Default(static_cast<int64_t>(T_FormEncType::UrlEncoded));
}

std::string TWbInputForm::FormHead() const {
    std::string head = "<FORM NAME=\"";
    head += FFormName;
    head += "\" ACTION=\"";
    head += FAction;
    head += "\" METHOD=";
    head += MethodWord(FMethod);
    // ENCTYPE is written only for multipart; the URL-encoded default leaves it out.
    if (FEncType == T_FormEncType::MultipartFormData) head += " ENCTYPE=\"multipart/form-data\"";
    head += '>';
    // The inside HTML follows the tag's '>', inside the form and ahead of the hidden inputs.
    head += WbCollapseStringList(GetHTMLInside());
    for (const std::string& line : FHiddenFields) AppendHiddenField(head, line);
    return head;
}

}  // namespace wb
