#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "wbforms/forms/WbCustomInputComponent.h"

namespace wb {

// A SELECT element with ListSize visible rows and, on request, multiple selection; one OPTION
// per line "value=text".
class TWbListBox : public TWbCustomInputComponent {
public:
    explicit TWbListBox(TComponent* AOwner);
    static void Publish();

    // Published properties. OptionValues and ListSize show in the preview, so their writes
    // notify and repaint (HasChanged); Selected and SelectMultiple are only stored. The getter
    // of OptionValues gives the list's own lines.
    TStrings& GetOptions() { return FOptionValues; }
    const TStrings& GetOptions() const { return FOptionValues; }
    void SetOptions(const TStrings& Value);
    // Stored unchanged: an index outside the options marks none as selected. Setting it ends
    // a selection of several (SetSelection).
    int32_t Selected() const { return FSelected; }
    void SetSelected(int32_t Value);
    int32_t ListSize() const { return FListSize; }
    // Any value below 1 is stored as 1.
    void SetlistSize(int32_t Value);
    bool SelectMultiple() const { return FSelectMultiple; }
    void SetSelectMultiple(bool Value) { FSelectMultiple = Value; }

    // At run time only, never stored: marks every option whose index is in Indexes SELECTED,
    // as a list that allows several shows what a visitor chose (WbRefillForm). Selected
    // becomes the first of them, or -1 for none.
    void SetSelection(std::vector<int32_t> Indexes);
    // The options marked SELECTED: those SetSelection gave, or else Selected alone.
    std::vector<int32_t> Selection() const;

    std::string put() override;
    // The boxed preview: a box as wide as the longest option and ListSize rows high, the
    // first ListSize options in it.
    void paint() override;

private:
    TStringList FOptionValues;
    int32_t FSelected = 0;
    std::vector<int32_t> FSelection;  // empty: Selected alone
    bool FSelectMultiple = false;
    int32_t FListSize = 0;
};

}  // namespace wb
