/*
 * Holds what all form controls share. It publishes FieldName, the name their values are sent
 * under. It also gives the painting helpers subclasses use: BeginBoxedPreview, then FrameBox, then
 * EndBoxedPreview, in that order, and the markup writers PutCheckedInput and WbPutOptions. Option
 * lists are "value=text" lines that WbSplitOption cuts apart for both writing and measuring.
 */
#include "wbforms/forms/WbCustomInputComponent.h"

#include <algorithm>

#include "host/Arithmetic.h"
#include "wbforms/formfile/Published.h"

namespace wb {

void TWbCustomInputComponent::Publish() {
    Published<TWbCustomInputComponent>("TWbCustomInputComponent", "TWbVisibleComponent",
                                       kAbstractClass)
        .Summary("a form control: the browser sends its value under FieldName")
        .Str("FieldName", &TWbCustomInputComponent::FieldName,
             &TWbCustomInputComponent::SetFieldName)
        .Help("the name its value is sent under (NAME), which TWbCGI::FormVar reads back");
}

// The default preview is a white box with a black inner frame. It sets csFramed, which
// BeginBoxedPreview clears again.
void TWbCustomInputComponent::paint() {
    TControlStyle style = ControlStyle();
    style.Include(csFramed);
    SetControlStyle(style);
    TCanvas& canvas = Canvas();
    const int32_t right = WrapSub(Width(), 1);
    const int32_t bottom = WrapSub(Height(), 1);
    canvas.Brush().SetColor(clWhite);
    canvas.FillRect(Rect(1, 1, right, bottom));
    canvas.Rectangle(0, 0, Width(), Height());
    canvas.Pen().SetColor(clBlack);
    // The inner frame runs one pixel inside the outer rectangle, from (1,1) to (right-1,
    // bottom-1).
    canvas.MoveTo(1, 1);
    canvas.LineTo(1, WrapSub(bottom, 1));
    canvas.LineTo(WrapSub(right, 1), WrapSub(bottom, 1));
    canvas.LineTo(WrapSub(right, 1), 1);
    canvas.LineTo(1, 1);
}

// This leaves the pen black and 2 wide, and the font and brush set for the caller's text. FrameBox
// draws with that pen, and EndBoxedPreview must follow to put the width back to 1.
void TWbCustomInputComponent::BeginBoxedPreview(int32_t Right, int32_t Bottom, const std::string& FontName) {
    TControlStyle style = ControlStyle();
    style.Exclude(csFramed);
    SetControlStyle(style);
    TCanvas& canvas = Canvas();
    canvas.Brush().SetColor(GetBackGroundColor());
    canvas.FillRect(Rect(0, 0, Width(), Height()));
    canvas.Rectangle(0, 0, Width(), Height());
    canvas.Pen().SetColor(clBlack);
    canvas.Pen().SetWidth(2);
    canvas.Brush().SetColor(clWhite);
    canvas.FillRect(Rect(0, 0, Right, Bottom));
    canvas.Font().SetName(FontName);
    canvas.Font().SetHeight(16);
    canvas.Font().SetColor(clBlack);
}

void TWbCustomInputComponent::FrameBox(int32_t Right, int32_t Bottom) {
    TCanvas& canvas = Canvas();
    canvas.MoveTo(1, 1);
    canvas.LineTo(1, Bottom);
    canvas.LineTo(Right, Bottom);
    canvas.LineTo(Right, 1);
    canvas.LineTo(1, 1);
}

// This puts back the pen width that BeginBoxedPreview raised to 2.
void TWbCustomInputComponent::EndBoxedPreview() { Canvas().Pen().SetWidth(1); }

TWbOption WbSplitOption(const std::string& Line) {
    // Seeding both parts with the line is what a line without "=" keeps.
    TWbOption option{Line, Line};
    WbExtractHiddenValues(Line, option.Value, option.Text);
    return option;
}

std::string TWbCustomInputComponent::PutCheckedInput(const char* TypeWord, const bool& Checked,
                                                     const std::string& Value) {
    // The before-put event fires before any of the HTML lists are read; the after-put event fires
    // once the markup is complete.
    ActivateBeforePutEvent();
    std::string html = WbCollapseStringList(GetHTMLBefore());
    html += "<INPUT TYPE=";
    html += TypeWord;
    html += " NAME=";
    html += FFieldName;
    html += " value=\"";
    html += Value;
    html += "\" ";
    // The spaces around "checked" are written whether or not it is set.
    if (Checked) html += "checked";
    html += ' ';
    html += WbCollapseStringList(GetHTMLInside());
    html += '>';
    WbStrToHTML(html, WbCollapseStringList(GetHTMLAfter()));
    ActivateAfterPutEvent();
    return html;
}

void WbPutOptions(std::string& Markup, const TStrings& OptionValues, int32_t Selected) {
    // A single index is passed as a one-element span; a negative or past-the-end index marks no
    // option.
    WbPutOptions(Markup, OptionValues, std::span<const int32_t>(&Selected, 1));
}

void WbPutOptions(std::string& Markup, const TStrings& OptionValues,
                  std::span<const int32_t> Selected) {
    for (int32_t i = 0; i < OptionValues.Count(); ++i) {
        const TWbOption option = WbSplitOption(OptionValues[i]);
        Markup += "<OPTION ";
        // Each option's index is looked up among all the selected indexes. For example, {0, 2}
        // marks the first and third options.
        if (std::find(Selected.begin(), Selected.end(), i) != Selected.end())
            Markup += "SELECTED";
        Markup += " VALUE=\"";
        Markup += option.Value;
        Markup += "\">";
        Markup += option.Text;
        Markup += "</OPTION>";
    }
}

int32_t WbLongestOptionText(const TStrings& OptionValues) {
    size_t longest = 0;
    for (const auto& line : OptionValues) longest = std::max(longest, WbSplitOption(line).Text.size());
    // An empty list, or one whose texts are all empty, counts as 10 characters so the preview
    // keeps a width. Longer counts are capped at INT32_MAX.
    return longest == 0 ? 10 : static_cast<int32_t>(std::min<size_t>(longest, INT32_MAX));
}

}  // namespace wb
