/*
 * A drop-down list control. It publishes OptionValues and Selected, and writes a SELECT with one
 * OPTION for each line, marking the selected index. It paints a preview box sized from the longest
 * option text, showing the selected option's text and a button part at its right end.
 */
#include "wbforms/forms/WbDropDownlist.h"

#include "host/Arithmetic.h"
#include "wbforms/formfile/Published.h"

namespace wb {

TWbDropDownlist::TWbDropDownlist(TComponent* AOwner) : TWbCustomInputComponent(AOwner) {
    SetHeight(25);
    SetWidth(125);
}

void TWbDropDownlist::Publish() {
    Published<TWbDropDownlist>("TWbDropDownlist", "TWbCustomInputComponent")
        .Summary("a drop-down list (SELECT) of which one option is chosen")
        .Strings("OptionValues", &TWbDropDownlist::GetOptions, &TWbDropDownlist::SetOptions)
        .Help("the options, one value=text a line: the value is sent, the text shown")
        .Int("Selected", &TWbDropDownlist::Selected, &TWbDropDownlist::SetSelected)
        .Help("the option chosen when the page opens, counted from 0; -1 none");
}

void TWbDropDownlist::SetOptions(const TStrings& Value) {
    // Assign copies the lines, so later changes to Value do not reach the list.
    FOptionValues.Assign(Value);
    HasChanged();
}

void TWbDropDownlist::SetSelected(int32_t Value) {
    // Negative values are stored as 0, so the first option ends up marked.
    FSelected = Value < 0 ? 0 : Value;
    HasChanged();
}

std::string TWbDropDownlist::put() {
    ActivateBeforePutEvent();
    std::string html = WbCollapseStringList(GetHTMLBefore());
    html += "<SELECT NAME=\"";
    html += FieldName();
    html += "\">";
    // A Selected past the last option marks none.
    WbPutOptions(html, FOptionValues, FSelected);
    html += WbCollapseStringList(GetHTMLInside());
    html += "</SELECT>";
    WbStrToHTML(html, WbCollapseStringList(GetHTMLAfter()));
    ActivateAfterPutEvent();
    return html;
}

void TWbDropDownlist::paint() {
    const int32_t longest = WbLongestOptionText(FOptionValues);
    // The box allows 7 pixels for each character plus 20 for the button. For example, a longest
    // text of 10 gives a right edge of 90.
    const int32_t right = WrapAdd(WrapMul(7, longest), 20);
    BeginBoxedPreview(right, 22, "MS Sans Serif");
    // The index is checked against the current list before use, since lines may have been removed
    // after Selected was set.
    if (FSelected >= 0 && FSelected < FOptionValues.Count())
        Canvas().TextRect(Rect(0, 0, right, 22), 3, 3, WbSplitOption(FOptionValues[FSelected]).Text);
    FrameBox(right, 22);
    PaintButton(longest);
    EndBoxedPreview();
}

// The line that cuts the button part off the box, and the small square in it.
void TWbDropDownlist::PaintButton(int32_t Longest) {
    TCanvas& canvas = Canvas();
    // With a longest text of 10, the divider stands at x=75 and the square at 82..84, inside the
    // right edge of 90.
    const int32_t x = WrapMul(7, Longest);
    canvas.MoveTo(WrapAdd(x, 5), 1);
    canvas.LineTo(WrapAdd(x, 5), 22);
    canvas.Rectangle(WrapAdd(x, 12), 11, WrapAdd(x, 14), 13);
}

}  // namespace wb
