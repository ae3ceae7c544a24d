/*
 * Turns a page component into a complete HTML 3.2 document. Write fires the before-put event,
 * appends the HTMLBefore lines, the DOCTYPE and HTML element, the head from WriteHead and the body
 * start from WriteBodyStart. It then appends the children as one table from WriteTable, closes
 * BODY and HTML, appends HTMLAfter and fires the after-put event. Both put and PutInto end in
 * Write. SetCharset admits only three spellings, which WriteHead then declares.
 */
#include "wbforms/core/WbPage.h"

#include "wbforms/host/SysUtils.h"

#include <typeinfo>

#include "wbforms/formfile/Published.h"

namespace wb {

TWbPage::TWbPage(TComponent* AOwner) : TWbCustomContainer(AOwner) {
    // The host builds a page as a page from its first line on, so the edge clamp never moves a
    // new page; here the base constructors ran before this object was one and moved it to
    // (1, 1), which this puts back.
    SetBounds(0, 0, 500, 300);
    // SetBackGroundColor also invalidates the children, which read this colour when they are
    // transparent.
    SetBackGroundColor(clWhite);
}

void TWbPage::Publish() {
    // Each Help describes the property declared just before it; Charset goes through SetCharset,
    // so a value outside its three spellings throws when set that way.
    Published<TWbPage>("TWbPage", "TWbCustomContainer")
        .Summary("a web page: put writes the whole document, its children one table in the body")
        .Str("PageTitle", &TWbPage::PageTitle, &TWbPage::SetPageTitle)
        .Help("the page's title (TITLE)")
        .Str("BackGroundImage", &TWbPage::BackGroundImage, &TWbPage::SetBackGroundImage)
        .Help("address of a picture tiled behind the page (BODY BACKGROUND)")
        .Strings("Scripts", &TWbPage::GetScripts, &TWbPage::SetScripts)
        .Help("lines written into the page's HEAD, such as SCRIPT or META elements")
        .Color("LinkColor", &TWbPage::LinkColor, &TWbPage::SetLinkColor)
        .Help("colour of links (BODY LINK)")
        .Color("VLinkColor", &TWbPage::VLinkColor, &TWbPage::SetVLinkColor)
        .Help("colour of visited links (BODY VLINK)")
        .Color("DefaultTextColor", &TWbPage::DefaultTextColor, &TWbPage::SetDefaultTextColor)
        .Help("colour of text that has none of its own (BODY TEXT)")
        .Str("Charset", &TWbPage::Charset, &TWbPage::SetCharset)
        .Help("'' Latin-1, undeclared; 'ISO-8859-1' or 'UTF-8', declared in the page and its "
              "answer")
        .Default("");
}

std::string TWbPage::put() {
    // A fresh string holds exactly this page's document and nothing that came before it.
    std::string html;
    Write(html);
    return html;
}

void TWbPage::PutInto(std::string& Html) {
    // Only an object whose dynamic type is exactly TWbPage appends straight into Html. Any
    // subclass, even one that keeps this put, goes through put and a temporary string.
    if (typeid(*this) == typeid(TWbPage))
        Write(Html);
    else
        Html += put();  // a user's class may have its own put
}

void TWbPage::Write(std::string& html) {
    // The before-put event runs ahead of any output, so a handler can still change the title,
    // colours or lines that are written below.
    ActivateBeforePutEvent();
    html += WbCollapseStringList(GetHTMLBefore());
    html += "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 3.2//EN\"><HTML>";
    WriteHead(html);
    WriteBodyStart(html);
    WriteTable(html, WbCollapseStringList(GetHTMLInside()), "");
    html += "</BODY></HTML>";
    html += WbCollapseStringList(GetHTMLAfter());
    ActivateAfterPutEvent();
}

void TWbPage::SetCharset(const std::string& Value) {
    // SameText matches regardless of case, but the canonical spelling is stored, so 'utf-8' is
    // kept as 'UTF-8'.
    for (const char* known : {"", "ISO-8859-1", "UTF-8"})
        if (SameText(Value, known)) {
            FCharset = known;
            return;
        }
    throw Exception("Charset must be '' (Latin-1, undeclared), 'ISO-8859-1' or 'UTF-8', not '" +
                    Value + "'");
}

void TWbPage::WriteHead(std::string& html) const {
    html += "<HEAD><TITLE>";
    html += FPageTitle;
    html += "</TITLE><META NAME=\"GENERATOR\" CONTENT=\"wbforms\">";
    // An empty charset writes no Content-Type META at all, leaving the page undeclared.
    if (!FCharset.empty()) {
        html += "<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=";
        html += FCharset;
        html += "\">";
    }
    // Each Scripts line is followed by a space and no line break, so all of them run together
    // inside one HEAD.
    for (const auto& line : FScripts) {
        html += line;
        html += ' ';
    }
    html += "</HEAD>";
}

void TWbPage::WriteBodyStart(std::string& html) const {
    html += "<BODY BGCOLOR=\"#";
    // GetBackGroundColor gives the effective colour, so a transparent setting follows it up to the
    // parent.
    html += WbMakeWebColor(GetBackGroundColor());
    html += "\" LINK=\"#";
    html += WbMakeWebColor(FLinkColor);
    html += "\" VLINK=\"#";
    html += WbMakeWebColor(FVLinkColor);
    html += "\" TEXT=\"#";
    html += WbMakeWebColor(FDefaultTextColor);
    html += '"';
    // The BACKGROUND attribute appears only when an image address is set.
    if (!FBackGroundImage.empty()) {
        html += " BACKGROUND=\"";
        html += FBackGroundImage;
        html += '"';
    }
    html += '>';
}

}  // namespace wb
