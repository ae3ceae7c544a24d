#include "designer/LiveCheck.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <regex>

#include "designer/DesignApi.h"
#include "designer/Palette.h"
#include "support/DesignApiCalls.h"

namespace wbforms_designer {
namespace {

using nlohmann::json;

// A page at 8,8 on the form with a text field of Size 25 in a 200 pixel box, which the browser
// makes 225 wide, and a text at the edge clamp's place.
constexpr const char* kForm =
    "object Form1: TForm\n"
    "  Width = 640\n"
    "  Height = 480\n"
    "  object Page: TWbPage\n"
    "    Left = 8\n"
    "    Top = 8\n"
    "    Width = 400\n"
    "    Height = 300\n"
    "    object Field: TWbTextInputField\n"
    "      Left = 20\n"
    "      Top = 30\n"
    "      Width = 200\n"
    "      Height = 25\n"
    "      Size = 25\n"
    "    end\n"
    "    object Label: TWbText\n"
    "      Left = 1\n"
    "      Top = 100\n"
    "      Width = 80\n"
    "      Height = 20\n"
    "    end\n"
    "  end\n"
    "end\n";

// What the measuring script leaves, in the browser's coordinates (the page's table at 8,8), for
// the labels Page, Field, Label: cell|table|content|probe (natural width and height, the largest
// fitting Size).
constexpr const char* kFieldTooWide =
    "-|8 8 400 300|-|-;"
    "25.5 38 225 25|-|25.5 38 225 21|225 25 22 0;"
    "9 108 80 20|-|-|80 20 0 0;";
// After the field's fit: the field agrees, the text needs 90 pixels; once it has them, the
// same figures agree.
constexpr const char* kLabelTooNarrow =
    "-|8 8 400 300|-|-;"
    "28 38 200 25|-|28 38 200 21|200 25 22 0;"
    "9 108 90 20|-|9 110 90 15|90 20 0 0;";
constexpr const char* kAgrees = kLabelTooNarrow;
// Every cell where it was designed.
constexpr const char* kAsDesigned =
    "-|8 8 400 300|-|-;"
    "28 38 200 25|-|28 38 200 21|200 25 22 0;"
    "9 108 80 20|-|9 110 70 15|80 20 0 0;";

class LiveCheckTest : public ::testing::Test {
protected:
    LiveCheckTest()
        : FPath((RegisterPackage(), WriteForm())), FDesigner(FPath), FApi(FDesigner, nullptr) {}
    ~LiveCheckTest() override { std::remove(FPath.c_str()); }

    static std::string WriteForm() {
        const std::string path = ::testing::TempDir() + "wbforms_livecheck_" +
                                 std::to_string(getpid()) + "_" +
                                 ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::ofstream(path) << kForm;
        return path;
    }

    THttpResponse Post(const std::string& path, const json& body) {
        return test::Post(FApi, path, body);
    }
    json PostOk(const std::string& path, const json& body) { return test::PostOk(FApi, path, body); }
    json Measurement(const std::string& figures) {
        return {{"version", FDesigner.Version()}, {"figures", figures}};
    }
    json Fit(const std::string& figures, json more) {
        json request = Measurement(figures);
        request.update(more);
        return PostOk("/api/fit", request);
    }
    int64_t Property(const std::string& name, const std::string& property) {
        const json form = json::parse(FApi.Handle("GET", "/api/form", "").Body);
        for (const json& component : form["components"])
            if (component["name"] == name)
                for (const json& each : component["properties"])
                    if (each["name"] == property) return each["value"];
        ADD_FAILURE() << "no " << name << "." << property;
        return -1;
    }

    std::string FPath;
    TDesigner FDesigner;
    TDesignApi FApi;
};

// The live pane's page lays out as the plain page: it differs only by the cells' labels and
// the scripts, the last of which hands the figures over with the form's version.
TEST_F(LiveCheckTest, TheLivePageIsThePlainPageLabelledAndMeasured) {
    const THttpResponse live = FApi.Handle("GET", "/api/live.html", "");
    ASSERT_EQ(live.Status, 200) << live.Body;
    EXPECT_EQ(live.ContentType, "text/html; charset=iso-8859-1");
    EXPECT_NE(live.Body.find("postMessage({wbformsMeasure:d.textContent,version:" +
                             std::to_string(FDesigner.Version()) + "}"),
              std::string::npos);
    // The figures are handed over from the element the measuring script made for this page.
    const std::smatch id = [&] {
        std::smatch match;
        std::regex_search(live.Body, match, std::regex("var I=\"(wbmeasure-[0-9a-f]{32})\""));
        return match;
    }();
    ASSERT_FALSE(id.empty());
    EXPECT_LT(live.Body.find("document.getElementById(\"" + id[1].str() + "\")"),
              live.Body.find("postMessage"));
    const std::string withoutScripts =
        std::regex_replace(live.Body, std::regex("<SCRIPT>[\\s\\S]*?</SCRIPT>"), "");
    const std::string plain =
        std::regex_replace(withoutScripts, std::regex(" ID=\"wb[ct][0-9]+\""), "");
    EXPECT_EQ(plain, FApi.Handle("GET", "/api/html", "").Body);
}

TEST_F(LiveCheckTest, AMeasurementAnswersTheDeparturesAsTheCheckSaysThem) {
    const json judged = PostOk("/api/measure", Measurement(kFieldTooWide));
    EXPECT_EQ(judged["page"], "Page");
    EXPECT_EQ(judged["left"], 8);
    EXPECT_EQ(judged["top"], 8);
    ASSERT_EQ(judged["departures"].size(), 1u) << judged.dump();
    const json& field = judged["departures"][0];
    EXPECT_EQ(field["name"], "Field");
    EXPECT_EQ(field["text"],
              "Field: 225 x 21 in a 200 x 25 box, 25 px too wide; cell 225 x 25 at 17.5,30, "
              "designed 200 x 25 at 20,30, 22.5 px off");
    EXPECT_EQ(field["content"], json({{"x", 17.5}, {"y", 30}, {"w", 225}, {"h", 21}}));
    EXPECT_EQ(field["designed"], json({{"x", 20}, {"y", 30}, {"w", 200}, {"h", 25}}));
    EXPECT_EQ(field["cause"], true) << "it needs a larger cell than its box";
    EXPECT_EQ(judged["notes"], json({"cells of Page shift by up to 22.5 px"}));
    EXPECT_EQ(PostOk("/api/measure", Measurement(kAsDesigned))["departures"], json::array());
}

// A second page is not what the view shows: it says so, and which page it shows.
TEST_F(LiveCheckTest, SaysWhichPageItShowsWhenTheFormHoldsSeveral) {
    PostOk("/api/create", {{"class", "TWbPage"}, {"parent", "Form1"}, {"left", 420}, {"top", 8}});
    const json judged = PostOk("/api/measure", Measurement(kAsDesigned));
    EXPECT_EQ(judged["page"], "Page");
    ASSERT_FALSE(judged["notes"].empty()) << judged.dump();
    EXPECT_EQ(judged["notes"][0], "the form holds 2 pages, Page and WbPage1; the view shows the "
                                  "first, Page, as every command uses it");
}

TEST_F(LiveCheckTest, MeasurementsOfAnOlderPageOrNotFromTheScriptAreNotJudged) {
    const json older = Measurement(kFieldTooWide);
    PostOk("/api/nudge", {{"names", {"Label"}}, {"dx", 1}});
    EXPECT_EQ(PostOk("/api/measure", older)["stale"], true);
    json olderFit = older;
    olderFit["names"] = {"Field"};
    const THttpResponse fit = Post("/api/fit", olderFit);
    EXPECT_EQ(fit.Status, 409);
    EXPECT_EQ(Property("Field", "Size"), 25) << "a fit on an older page changes nothing";

    const struct {
        const char* name;
        json request;
        int status;
    } cases[] = {
        {"no version", {{"figures", kAgrees}}, 400},
        {"no figures", {{"version", FDesigner.Version()}}, 400},
        {"not the script's", Measurement("<b>1 2 3 4</b>"), 422},
        {"unreadable", Measurement("1 2|;"), 422},
        {"a fit past any Size",
         Measurement("-|8 8 400 300|-|-;25.5 38 225 25|-|25.5 38 225 21|225 25 65533 0;"), 422},
        {"a width past any page",
         Measurement("-|8 8 400 300|-|-;25.5 38 225 25|-|25.5 38 225 21|1e300 25 0 0;"), 422},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Post("/api/measure", c.request).Status, c.status);
        json fit = c.request;
        fit["names"] = {"Field"};
        EXPECT_EQ(Post("/api/fit", fit).Status, c.status);
        EXPECT_EQ(Property("Field", "Size"), 25);
    }
}

// A fit changes the form by the check's rules, through SetBounds, as one step of undo.
TEST_F(LiveCheckTest, AFitIsOneStepOfUndo) {
    const std::string before = FDesigner.Text();
    const json fitted = Fit(kFieldTooWide, {{"names", {"Field"}}});
    EXPECT_EQ(fitted["report"], "Field: Size 25 -> 22\n");
    EXPECT_EQ(fitted["change"]["touched"][0]["name"], "Field");
    EXPECT_EQ(Property("Field", "Size"), 22);
    PostOk("/api/undo", json::object());
    EXPECT_EQ(FDesigner.Text(), before);
    EXPECT_FALSE(FDesigner.CanUndo());
    PostOk("/api/redo", json::object());
    EXPECT_EQ(Property("Field", "Size"), 22);

    // The text at the edge clamp's place grows, and stays where SetBounds keeps it.
    const json grown = Fit(kLabelTooNarrow, {{"names", {"Label"}}});
    EXPECT_EQ(grown["report"], "Label: box 80 x 20 -> 90 x 20\n");
    EXPECT_EQ(Property("Label", "Left"), 1);
    EXPECT_EQ(Property("Label", "Width"), 90);

    // What agrees already is not changed, nor is undo's history.
    const json nothing = Fit(kAgrees, {{"names", {"Field"}}});
    EXPECT_EQ(nothing["report"], "Field agrees with the browser: there is nothing to fit\n");
    EXPECT_EQ(nothing["change"]["touched"], json::array());
    PostOk("/api/undo", json::object());
    PostOk("/api/undo", json::object());
    EXPECT_EQ(FDesigner.Text(), before);
}

// Fitting all goes round by round on new measurements; the rounds join one step of undo.
TEST_F(LiveCheckTest, FittingAllIsOneStepHoweverManyRounds) {
    const std::string before = FDesigner.Text();
    const json first = Fit(kFieldTooWide, {{"all", true}});
    EXPECT_EQ(first["report"], "Field: Size 25 -> 22\n");
    EXPECT_EQ(first["again"], true);
    const json second = Fit(kLabelTooNarrow, {{"all", true}, {"again", true}});
    EXPECT_EQ(second["report"], "Label: box 80 x 20 -> 90 x 20\n");
    const json last = Fit(kAgrees, {{"all", true}, {"again", true}});
    EXPECT_EQ(last["agrees"], true);
    EXPECT_EQ(last["again"], false);
    PostOk("/api/undo", json::object());
    EXPECT_EQ(FDesigner.Text(), before);
    EXPECT_FALSE(FDesigner.CanUndo());

    // A round after another change is a step of its own.
    Fit(kFieldTooWide, {{"all", true}});
    PostOk("/api/nudge", {{"names", {"Field"}}, {"dy", 1}});
    Fit(kLabelTooNarrow, {{"all", true}, {"again", true}});
    PostOk("/api/undo", json::object());
    EXPECT_EQ(Property("Field", "Top"), 31);
    EXPECT_EQ(Property("Label", "Width"), 80);
}

}  // namespace
}  // namespace wbforms_designer
