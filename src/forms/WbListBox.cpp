/*
 * Describes a list-box form field with its options as value=text lines, a selected index or a set
 * of selected indexes, a row count and a multiple-choice flag. It publishes these for the form
 * file, writes them out as a SELECT element and draws a boxed preview of its first rows. FSelected
 * and FSelection together hold the choice. Setting one index clears the set, and setting a set
 * rewrites the index to the set's first entry, so put writes whichever of the two is in force.
 */
#include "wbforms/forms/WbListBox.h"

#include <utility>

#include "host/Arithmetic.h"
#include "wbforms/formfile/Published.h"

namespace wb {

// The constructor goes through SetlistSize, so the row count gets the same floor of 1 as later
// edits.
TWbListBox::TWbListBox(TComponent* AOwner) : TWbCustomInputComponent(AOwner) {
    SetHeight(75);
    SetWidth(200);
    FSelectMultiple = false;
    SetlistSize(3);
}

void TWbListBox::Publish() {
    Published<TWbListBox>("TWbListBox", "TWbCustomInputComponent")
        .Summary("a list of options (SELECT SIZE), of which one or several are chosen")
        .Strings("OptionValues", &TWbListBox::GetOptions, &TWbListBox::SetOptions)
        .Help("the options, one value=text a line: the value is sent, the text shown")
        .Int("Selected", &TWbListBox::Selected, &TWbListBox::SetSelected)
        .Help("the option chosen when the page opens, counted from 0; -1 none")
        .Int("ListSize", &TWbListBox::ListSize, &TWbListBox::SetlistSize)
        .Help("rows shown (SIZE); below 1 counts as 1")
        .Bool("SelectMultiple", &TWbListBox::SelectMultiple, &TWbListBox::SetSelectMultiple)
        .Help("True: a visitor may choose several options (MULTIPLE)");
}

void TWbListBox::SetOptions(const TStrings& Value) {
    FOptionValues.Assign(Value);
    HasChanged();
}

// A single index replaces any set given by SetSelection. It is stored unchecked, so -1 or an index
// past the last option makes Selection report nothing.
void TWbListBox::SetSelected(int32_t Value) {
    FSelected = Value;
    FSelection.clear();
}

// The first index doubles as FSelected, so code that reads only the single index sees the first
// chosen option. An empty vector leaves -1.
void TWbListBox::SetSelection(std::vector<int32_t> Indexes) {
    FSelected = Indexes.empty() ? -1 : Indexes.front();
    FSelection = std::move(Indexes);
}

// Returns the set if one was given. Otherwise it returns the single index as a one-element list,
// or an empty list when that index is negative or not below the option count: Selected 3 with 3
// options gives {}.
std::vector<int32_t> TWbListBox::Selection() const {
    if (!FSelection.empty()) return FSelection;
    if (FSelected < 0 || FSelected >= FOptionValues.Count()) return {};
    return {FSelected};
}

// Values below 1 become 1, so 0 and -5 both give one row, and neither SIZE nor the preview height
// drops below a single row.
void TWbListBox::SetlistSize(int32_t Value) {
    FListSize = Value < 1 ? 1 : Value;
    HasChanged();
}

// Builds the SELECT between the HTML-before and HTML-after lists, with the put events fired around
// it. SIZE is preceded by a space whether or not MULTIPLE was written.
std::string TWbListBox::put() {
    ActivateBeforePutEvent();
    std::string html = WbCollapseStringList(GetHTMLBefore());
    html += "<SELECT NAME=\"";
    html += FieldName();
    html += "\" ";
    if (FSelectMultiple) html += "MULTIPLE";
    html += " SIZE=";
    html += std::to_string(FListSize);
    html += '>';
    // The set is used instead of the single index only when it holds entries.
    if (FSelection.empty())
        WbPutOptions(html, FOptionValues, FSelected);
    else
        WbPutOptions(html, FOptionValues, FSelection);
    html += WbCollapseStringList(GetHTMLInside());
    html += "</SELECT>";
    WbStrToHTML(html, WbCollapseStringList(GetHTMLAfter()));
    ActivateAfterPutEvent();
    return html;
}

void TWbListBox::paint() {
    // The box is 7 pixels per character of the longest option text plus 15 wide, and 14 pixels a
    // row plus 10 high, so the default 3 rows give 52.
    const int32_t right = WrapAdd(WrapMul(7, WbLongestOptionText(FOptionValues)), 15);
    const int32_t bottom = WrapAdd(WrapMul(14, FListSize), 10);
    BeginBoxedPreview(right, bottom, "MS Sans Serif");
    // Only as many rows as both the options and ListSize allow are drawn, each 14 pixels below the
    // last and clipped to the box.
    const int32_t shown = Wbminimum(FOptionValues.Count(), FListSize);
    for (int32_t i = 0; i < shown; ++i) {
        const int32_t top = WrapMul(14, i);
        Canvas().TextRect(Rect(0, top, right, bottom), 2, WrapAdd(top, 1), WbSplitOption(FOptionValues[i]).Text);
    }
    FrameBox(right, bottom);
    EndBoxedPreview();
}

}  // namespace wb
