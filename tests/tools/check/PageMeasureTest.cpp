/*
 * Tests the two halves of a measurement. WriteMeasuringPage renders a page into HTML with a
 * measuring script and lists each component with its designed rectangle in page coordinates, a
 * cell label, and a fresh random figures id. ReadFigures parses the script's figure string back
 * into those measures, taking positions relative to the measured table and refusing any figure a
 * page cannot have. The fixture nests a field in a panel to test how offsets add up, and adds a
 * zero-width panel that gets no label.
 */
#include "check/PageMeasure.h"

#include <gtest/gtest.h>

#include "support/Probe.h"
#include "wbforms/core/WbPage.h"
#include "wbforms/core/WbPanel.h"
#include "wbforms/forms/WbTextInputField.h"
#include "wbforms/host/Exception.h"

namespace wbcheck {
namespace {

using wb::test::Place;

struct MeasureTest : ::testing::Test {
    wb::TForm form;
    wb::TWbPage* page = Place<wb::TWbPage>(form, form, "Page", 0, 0, 400, 300);
    wb::TWbPanel* panel = Place<wb::TWbPanel>(form, *page, "Panel", 20, 30, 200, 100);
    wb::TWbTextInputField* field =
        Place<wb::TWbTextInputField>(form, *panel, "Field", 10, 15, 120, 25);
    // A width of 0 gives this panel no area, so it gets no label (-1) and no cell.
    wb::TWbPanel* empty = Place<wb::TWbPanel>(form, *page, "Empty", 250, 30, 0, 40);


};

TEST_F(MeasureTest, DesignedRectanglesAddUpTheContainerChainAndCellsAreLabelled) {
    // The field's designed position adds the panel's offset: 20 + 10 = 30 and 30 + 15 = 45.
    const TMeasuringPage measuring = WriteMeasuringPage(*page);
    const struct {
        const char* name;
        double x, y, w, h;
        int label;
    } expected[] = {
        {"Page", 0, 0, 400, 300, 0},
        {"Panel", 20, 30, 200, 100, 1},
        {"Field", 30, 45, 120, 25, 2},
        {"Empty", 250, 30, 0, 40, -1},
    };
    ASSERT_EQ(measuring.Components.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        const auto& e = expected[i];
        const TMeasure& m = measuring.Components[i];
        SCOPED_TRACE(e.name);
        EXPECT_EQ(m.Component->Name(), e.name);
        EXPECT_EQ(m.Designed.X, e.x);
        EXPECT_EQ(m.Designed.Y, e.y);
        EXPECT_EQ(m.Designed.W, e.w);
        EXPECT_EQ(m.Designed.H, e.h);
        EXPECT_EQ(measuring.Labels[i], e.label);
    }
    // Label 2, the field, becomes the cell id "wbc2".
    EXPECT_NE(measuring.Html.find("<TD ID=\"wbc2\""), std::string::npos);
    // The script tells the probe each labelled box and what kind of fit it needs.
    EXPECT_NE(measuring.Html.find("var I=\"" + measuring.FiguresId +
                                  "\",M=2000,D=[[400,300,0],[200,100,0],[120,25,1],];"),
              std::string::npos);
    // The id is "wbmeasure-" followed by 32 characters, drawn again on every call.
    EXPECT_EQ(measuring.FiguresId.size(), std::string("wbmeasure-").size() + 32);
    EXPECT_NE(WriteMeasuringPage(*page).FiguresId, measuring.FiguresId) << "drawn anew";
    // The script comes before the body closes.
    EXPECT_LT(measuring.Html.find("<SCRIPT>"), measuring.Html.rfind("</BODY>"));
    // No id beginning "wb" appears after the measured table ends.
    EXPECT_EQ(measuring.Html.find("ID=\"wb", measuring.Html.find("</TABLE></BODY>")),
              std::string::npos);
}

TEST_F(MeasureTest, FiguresAreReadRelativeToTheMeasuredTable) {
    TMeasuringPage measuring = WriteMeasuringPage(*page);
    // One entry per labelled component, split by ';', each with four '|' fields and '-' for none.
    // Boxes are read relative to the table at 8,8: the field's 38,53 becomes 30,45. The fourth
    // field gives the natural width and height and the two fit settings (125 25 13 0).
    ReadFigures("-|8 8 400 301|-|-;"
                        "28 38 200 100|28 38 200 100|28 38 200 100|200 100 0 0;"
                "38 53 125 25|-|38 53 125 21|125 25 13 0;",
                measuring);
    const auto& c = measuring.Components;
    ASSERT_TRUE(c[0].Cell && c[2].Cell && c[2].Content);
    EXPECT_EQ(c[0].Cell->H, 301) << "the measured container's table stands for its cell";
    EXPECT_EQ(c[0].Cell->X, 0);
    EXPECT_EQ(c[2].Cell->X, 30);
    EXPECT_EQ(c[2].Cell->Y, 45);
    EXPECT_EQ(c[2].Content->W, 125);
    EXPECT_EQ(c[2].NaturalW, 125);
    EXPECT_EQ(c[2].FitFirst, 13);
    // Empty has no label, so it receives no figures and its Cell stays unset.
    EXPECT_FALSE(c[3].Cell) << "a component without area has no cell";
}

// No figure outside what a page can have reaches a conversion to a number of pixels or to a
// property.
TEST_F(MeasureTest, FiguresThatNoPageCanHaveAreRefusedWithAMessage) {
    // A valid page entry, which the later cases extend with a broken entry for the panel.
    const std::string agrees = "-|8 8 400 301|-|-;";
    const struct {
        const char* name;
        std::string figures;
        const char* message;
    } cases[] = {
        {"figures cut short", "-|8 8 400 301|-|-;1 2 3 4|", "cannot be read"},
        {"a box of three numbers", "-|8 8 400|-|-;", "cannot be read"},
        {"not a number", "-|8 8 400 x|-|-;", "cannot be read"},
        {"too large", "-|8 8 1e300 301|-|-;", "cannot be read"},
        {"not finite", "-|8 8 inf 301|-|-;", "cannot be read"},
        {"a negative width", "-|8 8 -400 301|-|-;", "cannot be read"},
        {"a negative height needed", agrees + "1 2 3 4|-|-|200 -100 0 0;", "cannot be read"},
        {"a fit of no whole number", agrees + "1 2 3 4|-|-|200 100 13.5 0;", "cannot be read"},
        {"a fit past the largest tried", agrees + "1 2 3 4|-|-|200 100 65533 0;", "cannot be read"},
        {"a negative fit", agrees + "1 2 3 4|-|-|200 100 0 -1;", "cannot be read"},
        {"no table for the page", "-|-|-|-;", "no table for Page"},
    };
    // Each case writes a fresh page, so no case reads measures that an earlier case has filled in.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TMeasuringPage measuring = WriteMeasuringPage(*page);
        try {
            ReadFigures(c.figures, measuring);
            ADD_FAILURE() << "no exception";
        } catch (const wb::Exception& e) {
            EXPECT_NE(e.Message().find(c.message), std::string::npos) << e.Message();
        }
    }
}

}  // namespace
}  // namespace wbcheck
