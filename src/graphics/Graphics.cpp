#include "wbforms/graphics/Graphics.h"

#include <cstdint>
#include <iterator>
#include <string_view>

#include "wbforms/host/SysUtils.h"

namespace wb {

namespace {

// Names as views, so that a form file's colours are matched by length before any letter.
struct TColorName {
    TColor Color;
    std::string_view Name;
};

// The host's colour names, the system colours in the order of their index.
constexpr TColorName kColorNames[] = {
    {clBlack, "clBlack"},
    {clMaroon, "clMaroon"},
    {clGreen, "clGreen"},
    {clOlive, "clOlive"},
    {clNavy, "clNavy"},
    {clPurple, "clPurple"},
    {clTeal, "clTeal"},
    {clGray, "clGray"},
    {clSilver, "clSilver"},
    {clRed, "clRed"},
    {clLime, "clLime"},
    {clYellow, "clYellow"},
    {clBlue, "clBlue"},
    {clFuchsia, "clFuchsia"},
    {clAqua, "clAqua"},
    {clWhite, "clWhite"},
    {clNone, "clNone"},
    {clScrollBar + 0, "clScrollBar"},
    {clScrollBar + 1, "clBackground"},
    {clScrollBar + 2, "clActiveCaption"},
    {clScrollBar + 3, "clInactiveCaption"},
    {clScrollBar + 4, "clMenu"},
    {clScrollBar + 5, "clWindow"},
    {clScrollBar + 6, "clWindowFrame"},
    {clScrollBar + 7, "clMenuText"},
    {clScrollBar + 8, "clWindowText"},
    {clScrollBar + 9, "clCaptionText"},
    {clScrollBar + 10, "clActiveBorder"},
    {clScrollBar + 11, "clInactiveBorder"},
    {clScrollBar + 12, "clAppWorkSpace"},
    {clScrollBar + 13, "clHighlight"},
    {clScrollBar + 14, "clHighlightText"},
    {clScrollBar + 15, "clBtnFace"},
    {clScrollBar + 16, "clBtnShadow"},
    {clScrollBar + 17, "clGrayText"},
    {clScrollBar + 18, "clBtnText"},
    {clScrollBar + 19, "clInactiveCaptionText"},
    {clScrollBar + 20, "clBtnHighlight"},
    {clScrollBar + 21, "cl3DDkShadow"},
    {clScrollBar + 22, "cl3DLight"},
    {clScrollBar + 23, "clInfoText"},
    {clScrollBar + 24, "clInfoBk"},
};

static_assert(kColorNames[std::size(kColorNames) - 1].Color == clInfoBk);

// Where a name starts its search in the index below: its length and three of its letters past
// the "cl" that all share, in one case.
constexpr size_t SlotOf(std::string_view name, size_t mask) {
    if (name.size() < 3) return name.size() & mask;
    const auto letter = [&](size_t at) { return static_cast<size_t>(name[at] | 0x20); };
    return (name.size() * 31 + letter(2) * 7 + letter(name.size() / 2) * 3 +
            letter(name.size() - 1)) & mask;
}

// The names by SlotOf, open addressing over four times as many slots as names: a form file
// names a colour on many lines, and the search reads a slot or two instead of the list.
struct TColorIndex {
    static constexpr size_t kSlots = 256;
    int8_t Entry[kSlots] = {};  // 1 + the index into kColorNames; 0: free
    constexpr TColorIndex() {
        for (size_t i = 0; i < std::size(kColorNames); ++i) {
            size_t at = SlotOf(kColorNames[i].Name, kSlots - 1);
            while (Entry[at] != 0) at = (at + 1) & (kSlots - 1);
            Entry[at] = static_cast<int8_t>(i + 1);
        }
    }
};
constexpr TColorIndex kColorIndex;

}  // namespace

bool IdentToColor(std::string_view Ident, TColor& Color) {
    constexpr size_t mask = TColorIndex::kSlots - 1;
    for (size_t at = SlotOf(Ident, mask); kColorIndex.Entry[at] != 0; at = (at + 1) & mask) {
        const TColorName& entry = kColorNames[kColorIndex.Entry[at] - 1];
        if (SameText(entry.Name, Ident)) {
            Color = entry.Color;
            return true;
        }
    }
    return false;
}

std::vector<std::string> ColorNames() {
    std::vector<std::string> names;
    for (const auto& entry : kColorNames) names.emplace_back(entry.Name);
    return names;
}

bool ColorToIdent(TColor Color, std::string& Ident) {
    for (const auto& entry : kColorNames) {
        if (entry.Color == Color) {
            Ident = entry.Name;
            return true;
        }
    }
    return false;
}

std::string ColorToString(TColor Color) {
    std::string ident;
    return ColorToIdent(Color, ident) ? ident : std::to_string(Color);
}

}  // namespace wb
