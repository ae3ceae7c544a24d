#include "wbforms/formfile/FormRecipe.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "wbforms/core/WbPage.h"
#include "wbforms/core/WbPanel.h"
#include "wbforms/formfile/FormFile.h"
#include "wbforms/util/WbMiscTools.h"

namespace wb {
namespace {

// Nested containers, an owned object's property, string lists, a colour by name and by
// number, an enumeration and an event: every kind of step a recipe keeps.
const char* const kNested =
    "object Shop: TShopForm\n"
    "  Width = 700\n"
    "  object Page: TWbPage\n"
    "    Width = 600\n"
    "    Height = 400\n"
    "    PageTitle = 'Shop'\n"
    "    LinkColor = 255\n"
    "    OnBeforePut = PageBefore\n"
    "    object Outer: TWbPanel\n"
    "      Left = 10\n"
    "      Top = 10\n"
    "      Width = 300\n"
    "      Height = 200\n"
    "      BackGroundColor = clNavy\n"
    "      object Inner: TWbPanel\n"
    "        Left = 5\n"
    "        Top = 5\n"
    "        Width = 100\n"
    "        Height = 50\n"
    "        HTMLInside.Strings = ('<B>' 'in' '</B>')\n"
    "      end\n"
    "    end\n"
    "    object Title: TWbText\n"
    "      Left = 320\n"
    "      Top = 10\n"
    "      Width = 200\n"
    "      Height = 30\n"
    "      Align = taCenter\n"
    "      Font.Bold = True\n"
    "      Text.Strings = ('Welcome')\n"
    "    end\n"
    "  end\n"
    "end\n";

std::string ReadText(const std::string& FileName) {
    std::ifstream file(FileName, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// What a program sees of a form: its canonical text and the page of every TWbPage, each put
// from the package's start so that both forms number their image maps alike.
std::string Everything(const TFormFile& File) {
    std::string seen = File.Write();
    for (int32_t i = 0; i < File.Form().ComponentCount(); ++i) {
        if (auto* page = dynamic_cast<TWbPage*>(File.Form().Components(i))) {
            WbMiscToolsStart();
            seen += page->put();
        }
    }
    return seen;
}

TFormReadOptions IgnoringEvents() {
    TFormReadOptions options;
    options.IgnoreEvents = true;
    return options;
}

TEST(TFormRecipe, MakesTheFormThatTheReadingMade) {
    const struct {
        const char* name;
        std::string text;
    } cases[] = {
        {"nested containers and every kind of value", kNested},
        {"examples/order.dfm", ReadText(WBFORMS_EXAMPLES "/order.dfm")},
        {"examples/confirmation.dfm", ReadText(WBFORMS_EXAMPLES "/confirmation.dfm")},
        {"examples/feedback.dfm", ReadText(WBFORMS_EXAMPLES "/feedback.dfm")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TFormRecipe recipe;
        const TFormFile read = TFormFile::Parse(c.text, "form.dfm", IgnoringEvents(), &recipe);
        const TFormFile made = TFormFile::Make(recipe, "form.dfm");
        ASSERT_GT(made.Form().ComponentCount(), 0);
        EXPECT_EQ(made.Form().ComponentCount(), read.Form().ComponentCount());
        EXPECT_EQ(Everything(made), Everything(read));
    }
}

// Every form made is a form of its own: what one user of it changes, the next does not see.
TEST(TFormRecipe, EveryFormMadeHasComponentsOfItsOwn) {
    TFormRecipe recipe;
    TFormFile::Parse(kNested, "shop.dfm", IgnoringEvents(), &recipe);
    const TFormFile first = TFormFile::Make(recipe, "shop.dfm");
    const TFormFile second = TFormFile::Make(recipe, "shop.dfm");
    first.Find<TWbPage>("Page").SetPageTitle("Changed");
    first.Find<TWbPanel>("Inner").GetHTMLInside().Add("more");
    EXPECT_EQ(second.Find<TWbPage>("Page").PageTitle(), "Shop");
    EXPECT_EQ(second.Find<TWbPanel>("Inner").GetHTMLInside().Count(), 3);
    EXPECT_EQ(second.Find<TWbPanel>("Inner").Parent(),
              static_cast<TWinControl*>(&second.Find<TWbPanel>("Outer")));
    EXPECT_EQ(TFormFile::Make(recipe, "shop.dfm").Write(),
              TFormFile::Parse(kNested, "shop.dfm", IgnoringEvents()).Write());
}

TEST(TFormRecipe, BindsTheHandlersOfTheReading) {
    int calls = 0;
    TFormReadOptions options;
    options.Handlers = {{"PageBefore", [&calls](TObject*) { ++calls; }}};
    TFormRecipe recipe;
    TFormFile::Parse(kNested, "shop.dfm", options, &recipe);
    TFormFile::Make(recipe, "shop.dfm").Find<TWbPage>("Page").put();
    EXPECT_EQ(calls, 1);
}

}  // namespace
}  // namespace wb
