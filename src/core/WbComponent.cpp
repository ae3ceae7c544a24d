/*
 * Base of the web components. It publishes the before-put and after-put events and fires each one
 * only when a handler is set. It keeps the container flag in the control style and derives row and
 * column spans from the layout's start and end indices. It refuses a child that is not a web
 * component, or any child at all when the component is not a container.
 */
#include "wbforms/core/WbComponent.h"

#include "host/Arithmetic.h"
#include "wbforms/content/WbImageMap.h"
#include "wbforms/formfile/Published.h"
#include "wbforms/host/Exception.h"

namespace wb {

TWbComponent::TWbComponent(TComponent* AOwner) : TCustomControl(AOwner) {}

void TWbComponent::Publish() {
    Published<TWbComponent>("TWbComponent", "TCustomControl", kAbstractClass)
        .Summary("a web component: put writes its HTML, between its two events")
        .Event("OnBeforePut", &TWbComponent::OnBeforePut, &TWbComponent::SetOnBeforePut)
        .Help("name of your program's handler called before the component writes its HTML")
        .Event("OnAfterPut", &TWbComponent::OnAfterPut, &TWbComponent::SetOnAfterPut)
        .Help("name of your program's handler called after the component wrote its HTML");
}

void TWbComponent::ActivateBeforePutEvent() {
    if (FOnBeforePut) FOnBeforePut(this);
}

void TWbComponent::ActivateAfterPutEvent() {
    if (FOnAfterPut) FOnAfterPut(this);
}

// A component counts as a container exactly when its control style includes csAcceptsControls;
// SetContainer rewrites the style with only that flag changed.
bool TWbComponent::GetContainer() const { return ControlStyle().Contains(csAcceptsControls); }

void TWbComponent::SetContainer(bool Value) {
    TControlStyle style = ControlStyle();
    if (Value)
        style.Include(csAcceptsControls);
    else
        style.Exclude(csAcceptsControls);
    SetControlStyle(style);
}

// The span is the end index minus the start index: row start 2 and row end 5 span 3 rows. The
// table writer adds ROWSPAN or COLSPAN only for spans of 2 or more.
int32_t TWbComponent::CalcRowSpan() const { return WrapSub(FRowEnd, FRowStart); }

int32_t TWbComponent::CalcColSpan() const { return WrapSub(FColEnd, FColStart); }

void TWbComponent::validateInsert(TComponent* AComponent) {
    // An image map is no web component, so the common case takes one class check.
    if (AComponent->AsWebComponent() == nullptr) {
        if (dynamic_cast<TWbImageMap*>(AComponent) != nullptr)
            throw Exception("Imagemaps can only be put on images");
        throw Exception("It\xB4s only possible to place Web-Components here");
    }
    // A web component is still refused when this component's container flag is off, as for an
    // applet.
    if (!GetContainer()) throw Exception("Cannot place component in a non-container");
}

}  // namespace wb
