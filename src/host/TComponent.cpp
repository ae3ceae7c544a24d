/*
 * Keeps a tree of owned components: each owner holds its children in FComponents, in insertion
 * order, and indexes the named ones in FNamed by name and a cached hash. SetName, InsertComponent,
 * RemoveComponent and the destructor change the list and the index together, and every removal
 * from the index passes the FNameHash stored when the name was set. Deleting an owner deletes
 * every child it still holds, last first. The designing state of an owner is handed on to what it
 * owns, both at construction and at insertion.
 */
#include "wbforms/host/TComponent.h"

#include <algorithm>

#include "wbforms/formfile/Published.h"
#include "wbforms/host/Exception.h"
#include "wbforms/host/SysUtils.h"

namespace wb {

namespace {

// Only the ASCII letters and the underscore count, so a name may start with '_' but not with a
// digit or any non-ASCII byte.
constexpr bool IsLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}
constexpr bool IsLetterOrDigit(char c) { return IsLetter(c) || (c >= '0' && c <= '9'); }

// "Button1" and "_x" pass, while "1Button", "a-b" and "" fail. SetName lets the empty name through
// on its own before calling this.
bool IsIdentifier(const std::string& text) {
    if (text.empty() || !IsLetter(text[0])) return false;
    for (const char c : text)
        if (!IsLetterOrDigit(c)) return false;
    return true;
}

}  // namespace

// The child joins the owner's list here without passing validateInsert or the name check of
// InsertComponent.
TComponent::TComponent(TComponent* AOwner) : FOwner(AOwner) {
    if (AOwner == nullptr) return;
    AOwner->FComponents.push_back(this);
    // As InsertComponent does: what a designed form owns is designed, from its first setter on.
    if (AOwner->FComponentState.Contains(csDesigning)) FComponentState.Include(csDesigning);
}

void TComponent::Publish() {
    Published<TComponent>("TComponent", "TPersistent", kAbstractClass)
        .Summary("a component of a form, known by its name")
        .Int("Left", &TComponent::DesignLeft, &TComponent::SetDesignLeft)
        .Help("where the designer shows a component that is no control, from the left (no "
              "meaning on the page)")
        .Int("Top", &TComponent::DesignTop, &TComponent::SetDesignTop)
        .Help("where the designer shows a component that is no control, from the top");
}

// Children go from the back, so they are destroyed in the reverse order of insertion. Each child's
// FOwner is cleared before its delete, so its own destructor does not call back into
// RemoveComponent on this half-destroyed owner.
TComponent::~TComponent() {
    while (!FComponents.empty()) {
        TComponent* last = FComponents.back();
        FComponents.pop_back();
        if (!last->FName.empty()) FNamed.Remove(last, last->FNameHash);
        last->FOwner = nullptr;
        delete last;
    }
    if (FOwner != nullptr) FOwner->RemoveComponent(this);
}

// An exact comparison, so a change of letter case only still goes through the checks below.
void TComponent::SetName(const std::string& Value) {
    if (Value == FName) return;
    if (!Value.empty() && !IsIdentifier(Value))
        throw Exception("'" + Value + "' is not a valid component name");
    const size_t hash = TNameIndex::HashOf(Value);
    if (FOwner == nullptr) {
        FName = Value;
        FNameHash = hash;
        return;
    }
    // Another component with the same name under the same owner is refused, while the component's
    // own entry may match, for instance when only the case changes. Every check comes before any
    // change, so a throw leaves the name and index as they were.
    if (!Value.empty()) {
        const TComponent* other = FOwner->FNamed.Find(Value, hash);
        if (other != nullptr && other != this)
            throw Exception("A component named " + Value + " already exists");
    }
    // The entry leaves the index under its old hash and returns under the new one. Empty names are
    // never indexed.
    if (!FName.empty()) FOwner->FNamed.Remove(this, FNameHash);
    FName = Value;
    FNameHash = hash;
    if (!FName.empty()) FOwner->FNamed.Add(this, hash);
}

TComponent* TComponent::Components(int32_t Index) const {
    if (Index < 0 || Index >= ComponentCount()) throw EListError(Index);
    return FComponents[static_cast<size_t>(Index)];
}

TComponent* TComponent::FindComponent(const std::string& AName) const {
    // Empty names are never in FNamed, so an empty query cannot match.
    if (AName.empty()) return nullptr;
    return FNamed.Find(AName);
}

void TComponent::InsertComponent(TComponent* AComponent) {
    // Inserting into the current owner is a no-op, which also keeps the name check below from
    // finding the component's own entry.
    if (AComponent->FOwner == this) return;
    // The hook is empty here. A throw from it stops the insert before anything is changed.
    validateInsert(AComponent);
    if (!AComponent->FName.empty() &&
        FNamed.Find(AComponent->FName, AComponent->FNameHash) != nullptr)
        throw Exception("A component named " + AComponent->FName + " already exists");
    // Detaching from the old owner comes only after both checks, so a refused insert leaves the
    // component where it was.
    if (AComponent->FOwner != nullptr) AComponent->FOwner->RemoveComponent(AComponent);
    FComponents.push_back(AComponent);
    if (!AComponent->FName.empty()) FNamed.Add(AComponent, AComponent->FNameHash);
    AComponent->FOwner = this;
    // Designing is only switched on here, never off. A component inserted into an owner that is
    // not designing keeps its own state.
    if (FComponentState.Contains(csDesigning)) AComponent->SetDesigning(true);
}

// Taking a component away does not delete it, and a pointer this owner does not hold is ignored.
void TComponent::RemoveComponent(TComponent* AComponent) {
    const auto found = std::find(FComponents.begin(), FComponents.end(), AComponent);
    if (found == FComponents.end()) return;
    FComponents.erase(found);
    if (!AComponent->FName.empty()) FNamed.Remove(AComponent, AComponent->FNameHash);
    AComponent->FOwner = nullptr;
}

void TComponent::SetDesigning(bool Value) {
    if (Value)
        FComponentState.Include(csDesigning);
    else
        FComponentState.Exclude(csDesigning);
    // The flag is handed down recursively, so it reaches every level of the tree, not only the
    // direct children.
    for (TComponent* component : FComponents) component->SetDesigning(Value);
}

// Unlike SetDesigning, this touches only this component.
void TComponent::SetLoading(bool Value) {
    if (Value)
        FComponentState.Include(csLoading);
    else
        FComponentState.Exclude(csLoading);
}

void TComponent::validateInsert(TComponent* /*AComponent*/) {}

}  // namespace wb
