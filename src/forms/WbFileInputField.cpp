/*
 * A file upload field. It publishes Size, the visible width in characters, and writes INPUT
 * TYPE="file" with that SIZE. Its preview is an empty framed box 7 pixels per character wide,
 * followed by a raised grey "Browse..." button of fixed width.
 */
#include "wbforms/forms/WbFileInputField.h"

#include "host/Arithmetic.h"
#include "wbforms/formfile/Published.h"

namespace wb {

namespace {

// kButtonWidth and kBoxHeight are shared by the box and the button, so both end at the same
// height.
constexpr int32_t kButtonWidth = 70;
constexpr int32_t kBoxHeight = 22;

}  // namespace

TWbFileInputField::TWbFileInputField(TComponent* AOwner) : TWbCustomInputComponent(AOwner) {
    SetHeight(25);
    SetWidth(260);
    SetContainer(false);
    // Setting the size through SetSize also calls HasChanged.
    SetSize(20);
}

void TWbFileInputField::Publish() {
    Published<TWbFileInputField>("TWbFileInputField", "TWbCustomInputComponent")
        .Summary("a field that sends a file (INPUT TYPE=\"file\"), in a form of EncType "
                 "MultipartFormData")
        .Int("Size", &TWbFileInputField::Size, &TWbFileInputField::SetSize)
        .Help("visible width of the file's name in characters (SIZE)");
}

void TWbFileInputField::SetSize(uint16_t Value) {
    FSize = Value;
    HasChanged();
}

std::string TWbFileInputField::put() {
    ActivateBeforePutEvent();
    std::string html = WbCollapseStringList(GetHTMLBefore());
    html += "<INPUT TYPE=\"file\" NAME=\"";
    html += FieldName();
    html += "\" SIZE=";
    // FSize is unsigned 16-bit, so the attribute is always 0 to 65535.
    html += std::to_string(FSize);
    html += ' ';
    html += WbCollapseStringList(GetHTMLInside());
    html += '>';
    WbStrToHTML(html, WbCollapseStringList(GetHTMLAfter()));
    ActivateAfterPutEvent();
    return html;
}

void TWbFileInputField::paint() {
    // With the default size of 20, the box ends at 140 and the button spans 144 to 214.
    const int32_t right = WrapMul(7, FSize);
    BeginBoxedPreview(right, kBoxHeight, "MS Sans Serif");
    FrameBox(right, kBoxHeight);
    PaintButton(WrapAdd(right, 4));
    EndBoxedPreview();
}

// A raised grey button: white above and left, dark grey below and right, its word centred.
void TWbFileInputField::PaintButton(int32_t Left) {
    TCanvas& canvas = Canvas();
    const int32_t right = WrapAdd(Left, kButtonWidth);
    canvas.Pen().SetWidth(1);
    canvas.Brush().SetColor(clSilver);
    canvas.FillRect(Rect(Left, 0, right, kBoxHeight));
    // The white and then grey lines form one path: the left and top edges are light, and the right
    // and bottom edges are dark, which reads as a raised button.
    canvas.Pen().SetColor(clWhite);
    canvas.MoveTo(Left, WrapSub(kBoxHeight, 1));
    canvas.LineTo(Left, 0);
    canvas.LineTo(WrapSub(right, 1), 0);
    canvas.Pen().SetColor(clGray);
    canvas.LineTo(WrapSub(right, 1), WrapSub(kBoxHeight, 1));
    canvas.LineTo(Left, WrapSub(kBoxHeight, 1));
    const std::string word = "Browse...";
    // The word is centred as (70 minus its width) / 2. A word wider than the button would start
    // left of Left.
    canvas.TextOut(WrapAdd(Left, (kButtonWidth - canvas.TextWidth(word)) / 2), 3, word);
}

}  // namespace wb
