/*
 * Checks how FindDepartures decides that a component's measured cell or content has left its
 * designed rectangle, and how DescribeDepartures and MeasuresAsJson report the result. The fixture
 * places one probe at 140,100 sized 200 x 25 on a 400 x 300 page. Measures pairs the page, whose
 * cell equals its design, with that probe and a given cell and optional content. Each case fixes
 * the text the report must have.
 */
#include "check/Departures.h"

#include <gtest/gtest.h>

#include "support/Probe.h"
#include "wbforms/core/WbPage.h"

namespace wbcheck {
namespace {

using wb::test::Place;
using wb::test::TProbe;

struct DeparturesTest : ::testing::Test {
    wb::TForm form;
    wb::TWbPage* page = Place<wb::TWbPage>(form, form, "Page", 0, 0, 400, 300);
    TProbe* name = Place<TProbe>(form, *page, "Name", 140, 100, 200, 25);

    // Index 0 is always the page and index 1 the probe, which the later tests rely on when they
    // edit measures[0].
    std::vector<TMeasure> Measures(const TBox& cell, const std::optional<TBox>& content) {
        TMeasure root{.Component = page, .Designed = {0, 0, 400, 300}, .Cell = TBox{0, 0, 400, 300}};
        TMeasure child{.Component = name, .Designed = {140, 100, 200, 25}, .Cell = cell,
                       .Content = content};
        return {root, child};
    }
};

TEST_F(DeparturesTest, CellOffItsRectangleOrContentOutOfItsBoxDeparts) {
    const struct {
        const char* name;
        TBox cell;
        std::optional<TBox> content;
        double tolerance;
        const char* report;  // empty: nothing departs
    } cases[] = {
        {"exact", {140, 100, 200, 25}, TBox{140, 100, 120, 21}, 0, ""},
        {"empty cell", {140, 100, 200, 25}, std::nullopt, 0, ""},
        {"content too wide",
         {128.5, 100, 225, 25},
         TBox{128.5, 100, 225, 21},
         0,
         "Name: 225 x 21 in a 200 x 25 box, 25 px too wide; cell 225 x 25 at 128.5,100, "
         "designed 200 x 25 at 140,100, 13.5 px off\ncells of Page shift by up to 13.5 px\n"},
        {"content too high", {140, 100, 200, 25}, TBox{140, 100, 50, 26}, 0,
         "Name: 50 x 26 in a 200 x 25 box, 1 px too high\n"},
        {"shifted", {136, 100, 200, 25}, TBox{136, 100, 50, 21}, 0,
         "Name: 50 x 21 in a 200 x 25 box, 4 px out of it; cell 200 x 25 at 136,100, "
         "designed 200 x 25 at 140,100, 4 px off\ncells of Page shift by up to 4 px\n"},
        {"laid out a fraction off, painted on the designed pixels",
         {139.98, 100.02, 200.03, 24.99},
         TBox{139.98, 100.02, 200.4, 21},
         0,
         ""},
        {"half a pixel off is painted a pixel off",
         {140.5, 100, 200, 25},
         TBox{140.5, 100, 50, 21},
         0,
         "Name: cell 200 x 25 at 140.5,100, designed 200 x 25 at 140,100, 0.5 px off\n"
         "cells of Page shift by up to 0.5 px\n"},
        {"content painted a pixel past its box", {140, 100, 200, 25}, TBox{140, 100, 200.6, 21}, 0,
         "Name: 200.6 x 21 in a 200 x 25 box, 0.6 px too wide\n"},
        {"within the tolerance", {136, 100, 200, 25}, TBox{136, 100, 50, 21}, 4, ""},
        {"just beyond the tolerance", {136, 100, 200, 25.5}, std::nullopt, 0.4,
         "Name: cell 200 x 25.5 at 136,100, designed 200 x 25 at 140,100, 4 px off\n"
         "cells of Page shift by up to 4 px\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto measures = Measures(c.cell, c.content);
        const auto departures = FindDepartures(measures, c.tolerance);
        // An empty report must mean no departures, and a report must mean at least one.
        EXPECT_EQ(departures.empty(), std::string(c.report).empty());
        EXPECT_EQ(DescribeDepartures(departures), c.report);
    }
}

TEST_F(DeparturesTest, TheMeasuredTableDepartsByItsSizeOnly) {
    auto measures = Measures({140, 100, 200, 25}, std::nullopt);
    // The page's content may spill outside its cell without departing; only its cell's size is
    // compared.
    measures[0].Content = TBox{-5, 0, 410, 300};  // its content is its own table
    EXPECT_TRUE(FindDepartures(measures, 0).empty());
    measures[0].Cell = TBox{0, 0, 400, 301};
    EXPECT_EQ(DescribeDepartures(FindDepartures(measures, 0)),
              "Page: cell 400 x 301 at 0,0, designed 400 x 300 at 0,0, 1 px off\n");
}

TEST_F(DeparturesTest, JsonListsEveryComponentWithItsRectangles) {
    auto measures = Measures({128.5, 100, 225, 25}, std::nullopt);
    // Content without a measurement is written as null, and departs is true only for the probe
    // whose cell is off.
    EXPECT_EQ(MeasuresAsJson(measures, 0),
              "[\n"
              "  {\"name\": \"Page\", \"class\": \"TWbPage\",\n"
              "   \"designed\": {\"x\": 0, \"y\": 0, \"w\": 400, \"h\": 300},\n"
              "   \"cell\": {\"x\": 0, \"y\": 0, \"w\": 400, \"h\": 300},\n"
              "   \"content\": null,\n"
              "   \"departs\": false},\n"
              "  {\"name\": \"Name\", \"class\": \"TProbe\",\n"
              "   \"designed\": {\"x\": 140, \"y\": 100, \"w\": 200, \"h\": 25},\n"
              "   \"cell\": {\"x\": 128.5, \"y\": 100, \"w\": 225, \"h\": 25},\n"
              "   \"content\": null,\n"
              "   \"departs\": true}\n"
              "]\n");
}

}  // namespace
}  // namespace wbcheck
