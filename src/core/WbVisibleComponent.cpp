/*
 * Base of the visible web components. It gives each a default size, publishes the background
 * colour and the free HTML lines around it, and resolves a transparent background through its
 * parents. Repaints happen only at design time. paint draws a placeholder: a filled area, the
 * component's name and a dashed outline.
 */
#include "wbforms/core/WbVisibleComponent.h"

#include "host/Arithmetic.h"
#include "wbforms/formfile/Published.h"

namespace wb {

TWbVisibleComponent::TWbVisibleComponent(TComponent* AOwner) : TWbComponent(AOwner) {
    // A new component is 300 by 300; TWbPage's constructor then sets its own bounds.
    SetWidth(300);
    SetHeight(300);
}

// BackGroundColor reads the effective colour; the form file stores the own one.
void TWbVisibleComponent::Publish() {
    using C = TWbVisibleComponent;
    Published<C>("TWbVisibleComponent", "TWbComponent", kAbstractClass)
        .Summary("a web component with a place on the page and free HTML around it")
        .Color("BackGroundColor", &C::GetBackGroundColor, &C::SetBackGroundColor,
               &C::OwnBackGroundColor)
        .Help("colour of its table cell (BGCOLOR); clNone: transparent, its container's shows")
        .Strings("HTMLBefore", &C::GetHTMLBefore, &C::SetHTMLBefore)
        .Help("lines of HTML written before the component, as they are")
        .Strings("HTMLAfter", &C::GetHTMLAfter, &C::SetHTMLAfter)
        .Help("lines of HTML written after the component, as they are")
        .Strings("HTMLInside", &C::GetHTMLInside, &C::SetHTMLInside)
        .Help("lines of HTML written inside its element: attributes of a control or image, "
              "the start of a container's table");
}

TColor TWbVisibleComponent::GetBackGroundColor() const {
    // A transparent component takes its parent's effective colour, climbing recursively until an
    // ancestor is not transparent. When the parent is missing or is not a TWbVisibleComponent, the
    // result is WbTransparentColor.
    if (!IsBackgroundTransparent()) return FBackGroundColor;
    if (const auto* parent = dynamic_cast<const TWbVisibleComponent*>(Parent()))
        return parent->GetBackGroundColor();
    return WbTransparentColor;
}

void TWbVisibleComponent::SetBackGroundColor(TColor Value) {
    FBackGroundColor = Value;
    invalidate();
    // Children are repainted too, because transparent ones show this colour through
    // GetBackGroundColor.
    InvalidateChildren();
}

void TWbVisibleComponent::SetAlign(t_WbTextAlign Value) {
    FAlign = Value;
    invalidate();
}

void TWbVisibleComponent::SetIsBackgroundTransparent(bool /*Value*/) { invalidate(); }

std::string TWbVisibleComponent::put() {
    // Writes no HTML but still fires both events, before then after.
    ActivateBeforePutEvent();
    ActivateAfterPutEvent();
    return {};
}

void TWbVisibleComponent::SetBounds(int32_t ALeft, int32_t ATop, int32_t AWidth,
                                    int32_t AHeight) {
    // While a base constructor runs, a page is not a page yet; TWbPage's own constructor puts
    // it back where the host would have left it.
    if (KeepsOffEdges()) {
        // For example, SetBounds(0, -5, …) on a component that keeps off edges lands at (1, 1).
        if (ALeft < 1) ALeft = 1;
        if (ATop < 1) ATop = 1;
    }
    TWbComponent::SetBounds(ALeft, ATop, AWidth, AHeight);
}

void TWbVisibleComponent::invalidate() {
    // Repaints are requested only while csDesigning is in the component state; at run time this
    // does nothing.
    if (ComponentState().Contains(csDesigning)) TWbComponent::invalidate();
}

void TWbVisibleComponent::InvalidateChildren() {
    for (TControl* child : ControlList()) child->invalidate();
}

void TWbVisibleComponent::HasChanged() {
    // The OnChange handler, when assigned, runs before the repaint request.
    if (FOnChange) FOnChange(this);
    invalidate();
}

void TWbVisibleComponent::updateSelf(TObject* /*Sender*/) { invalidate(); }

void TWbVisibleComponent::StyleChanged(TObject* /*Sender*/) {}

void TWbVisibleComponent::Dispatch(TMessage& Message) {
    // Only CM_DESIGNTIMEUPDATE is handled here; every other message goes to the base Dispatch.
    if (Message.Msg == CM_DESIGNTIMEUPDATE)
        CMDesignTimeUpdate(Message);
    else
        TWbComponent::Dispatch(Message);
}

void TWbVisibleComponent::CMDesignTimeUpdate(TMessage& Message) {
    invalidate();
    // After the repaint request, the message still reaches DefaultHandler.
    DefaultHandler(Message);
}

void TWbVisibleComponent::paint() {
    TCanvas& canvas = Canvas();
    // In pmNop mode the pen leaves pixels untouched, so only the brush fill marks the area; the
    // visible border comes from PaintOutline.
    canvas.Pen().SetMode(pmNop);
    canvas.Brush().SetColor(GetBackGroundColor());
    canvas.FillRect(Rect(0, 0, Width(), Height()));
    canvas.Rectangle(0, 0, Width(), Height());
    canvas.Font().SetName("ARIAL");
    canvas.Font().SetHeight(12);
    canvas.Font().SetColor(11184810);
    canvas.TextOut(5, 5, Name());
    PaintOutline();
}

void TWbVisibleComponent::PaintOutline() {
    TCanvas& canvas = Canvas();
    // pmNot inverts the pixels under the dashes, so the outline shows on any background. The mode
    // is set back to pmCopy at the end so that later drawing on this canvas copies normally.
    canvas.Pen().SetMode(pmNot);
    canvas.Pen().SetStyle(psDash);
    canvas.Pen().SetColor(clBlack);
    // The outline runs along the last pixel column and row inside the control.
    const int32_t right = WrapSub(Width(), 1);
    const int32_t bottom = WrapSub(Height(), 1);
    canvas.MoveTo(0, 0);
    canvas.LineTo(0, bottom);
    canvas.LineTo(right, bottom);
    canvas.LineTo(right, 0);
    canvas.LineTo(0, 0);
    canvas.Pen().SetMode(pmCopy);
}

}  // namespace wb
