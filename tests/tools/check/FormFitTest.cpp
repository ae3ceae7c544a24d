/*
 * Tests the fitting of form components to what browsers measured. FitComponent changes one
 * component's setting or box to its measure and returns the change as text, FitAll measures and
 * fits again until nothing departs from the design, and CombineEngines merges one component's
 * measures from several engines. The FitTest fixture places a 400 x 300 page on a form, and
 * Measured builds a TMeasure from a component's current bounds plus a natural size and fit
 * settings. The FakeBrowser functor plays one engine: its text field's width follows Size, an
 * overflowing field widens the page's table, and it counts the rounds FitAll measured.
 */
#include "check/FormFit.h"

#include <gtest/gtest.h>

#include "support/Probe.h"
#include "wbforms/core/WbPage.h"
#include "wbforms/core/WbPanel.h"
#include "wbforms/forms/WbListBox.h"
#include "wbforms/forms/WbTextArea.h"
#include "wbforms/forms/WbTextInputField.h"

namespace wbcheck {
namespace {

using wb::test::Place;
using wb::test::TProbe;

struct FitTest : ::testing::Test {
    wb::TForm form;
    wb::TWbPage* page = Place<wb::TWbPage>(form, form, "Page", 0, 0, 400, 300);

    static TMeasure Measured(wb::TWbVisibleComponent* c, double naturalW, double naturalH,
                             int first = 0, int second = 0) {
        // Designed is copied from the component's current bounds, so only the natural size and fit
        // settings can depart from the design; Cell and Content stay unset.
        return {.Component = c,
                .Designed = {double(c->Left()), double(c->Top()), double(c->Width()),
                             double(c->Height())},
                .NaturalW = naturalW,
                .NaturalH = naturalH,
                .FitFirst = first,
                .FitSecond = second};
    }
};

TEST_F(FitTest, FieldsTakeTheLargestFittingSettingOthersTheBrowsersSize) {
    auto* field = Place<wb::TWbTextInputField>(form, *page, "Field", 10, 10, 200, 25);
    field->SetSize(25);
    auto* area = Place<wb::TWbTextArea>(form, *page, "Area", 10, 50, 300, 40);
    area->SetColumns(50);
    area->SetRows(8);
    auto* list = Place<wb::TWbListBox>(form, *page, "List", 10, 100, 100, 40);
    list->SetlistSize(5);
    auto* other = Place<TProbe>(form, *page, "Other", 10, 200, 70, 20);
    // A 20 x 10 field that no Size fits: its measure below has FitFirst 0, so the box grows
    // instead, and its Size is checked unchanged at the end.
    auto* narrow = Place<wb::TWbTextInputField>(form, *page, "Narrow", 250, 10, 20, 10);
    const uint16_t narrowSize = narrow->Size();
    auto* longList = Place<wb::TWbListBox>(form, *page, "LongList", 250, 50, 40, 10);
    // A fit setting other than 0 changes the property and keeps the box: field Size 21, area
    // Columns 36 and Rows 2, list ListSize 2. Otherwise the box takes the natural size but never
    // shrinks (70 stays against 50), rounding up (30.2 gives 31).
    const struct {
        const char* name;
        TMeasure measure;
        const char* change;
        int32_t width, height;
    } cases[] = {
        {"text field by Size", Measured(field, 225, 25, 21), "Size 25 -> 21", 200, 25},
        {"text area by Columns and Rows", Measured(area, 420, 125, 36, 2),
         "Columns 50 -> 36, Rows 8 -> 2", 300, 40},
        {"list box by ListSize", Measured(list, 100, 90, 2), "ListSize 5 -> 2", 100, 40},
        {"other by the browser's size, never shrinking", Measured(other, 50, 21),
         "box 70 x 20 -> 70 x 21", 70, 21},
        {"text field that fits at no Size grows", Measured(narrow, 30.2, 21),
         "box 20 x 10 -> 31 x 21", 31, 21},
        {"list box too narrow for its options", Measured(longList, 58, 19),
         "box 40 x 10 -> 58 x 19", 58, 19},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FitComponent(c.measure, *page), c.change);
        EXPECT_EQ(c.measure.Component->Width(), c.width);
        EXPECT_EQ(c.measure.Component->Height(), c.height);
        // The second call compares against properties the first already changed, so a fit is
        // idempotent.
        EXPECT_EQ(FitComponent(c.measure, *page), "") << "a second fit changes nothing";
    }
    EXPECT_EQ(narrow->Size(), narrowSize);
}

TEST_F(FitTest, FitsPassSetBoundsLikeAnyMove) {
    // A web component is kept off its container's edge by SetBounds: a fit is kept off too.
    auto* other = Place<TProbe>(form, *page, "Other", 1, 1, 10, 10);
    // The probe at 1,1 grows to 30 x 12 and keeps Left 1.
    EXPECT_EQ(FitComponent(Measured(other, 30, 12), *page), "box 10 x 10 -> 30 x 12");
    EXPECT_EQ(other->Left(), 1);
    EXPECT_EQ(other->Width(), 30);
}

// Measures in one engine, as FitAll takes them.
template <class TMeasureOne>
std::function<TEngineMeasures()> InOneEngine(TMeasureOne Measure) {
    // Wraps a single-engine measurer as FitAll's list with one entry per engine. The lambda is
    // mutable so a stateful functor can be called, and std::ref lets the caller's FakeBrowser
    // count its rounds.
    return [Measure]() mutable { return TEngineMeasures{Measure()}; };
}

// One engine name, matching the single entry InOneEngine returns.
const std::vector<std::string> kChromium{"chromium"};

// A browser stand-in: a text field's cell is 9 px a character of Size wide; a probe wider than
// the page makes the page's table wider.
struct FakeBrowser {
    wb::TWbPage* page;
    wb::TWbTextInputField* field;
    TProbe* label;
    int rounds = 0;
    double labelNeeds = 0;

    std::vector<TMeasure> operator()() {
        ++rounds;
        // 9 px per character: Size 25 gives 225, Size 22 gives 198.
        const double fieldW = 9.0 * field->Size();
        // The field's overflow past its designed width widens the page's cell: 225 - 200 = 25
        // makes the page table 425 wide, while any Size of 22 or less adds nothing.
        const double shift = std::max(0.0, fieldW - field->Width());
        const TBox labelBox{10, 10, double(label->Width()), double(label->Height())};
        std::vector<TMeasure> m = {
            {.Component = page, .Designed = {0, 0, 400, 300}, .Cell = TBox{0, 0, 400 + shift, 300}},
            {.Component = label, .Designed = labelBox, .Cell = labelBox, .Content = labelBox,
             .NaturalW = std::max(labelBox.W, labelNeeds), .NaturalH = labelBox.H},
            {.Component = field,
             .Designed = {100, 10, double(field->Width()), 25},
             .Cell = TBox{100, 10, std::max(fieldW, double(field->Width())), 25},
             .Content = TBox{100, 10, fieldW, 21},
             .NaturalW = std::max(fieldW, double(field->Width())),
             .NaturalH = 25,
             .FitFirst = field->Width() / 9}};
        // A label that needs more than its box reports content wider than the box.
        if (labelNeeds > labelBox.W) m[1].Content->W = labelNeeds;
        return m;
    }
};

// A label and a text field of Size beside it on the page, as the stand-in browser shows them.
FakeBrowser LabelAndField(wb::TForm& form, wb::TWbPage* page, uint16_t size) {
    // The bounds match the boxes operator() reports, so only the field's Size can depart.
    auto* label = Place<TProbe>(form, *page, "Label", 10, 10, 80, 25);
    auto* field = Place<wb::TWbTextInputField>(form, *page, "Field", 100, 10, 200, 25);
    field->SetSize(size);
    return {page, field, label};
}

TEST_F(FitTest, FitAllMeasuresAgainUntilNothingDeparts) {
    FakeBrowser browser = LabelAndField(form, page, 25);
    // Round one finds Size 25 too wide and fits it to 22; round two measures 198 px with no
    // overflow, so two rounds end in agreement.
    const TFitResult result = FitAll(*page, InOneEngine(std::ref(browser)), 0, kChromium);
    EXPECT_TRUE(result.Agrees);
    EXPECT_EQ(result.Report, "Field: Size 25 -> 22\n");
    EXPECT_EQ(browser.rounds, 2);
}

TEST_F(FitTest, FitAllSaysWhichComponentsCannotAgreeAndWhy) {
    FakeBrowser browser = LabelAndField(form, page, 20);
    // The label's cell is lower than designed though each component fits its box.
    const TFitResult result = FitAll(*page, InOneEngine([&] {
                                         auto m = browser();
                                         // Moving the label's cell down 2 px in every round is a
                                         // departure that no component's own fit can remove, since
                                         // Size 20 (180 px) already fits.
                                         m[1].Cell->Y += 2;
                                         return m;
                                     }),
                                     0, kChromium);
    // First the page writes its columns' widths into its cells, which every engine keeps.
    EXPECT_FALSE(result.Agrees);
    EXPECT_EQ(result.Report,
              "Page: CellWidths False -> True (every cell keeps its column's width)\n"
              "Label cannot be made to agree: its cell moves though every component fits its box "
              "(the browser's table layout does not reproduce these rectangles)\n");
    // The CellWidths change stays on the page even though the fit did not agree.
    EXPECT_TRUE(page->CellWidths());
    EXPECT_EQ(browser.rounds, 2);
}

TEST_F(FitTest, APageGrowsToHoldItsTableOnceNothingElseIsLeftToFit) {
    FakeBrowser browser = LabelAndField(form, page, 20);
    // A table one pixel taller than the page until the page is that tall.
    const TFitResult result = FitAll(*page, InOneEngine([&] {
                                         auto m = browser();
                                         m[0].Designed = {0, 0, double(page->Width()),
                                                          double(page->Height())};
                                         // The table is 301 high until the page itself is 301
                                         // high, after which it equals the page. The page grows
                                         // only after no component has anything left to fit, and
                                         // the second round agrees.
                                         m[0].Cell->H = std::max(301, page->Height());
                                         return m;
                                     }),
                                     0, kChromium);
    EXPECT_TRUE(result.Agrees);
    EXPECT_EQ(result.Report, "Page: box 400 x 300 -> 400 x 301\n");
    EXPECT_EQ(browser.rounds, 2);
}

TEST_F(FitTest, AGrowingBoxMovesTheNeighboursItWouldCover) {
    auto* grown = Place<TProbe>(form, *page, "Grown", 10, 10, 80, 25);
    auto* right = Place<TProbe>(form, *page, "Right", 95, 10, 50, 25);
    auto* further = Place<TProbe>(form, *page, "Further", 150, 10, 40, 25);
    auto* below = Place<TProbe>(form, *page, "Below", 10, 40, 80, 25);
    auto* apart = Place<TProbe>(form, *page, "Apart", 300, 100, 40, 25);
    auto* under = Place<TProbe>(form, *page, "Under", 50, 20, 20, 10);  // overlapped from the start
    // Grown's right edge moves from 90 to 110 and its bottom from 35 to 50. Right, 5 px beyond the
    // old edge, moves 20 to keep 5 px. Further, 5 px beyond Right, follows Right's new edge 165 to
    // 170. Below, 5 px under, moves 15. Apart is not reached, and Under, overlapped from the
    // start, stays.
    EXPECT_EQ(FitComponent(Measured(grown, 100, 40), *page),
              "box 80 x 25 -> 100 x 40 (Right moves 20 px right, Below moves 15 px down, "
              "Further moves 20 px right)");
    // Each keeps the space the design left before it.
    const struct {
        TProbe* component;
        int32_t left, top;
    } places[] = {{right, 115, 10}, {further, 170, 10}, {below, 10, 55}, {apart, 300, 100},
                  {under, 50, 20}};
    for (const auto& p : places) {
        SCOPED_TRACE(p.component->Name());
        EXPECT_EQ(p.component->Left(), p.left);
        EXPECT_EQ(p.component->Top(), p.top);
    }
}

}  // namespace
}  // namespace wbcheck

namespace wbcheck {
namespace {

// Under's cell is only 50 wide though it needs 80, because Over starts at 60 inside Under's
// designed box.
TEST_F(FitTest, OverlappingComponentsAreNamedAsTheReason) {
    auto* under = Place<TProbe>(form, *page, "Under", 10, 10, 80, 25);
    auto* over = Place<TProbe>(form, *page, "Over", 60, 10, 80, 25);
    const auto measure = [&] {
        const TBox u{10, 10, 80, 25};
        const TBox o{60, 10, 80, 25};
        return std::vector<TMeasure>{
            {.Component = page, .Designed = {0, 0, 400, 300}, .Cell = TBox{0, 0, 400, 300}},
            {.Component = under, .Designed = u, .Cell = TBox{10, 10, 50, 25}, .NaturalW = 80,
             .NaturalH = 25},
            {.Component = over, .Designed = o, .Cell = o, .NaturalW = 80, .NaturalH = 25}};
    };
    // The overlap, not the width, is given as the reason the fit cannot agree.
    const TFitResult result = FitAll(*page, InOneEngine(measure), 0, kChromium);
    EXPECT_FALSE(result.Agrees);
    EXPECT_EQ(result.Report,
              "Under cannot be made to agree: it overlaps Over in the design, and a table cell "
              "holds only one of them\n");
}

// What fits in every engine: the largest size any needs, the smallest setting that fits in
// all, and none when one of them fits none.
TEST_F(FitTest, AFitForSeveralEnginesFitsInEachOfThem) {
    // Across engines, NaturalW and NaturalH take the largest value (233, 23) and a fit setting the
    // smallest (19); 0 in any engine gives 0. A single engine passes through unchanged, second
    // setting 4 included.
    auto* field = Place<wb::TWbTextInputField>(form, *page, "Field", 10, 10, 200, 25);
    const struct {
        const char* name;
        std::vector<TMeasure> engines;
        double naturalW, naturalH;
        int first, second;
    } cases[] = {
        {"the smallest Size", {Measured(field, 225, 21, 21), Measured(field, 233, 23, 19),
                               Measured(field, 211, 21, 23)}, 233, 23, 19, 0},
        {"none fits in one engine", {Measured(field, 225, 21, 21), Measured(field, 240, 27, 0)},
         240, 27, 0, 0},
        {"one engine", {Measured(field, 225, 21, 21, 4)}, 225, 21, 21, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<const TMeasure*> across;
        for (const TMeasure& m : c.engines) across.push_back(&m);
        // CombineEngines takes pointers, one per engine, to the same component's measures.
        const TMeasure combined = CombineEngines(across);
        EXPECT_EQ(combined.NaturalW, c.naturalW);
        EXPECT_EQ(combined.NaturalH, c.naturalH);
        EXPECT_EQ(combined.FitFirst, c.first);
        EXPECT_EQ(combined.FitSecond, c.second);
    }
}

// A box that grows past its container's right or bottom edge, or a neighbour it pushes past
// it, makes the container grow, and so on up to the page: a table narrower than its cells need
// is squeezed by the browser, and every cell in it moves.
TEST_F(FitTest, ContainersGrowToHoldWhatTheFitGrewUpToThePage) {
    // Worked numbers: the panel spans 215 to 460 on a 470-wide page, and the field spans 190 to
    // 240 inside the 245-wide panel. Grown to 185, the field ends at 375, so the panel grows to
    // exactly 375, ending at 215 + 375 = 590, and the page grows to 590.
    page->SetBounds(0, 0, 470, 300);
    auto* panel = Place<wb::TWbPanel>(form, *page, "Panel", 215, 10, 245, 100);
    auto* field = Place<wb::TWbTextInputField>(form, *panel, "Field", 190, 10, 50, 25);
    auto* beside = Place<TProbe>(form, *page, "Beside", 5, 200, 20, 20);
    EXPECT_EQ(FitComponent(Measured(field, 185, 25), *page),
              "box 50 x 25 -> 185 x 25; Panel grows 245 x 100 -> 375 x 100, Page grows 470 x "
              "300 -> 590 x 300");
    EXPECT_EQ(panel->Width(), 375);
    EXPECT_EQ(page->Width(), 590);
    // Beside lies below the panel at x 5, so the panel's growth does not move it.
    EXPECT_EQ(beside->Left(), 5) << "what the grown panel does not cover stays";

    // A neighbour pushed down past the bottom edge.
    auto* top = Place<TProbe>(form, *panel, "Top", 5, 40, 50, 25);
    auto* pushed = Place<TProbe>(form, *panel, "Pushed", 5, 70, 50, 25);
    // Top grows to 40 high, its bottom going from 65 to 80. Pushed keeps its 5 px gap and moves
    // from 70 to 85, ending at 110, past the panel's 100, so the panel grows to 110. The panel's
    // new bottom, 10 + 110 = 120, stays inside the page's 300.
    EXPECT_EQ(FitComponent(Measured(top, 50, 40), *page),
              "box 50 x 25 -> 50 x 40 (Pushed moves 15 px down); Panel grows 375 x 100 -> 375 "
              "x 110");
    EXPECT_EQ(pushed->Top(), 85);
}

}  // namespace
}  // namespace wbcheck
