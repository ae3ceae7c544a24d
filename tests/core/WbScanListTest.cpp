/*
 * Tests of TWbScanList, the sorted list of edge members from which a container's grid columns are
 * derived. FillXList adds the container's own start and end members with no component, then a
 * start and end member for each child, and sorts them with ScanListSort. After sorting,
 * NotifyComponents gives each child its ColStart and ColEnd, CalculateSpanValues stores spans on
 * start members, and CalculateSize counts the distinct boundaries. The tests always sort before
 * notifying.
 */
#include "wbforms/core/WbScanList.h"

#include <gtest/gtest.h>

#include "support/Probe.h"
#include "wbforms/core/WbContainer.h"
#include "wbforms/host/Exception.h"

namespace wb {
namespace {

using test::Place;
using test::TProbe;

// The x list a container of the given width builds for its children, sorted.
void FillXList(TWbScanList& xs, int32_t width, int32_t height,
               const std::vector<TWbComponent*>& children) {
    // The container's own edges carry no component: its start at (0, 0), its end at its width and
    // height.
    xs.Add(new TWbScanListMember(nullptr, true, 0, 0));
    xs.Add(new TWbScanListMember(nullptr, false, width, height));
    for (TWbComponent* c : children) {
        // Each member holds its position on the list's axis and, as OtherPosition, the position on
        // the other axis, which breaks ties in the sort.
        xs.Add(new TWbScanListMember(c, true, c->Left(), c->Top()));
        xs.Add(new TWbScanListMember(c, false, c->Left() + c->Width(), c->Top() + c->Height()));
    }
    xs.Sort(ScanListSort);
}

struct ScanListTest : ::testing::Test {
    TForm form;
    // Every child of a test is placed in this 300x200 panel.
    TWbPanel* panel = Place<TWbPanel>(form, form, "Panel", 1, 1, 300, 200);
    TProbe* Child(const char* name, int32_t left, int32_t top, int32_t width, int32_t height) {
        return Place<TProbe>(form, *panel, name, left, top, width, height);
    }
};

TEST_F(ScanListTest, WorkedExampleIndicesAndSpans) {
    TProbe* a = Child("A", 10, 10, 100, 50);
    TProbe* b = Child("B", 120, 10, 100, 50);
    TProbe* c = Child("C", 10, 70, 210, 50);
    TWbScanList xs(XLISTTYPE);
    // Edges 0, 10, 110, 120, 220 and 300, with 10 and 220 shared: A runs from index 1 to 2, B from
    // 3 to 4, C from 1 to 4.
    FillXList(xs, 300, 200, {a, b, c});
    xs.NotifyComponents();
    xs.CalculateSpanValues();

    // Six distinct boundaries, so five columns between them.
    EXPECT_EQ(xs.CalculateSize(), 6);  // 0, 10, 110, 120, 220, 300
    const struct {
        TProbe* child;
        int32_t start, end;
    } expected[] = {{a, 1, 2}, {b, 3, 4}, {c, 1, 4}};
    for (const auto& e : expected) {
        SCOPED_TRACE(e.child->Name());
        EXPECT_EQ(e.child->ColStart(), e.start);
        EXPECT_EQ(e.child->ColEnd(), e.end);
        EXPECT_EQ(e.child->CalcColSpan(), e.end - e.start);
        EXPECT_EQ(xs.GetElementPosition(e.child), e.start);
        // The span on a child's start member is its end index minus its start index, e.g. C gives
        // 4 - 1 = 3.
        EXPECT_EQ(xs.Member(xs.FindElementStart(e.child))->Span, e.end - e.start);
    }
    // nullptr finds the container's start member, whose span covers all five columns from 0 to
    // 300.
    EXPECT_EQ(xs.Member(xs.FindElementStart(nullptr))->Span, 5);  // the container's own edges
}

TEST_F(ScanListTest, EdgeCases) {
    const struct {
        const char* name;
        int32_t left, width;
        int32_t start, end, size;
    } cases[] = {
        {"touches the container's right edge", 200, 100, 1, 2, 3},
        {"zero width", 50, 0, 1, 1, 3},
        {"beyond the right edge", 250, 100, 1, 3, 4},
        {"at the left edge", 0, 10, 0, 1, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case adds one child to the panel and deletes it at the end, so the cases do not
        // share children.
        TProbe* child = Child("X", c.left, 10, c.width, 10);
        // The clamp keeps a child off the edge; the lists take whatever positions they get.
        TWbScanList xs(XLISTTYPE);
        xs.Add(new TWbScanListMember(nullptr, true, 0, 0));
        xs.Add(new TWbScanListMember(nullptr, false, 300, 200));
        // The members take c.left directly, so the left-edge case starts at 0 even though the
        // clamp would put the child itself at 1.
        xs.Add(new TWbScanListMember(child, true, c.left, 10));
        xs.Add(new TWbScanListMember(child, false, c.left + c.width, 20));
        xs.Sort(ScanListSort);
        xs.NotifyComponents();
        EXPECT_EQ(child->ColStart(), c.start);
        EXPECT_EQ(child->ColEnd(), c.end);
        // Beyond the edge: 0, 250, 300 and 350 give four boundaries with the child at 1 to 3; zero
        // width: 0, 50, 50 and 300 give three, with start and end both 1.
        EXPECT_EQ(xs.CalculateSize(), c.size);
        delete child;
    }
}

TEST_F(ScanListTest, TouchingChildrenShareOneBoundary) {
    TProbe* a = Child("A", 10, 10, 50, 10);
    TProbe* b = Child("B", 60, 10, 50, 10);
    TWbScanList xs(XLISTTYPE);
    FillXList(xs, 300, 200, {a, b});
    xs.NotifyComponents();
    // A ends at 60, where B starts, so one index serves both: 0, 10, 60, 110 and 300 make five.
    EXPECT_EQ(a->ColEnd(), b->ColStart());
    EXPECT_EQ(xs.CalculateSize(), 5);
}

TEST_F(ScanListTest, ContainerAloneHasOneColumn) {
    TWbScanList xs(XLISTTYPE);
    FillXList(xs, 300, 200, {});
    // Only 0 and 300, the container's own edges: two boundaries, one column.
    EXPECT_EQ(xs.CalculateSize(), 2);
}

TEST_F(ScanListTest, LookupsOfAComponentWithoutMembers) {
    TProbe* stranger = Child("S", 10, 10, 10, 10);
    TWbScanList xs(XLISTTYPE);
    FillXList(xs, 300, 200, {});
    // GetElementPosition reports -1 for a component with no members, while FindElementStart throws
    // instead.
    EXPECT_EQ(xs.GetElementPosition(stranger), -1);
    try {
        xs.FindElementStart(stranger);
        ADD_FAILURE() << "no exception";
    } catch (const EListError& e) {
        // The index in the message is 2, the number of members in the list.
        EXPECT_EQ(e.Message(), "List index out of bounds (2)");
    }
}

TEST_F(ScanListTest, SortOrdersEqualPositionsByTheOtherPosition) {
    TWbScanList xs(XLISTTYPE);
    xs.Add(new TWbScanListMember(nullptr, true, 5, 9));
    xs.Add(new TWbScanListMember(nullptr, true, 5, 2));
    xs.Add(new TWbScanListMember(nullptr, true, 1, 100));
    xs.Sort(ScanListSort);
    // Equal positions are ordered by OtherPosition: (1, 100) first, then (5, 2), then (5, 9).
    EXPECT_EQ(xs.Member(0)->Position, 1);
    EXPECT_EQ(xs.Member(1)->OtherPosition, 2);
    EXPECT_EQ(xs.Member(2)->OtherPosition, 9);
}

}  // namespace
}  // namespace wb
