/*
 * Tests the registry that form files use to find classes and their properties by name.
 * FindPublishedClass looks a class up without regard to case. Properties lists a class's inherited
 * properties first, with its own appended after them. FindProperty resolves a property name within
 * that list, and Factory creates instances only for concrete classes. The tests also check that
 * property accessors read and write the live component, that registering a duplicate throws
 * std::logic_error, and that threads racing to use a class for the first time all get one shared
 * property list.
 */
#include "wbforms/formfile/Published.h"

#include <gtest/gtest.h>

#include <latch>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

#include "support/FormClasses.h"
#include "wbforms/core/WbPage.h"
#include "wbforms/core/WbPanel.h"
#include "wbforms/host/Forms.h"

namespace wb {
namespace {

// Copies the names out of Properties() in the order given. An unknown class records a failure and
// returns an empty list, so the caller's comparison fails instead of dereferencing null.
std::vector<std::string> PropertyNames(const char* className) {
    const TPublishedClass* published = FindPublishedClass(className);
    EXPECT_NE(published, nullptr) << className;
    std::vector<std::string> names;
    if (published != nullptr)
        for (const TPropertyInfo* property : published->Properties())
            names.push_back(property->Name);
    return names;
}

// Each expected list starts with its base class's list and adds names at the end, so a mismatch in
// order shows up as well as a missing name. TComponent's Left and Top are replaced in TControl,
// which is why control has four names and not six.
TEST(Published, EachClassListsItsPropertiesInFormFileOrder) {
    const std::vector<std::string> control = {"Left", "Top", "Width", "Height"};
    const std::vector<std::string> visible = {
        "Left",        "Top",        "Width",           "Height",
        "OnBeforePut", "OnAfterPut", "BackGroundColor", "HTMLBefore",
        "HTMLAfter",   "HTMLInside"};
    // container is visible plus CellWidths, and page is container plus seven page properties,
    // ending in the same order the form file uses.
    std::vector<std::string> container = visible;
    container.push_back("CellWidths");
    std::vector<std::string> page = container;
    page.insert(page.end(), {"PageTitle", "BackGroundImage", "Scripts", "LinkColor", "VLinkColor",
                             "DefaultTextColor", "Charset"});
    const struct {
        const char* className;
        std::vector<std::string> names;
    } cases[] = {
        {"TComponent", {"Left", "Top"}},
        {"TControl", control},
        {"TForm", control},
        {"TWbComponent", {"Left", "Top", "Width", "Height", "OnBeforePut", "OnAfterPut"}},
        {"TWbVisibleComponent", visible},
        {"TWbCustomContainer", container},
        {"TWbPanel", container},
        {"TWbPage", page},
        {"TWbImageMap", {"Left", "Top", "Width", "Height", "Link", "AltText"}},
    };
    // All classes run in one test, so SCOPED_TRACE puts the class name into any failure message.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.className);
        EXPECT_EQ(PropertyNames(c.className), c.names);
    }
}

TEST(Published, OnlyConcreteClassesCanBeCreatedByName) {
    // The factory is called with a null owner. The unique_ptr is then the only owner and frees the
    // component at the end of each iteration.
    for (const char* name : {"TForm", "TWbPanel", "TWbPage", "TWbImageMap"}) {
        SCOPED_TRACE(name);
        const TPublishedClass* published = FindPublishedClass(name);
        ASSERT_NE(published, nullptr);
        ASSERT_NE(published->Factory(), nullptr);
        std::unique_ptr<TComponent> created(published->Factory()(nullptr));
        EXPECT_EQ(created->ClassName(), name);
        // PublishedClassOf must lead back to the same registration object that created the
        // instance, compared by pointer.
        EXPECT_EQ(PublishedClassOf(*created), published);
    }
    // Abstract classes must still be registered, so that they can serve as bases, but with a null
    // Factory.
    for (const char* name :
         {"TPersistent", "TComponent", "TControl", "TWinControl", "TCustomControl",
          "TGraphicControl", "TWbComponent", "TWbVisibleComponent", "TWbCustomContainer"}) {
        SCOPED_TRACE(name);
        ASSERT_NE(FindPublishedClass(name), nullptr);
        EXPECT_EQ(FindPublishedClass(name)->Factory(), nullptr);
    }
}

// A registration that names the wrong base class would hand the base's accessors objects of
// another class; every class a form file can create must be an instance of each class its
// registration names as an ancestor.
TEST(Published, EveryRegisteredBaseIsARealBaseClass) {
    // Adds the support classes to the registry, so the loop below checks their registrations too.
    test::PublishTestClasses();
    for (const TPublishedClass* published : PublishedClasses()) {
        // Abstract registrations cannot be instantiated, so they are skipped.
        if (published->Factory() == nullptr) continue;
        SCOPED_TRACE(published->Name());
        std::unique_ptr<TComponent> created(published->Factory()(nullptr));
        EXPECT_EQ(PublishedClassOf(*created), published) << "registered under the wrong type";
        // Walks the Base() chain up to its null end, starting with the class itself. An instance
        // must pass IsInstance at every level.
        for (const TPublishedClass* ancestor = published; ancestor != nullptr;
             ancestor = ancestor->Base())
            EXPECT_TRUE(ancestor->IsInstance(*created)) << "not a " << ancestor->Name();
    }
}

TEST(Published, NamesCompareWithoutRegardToCase) {
    // Case-insensitive lookup returns the very same registration pointer. An unknown name returns
    // nullptr, and the same holds for properties.
    EXPECT_EQ(FindPublishedClass("twbpage"), FindPublishedClass("TWbPage"));
    EXPECT_EQ(FindPublishedClass("TWbFoo"), nullptr);
    const TPublishedClass* page = FindPublishedClass("TWbPage");
    EXPECT_EQ(page->FindProperty("backgroundcolor"), page->FindProperty("BackGroundColor"));
    EXPECT_EQ(page->FindProperty("Colour"), nullptr);
}

// TComponent publishes Left and Top as the design position of a non-visual component; a
// control's own Left and Top take their place instead of coming twice.
TEST(Published, RedeclaredPropertyKeepsItsPlace) {
    const TPublishedClass* component = FindPublishedClass("TComponent");
    const TPublishedClass* control = FindPublishedClass("TControl");
    // TControl registers its own Left, a different property object from the one TComponent
    // registers.
    EXPECT_NE(control->FindProperty("Left"), component->FindProperty("Left"));
    TForm form;
    // The panel gets the form as its owner and is not deleted by the test.
    auto* panel = new TWbPanel(&form);
    // Writing through TControl's Left moves the control and leaves DesignLeft at its initial 0.
    // This shows that the redeclared property replaced the component's design position rather than
    // sharing it.
    control->FindProperty("Left")->SetOrdinal(*panel, 40);
    EXPECT_EQ(panel->Left(), 40);
    EXPECT_EQ(panel->DesignLeft(), 0);
}

TEST(Published, AccessorsReachTheComponent) {
    TForm form;
    auto* page = new TWbPage(&form);
    auto* panel = new TWbPanel(&form);
    panel->SetParent(page);
    const TPublishedClass* panelClass = FindPublishedClass("TWbPanel");
    const TPropertyInfo* color = panelClass->FindProperty("BackGroundColor");
    // The property reads the effective colour, the form file stores the own one.
    EXPECT_EQ(color->GetOrdinal(*panel), clWhite);
    EXPECT_EQ(color->StoredOrdinal(*panel), clNone);
    // SetOrdinal writes the own colour, which is what StoredOrdinal reads back.
    color->SetOrdinal(*panel, clRed);
    EXPECT_EQ(panel->OwnBackGroundColor(), clRed);

    const TPropertyInfo* title = FindPublishedClass("TWbPage")->FindProperty("PageTitle");
    title->SetString(*page, "Order");
    EXPECT_EQ(page->PageTitle(), "Order");
    const TPropertyInfo* scripts = FindPublishedClass("TWbPage")->FindProperty("Scripts");
    scripts->SetStrings(*page, TStringList{"a", "b"});
    // The getter returns a reference to the page's own list, so SetStrings filled that list in
    // place rather than substituting another object.
    EXPECT_EQ(&scripts->GetStrings(*page), &page->GetScripts());
    EXPECT_EQ(page->GetScripts().Count(), 2);
}

TEST(Published, RegisteringAClassOrPropertyTwiceIsRefused) {
    // TWbPanel is already registered, so registering it again throws.
    EXPECT_THROW(Published<TWbPanel>("TWbPanel", "TWbCustomContainer"), std::logic_error);
    struct TLocal : TPersistent {
        int32_t Value() const { return 0; }
        void SetValue(int32_t) {}
    };
    // Property names compare without regard to case, so "value" after "Value" counts as a
    // duplicate.
    EXPECT_THROW(Published<TLocal>("TLocal", "TPersistent")
                     .Int("Value", &TLocal::Value, &TLocal::SetValue)
                     .Int("value", &TLocal::Value, &TLocal::SetValue),
                 std::logic_error);
}

// A class's properties are listed on its first use; several threads using it first at once
// (the designer reads a form in its check's thread while it serves the page) see one list.
TEST(Published, ThreadsThatUseAClassFirstAtOnceSeeOneList) {
    // A class registered under a name used nowhere else, so the threads below are the ones that
    // first ask for its properties.
    struct TLocal : TWbPanel {
        using TWbPanel::TWbPanel;
        int32_t Count() const { return 0; }
        void SetCount(int32_t) {}
    };
    Published<TLocal>("TFirstUsedByThreads", "TWbPanel")
        .Int("Count", &TLocal::Count, &TLocal::SetCount);
    const TPublishedClass* published = FindPublishedClass("TFirstUsedByThreads");
    ASSERT_NE(published, nullptr);
    constexpr int kThreads = 8;
    // The latch releases only when all kThreads threads have arrived, so their first calls
    // overlap.
    std::latch start(kThreads);
    // Each thread writes only its own slot, so no lock is needed. The slots are read only after
    // the threads have been joined.
    std::vector<const TPropertyInfo*> found(kThreads);
    std::vector<const std::vector<const TPropertyInfo*>*> lists(kThreads);
    {
        // Each jthread joins when the vector is destroyed at the end of this block, so every slot
        // is filled before the checks.
        std::vector<std::jthread> threads;
        for (int i = 0; i < kThreads; ++i)
            threads.emplace_back([&, i] {
                start.arrive_and_wait();
                found[static_cast<size_t>(i)] = published->FindProperty("count");
                lists[static_cast<size_t>(i)] = &published->Properties();
            });
    }
    for (int i = 0; i < kThreads; ++i) {
        ASSERT_NE(found[static_cast<size_t>(i)], nullptr);
        EXPECT_EQ(found[static_cast<size_t>(i)]->Name, "Count");
        // Every thread must have seen the same list object. Separate lists built in a race would
        // have different addresses.
        EXPECT_EQ(lists[static_cast<size_t>(i)], &published->Properties());
    }
    // The local class's own property comes after all those inherited from TWbPanel.
    EXPECT_EQ(published->Properties().back()->Name, "Count");
}

}  // namespace
}  // namespace wb
