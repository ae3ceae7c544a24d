/*
 * Describes a form's submit button, which is written either as a picture button or as a captioned
 * one. It publishes the picture address and the caption for the form file.
 */
#include "wbforms/forms/WbSubmitButton.h"

#include "wbforms/formfile/Published.h"

namespace wb {

TWbSubmitButton::TWbSubmitButton(TComponent* AOwner) : TWbVisibleComponent(AOwner) {
    SetWidth(70);
    SetHeight(20);
    SetContainer(false);
}

void TWbSubmitButton::Publish() {
    Published<TWbSubmitButton>("TWbSubmitButton", "TWbVisibleComponent")
        .Summary("a button that sends its form (INPUT TYPE=SUBMIT, or TYPE=IMAGE with a picture)")
        .Str("imagepath", &TWbSubmitButton::imagepath, &TWbSubmitButton::Setimagepath)
        .Help("address of a picture shown as the button instead (TYPE=IMAGE); '' a plain button")
        .Str("value", &TWbSubmitButton::value, &TWbSubmitButton::Setvalue)
        .Help("the button's caption (VALUE), unless it shows a picture");
}

// A non-empty imagepath decides the type. It gives TYPE=IMAGE with SRC and leaves the caption out;
// otherwise the output is TYPE=SUBMIT with the caption as VALUE. Either attribute is closed by the
// same quote before BORDER=0 and the HTML-inside list.
std::string TWbSubmitButton::put() {
    ActivateBeforePutEvent();
    std::string html = WbCollapseStringList(GetHTMLBefore());
    html += "<INPUT TYPE=";
    if (!Fimagepath.empty()) {
        html += "IMAGE SRC=\"";
        html += Fimagepath;
    } else {
        html += "SUBMIT VALUE=\"";
        html += Fvalue;
    }
    html += "\" BORDER=0 ";
    html += WbCollapseStringList(GetHTMLInside());
    html += '>';
    WbStrToHTML(html, WbCollapseStringList(GetHTMLAfter()));
    ActivateAfterPutEvent();
    return html;
}

}  // namespace wb
