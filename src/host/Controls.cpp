/*
 * Keeps the tree of controls: each TControl points to its parent TWinControl, and the parent lists
 * its children in FControls in the order they joined. SetParent and the destructor keep both sides
 * in step, telling the parent through ChildLeaving and then removing the child from its list. A
 * TWinControl's destructor clears its children's back pointers instead. Perform wraps a message
 * and passes it to Dispatch, which by default goes to an empty DefaultHandler.
 */
#include "wbforms/host/Controls.h"

#include <algorithm>

#include "wbforms/formfile/Published.h"
#include "wbforms/host/Exception.h"

namespace wb {

namespace {

// True when control is container itself or one of its ancestors. Setting A's parent to A's child B
// walks up from B, meets A and is refused.
bool IsInside(const TControl* control, const TWinControl* container) {
    for (const TControl* at = container; at != nullptr; at = at->Parent())
        if (at == control) return true;
    return false;
}

// Searched from the end: an owner destroys its components last first, and a form's controls are
// mostly created in the order of their parents' lists, so the control is found at once.
void RemoveFrom(std::vector<TControl*>& siblings, const TControl* control) {
    // base() of the found reverse iterator points one past the element, so std::prev gives the
    // element itself; the control must be in the list.
    siblings.erase(std::prev(std::find(siblings.rbegin(), siblings.rend(), control).base()));
}

}  // namespace

TControl::TControl(TComponent* AOwner) : TComponent(AOwner) {}

// A control's Left and Top are its place in its parent; they take the place of the design
// position that TComponent publishes under the same names.
void TControl::Publish() {
    Published<TControl>("TControl", "TComponent", kAbstractClass)
        .Summary("a component with a rectangle in its container")
        .Int("Left", &TControl::Left, &TControl::SetLeft)
        .Help("pixels from the left edge of its container to its own")
        .Int("Top", &TControl::Top, &TControl::SetTop)
        .Help("pixels from the top edge of its container to its own")
        .Int("Width", &TControl::Width, &TControl::SetWidth)
        .Help("width in pixels")
        .Int("Height", &TControl::Height, &TControl::SetHeight)
        .Help("height in pixels");
}

// A control without a parent answers false.
bool TControl::TextIsUtf8() const { return FParent != nullptr && FParent->TextIsUtf8(); }

TControl::~TControl() {
    if (FParent != nullptr) {
        FParent->ChildLeaving(this);
        RemoveFrom(FParent->FControls, this);
    }
}

void TControl::SetParent(TWinControl* AParent) {
    // Setting the same parent again does nothing, so the child keeps its place instead of moving
    // to the end of the list.
    if (AParent == FParent) return;
    if (AParent != nullptr) {
        if (IsInside(this, AParent)) throw Exception("A control cannot have itself as its parent");
        // Both checks come before any change, so a refused parent leaves the control where it was.
        AParent->validateInsert(this);
    }
    if (FParent != nullptr) {
        FParent->ChildLeaving(this);
        RemoveFrom(FParent->FControls, this);
    }
    FParent = AParent;
    // Appended last: a control that changes parent moves to the end of its new parent's list.
    if (AParent != nullptr) AParent->FControls.push_back(this);
}

void TControl::SetBounds(int32_t ALeft, int32_t ATop, int32_t AWidth, int32_t AHeight) {
    FLeft = ALeft;
    FTop = ATop;
    FWidth = AWidth;
    FHeight = AHeight;
}

void TControl::invalidate() { ++FRepaintRequests; }

intptr_t TControl::Perform(uint32_t Msg, intptr_t WParam, intptr_t LParam) {
    // Result starts at 0, so a message that no handler answers returns 0.
    TMessage message{Msg, WParam, LParam, 0};
    Dispatch(message);
    return message.Result;
}

void TControl::Dispatch(TMessage& Message) { DefaultHandler(Message); }

void TControl::DefaultHandler(TMessage& /*Message*/) {}

TWinControl::TWinControl(TComponent* AOwner) : TControl(AOwner) {}

void TWinControl::Publish() {
    Published<TWinControl>("TWinControl", "TControl", kAbstractClass)
        .Summary("a control that may hold other controls");
}

void TCustomControl::Publish() {
    Published<TCustomControl>("TCustomControl", "TWinControl", kAbstractClass)
        .Summary("a control that paints its own preview");
}

void TGraphicControl::Publish() {
    Published<TGraphicControl>("TGraphicControl", "TControl", kAbstractClass)
        .Summary("a control that holds no others");
}

TWinControl::~TWinControl() {
    // Children outlive their parent here, so their pointers are cleared and their own destructors
    // leave the freed list alone.
    for (TControl* child : FControls) child->FParent = nullptr;
}

TControl* TWinControl::Controls(int32_t Index) const {
    // Both -1 and the count itself raise EListError naming the index.
    if (Index < 0 || Index >= ControlCount()) throw EListError(Index);
    return FControls[static_cast<size_t>(Index)];
}

}  // namespace wb
