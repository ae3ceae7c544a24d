/*
 * Holds a text's typeface, size, colour and style flags, publishes them as form-file properties,
 * and wraps text in HTML FONT and style tags. Every setter stores its value and then calls
 * HasChanged, so an owner that set FOnChange hears of each change as it happens. CreateHTMLText
 * reads the fields at the moment it is called, and GetFontString joins the two face lists for its
 * FACE attribute.
 */
#include "wbforms/content/WbFont.h"

#include "wbforms/formfile/Published.h"

#include <algorithm>

#include "wbforms/util/WbMiscTools.h"

namespace wb {

namespace {

// The sizes HTML 3.2 knows are 1 to 7; the font never writes more than 6.
constexpr int32_t kSmallestSize = 1;
constexpr int32_t kLargestSize = 6;

}  // namespace

void TWbFont::Publish() {
    // Marked abstract. The form file reads and writes each property through the accessors named
    // here, so a size read from a file passes through SetFontSize's clamp like any other.
    Published<TWbFont>("TWbFont", "TPersistent", kAbstractClass)
        .Summary("the font of a text (FONT), written in a form file as Font.Size and so on")
        .Str("PrimaryFont", &TWbFont::PrimaryFont, &TWbFont::SetPrimaryFont)
        .Help("the typeface asked for first (FACE)")
        .Str("SecondaryFonts", &TWbFont::SecondaryFonts, &TWbFont::SetSecondaryFonts)
        .Help("typefaces to use where the first is missing, separated by commas")
        .Int("Size", &TWbFont::GetFontSize, &TWbFont::SetFontSize)
        .Help("HTML font size from 1 to 6 (3 is a browser's normal text); others are clamped")
        .Color("Color", &TWbFont::Color, &TWbFont::SetColor)
        .Help("colour of the letters (COLOR)")
        .Bool("Bold", &TWbFont::Bold, &TWbFont::SetBold)
        .Help("True: bold (B)")
        .Bool("Italic", &TWbFont::Italic, &TWbFont::SetItalic)
        .Help("True: italic (I)")
        .Bool("Underline", &TWbFont::Underline, &TWbFont::SetUnderline)
        .Help("True: underlined (U)")
        .Bool("Strikeout", &TWbFont::Strikeout, &TWbFont::SetStrikeout)
        .Help("True: struck through (S)");
}

void TWbFont::SetPrimaryFont(std::string Value) {
    FPrimaryFont = std::move(Value);
    HasChanged();
}

void TWbFont::SetSecondaryFonts(std::string Value) {
    FSecondaryFonts = std::move(Value);
    HasChanged();
}

void TWbFont::SetFontSize(int32_t Value) {
    // Out-of-range sizes are clamped rather than refused: SetFontSize(9) stores 6 and
    // SetFontSize(0) stores 1.
    FSize = std::clamp(Value, kSmallestSize, kLargestSize);
    HasChanged();
}

void TWbFont::SetColor(TColor Value) {
    FColor = Value;
    HasChanged();
}

void TWbFont::SetBold(bool Value) {
    FBold = Value;
    HasChanged();
}

void TWbFont::SetItalic(bool Value) {
    FItalic = Value;
    HasChanged();
}

void TWbFont::SetUnderline(bool Value) {
    FUnderline = Value;
    HasChanged();
}

void TWbFont::SetStrikeout(bool Value) {
    FStrikeout = Value;
    HasChanged();
}

void TWbFont::HasChanged() {
    // The callback is optional; with none set, a change is only stored. The font passes itself, so
    // one handler can serve several fonts.
    if (FOnChange) FOnChange(this);
}

std::string TWbFont::GetFontString() const {
    // Without secondary faces no comma is added: "Arial" and "Helvetica,sans-serif" give
    // "Arial,Helvetica,sans-serif", while "Arial" alone gives "Arial".
    if (FSecondaryFonts.empty()) return FPrimaryFont;
    return FPrimaryFont + "," + FSecondaryFonts;
}

std::string TWbFont::CreateHTMLText(const std::string& Text) const {
    std::string html;
    // The extra 96 bytes are room for the surrounding tags so that most calls append without
    // reallocating; longer output still just grows the string.
    html.reserve(Text.size() + 96);
    html += "<FONT SIZE=\"";
    html += std::to_string(FSize);
    html += "\" FACE=\"";
    html += GetFontString();
    html += "\" ";
    // With clNone no COLOR attribute is written, so the text keeps the colour of its surroundings.
    if (FColor != clNone) {
        html += "COLOR=\"";
        html += WbMakeWebColor(FColor);
        html += '"';
    }
    html += " >";
    // B innermost, S outermost.
    if (FStrikeout) html += "<S>";
    if (FUnderline) html += "<U>";
    if (FItalic) html += "<I>";
    if (FBold) html += "<B>";
    html += Text;
    // Closing in the reverse order of opening keeps the tags nested: Bold and Italic together give
    // <I><B>text</B></I>.
    if (FBold) html += "</B>";
    if (FItalic) html += "</I>";
    if (FUnderline) html += "</U>";
    if (FStrikeout) html += "</S>";
    html += "</FONT>";
    return html;
}

}  // namespace wb
