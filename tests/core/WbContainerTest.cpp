/*
 * Checks IterateChildren, the container's table writer, against tables traced cell by cell. The
 * cases cover the cell-width and cell-label modes, empty and negative sizes, coinciding edges,
 * overlaps, children without area, and edges that wrap. They also cover handlers that change
 * siblings mid-table, components without put, nested containers and the nesting limit. The
 * ContainerTest fixture gives each test a form, a 300 by 200 panel named "Panel", and a log; Child
 * places a probe on the panel and hooks its before and after events into that log.
 */
#include "wbforms/core/WbContainer.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <utility>

#include "support/Probe.h"
#include "wbforms/host/Exception.h"

namespace wb {
namespace {

using test::LogEvents;
using test::Place;
using test::TProbe;

// The opening written for every table row.
const std::string kRow = "<TR VALIGN=\"top\" ALIGN=\"left\">";

struct ContainerTest : ::testing::Test {
    TForm form;
    // The members are initialised in order, so the form exists before the panel is placed on it.
    TWbPanel* panel = Place<TWbPanel>(form, form, "Panel", 1, 1, 300, 200);
    std::vector<std::string> log;

    TProbe* Child(const char* name, int32_t left, int32_t top, int32_t width, int32_t height) {
        TProbe* child = Place<TProbe>(form, *panel, name, left, top, width, height);
        LogEvents(*child, log);
        return child;
    }
};

TEST_F(ContainerTest, WorkedExampleOfThreeTransparentChildren) {
    Child("A", 10, 10, 100, 50);
    Child("B", 120, 10, 100, 50);
    Child("C", 10, 70, 210, 50);
    // X edges 0, 10, 110, 120, 220, 300 give columns 10, 100, 10, 100, 80, and y edges 0, 10, 60,
    // 70, 120, 200 give rows 10, 50, 10, 50, 80. The first row is empty and writes every WIDTH;
    // its final <TD></TD> comes from nothing being left pending. In row two, the gap between A and
    // B is one <TD></TD>, and the trailing empty column writes nothing. C, from 10 to 220, spans
    // columns 1 to 3.
    EXPECT_EQ(panel->IterateChildren("", ""),
              "<TABLE BORDER=0 CELLSPACING=0 CELLPADDING=0 WIDTH=300>" +
                  kRow + "<TD HEIGHT=10 WIDTH=10 ></TD><TD HEIGHT=10 WIDTH=100 ></TD>"
                  "<TD HEIGHT=10 WIDTH=10 ></TD><TD HEIGHT=10 WIDTH=100 ></TD>"
                  "<TD HEIGHT=10 WIDTH=80 ></TD><TD></TD></TR>" +
                  kRow + "<TD HEIGHT=50 ></TD><TD  HEIGHT=50    >A</TD><TD></TD>"
                  "<TD  HEIGHT=50    >B</TD></TR>" +
                  kRow + "<TD HEIGHT=10 ></TD><TD COLSPAN=4></TD></TR>" +
                  kRow + "<TD HEIGHT=50 ></TD><TD  HEIGHT=50  COLSPAN=3  >C</TD></TR>" +
                  kRow + "<TD HEIGHT=80 ></TD><TD COLSPAN=4></TD></TR>"
                  "</TABLE>");
    // Each child is put once, in control order, with its before event ahead of its after event.
    EXPECT_EQ(log, (std::vector<std::string>{"A before", "A after", "B before", "B after",
                                             "C before", "C after"}));
}

// With CellWidths every one-column cell carries its column's width itself, which WebKit keeps
// where a text wider than the column would otherwise lose it; a cell over several columns does
// not. Without it, the bytes are those above.
TEST_F(ContainerTest, CellWidthsWriteTheColumnsWidthIntoOneColumnCells) {
    Child("A", 10, 10, 100, 50);
    Child("B", 120, 10, 100, 50);
    Child("C", 10, 70, 210, 50);
    panel->SetCellWidths(true);
    const std::string table = panel->IterateChildren("", "");
    // A and B each fill one 100-pixel column, so their cells gain WIDTH=100.
    EXPECT_NE(table.find("<TD  HEIGHT=50 WIDTH=100    >A</TD><TD></TD><TD  HEIGHT=50 WIDTH=100    >B"),
              std::string::npos) << table;
    // C spans three columns, so it gets no WIDTH.
    EXPECT_NE(table.find("<TD  HEIGHT=50  COLSPAN=3  >C</TD>"), std::string::npos) << table;
}

// While a TWbCellLabels object lives, tables get ID="wbt<n>" and cells get ID="wbc<n>". The n is
// the component's position in Components(): panel 0, a 1, inner 2, b 3.
TEST_F(ContainerTest, MeasuringCopyLabelsTablesAndCellsAndChangesNothingElse) {
    panel->SetBackGroundColor(65535);
    TProbe* a = Child("A", 10, 10, 100, 50);
    a->SetAlign(taRight);
    TWbPanel* inner = Place<TWbPanel>(form, *panel, "Inner", 120, 10, 100, 50);
    TProbe* b = Place<TProbe>(form, *inner, "B", 10, 10, 20, 20);
    const std::string plain = panel->IterateChildren("", "");
    std::string labelled;
    {
        TWbCellLabels labels;
        labelled = panel->IterateChildren("", "");
        EXPECT_EQ(labels.Components(),
                  (std::vector<const TWbVisibleComponent*>{panel, a, inner, b}));
    }
    // With the labels object gone, the output is byte for byte the plain output again.
    EXPECT_EQ(panel->IterateChildren("", ""), plain) << "the mode ends with its object";
    const struct {
        const char* name;
        std::string unlabelled, labelled;
    } cases[] = {
        {"container", "<TABLE BGCOLOR=", "<TABLE ID=\"wbt0\" BGCOLOR="},
        {"aligned child", "<TD ALIGN=\"right\" HEIGHT=50", "<TD ID=\"wbc1\" ALIGN=\"right\" HEIGHT=50"},
        {"nested container's cell", "<TD  HEIGHT=50", "<TD ID=\"wbc2\"  HEIGHT=50"},
        {"nested table", "<TABLE BORDER=0", "<TABLE ID=\"wbt2\" BORDER=0"},
        {"grandchild", "<TD  HEIGHT=20", "<TD ID=\"wbc3\"  HEIGHT=20"},
    };
    std::string relabelled = labelled;
    // Each labelled fragment is swapped back to its plain form at its first occurrence, so if the
    // result equals plain, the IDs were the only thing added.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto at = relabelled.find(c.labelled);
        ASSERT_NE(at, std::string::npos);
        relabelled.replace(at, c.labelled.size(), c.unlabelled);
    }
    EXPECT_EQ(relabelled, plain) << "labels are the only difference";
}

TEST_F(ContainerTest, WorkedExampleOfColoursAlignmentsAndRowSpans) {
    panel->SetBounds(1, 1, 200, 100);
    panel->SetBackGroundColor(65535);
    TProbe* p = Child("P", 10, 10, 50, 80);
    p->SetBackGroundColor(255);
    p->SetAlign(taRight);
    Child("Q", 70, 10, 100, 30);
    Child("R", 70, 50, 100, 40)->SetAlign(taCenter);
    // Columns are 10, 50, 10, 100, 30 and rows are 10, 30, 10, 40, 10. P runs through three rows,
    // so it gets ROWSPAN=3. In the 10-pixel row under Q, P's covered cell writes nothing and the
    // three empty columns after it become COLSPAN=3. 65535 and 255 come out as #FFFF00 and
    // #FF0000, so the lowest byte of the colour is written first, as red.
    EXPECT_EQ(panel->IterateChildren("H", "T"),
              "<TABLE BGCOLOR=\"#FFFF00\" BORDER=0 CELLSPACING=0 CELLPADDING=0 WIDTH=200>H" +
                  kRow + "<TD HEIGHT=10 WIDTH=10 ></TD><TD HEIGHT=10 WIDTH=50 ></TD>"
                  "<TD HEIGHT=10 WIDTH=10 ></TD><TD HEIGHT=10 WIDTH=100 ></TD>"
                  "<TD HEIGHT=10 WIDTH=30 ></TD><TD></TD></TR>" +
                  kRow + "<TD HEIGHT=30 ></TD>"
                  "<TD ALIGN=\"right\" HEIGHT=30 ROWSPAN=3  BGCOLOR=\"#FF0000\" >P</TD>"
                  "<TD></TD><TD  HEIGHT=30    >Q</TD></TR>" +
                  kRow + "<TD HEIGHT=10 ></TD><TD COLSPAN=3></TD></TR>" +
                  kRow + "<TD HEIGHT=40 ></TD><TD></TD>"
                  "<TD ALIGN=\"center\" HEIGHT=40    >R</TD></TR>" +
                  kRow + "<TD HEIGHT=10 ></TD><TD COLSPAN=4></TD></TR>"
                  "T</TABLE>");
}

TEST_F(ContainerTest, ContainersWithoutChildren) {
    const struct {
        const char* name;
        int32_t width, height;
        std::string expected;
    } cases[] = {
        {"one cell of the container's size", 500, 300,
         "<TABLE BORDER=0 CELLSPACING=0 CELLPADDING=0 WIDTH=500>h" + kRow +
             "<TD HEIGHT=300 WIDTH=500 ></TD><TD></TD></TR>t</TABLE>"},
        {"height 0 writes no row", 500, 0,
         "<TABLE BORDER=0 CELLSPACING=0 CELLPADDING=0 WIDTH=500>ht</TABLE>"},
        {"width 0 writes an empty row", 0, 50,
         "<TABLE BORDER=0 CELLSPACING=0 CELLPADDING=0 WIDTH=0>h" + kRow +
             "<TD></TD></TR>t</TABLE>"},
        {"negative sizes count from the far edge", -40, -7,
         "<TABLE BORDER=0 CELLSPACING=0 CELLPADDING=0 WIDTH=-40>h" + kRow +
             "<TD HEIGHT=7 WIDTH=40 ></TD><TD></TD></TR>t</TABLE>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        panel->SetBounds(1, 1, c.width, c.height);
        EXPECT_EQ(panel->IterateChildren("h", "t"), c.expected);
    }
}

TEST_F(ContainerTest, ChildAtTheRightEdgeLeavesNoColumnAfterIt) {
    panel->SetBounds(1, 1, 100, 50);
    Child("X", 50, 10, 50, 40);
    // X's right edge coincides with the container's, so the gap there is 0 and no column follows
    // X; its row closes with <TD></TD>.
    EXPECT_EQ(panel->IterateChildren("", ""),
              "<TABLE BORDER=0 CELLSPACING=0 CELLPADDING=0 WIDTH=100>" + kRow +
                  "<TD HEIGHT=10 WIDTH=50 ></TD><TD HEIGHT=10 WIDTH=50 ></TD><TD></TD></TR>" +
                  kRow + "<TD HEIGHT=40 ></TD><TD  HEIGHT=40    >X</TD><TD></TD></TR></TABLE>");
}

TEST_F(ContainerTest, TouchingChildrenAreNeighbouringCells) {
    panel->SetBounds(1, 1, 100, 20);
    Child("A", 10, 10, 40, 10);
    Child("B", 50, 10, 40, 10);
    // A's right edge and B's left edge are both at 50, so no empty column lies between their
    // cells.
    EXPECT_EQ(panel->IterateChildren("", ""),
              "<TABLE BORDER=0 CELLSPACING=0 CELLPADDING=0 WIDTH=100>" + kRow +
                  "<TD HEIGHT=10 WIDTH=10 ></TD><TD HEIGHT=10 WIDTH=40 ></TD>"
                  "<TD HEIGHT=10 WIDTH=40 ></TD><TD HEIGHT=10 WIDTH=10 ></TD><TD></TD></TR>" +
                  kRow + "<TD HEIGHT=10 ></TD><TD  HEIGHT=10    >A</TD>"
                  "<TD  HEIGHT=10    >B</TD></TR></TABLE>");
}

TEST_F(ContainerTest, LaterChildTakesOverTheCellsItOverlaps) {
    panel->SetBounds(1, 1, 100, 100);
    Child("A", 20, 20, 40, 40);
    Child("B", 10, 10, 30, 30);  // covers A's top-left corner
    // Columns are 10, 10, 20, 20, 40. B spans columns 1 and 2 over two rows, and A's top-left cell
    // lies under B. A's remaining covered cells write nothing, so the 20-pixel row ends straight
    // after its first cell.
    EXPECT_EQ(panel->IterateChildren("", ""),
              "<TABLE BORDER=0 CELLSPACING=0 CELLPADDING=0 WIDTH=100>" + kRow +
                  "<TD HEIGHT=10 WIDTH=10 ></TD><TD HEIGHT=10 WIDTH=10 ></TD>"
                  "<TD HEIGHT=10 WIDTH=20 ></TD><TD HEIGHT=10 WIDTH=20 ></TD>"
                  "<TD HEIGHT=10 WIDTH=40 ></TD><TD></TD></TR>" +
                  kRow + "<TD HEIGHT=10 ></TD><TD  HEIGHT=10 ROWSPAN=2 COLSPAN=2  >B</TD>"
                  "<TD COLSPAN=2></TD></TR>" +
                  kRow + "<TD HEIGHT=20 ></TD></TR>" +
                  kRow + "<TD HEIGHT=20 ></TD><TD></TD></TR>" +
                  kRow + "<TD HEIGHT=40 ></TD><TD COLSPAN=4></TD></TR></TABLE>");
    // A has no origin cell left, so its put never runs.
    EXPECT_EQ(log, (std::vector<std::string>{"B before", "B after"}));  // A is not rendered
}

TEST_F(ContainerTest, ChildrenWithoutAreaAreNotRendered) {
    Child("ZeroWidth", 10, 10, 0, 20);
    Child("ZeroHeight", 10, 10, 20, 0);
    Child("Negative", 50, 50, -30, -30);
    const std::string html = panel->IterateChildren("", "");
    // Without width and height, none of the three gets an origin cell, so none is put.
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(html.find("ZeroWidth"), std::string::npos);
}

TEST_F(ContainerTest, PageNestedAtTheLeftEdgeStartsInColumnZero) {
    panel->SetBounds(1, 1, 100, 50);
    auto* page = Place<TWbPage>(form, *panel, "Inner", 0, 0, 50, 50);
    const std::string document = page->put();
    // The page's left and top edges coincide with the container's, so column 0 holds the page
    // itself. The cell's white BGCOLOR comes from the page's own background.
    EXPECT_EQ(panel->IterateChildren("", ""),
              "<TABLE BORDER=0 CELLSPACING=0 CELLPADDING=0 WIDTH=100>" + kRow +
                  "<TD  HEIGHT=50   BGCOLOR=\"#FFFFFF\" >" + document +
                  "</TD><TD HEIGHT=50 WIDTH=50 ></TD><TD></TD></TR></TABLE>");
}

// Edges past the 32-bit range wrap as the host's arithmetic does; whatever table that gives, or
// the host's list index error, nothing may crash or leak.
TEST_F(ContainerTest, EdgesThatWrapNeverCrash) {
    const struct {
        int32_t left, top, width, height;
    } cases[] = {
        {INT_MAX - 5, 10, 100, 10},
        {10, INT_MAX, 10, INT_MAX},
        {1, 1, INT_MIN, INT_MIN},
        {INT_MAX, INT_MAX, INT_MAX, INT_MAX},
    };
    // Each case adds a far child and a near one and renders once at an extreme panel size, where a
    // list index error is allowed. It then renders again at a normal size, which must not throw,
    // and deletes both children before the next case.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.left);
        Child("Far", c.left, c.top, c.width, c.height);
        Child("Near", 10, 10, 20, 20);
        panel->SetBounds(1, 1, INT_MAX, INT_MIN + 7);
        try {
            panel->IterateChildren("", "");
        } catch (const EListError&) {
        }
        panel->SetBounds(1, 1, 300, 200);
        EXPECT_NO_THROW(panel->IterateChildren("", ""));
        delete form.FindComponent("Far");
        delete form.FindComponent("Near");
    }
}

// What a handler does to its siblings while their container writes its table: a child that is
// gone before its cell is written leaves its cells empty, and no child is put twice.
struct Scene {
    // Written in control order: Early, then A, whose handler does the damage, then B, then Late.
    TForm form;
    TWbPanel* top = Place<TWbPanel>(form, form, "Top", 1, 1, 100, 50);
    TWbPanel* early = Place<TWbPanel>(form, *top, "Early", 1, 1, 9, 9);
    TProbe* a = Place<TProbe>(form, *top, "A", 10, 10, 20, 20);
    TProbe* b = Place<TProbe>(form, *top, "B", 40, 10, 20, 20);
    TWbPanel* late = Place<TWbPanel>(form, *top, "Late", 10, 30, 80, 20);
    std::vector<std::string> events;
};

TEST(TWbCustomContainer, ChildrenChangedByAHandlerDuringRendering) {
    const std::string rowWithA =
        kRow + "<TD HEIGHT=20 ></TD><TD></TD><TD  HEIGHT=20    >A</TD>";
    const std::string withB = "<TD></TD><TD  HEIGHT=20    >B</TD><TD COLSPAN=2></TD></TR>";
    const std::string withoutB = "<TD COLSPAN=4></TD></TR>";
    const std::vector<std::string> untouched{"Early before", "Early after", "A before",
                                             "A after",      "B before",    "B after",
                                             "Late before",  "Late after"};
    const std::vector<std::string> bLeftOut{"Early before", "Early after", "A before",
                                            "A after",      "Late before", "Late after"};
    const std::vector<std::string> bInLate{"Early before", "Early after", "A before", "A after",
                                           "Late before",  "B before",    "B after",  "Late after"};
    const struct {
        const char* name;
        std::function<void(Scene&)> handler;
        std::string rowEnd;
        std::vector<std::string> firstLog;
        std::vector<std::string> secondLog;
    } cases[] = {
        {"destroys a later sibling", [](Scene& s) { delete s.b; }, withoutB, bLeftOut, bLeftOut},
        {"moves a later sibling into a later panel", [](Scene& s) { s.b->SetParent(s.late); },
         withoutB, bInLate, bInLate},
        {"moves a later sibling into a panel already written",
         [](Scene& s) { s.b->SetParent(s.early); }, withoutB, bLeftOut,
         {"Early before", "B before", "B after", "Early after", "A before", "A after",
          "Late before", "Late after"}},
        {"adds a child to the container being written",
         [](Scene& s) { LogEvents(*Place<TProbe>(s.form, *s.top, "New", 70, 35, 5, 5), s.events); },
         withB, untouched,
         {"Early before", "Early after", "A before", "A after", "B before", "B after",
          "Late before", "Late after", "New before", "New after"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Scene scene;
        for (TWbComponent* component :
             std::initializer_list<TWbComponent*>{scene.early, scene.a, scene.b, scene.late})
            LogEvents(*component, scene.events);
        // The wrapper calls the logging handler kept here, so "A before" is still logged before
        // the case's handler acts.
        auto logged = scene.a->OnBeforePut();
        bool once = true;  // the second rendering shows what the first one left
        scene.a->SetOnBeforePut([&, logged](TObject* sender) {
            logged(sender);
            // std::exchange returns true only on the first call, so the handler acts in the first
            // rendering alone.
            if (std::exchange(once, false)) c.handler(scene);
        });
        const std::string first = scene.top->IterateChildren("", "");
        // A's row ends either with B or, once B has left this container, with a single empty
        // COLSPAN=4 cell.
        EXPECT_NE(first.find(rowWithA + c.rowEnd), std::string::npos) << first;
        EXPECT_EQ(scene.events, c.firstLog);
        scene.events.clear();
        scene.top->IterateChildren("", "");
        // The second rendering shows where each change settled: B is gone, inside Late, or inside
        // Early, or New is put last.
        EXPECT_EQ(scene.events, c.secondLog);
    }
}

// A user's class derived from TWbComponent alone has no put: it takes its place in the table,
// and its origin cell writes nothing, like a cell it covers.
TEST_F(ContainerTest, ComponentThatIsNotRenderedStillShapesTheTable) {
    class TMarker : public TWbComponent {
    public:
        using TWbComponent::TWbComponent;
    };
    panel->SetBounds(1, 1, 100, 50);
    Child("A", 10, 10, 20, 20);
    Place<TMarker>(form, *panel, "Marker", 40, 10, 20, 20);
    // The marker takes columns 3 and 4 like any other child, but its origin cell writes nothing.
    // The row with A therefore has one <TD></TD> for the gap and nothing after it.
    EXPECT_EQ(panel->IterateChildren("", ""),
              "<TABLE BORDER=0 CELLSPACING=0 CELLPADDING=0 WIDTH=100>" + kRow +
                  "<TD HEIGHT=10 WIDTH=10 ></TD><TD HEIGHT=10 WIDTH=20 ></TD>"
                  "<TD HEIGHT=10 WIDTH=10 ></TD><TD HEIGHT=10 WIDTH=20 ></TD>"
                  "<TD HEIGHT=10 WIDTH=40 ></TD><TD></TD></TR>" +
                  kRow + "<TD HEIGHT=20 ></TD><TD  HEIGHT=20    >A</TD><TD></TD></TR>" +
                  kRow + "<TD HEIGHT=20 ></TD><TD COLSPAN=4></TD></TR></TABLE>");
}

// Nested containers write into their parent's output; a user's class that overrides put is
// still written through its put, and nesting past the limit is refused by name.
TEST_F(ContainerTest, NestedContainers) {
    class TFramedPanel : public TWbPanel {
    public:
        using TWbPanel::TWbPanel;
        std::string put() override { return "<DIV>" + TWbPanel::put() + "</DIV>"; }
    };
    auto* framed = Place<TFramedPanel>(form, *panel, "Framed", 10, 10, 50, 50);
    auto* inner = Place<TWbPanel>(form, *framed, "Inner", 5, 5, 20, 20);
    inner->GetHTMLBefore().Add("[");
    inner->GetHTMLAfter().Add("]");
    LogEvents(*Place<TProbe>(form, *inner, "Leaf", 5, 5, 10, 10), log);
    const std::string innerHtml = inner->put();
    // inner's put holds inner's own table, between its "[" and "]".
    EXPECT_NE(innerHtml.find(inner->IterateChildren("", "")), std::string::npos);
    const std::string framedTable = framed->IterateChildren("", "");
    EXPECT_NE(framedTable.find(">" + innerHtml + "</TD>"), std::string::npos);
    const std::string html = panel->IterateChildren("", "");
    // The panel writes framed through its overriding put, so the DIV wrapper appears inside the
    // panel's table.
    EXPECT_NE(html.find(">" + framed->put() + "</TD>"), std::string::npos);
    EXPECT_NE(html.find("<DIV><TABLE"), std::string::npos);

    TWbPanel* deepest = panel;
    for (int level = 1; level < TWbCustomContainer::MaxNesting; ++level)
        deepest = Place<TWbPanel>(form, *deepest, "Level" + std::to_string(level), 1, 1, 5, 5);
    std::string deep;
    ASSERT_NO_THROW(deep = panel->IterateChildren("", ""));
    size_t tables = 0;
    for (size_t at = deep.find("<TABLE"); at != std::string::npos; at = deep.find("<TABLE", at + 1))
        ++tables;
    // The chain from panel down holds MaxNesting tables, and framed and inner add two more.
    EXPECT_EQ(tables, static_cast<size_t>(TWbCustomContainer::MaxNesting) + 2);

    // One level past the limit, rendering throws; the message names the limit and the component
    // that could not be rendered.
    Place<TWbPanel>(form, *deepest, "TooDeep", 1, 1, 5, 5);
    try {
        panel->IterateChildren("", "");
        ADD_FAILURE() << "no exception";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "Containers are nested more than 1000 deep: cannot render TooDeep");
    }
    delete form.FindComponent("TooDeep");
    EXPECT_NO_THROW(panel->IterateChildren("", ""));  // the depth count is back where it was
}

TEST(TWbCustomContainer, IsAContainerThatAcceptsWebComponents) {
    TForm form;
    TWbPanel panel(&form);
    EXPECT_TRUE(panel.GetContainer());
    // A new panel starts 300 wide, with a transparent background.
    EXPECT_EQ(panel.Width(), 300);
    EXPECT_TRUE(panel.IsBackgroundTransparent());
}

}  // namespace
}  // namespace wb
