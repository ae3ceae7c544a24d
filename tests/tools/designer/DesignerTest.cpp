/*
 * Checks the form designer's editing model against a form file of the test's own under the
 * temporary directory. Each change goes through the designer: a page, panel and text are created,
 * then properties are set, and components are moved, pasted, deleted, undone or redone. The
 * results are checked through Text(), Revision(), Modified() and a fresh WriteForm of the live
 * form. A refused change must leave all of these as they were. Saving refuses to replace a file
 * that someone else changed or that the designer cannot load. OrderFormTest copies the example
 * order form into the test's path, so the example itself is never written.
 */
#include "designer/Designer.h"

#include "designer/ObjectText.h"
#include "designer/Palette.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>

#include "wbforms/content/WbFont.h"
#include "wbforms/content/WbText.h"
#include "wbforms/core/WbPage.h"
#include "wbforms/formfile/FormFile.h"
#include "wbforms/formfile/FormWriter.h"
#include "wbforms/formfile/Published.h"
#include "wbforms/host/Exception.h"

namespace wbforms_designer {
namespace {

using wb::Exception;

// Reads in binary mode so the bytes compare exactly with the designer's Text(), with no newline
// translation.
std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The process id keeps concurrent runs of the test binary from sharing files; the name keeps tests
// of one run apart.
std::string TempPath(const std::string& name) {
    return ::testing::TempDir() + "wbforms_designer_" + std::to_string(getpid()) + "_" + name;
}

// A new form with a page, a panel on the page and a text on the panel, as a designer user
// drops them.
class DesignerTest : public ::testing::Test {
protected:
    // RegisterPackage comes before any designer is built. Any file left under this test's name is
    // removed, so each test starts with no file; the designer then opens a new Form1.
    void SetUp() override {
        RegisterPackage();
        FPath = TempPath(::testing::UnitTest::GetInstance()->current_test_info()->name() +
                         std::string(".dfm"));
        std::remove(FPath.c_str());
    }
    void TearDown() override { std::remove(FPath.c_str()); }

    // Replaces any earlier designer and makes three undo steps. The page lies at 8, 8 on the form,
    // the panel at 20, 30 on the page, and the text at 10, 10 on the panel. Later tests use these
    // offsets and the names WbPage1, WbPanel1 and WbText1.
    TDesigner& Dropped() {
        FDesigner = std::make_unique<TDesigner>(FPath);
        EXPECT_EQ(FDesigner->Create("TWbPage", "Form1", 8, 8).Component, "WbPage1");
        EXPECT_EQ(FDesigner->Create("TWbPanel", "WbPage1", 20, 30).Component, "WbPanel1");
        EXPECT_EQ(FDesigner->Create("TWbText", "WbPanel1", 10, 10).Component, "WbText1");
        return *FDesigner;
    }

    // A dynamic_cast to a reference throws std::bad_cast when the component is of another class,
    // so a wrong type fails the test instead of passing silently.
    template <class T>
    T& Find(const std::string& name) {
        return dynamic_cast<T&>(FindDesigned(FDesigner->Form(), name));
    }

    // Each test's own file, named after the test, so tests do not read each other's saves.
    std::string FPath;
    // Held by pointer so Dropped and OrderFormTest::Order can replace the designer mid-test.
    std::unique_ptr<TDesigner> FDesigner;
};

// With no file, the designer starts a 640 by 480 Form1 in design state that is neither saved nor
// modified.
TEST_F(DesignerTest, OpensANewFormWhenThereIsNoFile) {
    TDesigner designer(FPath);
    EXPECT_EQ(designer.Form().Name(), "Form1");
    EXPECT_EQ(designer.Form().Width(), 640);
    EXPECT_EQ(designer.Form().Height(), 480);
    EXPECT_FALSE(designer.Exists());
    EXPECT_FALSE(designer.Modified());
    EXPECT_FALSE(designer.CanUndo());
    EXPECT_EQ(designer.FirstPage(), nullptr);
    EXPECT_TRUE(designer.Form().ComponentState().Contains(wb::csDesigning));

    // One property change is enough to make the form modified and give Save something to write.
    designer.SetProperty("Form1", "Width", int64_t{800});
    EXPECT_TRUE(designer.Modified());
    // Save writes exactly Text(), clears Modified, and a designer opened on the file reads back
    // the same text.
    designer.Save();
    EXPECT_EQ(Slurp(FPath), designer.Text());
    EXPECT_TRUE(designer.Exists());
    EXPECT_FALSE(designer.Modified());
    EXPECT_EQ(TDesigner(FPath).Text(), designer.Text());
}

// Revision is taken before the refused drop so it can be shown not to advance.
TEST_F(DesignerTest, DropsMovesAndSetsAsTheDesignerUserDoes) {
    TDesigner& designer = Dropped();
    const std::string before = designer.Text();
    const int64_t revision = designer.Revision();

    // An image map on the panel is refused with the placement check's message; nothing changes.
    try {
        // The image map is refused by the placement check before anything is named or added, so no
        // WbImageMap1 appears.
        designer.Create("TWbImageMap", "WbPanel1", 5, 5);
        ADD_FAILURE() << "placed";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "Imagemaps can only be put on images");
    }
    EXPECT_EQ(designer.Text(), before);
    EXPECT_EQ(designer.Revision(), revision);
    EXPECT_EQ(designer.Form().FindComponent("WbImageMap1"), nullptr);

    // Moved to the panel's left edge: the clamp keeps it one pixel in.
    const TChange moved = designer.SetBounds("WbText1", 0, 10, 300, 300);
    EXPECT_TRUE(moved.SurfaceChanged);
    EXPECT_EQ(Find<wb::TWbText>("WbText1").Left(), 1);

    // HTML sizes go from 1 to 6.
    const TChange sized = designer.SetProperty("WbText1", "Font.Size", int64_t{9});
    EXPECT_EQ(Find<wb::TWbText>("WbText1").GetFont()->GetFontSize(), 6);
    // Only the text repaints for a font change: nothing else on the surface depends on it.
    EXPECT_EQ(sized.Repainted, std::vector<std::string>{"WbText1"});

    designer.Save();
    // Loading the saved file and writing it again gives the designer's text, so the file
    // round-trips through both the loader and the writer. IgnoreEvents lets the load succeed
    // without handlers for the form's events.
    const wb::TFormFile saved = wb::TFormFile::Load(FPath, {.IgnoreEvents = true});
    EXPECT_EQ(saved.Write(), designer.Text());
    EXPECT_EQ(saved.Find<wb::TWbText>("WbText1").Left(), 1);
    EXPECT_EQ(saved.Find<wb::TWbText>("WbText1").GetFont()->GetFontSize(), 6);
    // The page's HTML output from the file matches the live page's output, so the clamped left and
    // the capped size are saved, not just shown.
    EXPECT_EQ(saved.FindFirst<wb::TWbPage>()->put(), designer.FirstPage()->put());
    EXPECT_FALSE(designer.Modified());
}

TEST_F(DesignerTest, EveryComponentIsDesigned) {
    TDesigner& designer = Dropped();
    // A non-visual component dropped on the form makes the fourth component: the page, panel, text
    // and CGI are all counted by the form.
    designer.Create("TWbCGI", "Form1", 600, 400);
    const wb::TForm& form = designer.Form();
    ASSERT_EQ(form.ComponentCount(), 4);
    for (int32_t i = 0; i < form.ComponentCount(); ++i) {
        SCOPED_TRACE(form.Components(i)->Name());
        // Every component, nested or not, is in design state and none is left in loading state
        // after creation.
        EXPECT_TRUE(form.Components(i)->ComponentState().Contains(wb::csDesigning));
        EXPECT_FALSE(form.Components(i)->ComponentState().Contains(wb::csLoading));
    }
}

// Every refusal names the fault, and the form stays exactly as it was.
TEST_F(DesignerTest, ARefusedChangeLeavesTheForm) {
    // An image is added to the page so the image-only placement rules can be tried against it.
    TDesigner& designer = Dropped();
    designer.Create("TWbImage", "WbPage1", 200, 20);
    struct Case {
        const char* name;
        std::function<void()> change;
        std::string message;
    };
    // Each case is refused with the exact message. For the out-of-range integer, 1 << 40 =
    // 1099511627776, which lies beyond the 32-bit range given in the message. A name clash is
    // found whatever the case of the letters: 'wbpanel1' clashes with WbPanel1.
    const Case cases[] = {
        {"a class not on the palette", [&] { designer.Create("TForm", "Form1", 1, 1); },
         "'TForm' is not on the palette"},
        {"an unknown class", [&] { designer.Create("TWbFoo", "Form1", 1, 1); },
         "'TWbFoo' is not on the palette"},
        {"an unknown container", [&] { designer.Create("TWbText", "Nowhere", 1, 1); },
         "no component named 'Nowhere'"},
        {"a non-container", [&] { designer.Create("TWbText", "WbText1", 1, 1); },
         "Cannot place component in a non-container"},
        {"a text on an image", [&] { designer.Create("TWbText", "WbImage1", 1, 1); },
         "Only imagemaps can be put on images"},
        {"an image map on the page", [&] { designer.Create("TWbImageMap", "WbPage1", 1, 1); },
         "Imagemaps can only be put on images"},
        {"moving an unknown component", [&] { designer.SetBounds("Nobody", 1, 1, 1, 1); },
         "no component named 'Nobody'"},
        {"an unknown property",
         [&] { designer.SetProperty("WbText1", "Colour", std::string("clRed")); },
         "WbText1: unknown property 'Colour'"},
        {"an unknown nested property",
         [&] { designer.SetProperty("WbText1", "Font.Weight", int64_t{3}); },
         "WbText1: unknown property 'Font.Weight'"},
        {"an object as a value",
         [&] { designer.SetProperty("WbText1", "Font", std::string("Arial")); },
         "WbText1: Font is an object: set its properties as Font.PROPERTY"},
        {"an integer out of range",
         [&] { designer.SetProperty("WbText1", "Left", int64_t{1} << 40); },
         "WbText1: Left: value 1099511627776 out of range (-2147483648 to 2147483647)"},
        {"text for an integer",
         [&] { designer.SetProperty("WbText1", "Width", std::string("wide")); },
         "WbText1: Width: expected an integer"},
        {"a number for a Boolean", [&] { designer.SetProperty("WbText1", "Font.Bold", int64_t{1}); },
         "WbText1: Font.Bold: expected True or False"},
        {"an unknown enumeration value",
         [&] { designer.SetProperty("WbText1", "Align", std::string("taJustify")); },
         "WbText1: Align: expected one of taCenter, taLeft, taRight, taNone"},
        {"an enumeration index out of range",
         [&] { designer.SetProperty("WbText1", "Align", int64_t{4}); },
         "WbText1: Align: no value number 4"},
        {"an unknown colour",
         [&] { designer.SetProperty("WbText1", "BackGroundColor", std::string("clPink")); },
         "WbText1: BackGroundColor: unknown colour 'clPink'"},
        {"a colour that is no number",
         [&] { designer.SetProperty("WbText1", "BackGroundColor", std::string("--5")); },
         "WbText1: BackGroundColor: unknown colour '--5'"},
        {"a colour beyond 32 bits",
         [&] { designer.SetProperty("WbText1", "BackGroundColor", std::string("4294967296")); },
         "WbText1: BackGroundColor: unknown colour '4294967296'"},
        {"a handler name that is no identifier",
         [&] { designer.SetProperty("WbText1", "OnBeforePut", std::string("do it")); },
         "WbText1: OnBeforePut: expected the name of an event handler"},
        {"lines for a string",
         [&] { designer.SetProperty("WbPage1", "PageTitle", std::vector<std::string>{"a"}); },
         "WbPage1: PageTitle: expected a string"},
        {"a taken name",
         [&] { designer.SetProperty("WbText1", "Name", std::string("wbpanel1")); },
         "A component named wbpanel1 already exists"},
        {"the form's name",
         [&] { designer.SetProperty("WbText1", "Name", std::string("Form1")); },
         "A component named Form1 already exists"},
        {"a bad name", [&] { designer.SetProperty("WbText1", "Name", std::string("1st")); },
         "'1st' is not a valid component name"},
        {"deleting the form", [&] { designer.Delete("Form1"); },
         "the form itself cannot be deleted"},
    };
    // Text and revision are captured before each case, because a case that wrongly succeeded would
    // shift the baseline for the next one.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string text = designer.Text();
        const int64_t revision = designer.Revision();
        try {
            c.change();
            ADD_FAILURE() << "changed";
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), c.message);
        }
        // Both the designer's text and a fresh WriteForm of the live form are compared. This shows
        // that neither the cached text nor the component objects kept part of a refused change.
        EXPECT_EQ(designer.Text(), text);
        EXPECT_EQ(designer.Revision(), revision);
        EXPECT_EQ(wb::WriteForm(designer.Form()), text);
    }
}

TEST_F(DesignerTest, SetsEveryKindOfProperty) {
    TDesigner& designer = Dropped();
    // An empty Charset is accepted as a value.
    designer.SetProperty("WbPage1", "Charset", std::string());
    // The enumeration name is matched regardless of case and written back as taCenter.
    designer.SetProperty("WbText1", "Align", std::string("tacenter"));
    designer.SetProperty("WbText1", "Font.Bold", true);
    // A #RRGGBB colour is stored with red in the low byte. #FF8000 becomes 0x0080FF, which is
    // 33023, and is written as that number because no colour name matches it.
    designer.SetProperty("WbText1", "Font.Color", std::string("#FF8000"));
    designer.SetProperty("WbText1", "Text.Strings", std::vector<std::string>{"Hello", "It\xB4s me"});
    designer.SetProperty("WbText1", "HTMLBefore", std::vector<std::string>{"<CENTER>"});
    designer.SetProperty("WbText1", "OnBeforePut", std::string("TextBeforePut"));
    // $00FF00 is written as clLime and LinkColor 0x0000FF as clRed: a value that matches a named
    // colour is written by its name.
    designer.SetProperty("WbPanel1", "BackGroundColor", std::string("$00FF00"));
    designer.SetProperty("WbPage1", "PageTitle", std::string("Order"));
    designer.SetProperty("WbPage1", "LinkColor", int64_t{0x0000FF});
    // A number given as a string is taken as a colour too; this one is written as clBtnFace.
    designer.SetProperty("WbPage1", "VLinkColor", std::string("-2147483633"));
    designer.SetProperty("WbPage1", "DefaultTextColor", std::string("12345"));
    designer.SetProperty("Form1", "Width", int64_t{800});
    const std::string text = designer.Text();
    // Each object is indented two spaces deeper than its parent: form properties by 2, page by 4,
    // panel by 6 and text by 8. The byte 0xB4 in the text goes out as #180, its decimal value,
    // outside the quotes.
    for (const char* line : {
             "  Width = 800\n",
             "    PageTitle = 'Order'\n",
             "    LinkColor = clRed\n",
             "    VLinkColor = clBtnFace\n",
             "    DefaultTextColor = 12345\n",
             "      BackGroundColor = clLime\n",
             "        OnBeforePut = TextBeforePut\n",
             "        Align = taCenter\n",
             "        Font.Color = 33023\n",
             "        Font.Bold = True\n",
             "        HTMLBefore.Strings = (\n          '<CENTER>')\n",
             "        Text.Strings = (\n          'Hello'\n          'It'#180's me')\n",
         }) {
        SCOPED_TRACE(line);
        EXPECT_NE(text.find(line), std::string::npos) << text;
    }
    // An event is cleared by an empty name.
    designer.SetProperty("WbText1", "OnBeforePut", std::string());
    // With the handler name cleared, the OnBeforePut line is left out entirely.
    EXPECT_EQ(designer.Text().find("OnBeforePut"), std::string::npos);
}

// The surface repaints what asked to be repainted, and whatever was moved, added or removed.
TEST_F(DesignerTest, ReportsRepaintsAndSurfaceChanges) {
    TDesigner& designer = Dropped();
    int64_t revision = designer.Revision();

    // A page title changes neither the surface nor the revision: Revision counts only changes the
    // surface shows.
    const TChange title = designer.SetProperty("WbPage1", "PageTitle", std::string("No repaint"));
    EXPECT_TRUE(title.Repainted.empty());
    EXPECT_FALSE(title.SurfaceChanged);
    EXPECT_EQ(designer.Revision(), revision);

    // The panel's colour shows behind its text as well, so both are repainted and the revision
    // advances by one.
    const TChange colour = designer.SetProperty("WbPanel1", "BackGroundColor", std::string("clRed"));
    EXPECT_EQ(colour.Repainted, (std::vector<std::string>{"WbPanel1", "WbText1"}));
    EXPECT_TRUE(colour.SurfaceChanged);
    EXPECT_EQ(designer.Revision(), ++revision);

    // A rename reports the component under its new name, and the surface changes since names are
    // shown there.
    const TChange renamed = designer.SetProperty("WbText1", "Name", std::string("Greeting"));
    EXPECT_EQ(renamed.Component, "Greeting");
    EXPECT_TRUE(renamed.SurfaceChanged);
    EXPECT_EQ(designer.Revision(), ++revision);

    EXPECT_TRUE(designer.Delete("Greeting").SurfaceChanged);
    EXPECT_EQ(designer.Revision(), ++revision);
}

TEST_F(DesignerTest, UndoStepsBackThroughTheChanges) {
    TDesigner& designer = Dropped();
    // The text before each step. The no-op move and the delete add no entry, so the undo loop
    // below matches three undos to three texts.
    std::vector<std::string> texts{designer.Text()};
    designer.SetBounds("WbText1", 40, 50, 120, 60);
    texts.push_back(designer.Text());
    designer.SetProperty("WbText1", "Font.Size", int64_t{4});
    texts.push_back(designer.Text());
    // A change that alters nothing is not a step to undo: the text already lies at 40.
    designer.SetBounds("WbText1", 40, 50, 120, 60);
    // Deleting the panel takes the text inside it as well.
    designer.Delete("WbPanel1");
    EXPECT_EQ(designer.Form().FindComponent("WbText1"), nullptr) << "deleted with its panel";

    // Walking back: undoing the delete gives the text after the font change. Then the font change
    // and the move are undone. Each undo changes the surface and leaves Text and WriteForm in
    // agreement.
    for (auto text = texts.rbegin(); text != texts.rend(); ++text) {
        ASSERT_TRUE(designer.CanUndo());
        EXPECT_TRUE(designer.Undo().SurfaceChanged);
        EXPECT_EQ(designer.Text(), *text);
        EXPECT_EQ(wb::WriteForm(designer.Form()), *text);
    }
    // Back to the form as dropped, three drops ago.
    designer.Undo();
    designer.Undo();
    designer.Undo();
    EXPECT_FALSE(designer.CanUndo());
    EXPECT_EQ(designer.Form().ComponentCount(), 0);
    try {
        // Undo with an empty history throws instead of doing nothing.
        designer.Undo();
        ADD_FAILURE() << "undone";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "there is nothing to undo");
    }
}

// The designer's own tools change the form through the same door as the user: a change by
// code is a step of undo, a refused one leaves the form, and one that joins the last step is
// taken back with it (or leaves no step when it leads back to where that one began).
TEST_F(DesignerTest, ChangesByCodeAreStepsAndJoinTheLastWhenAsked) {
    TDesigner& designer = Dropped();
    const std::string dropped = designer.Text();
    // Version is taken so a change by code can be shown to advance it.
    const int64_t version = designer.Version();
    // Builds a change that widens WbText1 and returns its name; Change reports that name in
    // Touched.
    const auto widen = [](int32_t width) {
        return [width](wb::TForm& form) {
            auto& text = dynamic_cast<wb::TControl&>(FindDesigned(form, "WbText1"));
            text.SetBounds(text.Left(), text.Top(), width, text.Height());
            return text.Name();
        };
    };
    EXPECT_EQ(designer.Change(widen(150)).Touched, std::vector<std::string>{"WbText1"});
    EXPECT_GT(designer.Version(), version);
    const std::string wide = designer.Text();
    // A change that throws is taken back, and the form's text stays as it was.
    EXPECT_THROW(designer.Change([](wb::TForm&) -> std::string { throw Exception("no"); }),
                 Exception);
    EXPECT_EQ(designer.Text(), wide);

    // Both "Widen" changes join the step before, the widen to 150, so one undo takes all three
    // widths back to the dropped form.
    designer.Change(widen(170), "Widen", true);
    designer.Change(widen(190), "Widen", true);
    designer.Undo();
    EXPECT_EQ(designer.Text(), dropped) << "the joined changes are one step";
    // Redo brings back the joined step as a whole: the last width, 190.
    designer.Redo();
    EXPECT_EQ(Find<wb::TControl>("WbText1").Width(), 190);

    // Undo goes back to the dropped width. The widen by 50 is then a new step, and the joined
    // change that restores the width ends where that step began, so no step is left. The next undo
    // therefore removes WbText1's drop.
    designer.Undo();
    const int32_t width = Find<wb::TControl>("WbText1").Width();
    designer.Change(widen(width + 50));
    designer.Change(widen(width), "Widen", true);
    EXPECT_EQ(designer.Text(), dropped);
    designer.Undo();
    EXPECT_EQ(designer.Form().FindComponent("WbText1"), nullptr) << "the step before is the drop";
}

TEST_F(DesignerTest, NamesNewComponentsAfterTheirClass) {
    TDesigner& designer = Dropped();
    // A second text on the panel takes the next number after its class name.
    EXPECT_EQ(designer.Create("TWbText", "WbPanel1", 100, 10).Component, "WbText2");
    designer.SetProperty("WbText1", "Name", std::string("Greeting"));
    // Once WbText1 was renamed, its name is free and is the lowest free number, so the new text
    // takes it again.
    EXPECT_EQ(designer.Create("TWbText", "WbPanel1", 100, 100).Component, "WbText1");
    // A non-visual component lands on the form at the spot where it was dropped: the panel
    // lies at 20, 30 on the page, the page at 8, 8 on the form.
    EXPECT_EQ(designer.Create("TWbCGI", "WbPanel1", 300, 200).Component, "WbCGI1");
    // The CGI's design spot is the drop point plus every container's offset: 300 + 20 + 8 = 328
    // and 200 + 30 + 8 = 238.
    EXPECT_EQ(FindDesigned(designer.Form(), "WbCGI1").DesignLeft(), 328);
    EXPECT_EQ(FindDesigned(designer.Form(), "WbCGI1").DesignTop(), 238);
    // For a non-visual component, SetBounds sets its design spot directly to 10, 20; the zero
    // width and height are passed but take no part.
    designer.SetBounds("WbCGI1", 10, 20, 0, 0);
    EXPECT_EQ(FindDesigned(designer.Form(), "WbCGI1").DesignLeft(), 10);
    EXPECT_EQ(FindDesigned(designer.Form(), "WbCGI1").DesignTop(), 20);
}

TEST_F(DesignerTest, OpensAFileAndNeverWritesOverOneItCannotLoad) {
    // The object's class is TForm1, not TForm, and its name is F; the designer keeps the name from
    // the file.
    const std::string file = "object F: TForm1\n  Width = 300\n  object P: TWbPage\n  end\nend\n";
    std::ofstream(FPath, std::ios::binary) << file;
    TDesigner designer(FPath);
    EXPECT_EQ(designer.Form().Name(), "F");
    EXPECT_TRUE(designer.Exists());
    EXPECT_FALSE(designer.Modified()) << "opened, not changed";
    // Saving a form that was opened and not changed writes text that the loader reads back
    // unchanged.
    designer.Save();
    EXPECT_EQ(wb::TFormFile::Load(FPath, {.IgnoreEvents = true}).Write(), designer.Text());

    // The second line names a class that is not registered.
    const std::string broken = "object F: TForm\n  object P: TWbFoo\n  end\nend\n";
    std::ofstream(FPath, std::ios::binary) << broken;
    try {
        TDesigner again(FPath);
        ADD_FAILURE() << "opened";
    } catch (const wb::EFormFileError& e) {
        EXPECT_EQ(e.Message(), FPath + ":2:3: unknown class 'TWbFoo'");
    }
    // The designer that could not load the file left it byte for byte as it was.
    EXPECT_EQ(Slurp(FPath), broken);
}

TEST_F(DesignerTest, AFailedSaveKeepsTheWork) {
    const std::string directory = TempPath("going-away");
    // The form's directory exists when the designer opens, so opening succeeds.
    ASSERT_EQ(mkdir(directory.c_str(), 0700), 0);
    TDesigner designer(directory + "/form.dfm");
    designer.Create("TWbPage", "Form1", 0, 0);
    // Removing the directory after opening makes the save fail at write time.
    ASSERT_EQ(rmdir(directory.c_str()), 0);
    try {
        designer.Save();
        ADD_FAILURE() << "saved";
    } catch (const wb::EInOutError& e) {
        EXPECT_NE(e.Message().find("going-away/form.dfm: cannot"), std::string::npos);
    }
    // After the failed save the form is still modified and still holds the page, so nothing was
    // lost.
    EXPECT_TRUE(designer.Modified());
    EXPECT_NE(designer.FirstPage(), nullptr);
}

// Work that could not be saved is not begun: the same messages as the other commands give.
TEST_F(DesignerTest, RefusesFormsItCouldNotSave) {
    const std::string directory = TempPath("a-directory");
    // The mkdir result is not checked: a directory left over from an earlier run serves just as
    // well.
    mkdir(directory.c_str(), 0700);
    const struct {
        const char* name;
        std::string file;
        std::string message;
    } cases[] = {
        {"a directory", directory, directory + ": cannot read: Is a directory"},
        {"a directory that is not there", TempPath("nowhere/form.dfm"),
         TempPath("nowhere/form.dfm") + ": cannot save in " + TempPath("nowhere") +
             ": No such file or directory"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            // The constructor refuses the path up front. A directory cannot be read, and a file in
            // a missing directory could never be saved.
            TDesigner designer(c.file);
            ADD_FAILURE() << "opened";
        } catch (const wb::EInOutError& e) {
            EXPECT_EQ(e.Message(), c.message);
        }
    }
    rmdir(directory.c_str());
}

TEST_F(DesignerTest, AsksBeforeSavingOverAFileChangedOnDisk) {
    TDesigner& designer = Dropped();
    // After this save, the file on disk is what the designer wrote, and the designer has that to
    // compare against.
    designer.Save();
    designer.SetBounds("WbText1", 30, 30, 100, 20);
    // The file is rewritten with an extra newline, so it no longer matches what the designer last
    // wrote or read.
    const std::string theirs = Slurp(FPath) + "\n";
    std::ofstream(FPath, std::ios::binary) << theirs;
    // A plain save finds the file changed on disk, throws EChangedOnDisk and leaves the other
    // writer's bytes in place.
    EXPECT_THROW(designer.Save(), EChangedOnDisk);
    EXPECT_EQ(Slurp(FPath), theirs);
    // Save(true) writes over the change, and the file then matches the designer's text again.
    designer.Save(true);
    EXPECT_EQ(Slurp(FPath), designer.Text());
    designer.SetBounds("WbText1", 31, 30, 100, 20);
    // After the forced save the disk holds the designer's own text, so a plain save goes ahead.
    EXPECT_NO_THROW(designer.Save()) << "the file is as the designer wrote it";

    // A file that appears where there was none is someone's too.
    const std::string fresh = TempPath("appears.dfm");
    std::remove(fresh.c_str());
    TDesigner other(fresh);
    // The file did not exist when the designer opened it, so any file that appears before saving
    // counts as a change on disk.
    std::ofstream(fresh, std::ios::binary) << "object Form1: TForm\nend\n";
    EXPECT_THROW(other.Save(), EChangedOnDisk);
    std::remove(fresh.c_str());
}

// Every rescue file is offered, newest first; one recovered and then saved goes, one discarded
// goes at once, and a designer's own rescue file never takes the name of one still offered.
TEST_F(DesignerTest, OffersEveryRescueFileAndRemovesWhatWasRecoveredAndSaved) {
    // Two rescue files of the same form, with plain and numbered suffixes.
    const std::string older = FPath + ".unsaved";
    const std::string newer = FPath + ".unsaved-2";
    std::ofstream(older, std::ios::binary) << "object Form1: TForm\n  Width = 300\nend\n";
    std::ofstream(newer, std::ios::binary) << "object Form1: TForm\n  Width = 400\nend\n";
    // Both the access and modification times of the older file are set to 1000000000 seconds. This
    // makes it older than the newer file just written and gives a known Time to check.
    const timespec times[2] = {{1000000000, 0}, {1000000000, 0}};
    utimensat(AT_FDCWD, older.c_str(), times, 0);
    {
        TDesigner designer(FPath);
        ASSERT_EQ(designer.Recoveries().size(), 2u);
        EXPECT_EQ(designer.Recoveries()[0].File, newer) << "newest first";
        EXPECT_EQ(designer.Recoveries()[1].File, older);
        EXPECT_EQ(designer.Recoveries()[1].Time, 1000000000);
        // Both offered names stay reserved, so this designer's own rescue file takes the next
        // suffix, -3.
        EXPECT_EQ(designer.RescueFile(), FPath + ".unsaved-3") << "offered ones are kept";
        // Recovering loads the rescue file's form as an undoable change. The form is modified, and
        // Undo goes back to the new form's 640 width.
        designer.Recover(newer);
        EXPECT_EQ(designer.Form().Width(), 400);
        EXPECT_TRUE(designer.Modified());
        // The recovered file's contents are now in the form, so the designer keeps its rescue copy
        // under that name.
        EXPECT_EQ(designer.RescueFile(), newer) << "what it held is in the form";
        designer.Undo();
        EXPECT_EQ(designer.Form().Width(), 640);
        designer.Redo();
        // After the recovered work is saved, its rescue file is removed; the file that was never
        // recovered or discarded remains.
        designer.Save();
        EXPECT_FALSE(std::ifstream(newer).good()) << "recovered and saved";
        EXPECT_TRUE(std::ifstream(older).good()) << "neither recovered nor discarded";
    }
    {
        // A second designer offers only the file still left.
        TDesigner designer(FPath);
        ASSERT_EQ(designer.Recoveries().size(), 1u);
        // Discarding deletes the file at once and withdraws the offer, so recovering it afterwards
        // throws.
        designer.DiscardRecovery(older);
        EXPECT_TRUE(designer.Recoveries().empty());
        EXPECT_THROW(designer.Recover(older), Exception);
    }
    EXPECT_FALSE(std::ifstream(older).good());
}

// Every change is one step, kept as the piece of text it replaced; the answer names what the
// change touched and nothing else.
TEST_F(DesignerTest, StepsBackAndForthThroughChangesOfSeveralComponents) {
    TDesigner& designer = Dropped();
    // A second text on the panel at 60, 10, so that changes can be made to two components at once.
    designer.Create("TWbText", "WbPanel1", 60, 10);
    const std::string start = designer.Text();
    // One Nudge moves both texts and makes one undo step; nothing is removed.
    const TChange nudged = designer.Nudge({"WbText1", "WbText2"}, 3, -1, 0, 0);
    EXPECT_EQ(nudged.Touched, (std::vector<std::string>{"WbText1", "WbText2"}));
    EXPECT_TRUE(nudged.Removed.empty());
    // Several bounds set in one call also make one step, and Touched lists both texts in the order
    // given.
    const TChange aligned = designer.SetBounds(
        std::vector<TBounds>{{"WbText1", 40, 5, 50, 20}, {"WbText2", 40, 30, 50, 20}});
    EXPECT_EQ(aligned.Touched, (std::vector<std::string>{"WbText1", "WbText2"}));
    const std::string moved = designer.Text();
    // Deleting the panel with one of its texts also removes the unnamed WbText2 inside it. Removed
    // lists the panel first and then the texts it held.
    const TChange deleted = designer.Delete(std::vector<std::string>{"WbText1", "WbPanel1"});
    EXPECT_EQ(deleted.Removed, (std::vector<std::string>{"WbPanel1", "WbText1", "WbText2"}));

    // The delete is undone to the aligned text; two more undos take back the alignment and the
    // nudge.
    designer.Undo();
    EXPECT_EQ(designer.Text(), moved);
    designer.Undo();
    designer.Undo();
    EXPECT_EQ(designer.Text(), start);
    EXPECT_TRUE(designer.CanRedo());
    // Redo replays the nudge and the alignment, reaching the aligned text again.
    designer.Redo();
    designer.Redo();
    EXPECT_EQ(designer.Text(), moved);
    // Any new change clears the redo history.
    designer.SetBounds("WbText1", 1, 1, 50, 20);
    EXPECT_FALSE(designer.CanRedo()) << "a new change forgets what could be made again";
}

TEST_F(DesignerTest, PastesCopiesWithTheirChildrenUnderNewNames) {
    TDesigner& designer = Dropped();
    // A copy is object text in the form file's format, with the panel's own position at the start.
    const std::string copied = designer.Copy({"WbPanel1"});
    EXPECT_TRUE(copied.starts_with("object WbPanel1: TWbPanel\n  Left = 20\n")) << copied;
    // The pasted panel's own position is shifted by the drop point: 20 + 8 = 28 and 30 + 16 = 46.
    // The panel and its child are renamed to free names, and Created lists only the top-level
    // object.
    const TChange pasted = designer.Paste(copied, "WbPage1", 8, 16);
    EXPECT_EQ(pasted.Created, (std::vector<std::string>{"WbPanel2"}));
    auto* text = dynamic_cast<wb::TControl*>(designer.Form().FindComponent("WbText2"));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->Parent()->Name(), "WbPanel2");
    // The child's position is relative to its new panel, so it keeps its Left of 10.
    EXPECT_EQ(text->Left(), 10) << "children keep their place in their container";
    const auto* panel = dynamic_cast<wb::TControl*>(designer.Form().FindComponent("WbPanel2"));
    EXPECT_EQ(panel->Left(), 28);
    EXPECT_EQ(panel->Top(), 46);

    // Taken before the refused pastes. Only the image and image map created in the last case are
    // successful steps; the two undos below take exactly those back.
    const std::string before = designer.Text();
    const struct {
        const char* name;
        std::function<void()> change;
        std::string message;
    } refused[] = {
        {"a text into a text", [&] { designer.Paste(designer.Copy({"WbText1"}), "WbText1", 0, 0); },
         "Cannot paste WbText3 into WbText1: Cannot place component in a non-container"},
        {"an image map onto a panel",
         [&] {
             // Object text written by hand is pasted like a copy, and the image map is refused by
             // the panel.
             designer.Paste("object M: TWbImageMap\n  Left = 1\n  Top = 1\nend\n", "WbPanel1", 0,
                            0);
         },
         "Imagemaps can only be put on images"},
        {"nothing", [&] { designer.Paste("", "WbPanel1", 0, 0); }, "there is nothing to paste"},
        {"a panel into itself", [&] { designer.Reparent("WbPanel1", "WbPanel1", 0, 0); },
         "WbPanel1 cannot be put inside itself"},
        {"an image map moved onto the page",
         [&] {
             // These two creates succeed and each makes a step before the reparent onto the page
             // is refused.
             designer.Create("TWbImage", "WbPage1", 300, 10);
             designer.Create("TWbImageMap", "WbImage1", 1, 1);
             designer.Reparent("WbImageMap1", "WbPage1", 5, 5);
         },
         "Imagemaps can only be put on images"},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.name);
        try {
            c.change();
            ADD_FAILURE() << "done";
        } catch (const Exception& e) {
            EXPECT_NE(e.Message().find(c.message), std::string::npos) << e.Message();
        }
    }
    designer.Undo();
    designer.Undo();
    EXPECT_EQ(designer.Text(), before);
}

TEST_F(DesignerTest, MovesComponentsIntoOtherContainersAndAmongTheirSiblings) {
    TDesigner& designer = Dropped();
    // A text on the page that is then moved into the panel, with its position given in the panel.
    designer.Create("TWbText", "WbPage1", 200, 10);
    designer.Reparent("WbText2", "WbPanel1", 40, 5);
    const auto& panel = dynamic_cast<wb::TWinControl&>(FindDesigned(designer.Form(), "WbPanel1"));
    auto names = [&] {
        std::vector<std::string> list;
        for (const wb::TControl* child : dynamic_cast<wb::TWinControl&>(
                                             FindDesigned(designer.Form(), "WbPanel1"))
                                             .ControlList())
            list.push_back(child->Name());
        return list;
    };
    // The panel now holds the two texts, and the moved text kept its name.
    EXPECT_EQ(panel.ControlList().size(), 2u);
    EXPECT_EQ(FindDesigned(designer.Form(), "WbText2").Name(), "WbText2");
    designer.Create("TWbText", "WbPanel1", 5, 30);
    // The control list runs from back to front. Front moves a text to the end, Back moves it to
    // the start, and Forward and Backward swap it with the neighbour on that side. The cases chain
    // from {WbText1, WbText2, WbText3}, and the last one asks for a text that is already at the
    // back to be moved there, which leaves the order as it was.
    const struct {
        TOrder where;
        const char* name;
        std::vector<std::string> order;
    } cases[] = {
        {TOrder::Front, "WbText1", {"WbText2", "WbText3", "WbText1"}},
        {TOrder::Back, "WbText3", {"WbText3", "WbText2", "WbText1"}},
        {TOrder::Forward, "WbText3", {"WbText2", "WbText3", "WbText1"}},
        {TOrder::Backward, "WbText1", {"WbText2", "WbText1", "WbText3"}},
        {TOrder::Back, "WbText2", {"WbText2", "WbText1", "WbText3"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        designer.Reorder(c.name, c.where);
        EXPECT_EQ(names(), c.order);
    }
}

// The example form, in the test's own file.
class OrderFormTest : public DesignerTest {
protected:
    // Copies the example form into this test's path, so saves and reloads change only the copy.
    // The WBFORMS_EXAMPLES string is joined with the file name at compile time.
    TDesigner& Order() {
        std::ofstream(FPath, std::ios::binary) << Slurp(WBFORMS_EXAMPLES "/order.dfm");
        FDesigner = std::make_unique<TDesigner>(FPath);
        return *FDesigner;
    }

    // The name of the control's parent, used to check where pasted objects landed.
    std::string ParentOf(const std::string& name) {
        return dynamic_cast<wb::TControl&>(FindDesigned(FDesigner->Form(), name)).Parent()->Name();
    }
};

// A cut component comes back under its name, and so does everything inside it, wherever that
// name is free; a copy, or a cut whose name another component took meanwhile, gets a new one.
TEST_F(OrderFormTest, ACutComponentKeepsItsNameWhereverItIsFree) {
    // Copy, then delete for a cut, then paste with the cut flag. Names freed by the delete come
    // back, children included. Copies get new names from their class: the footer becomes WbText1,
    // so the copied panel's child takes WbText2.
    TDesigner& designer = Order();
    const struct {
        const char* name;
        std::vector<std::string> names;
        const char* into;
        bool cut;
        std::vector<std::string> pasted;
        std::vector<std::string> inside;
    } cases[] = {
        {"a text cut into the panel it came from", {"Message"}, "Summary", true, {"Message"}, {}},
        {"an image and its maps, cut into another panel", {"Logo"}, "Body", true, {"Logo"},
         {"HomeArea", "HelpArea"}},
        {"two cut at once", {"Help", "Clock"}, "Header", true, {"Help", "Clock"}, {}},
        {"a copy", {"Footer"}, "OrderPage", false, {"WbText1"}, {}},
        {"a panel copied with what is inside", {"Total"}, "Summary", false, {"WbPanel1"},
         {"WbText2"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string text = designer.Copy(c.names);
        // The cut's delete comes before the paste, so the names are free when the paste asks for
        // them.
        if (c.cut) designer.Delete(c.names);
        const TChange pasted = designer.Paste(text, c.into, 0, 0, c.cut);
        EXPECT_EQ(pasted.Created, c.pasted);
        for (const std::string& name : c.pasted) EXPECT_EQ(ParentOf(name), c.into);
        for (const std::string& name : c.inside) EXPECT_EQ(ParentOf(name), c.pasted.front());
    }
    // The example program still finds what it looks for by name.
    EXPECT_NE(designer.Form().FindComponent("Message"), nullptr);
    // A cut whose name was taken meanwhile.
    const std::string message = designer.Copy({"Message"});
    EXPECT_EQ(designer.Paste(message, "Summary", 8, 8, true).Created,
              std::vector<std::string>{"WbText3"});
}

// A change of several components that fails on one of them leaves every one as it was, the
// form's text and its undo included; what the change made is gone again.
TEST_F(OrderFormTest, AChangeThatFailsPartWayPutsEverythingBack) {
    TDesigner& designer = Order();
    // A single move gives a known last undo step, "Move Name", that every failed case must leave
    // in place.
    designer.Nudge({"Name"}, 1, 0, 0, 0);
    const std::string text = designer.Text();
    // Each case fails on its second or only target after the first may already have changed. Sizes
    // must lie from 1 to 8192 pixels: HomeArea shrunk by 45 reaches 0 and Body at 9000 is over.
    const struct {
        const char* name;
        std::function<void()> change;
        std::string message;
    } cases[] = {
        {"the second of two moves makes a size the surface cannot show",
         [&] {
             designer.SetBounds(std::vector<TBounds>{{"Name", 5, 5, 90, 20}, {"Total", 5, 5, -3, 20}});
         },
         "Total: Width: -3 is not a size the designer can show (1 to 8192 pixels)"},
        {"a nudge that shrinks one of two to nothing",
         [&] { designer.Nudge({"Name", "HomeArea"}, 0, 0, -45, 0); },
         "HomeArea: Width: 0 is not a size the designer can show (1 to 8192 pixels)"},
        {"the second of two pasted objects refused by the container",
         [&] { designer.Paste(designer.Copy({"Footer", "HomeArea"}), "Summary", 0, 0); },
         "Cannot paste WbImageMap1 into Summary: Imagemaps can only be put on images"},
        {"a property set on two, the second refusing it",
         [&] { designer.SetProperty(std::vector<std::string>{"Title", "Logo"}, "Align", std::string("taCenter")); },
         "Logo: unknown property 'Align'"},
        {"a height set too large", [&] { designer.SetProperty("Body", "Height", int64_t{9000}); },
         "Body: Height: 9000 is not a size the designer can show (1 to 8192 pixels)"},
    };
    // After each failure the text and the last undo label are unchanged. No WbText1 is left
    // behind, although the failed paste would first have created the footer's copy under that
    // name.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            c.change();
            ADD_FAILURE() << "changed";
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), c.message);
        }
        EXPECT_EQ(designer.Text(), text);
        EXPECT_EQ(designer.UndoLabel(), "Move Name");
        EXPECT_EQ(designer.Form().FindComponent("WbText1"), nullptr);
    }
}

// Undo and redo put back exactly the text each step changed, structure and order included, and
// the form as saved is not modified however it came back there.
TEST_F(OrderFormTest, UndoAndRedoPutBackTheTextAndModifiedFollowsIt) {
    // The opened text is kept, so undoing every step should reach it exactly and clear Modified.
    TDesigner& designer = Order();
    const std::string opened = designer.Text();
    EXPECT_FALSE(designer.Modified());
    std::vector<std::string> texts{opened};
    const std::function<void()> steps[] = {
        [&] { designer.Reorder("NameLabel", TOrder::Front); },
        [&] { designer.Reparent("Gift", "Summary", 4, 4); },
        [&] { designer.Delete(std::vector<std::string>{"Header", "Voucher"}); },
        [&] { designer.SetProperty("Order", "Name", std::string("Ordering")); },
        [&] { designer.Paste(designer.Copy({"Body"}), "OrderPage", 10, 10); },
        [&] { designer.Create("TWbCGI", "Summary", 4, 4); },
        [&] { designer.Reorder("Footer", TOrder::Back); },
    };
    // Each step is a separate undo step, and the text after it is recorded for the walk back and
    // forth.
    for (const auto& step : steps) {
        step();
        texts.push_back(designer.Text());
        EXPECT_TRUE(designer.Modified());
    }
    // Counting down, undo number i brings back the text that was recorded before step i.
    for (size_t i = texts.size() - 1; i > 0; --i) {
        designer.Undo();
        EXPECT_EQ(designer.Text(), texts[i - 1]) << "undo to step " << i - 1;
    }
    EXPECT_FALSE(designer.Modified()) << "back where it was opened";
    // Redo replays the steps in order and matches each recorded text.
    for (size_t i = 1; i < texts.size(); ++i) {
        designer.Redo();
        EXPECT_EQ(designer.Text(), texts[i]) << "redo of step " << i;
    }
    // Changed by hand back to what was saved: not modified either.
    designer.Save();
    // Modified compares the text with what was saved, not with the undo history. Moving by 3 and
    // back by 3 leaves the form unmodified.
    designer.Nudge({"Send"}, 3, 0, 0, 0);
    EXPECT_TRUE(designer.Modified());
    designer.Nudge({"Send"}, -3, 0, 0, 0);
    EXPECT_FALSE(designer.Modified());
    // The saved file loads and writes back to the designer's text.
    EXPECT_EQ(wb::TFormFile::Load(FPath, {.IgnoreEvents = true}).Write(), designer.Text());
}

// Another designer (or any program) saves the file: the designer sees it, reads it again as a
// step of undo, and is then in step with the file; Save As and Open design another file.
TEST_F(OrderFormTest, FollowsTheFileOnDiskAndDesignsOtherFiles) {
    TDesigner& designer = Order();
    EXPECT_FALSE(designer.ChangedOnDisk());
    const std::string theirs = Slurp(FPath) + "\n";
    {
        // Renaming the first "Total" in the file to "Sum" imitates another program saving a
        // renamed component.
        std::string edited = Slurp(FPath);
        edited.replace(edited.find("Total"), 5, "Sum");
        std::ofstream(FPath, std::ios::binary) << edited;
    }
    EXPECT_TRUE(designer.ChangedOnDisk());
    // The reload is one undo step. It reports Sum as touched and Total as removed, and afterwards
    // the designer is in step with the file and not modified.
    const TChange reloaded = designer.ReloadFromDisk();
    EXPECT_NE(std::find(reloaded.Touched.begin(), reloaded.Touched.end(), "Sum"), reloaded.Touched.end());
    EXPECT_EQ(reloaded.Removed, std::vector<std::string>{"Total"});
    EXPECT_FALSE(designer.ChangedOnDisk());
    EXPECT_FALSE(designer.Modified());
    // Undoing the reload brings Total back, and the form then differs from the file, so it is
    // modified.
    designer.Undo();
    EXPECT_NE(designer.Form().FindComponent("Total"), nullptr);
    EXPECT_TRUE(designer.Modified());

    const std::string other = TempPath("saved-as.dfm");
    std::remove(other.c_str());
    // SaveAs moves the designer to the new file and writes it, so the form is no longer modified.
    designer.SaveAs(other);
    EXPECT_EQ(designer.FileName(), other);
    EXPECT_EQ(Slurp(other), designer.Text());
    EXPECT_FALSE(designer.Modified());
    // SaveAs refuses to replace a file that already exists and that the designer did not write.
    EXPECT_THROW(designer.SaveAs(FPath), EChangedOnDisk) << "asks before replacing a file";
    const int64_t version = designer.Version();
    // Open starts a new history with no undo and a higher version. ChangedSince the old version
    // then gives no set of changes, so a page must read the whole form again.
    designer.Open(FPath);
    EXPECT_EQ(designer.FileName(), FPath);
    EXPECT_NE(designer.Form().FindComponent("Sum"), nullptr);
    EXPECT_FALSE(designer.CanUndo());
    EXPECT_GT(designer.Version(), version);
    EXPECT_EQ(designer.ChangedSince(version), std::nullopt) << "a page reads the form anew";
    std::remove(other.c_str());
    (void)theirs;
}

// What one object's text says is what the whole form's writer says of it, and reading it gives
// an object that says the same: in a Latin-1 form, and once the page declares UTF-8 (its text is
// then written as UTF-8, and read back so).
TEST_F(OrderFormTest, AnObjectsTextIsItsPartOfTheFormsText) {
    struct Case {
        const char* charset;
        std::string title;
    };
    // One case keeps the page in Latin-1 with a 0xB4 byte in its text; the other declares UTF-8
    // and uses UTF-8 text.
    for (const Case& c : {Case{"", "It\xB4s"}, Case{"UTF-8", "\xC5\x81ukasz \xE2\x82\xAC"}}) {
        SCOPED_TRACE(c.charset);
        // Each case starts from a fresh copy of the example, so the first case's changes do not
        // carry over.
        TDesigner& designer = Order();
        // Caf'#233' is no UTF-8: the page could not declare UTF-8 over it.
        designer.SetProperty("TotalText", "Text", std::vector<std::string>{"Cups"});
        designer.SetProperty("OrderPage", "Charset", std::string(c.charset));
        designer.SetProperty("Title", "Text", std::vector<std::string>{c.title, "'quoted'"});
        designer.SetProperty("OrderPage", "PageTitle", c.title);
        designer.SetProperty("Title", "OnBeforePut", std::string("TitleBeforePut"));
        // Coding() reports UTF-8 exactly when the form's encoding is UTF-8.
        const wb::TFormTextEncoding encoding = wb::FormEncoding(designer.Form());
        EXPECT_EQ(designer.Coding().Utf8(), encoding == wb::TFormTextEncoding::Utf8);
        const std::string text = designer.Text();
        std::string blocks;
        // Joins the block text of each object directly on the form, in the form's encoding.
        for (const wb::TComponent* child : TextChildren(designer.Form()))
            blocks += BlockText(*child, encoding);
        std::string indented;
        // Each block line ends with a newline, and two spaces are put before each one to nest the
        // blocks inside the form's own block.
        for (size_t at = 0; at < blocks.size();) {
            const size_t end = blocks.find('\n', at);
            indented += "  " + blocks.substr(at, end - at + 1);
            at = end + 1;
        }
        // The form's header and own properties, then the nested blocks, then "end" make up the
        // whole text: the block writer and the form writer agree.
        EXPECT_EQ(OwnText(designer.Form(), encoding) + indented + "end\n", text);
        for (const char* name : {"OrderPage", "Title", "Colours", "Logo", "Send"}) {
            SCOPED_TRACE(name);
            const wb::TComponent& component = FindDesigned(designer.Form(), name);
            // Reading one object's own text gives a form holding exactly that component, and its
            // own text comes out the same.
            const std::unique_ptr<wb::TForm> read = ReadBlocks(OwnText(component, encoding) + "end\n");
            ASSERT_EQ(read->ComponentCount(), 1);
            EXPECT_EQ(OwnText(*read->Components(0), encoding), OwnText(component, encoding));
            // A fresh instance of the same published class, named and given the same properties,
            // also writes the same own text.
            auto copy =
                std::unique_ptr<wb::TComponent>(wb::PublishedClassOf(component)->Factory()(nullptr));
            copy->SetName(name);
            CopyProperties(component, *copy);
            EXPECT_EQ(OwnText(*copy, encoding), OwnText(component, encoding));
        }
        // Undo takes the page back to Latin-1 and its texts with it.
        while (designer.CanUndo()) designer.Undo();
        EXPECT_FALSE(designer.Modified());
        EXPECT_FALSE(designer.Coding().Utf8());
    }
}

}  // namespace
}  // namespace wbforms_designer
