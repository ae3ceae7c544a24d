/*
 * Describes a multi-line text field with a column count, a row count and its lines of text. It
 * publishes these for the form file, writes a TEXTAREA element and draws a monospace preview of
 * the lines that fit. Each setter stores its value and then calls HasChanged.
 */
#include "wbforms/forms/WbTextArea.h"

#include "host/Arithmetic.h"
#include "wbforms/formfile/Published.h"

namespace wb {

// The defaults go through the setters, so each one also calls HasChanged.
TWbTextArea::TWbTextArea(TComponent* AOwner) : TWbCustomInputComponent(AOwner) {
    SetColumns(50);
    SetRows(8);
    SetWidth(425);
    SetHeight(150);
}

void TWbTextArea::Publish() {
    Published<TWbTextArea>("TWbTextArea", "TWbCustomInputComponent")
        .Summary("a text field of several lines (TEXTAREA)")
        .Int("Columns", &TWbTextArea::Columns, &TWbTextArea::SetColumns)
        .Help("visible width in characters (COLS)")
        .Int("Rows", &TWbTextArea::Rows, &TWbTextArea::SetRows)
        .Help("visible height in lines (ROWS)")
        .Strings("Value", &TWbTextArea::GetValue, &TWbTextArea::SetValue)
        .Help("the lines of text it shows and sends");
}

void TWbTextArea::SetColumns(int32_t Value) {
    FColumns = Value;
    HasChanged();
}

void TWbTextArea::SetRows(int32_t Value) {
    FRows = Value;
    HasChanged();
}

void TWbTextArea::SetValue(const TStrings& Value) {
    FValue.Assign(Value);
    HasChanged();
}

// Builds the element between the HTML-before and HTML-after lists, with the put events fired
// around it. ROWS and COLS come from the stored counts as they are, without any check on their
// range.
std::string TWbTextArea::put() {
    ActivateBeforePutEvent();
    std::string html = WbCollapseStringList(GetHTMLBefore());
    html += "<TEXTAREA NAME=\"";
    html += FieldName();
    html += "\" ROWS=";
    html += std::to_string(FRows);
    html += " COLS=";
    html += std::to_string(FColumns);
    html += WbCollapseStringList(GetHTMLInside());
    html += '>';
    // Each line of the value is written followed by CR LF, the last one too, between the opening
    // and closing tags.
    for (const std::string& line : FValue) {
        html += line;
        html += "\r\n";
    }
    html += "</TEXTAREA>";
    WbStrToHTML(html, WbCollapseStringList(GetHTMLAfter()));
    ActivateAfterPutEvent();
    return html;
}

void TWbTextArea::paint() {
    // The box is 8 pixels a column plus 15 wide and 14 pixels a row plus 10 high, so the default
    // 50 columns and 8 rows give 415 by 122.
    const int32_t right = WrapAdd(WrapMul(8, FColumns), 15);
    const int32_t bottom = WrapAdd(WrapMul(14, FRows), 10);
    BeginBoxedPreview(right, bottom, "COURIER NEW");
    // Draws only as many lines as Rows allows, or fewer if the value is shorter, each 14 pixels
    // below the last and clipped to the box.
    const int32_t shown = Wbminimum(FRows, FValue.Count());
    for (int32_t i = 0; i < shown; ++i) {
        const int32_t top = WrapMul(14, i);
        Canvas().TextRect(Rect(0, top, right, bottom), 2, WrapAdd(top, 1), FValue[i]);
    }
    FrameBox(right, bottom);
    EndBoxedPreview();
}

}  // namespace wb
