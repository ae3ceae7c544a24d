/*
 * A check box control. It publishes Checked and Value for form files. It writes itself as INPUT
 * TYPE=CHECKBOX through the shared PutCheckedInput, and paints a preview of a framed white square
 * with a tick while checked.
 */
#include "wbforms/forms/WbCheckBox.h"

#include "wbforms/formfile/Published.h"

namespace wb {

TWbCheckBox::TWbCheckBox(TComponent* AOwner) : TWbCustomInputComponent(AOwner) {
    // A new check box is a 25 by 25 square.
    SetWidth(25);
    SetHeight(25);
}

void TWbCheckBox::Publish() {
    Published<TWbCheckBox>("TWbCheckBox", "TWbCustomInputComponent")
        .Summary("a check box (INPUT TYPE=CHECKBOX)")
        .Bool("Checked", &TWbCheckBox::Checked, &TWbCheckBox::SetChecked)
        .Help("True: checked when the page opens")
        .Str("Value", &TWbCheckBox::Value, &TWbCheckBox::SetValue)
        .Help("the value sent under FieldName while it is checked");
}

void TWbCheckBox::SetChecked(bool Value) {
    FChecked = Value;
    // invalidate() makes the preview repaint with or without the tick.
    invalidate();
}

std::string TWbCheckBox::put() { return PutCheckedInput("CHECKBOX", FChecked, FValue); }

void TWbCheckBox::paint() {
    TCanvas& canvas = Canvas();
    canvas.Brush().SetColor(GetBackGroundColor());
    canvas.FillRect(Rect(0, 0, Width(), Height()));
    canvas.Brush().SetColor(clWhite);
    canvas.FillRect(Rect(2, 2, 15, 15));
    canvas.Pen().SetWidth(2);
    canvas.Pen().SetColor(clBlack);
    canvas.Pen().SetStyle(psInsideFrame);
    canvas.Rectangle(2, 2, 15, 15);
    // The tick is two strokes, from (6,8) down to (8,11) and up to (11,4), drawn with the 2-wide
    // pen.
    if (FChecked) {
        canvas.MoveTo(6, 8);
        canvas.LineTo(8, 11);
        canvas.LineTo(11, 4);
    }
    // The pen goes back to width 1 and solid before PaintOutline, so the outline is not drawn with
    // the tick's pen.
    canvas.Pen().SetWidth(1);
    canvas.Pen().SetStyle(psSolid);
    PaintOutline();
}

}  // namespace wb
