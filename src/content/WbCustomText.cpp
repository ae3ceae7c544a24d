/*
 * Renders a text component as HTML and paints it on a canvas. put wraps the before, text, inside
 * and after HTML in one anchor when a link is set, with the lines formatted through the
 * component's font. paint draws each line with its HTML stripped, moving down by the height each
 * draw reports. The setters that change the output call invalidate, and the font's change callback
 * calls updateSelf.
 */
#include "wbforms/content/WbCustomText.h"

#include "host/Arithmetic.h"
#include "wbforms/formfile/Published.h"
#include "wbforms/host/Exception.h"
#include "wbforms/util/WbMiscTools.h"

namespace wb {

TWbCustomText::TWbCustomText(TComponent* AOwner) : TWbVisibleComponent(AOwner) {
    // Defaults: 70 by 20, Arial with System as second choice, size 2, black. The font is set
    // through SetFont so its change callback is installed.
    SetWidth(70);
    SetHeight(20);
    SetFont(new TWbFont);
    FFont->SetPrimaryFont("ARIAL");
    FFont->SetSecondaryFonts("SYSTEM");
    FFont->SetFontSize(2);
    FFont->SetColor(clBlack);
    // Lines end with <br> unless this is turned off.
    FAutoLineBreak = true;
}

void TWbCustomText::Publish() {
    Published<TWbCustomText>("TWbCustomText", "TWbVisibleComponent", kAbstractClass)
        .Summary("formatted text")
        .Enum("Align", &TWbCustomText::Align, &TWbCustomText::SetAlign, t_WbTextAlignNames)
        .Help("where the text lies across its cell (ALIGN); taLeft and taNone write nothing")
        .Object("Font", &TWbCustomText::GetFont)
        .Help("the text's font")
        .Str("Link", &TWbCustomText::Link, &TWbCustomText::SetLink)
        .Help("address the whole text links to; '' no link");
}

void TWbCustomText::SetFont(TWbFont* Value) {
    // Setting the current font again does nothing; otherwise the component takes Value, and reset
    // deletes the old font.
    if (Value == FFont.get()) return;
    // A null font is refused, since put and paint use FFont without checking.
    if (Value == nullptr) throw Exception("A text component cannot be without a font");
    FFont.reset(Value);
    // The callback captures this; it lives in the font this component owns.
    FFont->SetOnChange([this](TObject* Sender) { updateSelf(Sender); });
    invalidate();
}

void TWbCustomText::SetLink(std::string Value) {
    FLink = std::move(Value);
    invalidate();
}

TStrings& TWbCustomText::readText() { return FText; }

void TWbCustomText::WriteText(const TStrings& Value) {
    FText.Assign(Value);
    invalidate();
}

std::string TWbCustomText::put() {
    ActivateBeforePutEvent();
    // The anchor encloses everything, the free texts before and after included.
    const bool linked = !FLink.empty();
    std::string html;
    if (linked) {
        html += "<A HREF = \"";
        html += FLink;
        html += "\" >";
    }
    WbStrToHTML(html, WbCollapseStringList(GetHTMLBefore()));
    // The font's CreateHTMLText formats the joined lines, so the font's face, size and color apply
    // to the text alone and not to the free HTML.
    WbStrToHTML(html, FFont->CreateHTMLText(JoinedLines()));
    WbStrToHTML(html, WbCollapseStringList(GetHTMLInside()));
    WbStrToHTML(html, WbCollapseStringList(GetHTMLAfter()));
    if (linked) html += "</A>";
    ActivateAfterPutEvent();
    return html;
}

void TWbCustomText::paint() {
    // Drawing starts at the component's top-left and fills its whole area with the background
    // first.
    TRect area = Rect(0, 0, Width(), Height());
    Canvas().Brush().SetColor(GetBackGroundColor());
    Canvas().FillRect(area);
    for (const auto& line : readText()) {
        const int32_t height = WbDrawString(WbstripHTML(line), *FFont, Canvas(), area, GetBackGroundColor(), Align());
        // Each line's top moves down by the height the last one took, wrapping on overflow.
        area.Top = WrapAdd(area.Top, height);
    }
    PaintOutline();
}

// Every line, the last one too, followed by the line break when there is one.
std::string TWbCustomText::JoinedLines() {
    // Lines "a" and "b" give "a<br>b<br>" with the break on, and "ab" with it off.
    const char* lineBreak = FAutoLineBreak ? "<br>" : "";
    std::string lines;
    for (const auto& line : readText()) {
        lines += line;
        lines += lineBreak;
    }
    return lines;
}

}  // namespace wb
