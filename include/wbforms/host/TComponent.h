#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "wbforms/host/TNameIndex.h"
#include "wbforms/host/TObject.h"
#include "wbforms/host/TSet.h"

namespace wb {

class TControl;
class TWinControl;
class TWbComponent;

enum class TComponentStateFlag : uint8_t { csLoading, csDesigning };
using TComponentState = TSet<TComponentStateFlag>;
inline constexpr auto csLoading = TComponentStateFlag::csLoading;
inline constexpr auto csDesigning = TComponentStateFlag::csDesigning;

// A named component with an owner. The owner destroys what it owns, last first; a destroyed
// component leaves its owner's list.
class TComponent : public TPersistent {
public:
    // A component created with an owner is owned by it from then on, and is being designed
    // when its owner is. The owner's placement
    // check does not run here: while a C++ constructor runs, the newcomer is not yet of its
    // final class. InsertComponent runs it on a finished component.
    explicit TComponent(TComponent* AOwner);
    ~TComponent() override;

    const std::string& Name() const { return FName; }
    // Raises when the name is not an identifier or another component of the same owner has it.
    void SetName(const std::string& Value);

    // Registers the published properties: a component's place on the design surface.
    static void Publish();

    // Where the designer shows a non-visual component: kept and stored, no other meaning.
    int32_t DesignLeft() const { return FDesignLeft; }
    void SetDesignLeft(int32_t Value) { FDesignLeft = Value; }
    int32_t DesignTop() const { return FDesignTop; }
    void SetDesignTop(int32_t Value) { FDesignTop = Value; }

    TComponent* Owner() const { return FOwner; }
    int32_t ComponentCount() const { return static_cast<int32_t>(FComponents.size()); }
    TComponent* Components(int32_t Index) const;
    // The owned component of that name (compared without regard to case), or nullptr.
    TComponent* FindComponent(const std::string& AName) const;

    // Makes this component the owner of AComponent, after validateInsert has accepted it.
    void InsertComponent(TComponent* AComponent);
    // Gives up the ownership of AComponent without destroying it.
    void RemoveComponent(TComponent* AComponent);

    TComponentState ComponentState() const { return FComponentState; }
    // Marks this component and everything it owns as being designed (or not).
    void SetDesigning(bool Value);
    void SetLoading(bool Value);

    // The placement check: runs on this component before AComponent becomes its owned component
    // or its child control; raises an Exception to refuse. The host accepts everything.
    virtual void validateInsert(TComponent* AComponent);

    // This component as a control, or as a control that holds controls; nullptr when it is not
    // one. Loading asks this of every component, where a cast would cost more.
    virtual TControl* AsControl() { return nullptr; }
    virtual TWinControl* AsWinControl() { return nullptr; }
    // This component as a web component, or nullptr: asked of every component placed and of
    // every child at every rendering, down a class tree where a cast walks many levels.
    virtual TWbComponent* AsWebComponent() { return nullptr; }

private:
    std::string FName;
    size_t FNameHash = 0;  // of FName, as the owner's index files it
    TComponent* FOwner = nullptr;
    std::vector<TComponent*> FComponents;
    // The named owned components: the uniqueness check of a form with thousands of components
    // stays a lookup. A component leaves the index before its name changes.
    TNameIndex FNamed;
    TComponentState FComponentState;
    int32_t FDesignLeft = 0;
    int32_t FDesignTop = 0;
};

}  // namespace wb
