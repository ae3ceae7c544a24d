/*
 * Describes a radio-button form field with a checked flag and a value, and publishes both for the
 * form file. It writes its INPUT element through PutCheckedInput and paints a small circle as its
 * preview, filled with a dot when checked.
 */
#include "wbforms/forms/WbRadioButton.h"

#include "wbforms/formfile/Published.h"

namespace wb {

TWbRadioButton::TWbRadioButton(TComponent* AOwner) : TWbCustomInputComponent(AOwner) {
    SetWidth(25);
    SetHeight(25);
}

void TWbRadioButton::Publish() {
    Published<TWbRadioButton>("TWbRadioButton", "TWbCustomInputComponent")
        .Summary("a radio button (INPUT TYPE=RADIO); the buttons of one FieldName are a group")
        .Bool("Checked", &TWbRadioButton::Checked, &TWbRadioButton::SetChecked)
        .Help("True: chosen when the page opens")
        .Str("Value", &TWbRadioButton::Value, &TWbRadioButton::SetValue)
        .Help("the value sent under FieldName while it is chosen");
}

// It calls invalidate, so the preview is repainted with the new state.
void TWbRadioButton::SetChecked(bool Value) {
    FChecked = Value;
    invalidate();
}

std::string TWbRadioButton::put() { return PutCheckedInput("RADIO", FChecked, FValue); }

// Fills the background, then draws a 12-pixel white circle with a 2-pixel black pen kept inside
// its frame. It adds a 4-pixel dot when checked and sets the pen back to solid and 1 pixel before
// PaintOutline draws.
void TWbRadioButton::paint() {
    TCanvas& canvas = Canvas();
    canvas.Brush().SetColor(GetBackGroundColor());
    canvas.FillRect(Rect(0, 0, Width(), Height()));
    canvas.Pen().SetWidth(2);
    canvas.Pen().SetColor(clBlack);
    canvas.Brush().SetColor(clWhite);
    canvas.Pen().SetStyle(psInsideFrame);
    canvas.Ellipse(2, 2, 14, 14);
    if (FChecked) canvas.Ellipse(6, 6, 10, 10);
    canvas.Pen().SetStyle(psSolid);
    canvas.Pen().SetWidth(1);
    PaintOutline();
}

}  // namespace wb
