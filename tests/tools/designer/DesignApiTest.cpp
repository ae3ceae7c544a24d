/*
 * Tests drive TDesignApi through Handle, which takes an HTTP method, a path, a body and an
 * optional page name and returns a THttpResponse, against a TDesigner that edits a form file in
 * the test's temporary directory. Each fixture makes a fresh designer on an empty file and an API
 * whose painter only counts its calls, so preview caching can be checked without real pixels. The
 * changes go in as JSON posts, and the results are read back through GET /api/form,
 * /api/components, the saved file and the served pages. Page names such as "A" and "B" stand for
 * separate browser pages sharing one form, each with its own view version and undo history.
 */
#include "designer/DesignApi.h"

#include "designer/Palette.h"
#include "support/DesignApiCalls.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <png.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>

#include "wbforms/core/WbPage.h"
#include "wbforms/formfile/FormFile.h"
#include "wbforms/formfile/FormReader.h"
#include "wbforms/formfile/FormWriter.h"
#include "wbforms/host/Exception.h"

namespace wbforms_designer {
namespace {

using nlohmann::json;

// Reads the whole file as raw bytes, so saved forms can be compared byte for byte; a file that
// cannot be opened yields an empty string.
std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The process id and the test's name keep each test's form file apart from other tests and other
// runs.
std::string TempPath(const std::string& name) {
    return ::testing::TempDir() + "wbforms_designapi_" + std::to_string(getpid()) + "_" + name;
}

// Members are built in declaration order (FPath, FDesigner, FPaints, FApi), which the
// constructor's comma expressions and the painter's capture of this depend on.
class DesignApiTest : public ::testing::Test {
protected:
    // The package's Register procedures have filled the palette, as in a designer host.
    DesignApiTest()
        : FPath((RegisterPackage(),
                 TempPath(::testing::UnitTest::GetInstance()->current_test_info()->name()))),
          FDesigner((std::remove(FPath.c_str()), FPath)),
          FApi(FDesigner, [this](wb::TForm& form) {
              // FPaints is initialised before FApi, so the painter can count from zero; tests read
              // it to see when the surface was painted again.
              ++FPaints;
              return "PNG of " + form.Name();
          }) {}
    // The designer may have saved to FPath, so the file is removed when the test ends.
    ~DesignApiTest() override { std::remove(FPath.c_str()); }

    // Post returns the raw response, for tests that check a refusal's status and body; PostOk is
    // used where the change is expected to go through and its JSON answer is wanted.
    THttpResponse Post(const std::string& path, const json& body, const std::string& page = "") {
        return test::Post(FApi, path, body, page);
    }
    json PostOk(const std::string& path, const json& body, const std::string& page = "") {
        return test::PostOk(FApi, path, body, page);
    }
    // An empty page asks as no particular page; a named page gets the view and undo state of that
    // page.
    json Form(const std::string& page = "") {
        return json::parse(FApi.Handle("GET", "/api/form", "", page).Body);
    }
    // Fetches the whole form on every call, so the result reflects every change made before it; a
    // missing name records a failure and returns null JSON, which lets the test go on.
    json Component(const std::string& name) {
        const json form = Form();
        for (const json& component : form["components"])
            if (component["name"] == name) return component;
        ADD_FAILURE() << "no component " << name;
        return {};
    }
    // Searches a component's property list by name, with the same failure and null result as
    // Component when nothing matches.
    static json Property(const json& properties, const std::string& name) {
        for (const json& property : properties)
            if (property["name"] == name) return property;
        ADD_FAILURE() << "no property " << name;
        return {};
    }

    // The tests rely on the designer naming these WbPage1, WbPanel1 and WbText1, each dropped into
    // the one before it.
    void DropPagePanelText() {
        PostOk("/api/create", {{"class", "TWbPage"}, {"parent", "Form1"}, {"left", 8}, {"top", 8}});
        PostOk("/api/create",
               {{"class", "TWbPanel"}, {"parent", "WbPage1"}, {"left", 20}, {"top", 30}});
        PostOk("/api/create",
               {{"class", "TWbText"}, {"parent", "WbPanel1"}, {"left", 10}, {"top", 10}});
    }

    std::string FPath;
    TDesigner FDesigner;
    int FPaints = 0;
    TDesignApi FApi;
};

TEST_F(DesignApiTest, TheFormAsJson) {
    DropPagePanelText();
    // The CGI component is dropped on Form1 but is not a control, so the form lists it with a null
    // parent, after the controls.
    PostOk("/api/create", {{"class", "TWbCGI"}, {"parent", "Form1"}, {"left", 500}, {"top", 40}});
    const json form = Form();
    EXPECT_EQ(form["form"], "Form1");
    EXPECT_EQ(form["state"]["modified"], true);
    EXPECT_EQ(form["state"]["canUndo"], true);
    EXPECT_EQ(form["preview"], true);
    std::vector<std::string> order;
    for (const json& component : form["components"])
        order.push_back(component["name"].get<std::string>() + " in " + component["parent"].dump());
    // Controls come parent before child, then the non-visual component; each parent is dumped as
    // JSON, so a null parent prints without quotes.
    EXPECT_EQ(order, (std::vector<std::string>{"Form1 in null", "WbPage1 in \"Form1\"",
                                               "WbPanel1 in \"WbPage1\"", "WbText1 in \"WbPanel1\"",
                                               "WbCGI1 in null"}));

    const json text = Component("WbText1");
    EXPECT_EQ(text["class"], "TWbText");
    EXPECT_EQ(text["left"], 10);
    EXPECT_EQ(text["control"], true);
    EXPECT_EQ(text["acceptsControls"], false);
    EXPECT_EQ(Component("WbPanel1")["acceptsControls"], true);
    EXPECT_EQ(Component("WbCGI1")["control"], false);
    EXPECT_EQ(Component("WbCGI1")["left"], 500);

    // The published properties in their declared order, each with its kind.
    std::vector<std::string> names;
    for (const json& property : text["properties"])
        names.push_back(property["name"].get<std::string>() + ":" +
                        property["kind"].get<std::string>());
    EXPECT_EQ(names, (std::vector<std::string>{
                         "Left:integer", "Top:integer", "Width:integer", "Height:integer",
                         "OnBeforePut:event", "OnAfterPut:event", "BackGroundColor:color",
                         "HTMLBefore:strings", "HTMLAfter:strings", "HTMLInside:strings",
                         "Align:enumeration", "Font:object", "Link:string", "AutoLineBreak:boolean",
                         "Text:strings"}));
    // An enumeration property carries its current value and every name it accepts.
    const json align = Property(text["properties"], "Align");
    EXPECT_EQ(align["value"], "taLeft");
    EXPECT_EQ(align["names"], json({"taCenter", "taLeft", "taRight", "taNone"}));
    // A transparent text shows what the form file stores, not its container's colour.
    EXPECT_EQ(Property(text["properties"], "BackGroundColor")["value"], "clNone");
    // The text's colour is clNone, which has no RGB, so rgb is null rather than the page's white.
    EXPECT_EQ(Property(text["properties"], "BackGroundColor")["rgb"], nullptr);
    const json page = Component("WbPage1");
    EXPECT_EQ(Property(page["properties"], "BackGroundColor")["value"], "clWhite");
    EXPECT_EQ(Property(page["properties"], "BackGroundColor")["rgb"], "#ffffff");
    const json font = Property(text["properties"], "Font");
    EXPECT_EQ(font["class"], "TWbFont");
    EXPECT_EQ(Property(font["properties"], "Size")["value"], 2);
    EXPECT_EQ(Property(font["properties"], "Bold")["value"], false);
    // Left has no lower bound of its own, so its minimum is the smallest 32-bit integer.
    EXPECT_EQ(Property(text["properties"], "Left")["min"], INT32_MIN);
}

TEST_F(DesignApiTest, ChangesAnswerWithWhatChangedAndRefusalsWithTheMessage) {
    DropPagePanelText();
    const json before = Form();

    // An imagemap may only sit on an image, so dropping it on a panel is refused with 422 and the
    // message, and the form stays exactly as it was.
    const THttpResponse refused = Post(
        "/api/create", {{"class", "TWbImageMap"}, {"parent", "WbPanel1"}, {"left", 5}, {"top", 5}});
    EXPECT_EQ(refused.Status, 422);
    EXPECT_EQ(refused.ContentType, "application/json");
    EXPECT_EQ(json::parse(refused.Body), json({{"error", "Imagemaps can only be put on images"}}));
    EXPECT_EQ(Form(), before);

    // The asked-for left of 0 and top of -4 come back as 1 and 1 in the lines below, so the
    // designer moves the text to where it may stand rather than refusing it.
    const json moved = PostOk("/api/bounds", {{"name", "WbText1"},
                                              {"left", 0},
                                              {"top", -4},
                                              {"width", 120},
                                              {"height", 40}});
    EXPECT_EQ(moved["change"]["component"], "WbText1");
    EXPECT_EQ(moved["change"]["surfaceChanged"], true);
    // The answer holds the moved text alone, not the form.
    ASSERT_EQ(moved["change"]["touched"].size(), 1u);
    EXPECT_EQ(moved["change"]["touched"][0]["name"], "WbText1");
    EXPECT_EQ(moved["change"]["touched"][0]["left"], 1);
    EXPECT_FALSE(moved.contains("form"));
    const json text = Component("WbText1");
    EXPECT_EQ(text["left"], 1);
    EXPECT_EQ(text["top"], 1);
    EXPECT_EQ(text["width"], 120);

    // A font size of 9 is stored as 6, the value the check below reads back; the change repaints
    // the text alone.
    const json sized =
        PostOk("/api/property", {{"name", "WbText1"}, {"property", "Font.Size"}, {"value", 9}});
    EXPECT_EQ(sized["change"]["repainted"], json({"WbText1"}));
    EXPECT_EQ(Property(Property(Component("WbText1")["properties"], "Font")["properties"],
                       "Size")["value"],
              6);

    // Deleting the panel also removes the text inside it, parent first.
    const json deleted = PostOk("/api/delete", {{"name", "WbPanel1"}});
    EXPECT_EQ(deleted["change"]["removed"], json({"WbPanel1", "WbText1"}));
    EXPECT_EQ(Form()["components"].size(), 2u);
    // The undo brings back both removed components, so two are touched, and the deletion becomes
    // redoable.
    const json undone = PostOk("/api/undo", json::object());
    EXPECT_EQ(undone["change"]["touched"].size(), 2u);
    EXPECT_EQ(undone["state"]["canRedo"], true);
    EXPECT_EQ(Component("WbText1")["left"], 1);

    // Saving clears the modified flag that every change before it had set.
    const json saved = PostOk("/api/save", json::object());
    EXPECT_EQ(saved["state"]["modified"], false);
}

// Two pages on one form. Page B last heard of the form before page A changed WbText1 (and
// made and took back a step on the page): every change of B that touches what A changed is
// refused with the names, and leaves the form, undo and redo as they were. A change of B to
// what A left alone goes through and brings along what B missed.
TEST_F(DesignApiTest, RefusesChangesMadeOnAnOlderViewOfWhatTheyTouch) {
    DropPagePanelText();
    PostOk("/api/create",
           {{"class", "TWbText"}, {"parent", "WbPanel1"}, {"left", 10}, {"top", 60}});
    const json text = Component("WbText1");
    // The version the form had before page A changes anything; page B's posts below carry it as
    // the version they last saw.
    const int64_t seen = Form()["state"]["version"];
    const json resized = PostOk("/api/bounds", {{"name", "WbText1"}, {"left", 10}, {"top", 10},
                                                {"width", 200}, {"height", 40}, {"base", seen}},
                                "A");
    EXPECT_EQ(resized["change"]["elsewhere"], json::array()) << "A had seen everything";
    const int64_t atA = resized["state"]["version"];
    PostOk("/api/property",
           {{"name", "WbPage1"}, {"property", "PageTitle"}, {"value", "A's"}, {"base", atA}}, "A");
    // The property change moved the version one past atA, so the undo names atA + 1 as its base;
    // the undo leaves a redo step on page A.
    PostOk("/api/undo", {{"base", atA + 1}}, "A");
    const json before = Form("A");
    ASSERT_EQ(before["state"]["canRedo"], true);

    // Each case touches WbText1, directly or through its panel, which page A changed after version
    // seen; the nudge names WbText2 too, but WbText1 alone is reported, as the one changed.
    const struct {
        const char* name;
        const char* path;
        json body;
        json changed;
    } cases[] = {
        {"a move that sends the size B saw", "/api/bounds",
         {{"name", "WbText1"}, {"left", 30}, {"top", 10}, {"width", text["width"]},
          {"height", text["height"]}},
         {"WbText1"}},
        {"a nudge", "/api/nudge", {{"names", {"WbText2", "WbText1"}}, {"dx", 1}}, {"WbText1"}},
        {"a property", "/api/property",
         {{"name", "WbText1"}, {"property", "Font.Size"}, {"value", 4}},
         {"WbText1"}},
        {"a deletion", "/api/delete", {{"name", "WbPanel1"}}, {"WbText1"}},
    };
    // Every case is posted with the old base from page B and must be refused with 409, naming
    // WbText1, while page A's view, undo and redo stay unchanged.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        json body = c.body;
        body["base"] = seen;
        const THttpResponse refused = Post(c.path, body, "B");
        EXPECT_EQ(refused.Status, 409);
        const json answer = json::parse(refused.Body);
        EXPECT_EQ(answer["stale"], true);
        EXPECT_EQ(answer["changed"], c.changed);
        EXPECT_EQ(answer["error"], c.changed[0].get<std::string>() +
                                       " was changed in another page since this page last "
                                       "heard of the form: nothing was changed; the page now "
                                       "shows the form as it is");
        EXPECT_EQ(Form("A"), before);
    }

    // WbText2 was left alone by page A, so this nudge goes through; its answer lists WbText1 and
    // WbPage1, the components page A changed, among them the title A set and took back.
    const json moved =
        PostOk("/api/nudge", {{"names", {"WbText2"}}, {"dx", 1}, {"base", seen}}, "B");
    EXPECT_EQ(moved["change"]["elsewhere"], json({"WbText1", "WbPage1"})) << "in the order changed";
    std::map<std::string, json> touched;
    // Touched holds the nudged WbText2 and the components page B missed: three in all.
    for (const json& component : moved["change"]["touched"]) touched[component["name"]] = component;
    EXPECT_EQ(touched.size(), 3u);
    EXPECT_EQ(touched["WbText1"]["width"], 200) << "as A left it";
    // WbText2 was created at left 10, and the nudge moves it by dx 1 to 11.
    EXPECT_EQ(touched["WbText2"]["left"], 11);
    EXPECT_EQ(moved["change"]["repainted"], json({"WbText1", "WbPage1"}));

    // A program that names no base is not asked what it saw.
    EXPECT_EQ(Post("/api/delete", {{"name", "WbText1"}}).Status, 200);
}

// Each page takes back its own steps, newest first, whatever other pages did in between, and
// its toolbar says what the step was. A step whose component another page changed since cannot
// be taken back: the page is told, and the step goes, so its earlier steps can be.
TEST_F(DesignApiTest, EachPageTakesBackItsOwnSteps) {
    DropPagePanelText();
    PostOk("/api/create", {{"class", "TWbText"}, {"parent", "WbPanel1"}, {"left", 10}, {"top", 60}});
    // Page A widens WbText1 and then nudges it; page B nudges WbText2 in between, so each page's
    // newest step is its own.
    PostOk("/api/property", {{"name", "WbText1"}, {"property", "Width"}, {"value", 150}}, "A");
    PostOk("/api/nudge", {{"names", {"WbText1"}}, {"dx", 5}}, "A");
    PostOk("/api/nudge", {{"names", {"WbText2"}}, {"dy", 7}}, "B");
    EXPECT_EQ(Form("A")["state"]["undo"], "Move WbText1");
    EXPECT_EQ(Form("B")["state"]["undo"], "Move WbText2");

    // Page A's undo takes back its nudge of 5, so WbText1 goes back from 15 to 10, and the width
    // step becomes the next to undo.
    const json undone = PostOk("/api/undo", json::object(), "A");
    EXPECT_EQ(undone["state"]["undo"], "Set Width of WbText1");
    EXPECT_EQ(undone["state"]["redo"], "Move WbText1");
    EXPECT_EQ(Component("WbText1")["left"], 10);
    // WbText2 was created at top 60 and B's nudge of dy 7 put it at 67; A's undo does not touch
    // it.
    EXPECT_EQ(Component("WbText2")["top"], 67) << "B's step stands";
    EXPECT_EQ(Form("B")["state"]["canRedo"], false) << "A's redo is A's";

    // B widens WbText1 too: A's earlier step on it can no longer be taken back.
    PostOk("/api/property", {{"name", "WbText1"}, {"property", "Width"}, {"value", 170}}, "B");
    // A's width step is on WbText1, which B has changed since, so it is refused with 422; the step
    // is dropped, leaving A nothing to undo, and the width stays at B's 170.
    const THttpResponse refused = Post("/api/undo", json::object(), "A");
    EXPECT_EQ(refused.Status, 422);
    EXPECT_EQ(json::parse(refused.Body)["error"],
              "\"Set Width of WbText1\" cannot be taken back: WbText1 was changed since, in "
              "another page");
    EXPECT_EQ(Component("WbText1")["width"], 170);
    EXPECT_EQ(Form("A")["state"]["canUndo"], false) << "the step went";

    // B's own width step goes back to the 150 A had set; its next undo takes back the nudge of
    // WbText2, and then B has nothing left.
    PostOk("/api/undo", json::object(), "B");
    EXPECT_EQ(Component("WbText1")["width"], 150);
    PostOk("/api/undo", json::object(), "B");
    EXPECT_EQ(Component("WbText2")["top"], 60);
    EXPECT_EQ(Post("/api/undo", json::object(), "B").Status, 422) << "nothing more of B's";
}

TEST_F(DesignApiTest, TextsAreLatin1InTheFormAndUtf8OnTheWire) {
    DropPagePanelText();
    // An empty Charset makes the page a Latin-1 page, so texts are stored as Latin-1 in the form.
    PostOk("/api/property", {{"name", "WbPage1"}, {"property", "Charset"}, {"value", ""}});
    PostOk("/api/property",
           {{"name", "WbText1"}, {"property", "Text"}, {"value", {"It\u00b4s me", "caf\u00e9"}}});
    // U+00B4 is 180 and U+00E9 is 233 in decimal, so the form file writes these characters as
    // character codes between quoted runs.
    EXPECT_NE(FDesigner.Text().find("'It'#180's me'"), std::string::npos);
    EXPECT_NE(FDesigner.Text().find("'caf'#233"), std::string::npos);
    EXPECT_EQ(Property(Component("WbText1")["properties"], "Text")["value"],
              json({"It\u00b4s me", "caf\u00e9"}));

    // U+20AC lies beyond Latin-1, so the title is refused with 422; the answer names the
    // character, its code, the component and the property.
    const THttpResponse euro = Post(
        "/api/property", {{"name", "WbPage1"}, {"property", "PageTitle"}, {"value", "5 \u20ac"}});
    EXPECT_EQ(euro.Status, 422);
    EXPECT_EQ(json::parse(euro.Body),
              json({{"error", "WbPage1: PageTitle: \u20ac (U+20AC) is not a Latin-1 character, and "
                              "a form file holds Latin-1 texts only"},
                    {"character", "\u20ac"},
                    {"code", 0x20AC},
                    {"component", "WbPage1"},
                    {"property", "PageTitle"},
                    {"markup", true}}));
    // With two names, the message names the first and counts the rest; the first string is
    // Latin-1, and the refusal is for U+2019 in the second.
    const THttpResponse quote = Post("/api/property", {{"names", {"WbText1", "WbPage1"}},
                                                       {"property", "HTMLBefore"},
                                                       {"value", {"caf\u00e9", "It\u2019s"}}});
    EXPECT_EQ(json::parse(quote.Body)["error"],
              "WbText1 and 1 more: HTMLBefore: \u2019 (U+2019) is not a Latin-1 character, and a "
              "form file holds Latin-1 texts only");
    // An unknown path answers 404 before the name in the body is looked at, so its character is
    // not reported.
    EXPECT_EQ(Post("/api/rename", {{"name", "\u2019"}}).Status, 404);

    // The page goes out as the bytes that put returns.
    const THttpResponse html = FApi.Handle("GET", "/api/html", "");
    EXPECT_EQ(html.Status, 200);
    EXPECT_EQ(html.ContentType, "text/html; charset=iso-8859-1");
    // The body is the first page's put() output unchanged, and the byte 0xB4 shows it is Latin-1,
    // not converted to UTF-8.
    EXPECT_EQ(html.Body, FDesigner.FirstPage()->put());
    EXPECT_NE(html.Body.find("It\xB4s me"), std::string::npos);
}

// A page that declares UTF-8 makes the form's texts UTF-8: they go to the page and come back
// byte for byte, and the file keeps every byte that no change touched.
TEST_F(DesignApiTest, AUtf8FormKeepsItsTextsByteForByte) {
    // Characters beyond Latin-1, so they can only survive as UTF-8 bytes.
    const std::string words = "\u0141ukasz \u6771\u4eac \u20ac \u0395\u03bb\u03bb\u03b7\u03bd\u03b9\u03ba\u03ac";
    const std::string file = "object Form1: TForm\n"
                             "  Left = 0\n"
                             "  Top = 0\n"
                             "  Width = 640\n"
                             "  Height = 480\n"
                             "  object WbPage1: TWbPage\n"
                             "    Left = 8\n"
                             "    Top = 8\n"
                             "    Width = 400\n"
                             "    Height = 300\n"
                             "    PageTitle = '" + words + "'\n"
                             "    Charset = 'UTF-8'\n"
                             "    object Greeting: TWbText\n"
                             "      Left = 10\n"
                             "      Top = 10\n"
                             "      Width = 200\n"
                             "      Height = 20\n"
                             "      Text.Strings = (\n"
                             "        '" + words + "'#9'tab')\n"
                             "    end\n"
                             "  end\n"
                             "end\n";
    // As the designer saved it: every property written.
    const std::string saved = wb::WriteForm(*wb::ReadForm(file, FPath, {.IgnoreEvents = true}));
    // The file is written as the designer would save it, with every property present, so a save
    // without changes should give back the same bytes.
    std::ofstream(FPath, std::ios::binary) << saved;
    TDesigner designer(FPath);
    // An empty painter is given, since this test paints nothing.
    TDesignApi api(designer, {});
    // The Text list comes back with #9 read as a tab joined to the quoted words, in UTF-8.
    EXPECT_EQ(Property(json::parse(api.Handle("GET", "/api/components?names=Greeting", "").Body)
                           ["components"][0]["properties"], "Text")["value"],
              json({words + "\ttab"}));
    EXPECT_EQ(json::parse(api.Handle("GET", "/api/form", "").Body)["state"]["utf8"], true);

    test::PostOk(api, "/api/save", json::object());
    // Saving with nothing changed rewrites the very bytes the file held.
    EXPECT_EQ(Slurp(FPath), saved) << "saved unchanged";

    const std::string typed = "\u6771\u4eac \u20ac5";
    test::PostOk(api, "/api/property", {{"name", "WbPage1"}, {"property", "PageTitle"}, {"value", typed}});
    // Copying Greeting gives form text that keeps its UTF-8 words as they are.
    const json copied = test::PostOk(api, "/api/copy", {{"names", {"Greeting"}}});
    EXPECT_NE(copied["text"].get<std::string>().find(words), std::string::npos);
    test::PostOk(api, "/api/save", json::object());
    std::string expected = saved;
    // The first occurrence of words is the page title, which the file holds before the text's
    // lines, so only the typed title should differ after saving.
    expected.replace(expected.find(words), words.size(), typed);
    EXPECT_EQ(Slurp(FPath), expected) << "the typed title is UTF-8, the rest as it was";

    // A UTF-8 page is served with a UTF-8 content type, and the typed title appears in it as the
    // same bytes.
    const THttpResponse html = api.Handle("GET", "/api/html", "");
    EXPECT_EQ(html.ContentType, "text/html; charset=utf-8");
    EXPECT_NE(html.Body.find(typed), std::string::npos);

    // A copy from a Latin-1 form writes its letters as character codes: pasted here, they are
    // the same letters in UTF-8.
    test::PostOk(api, "/api/paste",
                 {{"text", "object Cup: TWbText\n  Left = 10\n  Top = 40\n  Width = 100\n  Height = 20\n"
                           "  Text.Strings = (\n    'Caf'#233)\nend\n"},
                  {"parent", "WbPage1"}});
    // The pasted #233 becomes é, written as UTF-8 text in this form.
    EXPECT_NE(designer.Text().find("'Caf\u00e9'"), std::string::npos);
}

// A new form is UTF-8 from its first page on; a Latin-1 form whose text looks like UTF-8 says
// what the commands say of it.
TEST_F(DesignApiTest, NewFormsAreUtf8AndLookalikesAreTold) {
    DropPagePanelText();
    // A page dropped on a new form gets Charset UTF-8 without being asked.
    EXPECT_EQ(Property(Component("WbPage1")["properties"], "Charset")["value"], "UTF-8");
    PostOk("/api/property", {{"name", "WbText1"}, {"property", "Text"}, {"value", {"\u0141\u00f3d\u017a"}}});
    // A UTF-8 form holding UTF-8 text gives no warning.
    EXPECT_EQ(Form()["state"]["warning"], "");
    PostOk("/api/save", json::object());
    EXPECT_NE(Slurp(FPath).find("'\u0141\u00f3d\u017a'"), std::string::npos);

    std::string text = Slurp(FPath);
    // The erased line is 22 characters: four spaces, "Charset = " and "'UTF-8'" make 21, and the
    // newline makes 22.
    text.erase(text.find("    Charset = 'UTF-8'\n"), 22);
    std::ofstream(FPath, std::ios::binary | std::ios::trunc) << text;
    // Without the Charset line the page is Latin-1, while its bytes still read as UTF-8, which is
    // what the warning is for.
    TDesigner latin1(FPath);
    TDesignApi api(latin1, {});
    const json state = json::parse(api.Handle("GET", "/api/form", "").Body)["state"];
    EXPECT_EQ(state["utf8"], false);
    EXPECT_NE(state["warning"].get<std::string>().find(
                  "text looks like UTF-8, which a page without Charset shows as other letters; "
                  "set Charset = 'UTF-8' on the page"),
              std::string::npos)
        << state;
}

TEST_F(DesignApiTest, BadRequests) {
    DropPagePanelText();
    const json before = Form();
    struct Case {
        const char* name;
        std::string method;
        std::string path;
        std::string body;
        int status;
        std::string error;
    };
    // Each case gives a status and the exact error, or an empty error where only the presence of a
    // string message is checked.
    const Case cases[] = {
        {"not JSON", "POST", "/api/bounds", "{left: 1", 400, ""},
        {"not an object", "POST", "/api/delete", "[1]", 400, "the request must be a JSON object"},
        {"a missing field", "POST", "/api/bounds", R"({"name":"WbText1","left":1})", 400,
         "the request needs 'top'"},
        {"a field of the wrong type", "POST", "/api/delete", R"({"name":7})", 400,
         "'name' must be a string"},
        {"a position beyond 32 bits", "POST", "/api/bounds",
         R"({"name":"WbText1","left":4294967296,"top":1,"width":1,"height":1})", 400,
         "'left' must be a 32-bit integer"},
        {"a fraction", "POST", "/api/property",
         R"({"name":"WbText1","property":"Width","value":1.5})", 400,
         "'value' must be a whole number, a Boolean, a string or a list of strings"},
        {"a list of numbers", "POST", "/api/property",
         R"({"name":"WbText1","property":"Text","value":[1]})", 400,
         "a list value holds strings only"},
        {"invalid UTF-8", "POST", "/api/delete", "{\"name\":\"\xff\"}", 400, ""},
        {"an unknown change", "POST", "/api/rename", "{}", 404, "nothing at /api/rename"},
        {"an unknown file", "GET", "/secret", "", 404, "nothing at /secret"},
        {"an unknown bitmap", "GET", "/api/palette/TWBFOO.bmp", "", 404,
         "no palette bitmap named 'TWBFOO'"},
        {"another method", "DELETE", "/api/form", "", 405,
         "the designer answers GET and POST only"},
    };
    // Each response, refusals included, carries a JSON body with an error field.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const THttpResponse response = FApi.Handle(c.method, c.path, c.body);
        EXPECT_EQ(response.Status, c.status);
        const json body = json::parse(response.Body);
        // For unparsable JSON and invalid UTF-8 the wording comes from the parser, so only the
        // type of the error is checked.
        if (c.error.empty())
            EXPECT_TRUE(body["error"].is_string());
        else
            EXPECT_EQ(body["error"], c.error);
    }
    // None of the refused requests changed the form.
    EXPECT_EQ(Form(), before);
}

TEST_F(DesignApiTest, ServesThePageThePaletteAndPreviews) {
    // The root serves the designer's page, which loads main.js as a module.
    const THttpResponse page = FApi.Handle("GET", "/", "");
    EXPECT_EQ(page.Status, 200);
    EXPECT_EQ(page.ContentType, "text/html; charset=utf-8");
    EXPECT_NE(page.Body.find("<script type=\"module\" src=\"/main.js\"></script>"),
              std::string::npos);
    // Every module the page imports is served, as a script.
    for (const char* module : {"/main.js", "/connection.js", "/state.js", "/selection.js",
                               "/surface.js", "/pointer.js", "/palette.js", "/inspector.js",
                               "/tree.js", "/history.js", "/layout.js"}) {
        SCOPED_TRACE(module);
        EXPECT_EQ(FApi.Handle("GET", module, "").ContentType, "text/javascript; charset=utf-8");
    }
    EXPECT_EQ(FApi.Handle("GET", "/designer.css", "").ContentType, "text/css; charset=utf-8");

    // Two palette pages whose names differ only in case, each listing component classes with their
    // bitmap name and image path.
    const json palette = json::parse(FApi.Handle("GET", "/api/palette", "").Body);
    ASSERT_EQ(palette["pages"].size(), 2u);
    EXPECT_EQ(palette["pages"][0]["name"], "WebSlate");
    EXPECT_EQ(palette["pages"][0]["components"].size(), 15u);
    EXPECT_EQ(palette["pages"][0]["components"][0]["class"], "TWbPage");
    EXPECT_EQ(palette["pages"][0]["components"][0]["bitmap"], "TWBPAGE");
    EXPECT_EQ(palette["pages"][0]["components"][0]["image"], "/api/palette/TWBPAGE.bmp");
    EXPECT_EQ(palette["pages"][1]["name"], "Webslate");
    EXPECT_EQ(palette["pages"][1]["components"][0]["class"], "TWbCGI");
    // The bitmap resource behind a BMP file header: 32 x 32 at 4 bits.
    const THttpResponse bitmap = FApi.Handle("GET", "/api/palette/TWBPAGE.bmp", "");
    EXPECT_EQ(bitmap.Status, 200);
    EXPECT_EQ(bitmap.ContentType, "image/bmp");
    EXPECT_EQ(bitmap.Body.size(), 14u + 616u);
    // The length is built from 14 bytes because the header holds zero bytes, which a C string
    // literal alone would stop at.
    EXPECT_EQ(bitmap.Body.substr(0, 14), std::string("BM\x76\x02\0\0\0\0\0\0\x76\0\0\0", 14));

    // No page yet: the live view says so.
    EXPECT_EQ(FApi.Handle("GET", "/api/html", "").Status, 404);

    // The surface is painted once per revision.
    EXPECT_EQ(FApi.Handle("GET", "/api/preview.png", "").Body, "PNG of Form1");
    // The same revision fetched again is served without painting again.
    FApi.Handle("GET", "/api/preview.png", "");
    EXPECT_EQ(FPaints, 1);
    DropPagePanelText();
    FApi.Handle("GET", "/api/preview.png", "");
    EXPECT_EQ(FPaints, 2);
    // A title change does not alter the surface, so the cached picture stands; a colour change
    // does, and the next fetch paints once more.
    PostOk("/api/property", {{"name", "WbPage1"}, {"property", "PageTitle"}, {"value", "Same"}});
    FApi.Handle("GET", "/api/preview.png", "");
    EXPECT_EQ(FPaints, 2) << "a title asks for no repaint";
    PostOk("/api/property", {{"name", "WbPage1"}, {"property", "BackGroundColor"}, {"value", "clRed"}});
    EXPECT_EQ(FApi.Handle("GET", "/api/preview.png", "").ContentType, "image/png");
    EXPECT_EQ(FPaints, 3);

    // With no painter there is no preview to serve, and the form says so with preview false.
    TDesignApi blind(FDesigner, nullptr);
    EXPECT_EQ(blind.Handle("GET", "/api/preview.png", "").Status, 404);
    EXPECT_EQ(json::parse(blind.Handle("GET", "/api/form", "").Body)["preview"], false);
}

// Each control has a picture of its own size; the form and unknown names have none.
TEST_F(DesignApiTest, PaintsEachControlAlone) {
    DropPagePanelText();
    // A PNG starts with an 8-byte signature, the IHDR chunk's 4-byte length and 4-byte type, so
    // its big-endian width and height sit at bytes 16 to 19 and 20 to 23.
    const auto sizeOf = [](const std::string& png) {
        const auto at = [&](size_t i) { return static_cast<uint32_t>(static_cast<uint8_t>(png[i])); };
        return std::pair<uint32_t, uint32_t>{at(16) << 24 | at(17) << 16 | at(18) << 8 | at(19),
                                             at(20) << 24 | at(21) << 16 | at(22) << 8 | at(23)};
    };
    const struct {
        const char* name;
        int status;
    } cases[] = {{"WbPage1", 200}, {"WbPanel1", 200}, {"WbText1", 200}, {"Form1", 404},
                 {"Nobody", 404}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const THttpResponse picture =
            FApi.Handle("GET", std::string("/api/picture/") + c.name + ".png", "");
        ASSERT_EQ(picture.Status, c.status) << picture.Body;
        // Refused cases have been checked by status already; the rest checks the picture's header
        // and size.
        if (c.status != 200) continue;
        EXPECT_EQ(picture.ContentType, "image/png");
        ASSERT_GT(picture.Body.size(), 24u);
        EXPECT_EQ(picture.Body.substr(1, 3), "PNG");
        // dynamic_cast on a reference would throw for a component that is not a control; only the
        // controls reach here.
        const auto& control = dynamic_cast<const wb::TControl&>(FindDesigned(FDesigner.Form(), c.name));
        EXPECT_EQ(sizeOf(picture.Body),
                  (std::pair<uint32_t, uint32_t>(control.Width(), control.Height())));
    }
    TDesignApi blind(FDesigner, nullptr);
    EXPECT_EQ(blind.Handle("GET", "/api/picture/WbText1.png", "").Status, 404);
}

// The pixels of a PNG, read back by libpng, as blue-green-red bytes row after row.
std::vector<uint8_t> Pixels(const std::string& png, uint32_t& width) {
    // The simplified libpng API needs a zeroed png_image with its version set before reading.
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    // Any read failure gives an empty vector and leaves width untouched.
    if (png_image_begin_read_from_memory(&image, png.data(), png.size()) == 0) return {};
    // Asking for BGR makes PNG_IMAGE_SIZE three bytes per pixel, and the row stride of 0 lets
    // libpng pack rows with no gap.
    image.format = PNG_FORMAT_BGR;
    std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
    if (png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr) == 0) return {};
    width = image.width;
    return pixels;
}

// A large control is painted a part at a time: each part is that part of the whole picture, the
// containers under it included; a part that is not inside the control is refused.
TEST_F(DesignApiTest, PaintsAPartOfAControl) {
    DropPagePanelText();
    PostOk("/api/property", {{"name", "WbPanel1"}, {"property", "BackGroundColor"}, {"value", "clYellow"}});
    uint32_t wholeWidth = 0;
    const std::vector<uint8_t> whole =
        Pixels(FApi.Handle("GET", "/api/picture/WbPanel1.png", "").Body, wholeWidth);
    // The panel's whole picture is 300 pixels across; the parts below show it is also 300 down.
    ASSERT_EQ(wholeWidth, 300u);
    const struct {
        uint32_t x, y, w, h;
    } parts[] = {{0, 0, 300, 300}, {17, 3, 40, 25}, {250, 280, 50, 20}};
    for (const auto& part : parts) {
        SCOPED_TRACE(std::to_string(part.x) + "," + std::to_string(part.y));
        const THttpResponse answer = FApi.Handle(
            "GET", "/api/picture/WbPanel1.png?x=" + std::to_string(part.x) + "&y=" +
                       std::to_string(part.y) + "&w=" + std::to_string(part.w) +
                       "&h=" + std::to_string(part.h), "");
        ASSERT_EQ(answer.Status, 200) << answer.Body;
        uint32_t width = 0;
        const std::vector<uint8_t> pixels = Pixels(answer.Body, width);
        ASSERT_EQ(width, part.w);
        ASSERT_EQ(pixels.size(), size_t{part.w} * part.h * 3);
        // Row r of the part starts at pixel (y + r) * wholeWidth + x of the whole; for {17, 3},
        // row 0 starts at (3 * 300 + 17) * 3 = 2751 bytes in.
        for (uint32_t row = 0; row < part.h; ++row)
            ASSERT_TRUE(std::equal(pixels.begin() + row * part.w * 3,
                                   pixels.begin() + (row + 1) * part.w * 3,
                                   whole.begin() + ((part.y + row) * wholeWidth + part.x) * 3))
                << "row " << row;
    }
    // 290 + 20 = 310 runs past the right edge, a width of 0 is empty, and 299 + 2 = 301 runs past
    // the bottom, so each is refused with 422.
    for (const char* refused : {"x=290&y=0&w=20&h=10", "x=0&y=0&w=0&h=10", "x=0&y=299&w=10&h=2"}) {
        SCOPED_TRACE(refused);
        EXPECT_EQ(FApi.Handle("GET", std::string("/api/picture/WbPanel1.png?") + refused, "").Status,
                  422);
    }
    // A coordinate that is not a number is a bad request, 400, rather than a refused part.
    EXPECT_EQ(FApi.Handle("GET", "/api/picture/WbPanel1.png?x=a&y=0&w=1&h=1", "").Status, 400);
}

// The designer paints its form as the saved file, loaded afresh, paints.
TEST_F(DesignApiTest, PaintsThePreviewOfTheSavedForm) {
    DropPagePanelText();
    PostOk("/api/property", {{"name", "WbText1"}, {"property", "Text"}, {"value", {"Hello"}}});
    PostOk("/api/property", {{"name", "WbPanel1"}, {"property", "BackGroundColor"}, {"value", "clYellow"}});
    PostOk("/api/save", json::object());
    // Paints the designer's form directly, without the fixture's counting painter.
    const std::string png = PaintPreviewPng(FDesigner.Form());
    ASSERT_GT(png.size(), 24u);
    // The 8-byte PNG signature, then the IHDR width and height at bytes 16 to 23.
    EXPECT_EQ(png.substr(0, 8), "\x89PNG\r\n\x1a\n");
    EXPECT_EQ(png.substr(16, 8), std::string("\0\0\x02\x80\0\0\x01\xe0", 8)) << "640 x 480";
    // Loading the saved file afresh and painting it must give the very same bytes as painting the
    // designer's form.
    const wb::TFormFile saved = wb::TFormFile::Load(FPath, {.IgnoreEvents = true});
    EXPECT_EQ(PaintPreviewPng(saved.Form()), png);

    // A form file may hold what the designer refuses to make.
    FDesigner.Form().SetWidth(0);
    // The preview refuses a form 0 pixels across with a wb::Exception naming the size and the
    // allowed range, and the test fails if painting goes through.
    try {
        PaintPreviewPng(FDesigner.Form());
        ADD_FAILURE() << "painted";
    } catch (const wb::Exception& e) {
        EXPECT_EQ(e.Message(),
                  "the form is 0 x 480 pixels: a preview is from 1 to 8192 pixels across and down");
    }
}

}  // namespace
}  // namespace wbforms_designer
