/*
 * Describes a one-line text or password input with a visible size, a maximum length and a value.
 * It publishes these for the form file, writes an INPUT element between the HTML-before and
 * HTML-after lists and draws a one-line preview of the value.
 */
#include "wbforms/forms/WbTextInputField.h"

#include "wbforms/formfile/Published.h"

namespace wb {

// Size goes through SetSize while MaxLength and PassWord are set directly; Size and MaxLength both
// start at 15.
TWbTextInputField::TWbTextInputField(TComponent* AOwner) : TWbCustomInputComponent(AOwner) {
    SetHeight(25);
    SetWidth(120);
    SetContainer(false);
    FPassWord = false;
    SetSize(15);
    FMaxLength = 15;
}

void TWbTextInputField::Publish() {
    Published<TWbTextInputField>("TWbTextInputField", "TWbCustomInputComponent")
        .Summary("a text field of one line (INPUT TYPE=\"text\")")
        .Int("Size", &TWbTextInputField::Size, &TWbTextInputField::SetSize)
        .Help("visible width in characters (SIZE)")
        .Int("MaxLength", &TWbTextInputField::MaxLength, &TWbTextInputField::SetMaxLength)
        .Help("the most characters a visitor can type (MAXLENGTH)")
        .Str("Value", &TWbTextInputField::Value, &TWbTextInputField::SetValue)
        .Help("the text the field shows and sends (VALUE)")
        .Bool("PassWord", &TWbTextInputField::PassWord, &TWbTextInputField::SetPassWord)
        .Help("True: a password field, which hides what is typed");
}

// Size is an unsigned 16-bit value, so the SIZE attribute is never negative, and 7 times it for
// the preview stays within int32_t (at most 458745).
void TWbTextInputField::SetSize(uint16_t Value) {
    FSize = Value;
    HasChanged();
}

void TWbTextInputField::SetValue(std::string Value) {
    FValue = std::move(Value);
    HasChanged();
}

// PassWord switches only the TYPE; the value is written into VALUE in both cases.
std::string TWbTextInputField::put() {
    ActivateBeforePutEvent();
    std::string html = WbCollapseStringList(GetHTMLBefore());
    html += "<INPUT TYPE=\"";
    html += FPassWord ? "PASSWORD" : "text";
    html += "\" NAME=\"";
    html += FieldName();
    html += "\" VALUE=\"";
    html += FValue;
    html += "\" SIZE=";
    html += std::to_string(FSize);
    html += " MAXLENGTH=";
    html += std::to_string(FMaxLength);
    html += ' ';
    html += WbCollapseStringList(GetHTMLInside());
    html += '>';
    WbStrToHTML(html, WbCollapseStringList(GetHTMLAfter()));
    ActivateAfterPutEvent();
    return html;
}

// The preview is 7 pixels per character of Size wide and a fixed 22 pixels high, so the default
// size 15 gives 105 pixels, with the text placed 3 pixels in.
void TWbTextInputField::paint() {
    const int32_t right = 7 * FSize;
    BeginBoxedPreview(right, 22, "MS Sans Serif");
    Canvas().TextRect(Rect(0, 0, right, 22), 3, 3, FValue);
    FrameBox(right, 22);
    EndBoxedPreview();
}

}  // namespace wb
