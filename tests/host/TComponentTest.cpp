#include "wbforms/host/TComponent.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "wbforms/host/Controls.h"
#include "wbforms/host/Exception.h"
#include "wbforms/host/Forms.h"

namespace wb {
namespace {

// Records its own destruction, so a test sees who destroyed whom and how often.
class Tracked : public TWinControl {
public:
    Tracked(TComponent* owner, std::vector<Tracked*>& destroyed)
        : TWinControl(owner), destroyed(destroyed) {}
    ~Tracked() override { destroyed.push_back(this); }

    std::vector<Tracked*>& destroyed;
};

// A container that refuses everything.
class Refusing : public TWinControl {
public:
    using TWinControl::TWinControl;
    void validateInsert(TComponent*) override { throw Exception("refused"); }
};

TEST(TComponent, OwnerDestroysWhatItOwnsLastFirst) {
    std::vector<Tracked*> destroyed;
    auto* form = new TForm;
    auto* a = new Tracked(form, destroyed);
    auto* b = new Tracked(form, destroyed);
    b->SetParent(a);  // a parent does not own: b is destroyed once, by the form
    delete form;
    EXPECT_EQ(destroyed, (std::vector<Tracked*>{b, a}));
}

TEST(TComponent, DestroyedComponentLeavesOwnerAndParent) {
    std::vector<Tracked*> destroyed;
    TForm form;
    auto* parent = new Tracked(&form, destroyed);
    auto* child = new Tracked(&form, destroyed);
    auto* grandchild = new Tracked(&form, destroyed);
    child->SetParent(parent);
    grandchild->SetParent(child);

    delete child;
    EXPECT_EQ(form.ComponentCount(), 2);
    EXPECT_EQ(parent->ControlCount(), 0);
    EXPECT_EQ(grandchild->Parent(), nullptr);
}

TEST(TComponent, NamesAreIdentifiersUniqueWithinTheOwner) {
    TForm form;
    auto* a = new TControl(&form);
    auto* b = new TControl(&form);
    a->SetName("Panel1");
    EXPECT_THROW(b->SetName("panel1"), Exception);
    EXPECT_THROW(b->SetName("1Panel"), Exception);
    EXPECT_THROW(b->SetName("Pan el"), Exception);
    b->SetName("Panel2");
    EXPECT_EQ(form.FindComponent("PANEL2"), b);
    EXPECT_EQ(form.FindComponent("Panel3"), nullptr);
}

TEST(TComponent, NamesAreFreedWhenAComponentIsRenamedRemovedOrDestroyed) {
    TForm form;
    TForm other;
    auto* a = new TControl(&form);
    a->SetName("First");
    a->SetName("Second");
    EXPECT_EQ(form.FindComponent("first"), nullptr);
    EXPECT_EQ(form.FindComponent("SECOND"), a);
    a->SetName("second");  // a change of case only is a rename of the same name
    EXPECT_EQ(a->Name(), "second");

    other.InsertComponent(a);
    EXPECT_EQ(form.FindComponent("Second"), nullptr);
    EXPECT_EQ(other.FindComponent("Second"), a);
    delete a;
    EXPECT_EQ(other.FindComponent("Second"), nullptr);
    auto* b = new TControl(&other);
    b->SetName("Second");  // the name is free again
    EXPECT_EQ(other.FindComponent("Second"), b);
}

// Thousands of names, as a large form has them: each found under any case after the index
// has grown many times, and freed when its component goes.
TEST(TComponent, ManyNamesStayFoundWhileTheIndexGrows) {
    TForm form;
    std::vector<TControl*> controls;
    for (int i = 0; i < 3000; ++i) {
        controls.push_back(new TControl(&form));
        controls.back()->SetName("WbPanelNumber" + std::to_string(i));
    }
    for (int i = 0; i < 3000; i += 7) {
        SCOPED_TRACE(i);
        EXPECT_EQ(form.FindComponent("wbpanelnumber" + std::to_string(i)), controls[i]);
        EXPECT_EQ(form.FindComponent("WBPANELNUMBER" + std::to_string(i + 3000)), nullptr);
    }
    delete controls[5];
    EXPECT_EQ(form.FindComponent("WbPanelNumber5"), nullptr);
    EXPECT_EQ(form.FindComponent("WbPanelNumber6"), controls[6]);
}

// A parent that looks its owner's components up by name whenever a child leaves it.
class LookingUp : public TWinControl {
public:
    LookingUp(TComponent* owner, std::vector<std::string>& found)
        : TWinControl(owner), found(found) {}
    void ChildLeaving(TControl*) override {
        std::string names;
        for (const char* name : {"First", "Second", "Third"})
            if (Owner() != nullptr && Owner()->FindComponent(name) != nullptr) names += name;
        found.push_back(names);
    }
    std::vector<std::string>& found;
};

// While an owner destroys what it owns, last first, a destroyed component is no longer found
// by its name, and one not yet destroyed still is.
TEST(TComponent, NamesLeaveTheOwnerAsItDestroysWhatItOwns) {
    std::vector<std::string> found;
    {
        TForm form;
        auto* parent = new LookingUp(&form, found);
        for (const char* name : {"First", "Second", "Third"}) {
            auto* child = new TControl(&form);
            child->SetName(name);
            child->SetParent(parent);
        }
    }
    EXPECT_EQ(found, (std::vector<std::string>{"FirstSecond", "First", ""}));
}

TEST(TControl, RefusedParentLeavesTheControlWhereItWas) {
    TForm form;
    auto* home = new TWinControl(&form);
    auto* refusing = new Refusing(&form);
    auto* control = new TControl(&form);
    control->SetParent(home);
    EXPECT_THROW(control->SetParent(refusing), Exception);
    EXPECT_EQ(control->Parent(), home);
    EXPECT_EQ(refusing->ControlCount(), 0);
    EXPECT_EQ(home->ControlCount(), 1);
}

TEST(TControl, ParentCannotBeItselfOrADescendant) {
    TForm form;
    auto* outer = new TWinControl(&form);
    auto* inner = new TWinControl(&form);
    inner->SetParent(outer);
    EXPECT_THROW(outer->SetParent(outer), Exception);
    EXPECT_THROW(outer->SetParent(inner), Exception);
    EXPECT_EQ(outer->Parent(), nullptr);
}

TEST(TComponent, InsertComponentRunsThePlacementCheck) {
    TForm form;
    TForm other;
    auto* refusing = new Refusing(&form);
    auto* control = new TControl(&other);
    EXPECT_THROW(refusing->InsertComponent(control), Exception);
    EXPECT_EQ(control->Owner(), &other);
    form.InsertComponent(control);
    EXPECT_EQ(control->Owner(), &form);
    EXPECT_EQ(other.ComponentCount(), 0);
}

TEST(TComponent, DesigningReachesEverythingOwned) {
    TForm form;
    auto* control = new TControl(&form);
    form.SetDesigning(true);
    EXPECT_TRUE(control->ComponentState().Contains(csDesigning));
    auto* later = new TControl(nullptr);
    form.InsertComponent(later);
    EXPECT_TRUE(later->ComponentState().Contains(csDesigning));
    auto* born = new TControl(&form);
    EXPECT_TRUE(born->ComponentState().Contains(csDesigning)) << "created with a designed owner";
    TForm running;
    EXPECT_FALSE((new TControl(&running))->ComponentState().Contains(csDesigning));
}

}  // namespace
}  // namespace wb
