/*
 * Tests ReadForm, which turns form-file text into a TForm that owns every component the text
 * declares. Each test reads through Read, which publishes the test classes first and names the
 * text t.dfm, so every error message begins with that name. ReadError turns a failed read into its
 * message, and Named finds a component by both name and class. The cases cover each kind of value,
 * case and order of property lines, setters that run while components load, ownership and parents,
 * event binding, size and depth limits, errors placed by line and column, cleanup after a failure,
 * and UTF-8 text. Several tests expect TTestWidget::Live to be 0 once a form is gone.
 */
#include "wbforms/formfile/FormReader.h"

#include <gtest/gtest.h>

#include <array>

#include "support/FormClasses.h"
#include "wbforms/content/WbImageMap.h"
#include "wbforms/core/WbPage.h"
#include "wbforms/core/WbPanel.h"
#include "wbforms/formfile/FormWriter.h"
#include "wbforms/host/Exception.h"

namespace wb {
namespace {

using test::TTestService;
using test::TTestWidget;

// Options that skip binding event names to handlers, so a file that names handlers reads without
// any being supplied.
TFormReadOptions IgnoringEvents() {
    TFormReadOptions options;
    options.IgnoreEvents = true;
    return options;
}

// The options default to ignoring events, so a text that names handlers reads without any being
// given.
std::unique_ptr<TForm> Read(const std::string& text,
                            const TFormReadOptions& options = IgnoringEvents()) {
    test::PublishTestClasses();
    return ReadForm(text, "t.dfm", options);
}

// The message of the error reading text raises, or "no error".
std::string ReadError(const std::string& text, const TFormReadOptions& options = IgnoringEvents()) {
    // Only EFormFileError is caught; any other exception escapes and fails the calling test. On
    // success the returned form is discarded at once and so destroyed.
    try {
        Read(text, options);
    } catch (const EFormFileError& e) {
        return e.Message();
    }
    return "no error";
}

template <class T>
T& Named(const TForm& form, const char* name) {
    // dynamic_cast gives null both for a missing name and for a component of another class, and
    // the throw turns either into a test failure that names the component.
    auto* component = dynamic_cast<T*>(form.FindComponent(name));
    if (component == nullptr) throw std::runtime_error(std::string("no ") + name);
    return *component;
}

// One page with one property line: the value as the page reads it.
std::unique_ptr<TForm> ReadPageProperty(const std::string& line) {
    // The property sits on the third line at column 5, behind four blanks.
    return Read("object F: TForm\n  object P: TWbPage\n    " + line + "\n  end\nend\n");
}

TEST(FormReader, ReadsAValueOfEveryKind) {
    int clicks = 0;
    TFormReadOptions options;
    // The key WClick binds the file's wclick, so handler names match regardless of case.
    options.Handlers = {{"WClick", [&](TObject*) { ++clicks; }}};
    const auto form = Read(
        "object Form1: TForm1\n"
        "  Left = 5\n"
        "  Width = 640\n"
        "  object Svc: TTestService\n"
        "    Left = 48\n"
        "    Top = 96\n"
        "  end\n"
        "  object Page: TWbPage\n"
        "    Width = 600\n"
        "    object W: TTestWidget\n"
        "      Left = 10\n"
        "      Count = $1F\n"
        "      Size = 65535\n"
        "      Checked = True\n"
        "      Align = taRight\n"
        "      TextColor = clBtnFace\n"
        "      Caption = 'It''s'#32'me' +\n"
        "        ', caf'#233\n"
        "      Lines.Strings = (\n"
        "        'one'\n"
        "        ''\n"
        "        'th' + 'ree')\n"
        "      Font.Size = -7\n"
        "      Font.Bold = true\n"
        "      Font.Color = 255\n"
        "      Font.Shade.Depth = 4\n"
        "      OnClick = wclick\n"
        "    end\n"
        "  end\n"
        "end\n",
        options);
    EXPECT_EQ(form->Name(), "Form1");
    EXPECT_EQ(form->FormClassName(), "TForm1");
    EXPECT_EQ((std::array{form->Left(), form->Width()}), (std::array{5, 640}));
    const auto& service = Named<TTestService>(*form, "Svc");
    // The non-visual service keeps Left and Top as its design position.
    EXPECT_EQ((std::array{service.DesignLeft(), service.DesignTop()}), (std::array{48, 96}));
    const auto& page = Named<TWbPage>(*form, "Page");
    auto& widget = Named<TTestWidget>(*form, "W");
    EXPECT_EQ(page.Parent(), form.get());
    EXPECT_EQ(widget.Parent(), &page);
    EXPECT_EQ(widget.Left(), 10);
    // $1F is hexadecimal: 16 + 15 = 31.
    EXPECT_EQ(widget.Count(), 31);
    EXPECT_EQ(widget.Size(), 65535);
    EXPECT_TRUE(widget.Checked());
    EXPECT_EQ(widget.Align(), taRight);
    // The system colour name clBtnFace reads as this 32-bit value.
    EXPECT_EQ(widget.TextColor(), static_cast<TColor>(0x8000000F));
    // The doubled quote gives one quote, #32 a blank and #233 the single byte 233, and '+' joins
    // the parts across the line end into one string.
    EXPECT_EQ(widget.Caption(), "It's me, caf\xE9");
    // The empty '' keeps its own line and 'th' + 'ree' joins into one line, giving three lines,
    // each ended by a newline.
    EXPECT_EQ(widget.Lines().Text(), "one\n\nthree\n");
    EXPECT_EQ(widget.Font().Size(), -7);
    EXPECT_TRUE(widget.Font().Bold());
    EXPECT_EQ(widget.Font().Color(), clRed);
    EXPECT_EQ(widget.Font().Shade().Depth(), 4);
    ASSERT_TRUE(widget.OnClick());
    widget.OnClick()(&widget);
    EXPECT_EQ(clicks, 1);
    // The bound handler keeps the file's spelling wclick, not the key's WClick.
    EXPECT_EQ(widget.OnClick().target<TNamedHandler>()->Name, "wclick");
}

TEST(FormReader, Strings) {
    // Six quotes read as an opening quote, two doubled quotes giving '' and a closing quote. Codes
    // are decimal with any number of leading zeros, so #065#0066 gives bytes 65 and 66. Bytes 128
    // to 255 and control bytes inside quotes pass through unchanged.
    const struct {
        const char* name;
        std::string value;
        std::string expected;
    } cases[] = {
        {"plain", "'Order'", "Order"},
        {"empty", "''", ""},
        {"doubled quote", "'It''s'", "It's"},
        {"only quotes", "''''''", "''"},
        {"codes between parts", "'a'#13#10'b'", "a\r\nb"},
        {"code alone", "#180", "\xB4"},
        {"code 0 and 255", "'x'#0'y'#255", std::string("x\0y\xFF", 4)},
        {"leading zeros", "#065#0066", "AB"},
        {"joined", "'a' + 'b'", "ab"},
        {"joined across line ends", "'a' +\r\n      'b'\n   + #67", "abC"},
        {"bytes 128 to 255 as they are", "'\x80\xB4\xE9\xFF'", "\x80\xB4\xE9\xFF"},
        {"tab and other controls inside quotes", "'a\tb\x01'", "a\tb\x01"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each value goes into PageTitle, a plain string property.
        const auto form = ReadPageProperty("PageTitle = " + c.value);
        EXPECT_EQ(Named<TWbPage>(*form, "P").PageTitle(), c.expected);
    }
}

TEST(FormReader, IntegersAndColours) {
    // Decimal values cover the whole signed 32-bit range with any number of leading zeros. A '$'
    // value is read as a 32-bit pattern, so $FFFFFFFF is -1 and $7fffffff is the largest positive
    // value.
    const struct {
        const char* value;
        int32_t expected;
    } integers[] = {
        {"0", 0},
        {"-5", -5},
        {"2147483647", 2147483647},
        {"-2147483648", -2147483647 - 1},
        {"000000000000000042", 42},
        {"-0000000000002147483648", -2147483647 - 1},
        {"0000000000000", 0},
        {"$1FFFFFFF", 536870911},
        {"$7fffffff", 2147483647},
        {"$FFFFFFFF", -1},
        {"$000000000010", 16},
    };
    for (const auto& c : integers) {
        SCOPED_TRACE(c.value);
        // A page is the one web component the edge clamp does not move.
        const auto form = ReadPageProperty(std::string("Left = ") + c.value);
        EXPECT_EQ(Named<TWbPage>(*form, "P").Left(), c.expected);
    }
    // A colour is a name in any case, a decimal number or a '$' value. -2147483624 is 0x80000018
    // read as a signed number (2147483672 - 4294967296 = -2147483624), the same value as clInfoBk.
    const struct {
        const char* value;
        TColor expected;
    } colours[] = {
        {"clWhite", clWhite},
        {"CLWHITE", clWhite},
        {"16777215", clWhite},
        {"clNone", 536870911},
        {"536870911", 536870911},
        {"clScrollBar", static_cast<TColor>(0x80000000)},
        {"clInfoBk", static_cast<TColor>(0x80000018)},
        {"$80000018", static_cast<TColor>(0x80000018)},
        {"-2147483624", static_cast<TColor>(0x80000018)},
        {"$123456", 0x123456},
    };
    for (const auto& c : colours) {
        SCOPED_TRACE(c.value);
        const auto form = ReadPageProperty(std::string("LinkColor = ") + c.value);
        EXPECT_EQ(Named<TWbPage>(*form, "P").LinkColor(), c.expected);
    }
}

TEST(FormReader, KeywordsNamesAndPropertiesIgnoreCase) {
    const auto form = Read(
        "OBJECT form1: tform\n"
        "  WIDTH = 10\n"
        "  Object page1: twbpage\n"
        "    pagetitle = 'x'\n"
        "    BACKGROUNDCOLOR = CLRED\n"
        "    htmlbefore.STRINGS = ('a')\n"
        "    object W: TTESTWIDGET\n"
        "      checked = TRUE\n"
        "      align = TACENTER\n"
        "      FONT.bold = tRuE\n"
        "    End\n"
        "  END\n"
        "end");
    EXPECT_EQ(form->Width(), 10);
    EXPECT_EQ(form->FormClassName(), "");  // tform is the registered TForm
    // FindComponent ignores case as well: PAGE1 finds page1, and w finds W.
    const auto& page = Named<TWbPage>(*form, "PAGE1");
    EXPECT_EQ(page.PageTitle(), "x");
    EXPECT_EQ(page.OwnBackGroundColor(), clRed);
    EXPECT_EQ(page.GetHTMLBefore().Text(), "a\n");
    const auto& widget = Named<TTestWidget>(*form, "w");
    EXPECT_TRUE(widget.Checked());
    EXPECT_EQ(widget.Align(), taCenter);
    EXPECT_TRUE(widget.Font().Bold());
}

// A component's property lines in any order, far apart in the class's order or not, and the
// same name again read as they do in the order a written file has them.
TEST(FormReader, PropertiesInAnyOrderReadAlike) {
    // The baseline order; what it writes is what every other order below must write.
    const std::vector<std::string> lines = {
        "Left = 5",  "Top = 6",  "Width = 70",  "Height = 80", "OnBeforePut = Before",
        "BackGroundColor = clRed", "HTMLBefore.Strings = ('a')", "HTMLInside.Strings = ('b')",
        "Font.Size = 4",  "Link = '/x'", "AutoLineBreak = False", "Text.Strings = ('c')",
    };
    const auto textOf = [](const std::vector<std::string>& order) {
        std::string text = "object F: TForm\n  object T: TWbText\n";
        for (const std::string& line : order) text += "    " + line + "\n";
        return text + "  end\nend\n";
    };
    const std::string written = WriteForm(*Read(textOf(lines)));
    // The other orders are: reversed, interleaved from both ends, Left set to 1 and later to 5
    // again so that the last value counts, and names in mixed case.
    const std::vector<std::vector<std::string>> orders = {
        {lines.rbegin(), lines.rend()},
        {lines[11], lines[0], lines[10], lines[1], lines[9], lines[2], lines[8], lines[3],
         lines[7], lines[4], lines[6], lines[5]},
        {lines[0], lines[1], "Left = 1", lines[2], lines[3], lines[4], lines[5], lines[6],
         lines[7], lines[8], lines[9], lines[10], lines[11], "Left = 5"},
        {"LINK = '/x'", "left = 5", "TOP = 6", "width = 70", "Height = 80",
         "onbeforeput = Before", "backgroundcolor = clRed", "htmlbefore.strings = ('a')",
         "HTMLINSIDE.Strings = ('b')", "font.size = 4", "autolinebreak = False",
         "text.strings = ('c')"},
    };
    for (const auto& order : orders) {
        SCOPED_TRACE(order.front());
        // Comparing the written text shows that every property ended with the same value whatever
        // order it was read in.
        EXPECT_EQ(WriteForm(*Read(textOf(order))), written);
    }
}

// Properties go through their setters in file order while the component is loading, so a value
// set twice ends as the last one and the edge clamp applies as in the designer.
TEST(FormReader, SettersRunInFileOrderWhileLoading) {
    const auto form = Read(
        "object F: TForm\n"
        "  object Page: TWbPage\n"
        "    Left = -20\n"
        "    object W: TTestWidget\n"
        "      Count = 1\n"
        "      Caption = 'x'\n"
        "      Count = 2\n"
        "      Left = 0\n"
        "      Top = -3\n"
        "    end\n"
        "  end\n"
        "end\n");
    const auto& widget = Named<TTestWidget>(*form, "W");
    // Only the Count and Caption setters log, each with the loading state it saw. Two Count
    // entries show that the repeated line ran the setter twice instead of once with its last
    // value.
    EXPECT_EQ(widget.Log,
              (std::vector<std::string>{"Count loading", "Caption loading", "Count loading"}));
    EXPECT_EQ(widget.Count(), 2);
    // Left 0 and Top -3 both end at 1, because the edge clamp raises them.
    EXPECT_EQ((std::array{widget.Left(), widget.Top()}), (std::array{1, 1}));
    // The page keeps -20, because pages are not clamped.
    EXPECT_EQ(Named<TWbPage>(*form, "Page").Left(), -20);
    // Once ReadForm returns, neither the form nor any component it owns is still in csLoading.
    EXPECT_FALSE(form->ComponentState().Contains(csLoading));
    for (int32_t i = 0; i < form->ComponentCount(); ++i)
        EXPECT_FALSE(form->Components(i)->ComponentState().Contains(csLoading));
}

TEST(FormReader, FormOwnsEverythingInFileOrderAndNestingSetsTheParent) {
    const auto form = Read(
        "object F: TForm\n"
        "  object A: TWbPage\n"
        "    object B: TWbPanel\n"
        "      object C: TWbPanel\n"
        "      end\n"
        "    end\n"
        "    object D: TWbPanel\n"
        "    end\n"
        "  end\n"
        "  object M: TWbImageMap\n"
        "  end\n"
        "end\n");
    std::vector<std::string> owned;
    for (int32_t i = 0; i < form->ComponentCount(); ++i)
        owned.push_back(form->Components(i)->Name());
    // The form owns all five in the order the file declares them, nested ones included, while the
    // nesting alone decides each parent.
    EXPECT_EQ(owned, (std::vector<std::string>{"A", "B", "C", "D", "M"}));
    const auto parentName = [&](const char* name) {
        return dynamic_cast<TControl&>(*form->FindComponent(name)).Parent()->Name();
    };
    EXPECT_EQ(parentName("A"), "F");
    EXPECT_EQ(parentName("B"), "A");
    EXPECT_EQ(parentName("C"), "B");
    EXPECT_EQ(parentName("D"), "A");
    // The image map sits directly in the form, so the form is its parent.
    EXPECT_EQ(parentName("M"), "F");
}

TEST(FormReader, EventsBindByNameOrAreIgnored) {
    const std::string text =
        "object F: TForm\n"
        "  object P: TWbPage\n"
        "    OnBeforePut = PageBefore\n"
        "    OnAfterPut = PageAfter\n"
        "  end\n"
        "end\n";
    std::vector<std::string> log;
    TFormReadOptions options;
    // The key pagebefore binds the file's PageBefore, regardless of case.
    options.Handlers = {
        {"pagebefore",
         [&](TObject* s) { log.push_back("before " + static_cast<TComponent*>(s)->Name()); }},
        {"PageAfter", [&](TObject*) { log.push_back("after"); }}};
    {
        // This form is destroyed at the end of the block, before the log is cleared and the text
        // is read again.
        const auto form = Read(text, options);
        Named<TWbPage>(*form, "P").put();
        EXPECT_EQ(log, (std::vector<std::string>{"before P", "after"}));
    }
    log.clear();
    // Handlers are still supplied, but with IgnoreEvents set neither of them runs when the page
    // renders.
    options.IgnoreEvents = true;
    const auto form = Read(text, options);
    auto& page = Named<TWbPage>(*form, "P");
    page.put();
    EXPECT_TRUE(log.empty());
    // The names stay, so the form is written back as it was.
    EXPECT_EQ(page.OnBeforePut().target<TNamedHandler>()->Name, "PageBefore");
}

TEST(FormReader, DesigningFormRepaints) {
    TFormReadOptions options = IgnoringEvents();
    options.Designing = true;
    const auto form = Read(
        "object F: TForm\n"
        "  object P: TWbPanel\n"
        "    BackGroundColor = clRed\n"
        "  end\n"
        "end\n",
        options);
    const auto& panel = Named<TWbPanel>(*form, "P");
    // Reading with Designing marks the panel csDesigning, and setting its colour then asks for a
    // repaint. The same text read without Designing asks for none.
    EXPECT_TRUE(panel.ComponentState().Contains(csDesigning));
    EXPECT_GT(panel.RepaintRequests(), 0);
    // This text uses one-blank indentation and has no newline after the last end, and it still
    // reads.
    EXPECT_EQ(Named<TWbPanel>(*Read("object F: TForm\n object P: TWbPanel\n"
                                    " BackGroundColor = clRed\n end\nend"),
                              "P")
                  .RepaintRequests(),
              0);
}

TEST(FormReader, LongLinesAndDeepNesting) {
    // A string of 1 << 20 bytes on a single line reads whole.
    const std::string title(1 << 20, 'x');
    const auto form = ReadPageProperty("PageTitle = '" + title + "'");
    EXPECT_EQ(Named<TWbPage>(*form, "P").PageTitle(), title);

    const auto nested = [](int depth) {
        std::string text = "object F: TForm\n";
        for (int level = 1; level <= depth; ++level)
            text +=
                std::string(2 * level, ' ') + "object P" + std::to_string(level) + ": TWbPanel\n";
        for (int level = depth; level >= 0; --level) text += std::string(2 * level, ' ') + "end\n";
        return text;
    };
    // Each level adds one panel and the form does not count itself, so the count equals the depth.
    EXPECT_EQ(Read(nested(kMaxFormDepth))->ComponentCount(), kMaxFormDepth);
    EXPECT_EQ(ReadError(nested(kMaxFormDepth + 1)),
              "t.dfm:102:203: objects nested more than 100 levels deep");
    // Live counts across the whole program, so this checks that no widget from any read here is
    // still alive.
    EXPECT_EQ(test::TTestWidget::Live, 0);
}

// Every kind of bad input names the file, line and column, and what was expected. A file that
// fails leaves nothing behind: no widget created on the way survives (and the sanitizer build
// finds no leak).
TEST(FormReader, ErrorsNameThePlace) {
    const std::string form = "object Form1: TForm\n";
    const std::string panel = form + "  object P1: TWbPanel\n";
    const std::string page = form + "  object P1: TWbPage\n";
    const std::string widget = form + "  object W1: TTestWidget\n";
    const std::string close = "  end\nend\n";
    // withHandlers does not ignore events, so the unknown-handler case that uses it gets an error
    // where ignored events would read without one.
    TFormReadOptions withHandlers;
    withHandlers.Handlers = {{"Known", [](TObject*) {}}};
    // Columns point at the offending token. In "    Width = 'wide'" the quote is at column 13,
    // after four blanks, Width in 5 to 9, a blank, '=' in 11 and a blank. An overlong integer is
    // quoted by its first 24 digits and "...". Suggestions come only from classes a form can
    // create, so TWbComponant gets none.
    const struct {
        const char* name;
        std::string text;
        std::string expected;
        TFormReadOptions options = IgnoringEvents();
    } cases[] = {
        {"no '='", form + "  Width 100\nend\n", "t.dfm:2:9: expected '='"},
        {"no ':'", "object Form1 TForm\nend\n", "t.dfm:1:14: expected ':'"},
        {"no class", "object Form1: 5\nend\n", "t.dfm:1:15: expected the object's class"},
        {"no 'object'", "Form1: TForm\nend\n",
         "t.dfm:1:1: not a form file: expected 'object', found 'Form1'"},
        {"empty file", "", "t.dfm: not a form file: the file is empty"},
        {"blanks only", " \r\n\t\n", "t.dfm: not a form file: it holds only blanks"},
        {"a text with a heading", "# wbforms\n\nobject F: TForm\nend\n",
         "t.dfm:1:1: not a form file: expected 'object', found '#'"},
        {"a longer first word", "objects: TForm\nend\n",
         "t.dfm:1:1: not a form file: expected 'object', found 'objects'"},
        {"a comment line", "// the order form\nobject F: TForm\nend\n",
         "t.dfm:1:1: not a form file: expected 'object', found '//'; form files have no comments"},
        {"a comment in braces after blank lines", "\r\n\n  \t{ note }\nobject F: TForm\nend\n",
         "t.dfm:3:4: not a form file: expected 'object', found '{'; form files have no comments"},
        {"a byte-order mark and no object", "\xEF\xBB\xBF" "Form1",
         "t.dfm:1:1: not a form file: expected 'object', found 'Form1'"},
        {"a picture", std::string("\x89" "PNG\r\n\x1A\n\0", 9),
         "t.dfm:1:1: not a form file: expected 'object', found byte #137"},
        {"blanks before 'object'", "\n\n  OBJECT Form1 TForm\nend\n", "t.dfm:3:16: expected ':'"},
        {"inherited", "inherited Form1: TForm\nend\n",
         "t.dfm:1:1: 'inherited' objects are not supported"},
        {"unknown class", form + "  object WbFoo1: TWbFoo\n" + close,
         "t.dfm:2:3: unknown class 'TWbFoo'"},
        {"misspelt class", form + "  object T1: twbtxt\n" + close,
         "t.dfm:2:3: unknown class 'twbtxt'; did you mean 'TWbText'?"},
        {"abstract classes are not suggested", form + "  object C1: TWbComponant\n" + close,
         "t.dfm:2:3: unknown class 'TWbComponant'"},
        {"abstract class", form + "  object C1: TWbComponent\n" + close,
         "t.dfm:2:3: class 'TWbComponent' cannot be created in a form"},
        {"root that is not a form", "object P: TWbPage\nend\n",
         "t.dfm:1:1: the root object must be a form, not a TWbPage"},
        {"unknown property", panel + "    Colour = clRed\n" + close,
         "t.dfm:3:5: P1: unknown property 'Colour'"},
        {"swapped letters", panel + "    Widht = 5\n" + close,
         "t.dfm:3:5: P1: unknown property 'Widht'; did you mean 'Width'?"},
        {"misspelt property of a nested object", widget + "    Font.Colour = 1\n" + close,
         "t.dfm:3:5: W1: unknown property 'Font.Colour'; did you mean 'Font.Color'?"},
        {"misspelt owner of a property", widget + "    Fnt.Color = 1\n" + close,
         "t.dfm:3:5: W1: unknown property 'Fnt.Color'; did you mean 'Font'?"},
        {"string list without its final s", panel + "    HTMLBefore.String = ('a')\n" + close,
         "t.dfm:3:5: P1: unknown property 'HTMLBefore.String'; did you mean "
         "'HTMLBefore.Strings'?"},
        {"dotted name of a plain property", panel + "    Width.Strings = ('a')\n" + close,
         "t.dfm:3:5: P1: unknown property 'Width.Strings'"},
        {"string list without .Strings", panel + "    HTMLBefore = ('a')\n" + close,
         "t.dfm:3:5: P1: HTMLBefore is a string list: write HTMLBefore.Strings = ( ... )"},
        {"nested object given a value", widget + "    Font = 3\n" + close,
         "t.dfm:3:5: W1: Font is an object: set its properties as Font.PROPERTY"},
        {"string for an integer", panel + "    Width = 'wide'\n" + close,
         "t.dfm:3:13: P1: expected an integer for Width, found a string"},
        {"set for an integer", panel + "    Width = [a, b]\n" + close,
         "t.dfm:3:13: P1: expected an integer for Width, found a set"},
        {"integer for a Boolean", widget + "    Checked = 1\n" + close,
         "t.dfm:3:15: W1: expected True or False for Checked, found the integer 1"},
        {"unknown enumeration value", widget + "    Align = taMiddle\n" + close,
         "t.dfm:3:13: W1: expected one of taCenter, taLeft, taRight, taNone for Align, found "
         "'taMiddle'"},
        {"unknown colour", panel + "    BackGroundColor = clPink\n" + close,
         "t.dfm:3:23: P1: unknown colour 'clPink'"},
        {"misspelt colour", panel + "    BackGroundColor = clSilvr\n" + close,
         "t.dfm:3:23: P1: unknown colour 'clSilvr'; did you mean 'clSilver'?"},
        {"string for a colour", panel + "    BackGroundColor = 'red'\n" + close,
         "t.dfm:3:23: P1: expected a colour for BackGroundColor, found a string"},
        {"identifier for a string", page + "    PageTitle = Order\n" + close,
         "t.dfm:3:17: P1: expected a string for PageTitle, found 'Order'"},
        {"string for a list", panel + "    HTMLBefore.Strings = 'a'\n" + close,
         "t.dfm:3:26: P1: expected a list of strings in parentheses for HTMLBefore, found a "
         "string"},
        {"integer in a list", panel + "    HTMLBefore.Strings = ('a' 5)\n" + close,
         "t.dfm:3:31: expected a string or ')'"},
        {"string for an event", widget + "    OnClick = 'x'\n" + close,
         "t.dfm:3:15: W1: expected the name of an event handler for OnClick, found a string"},
        {"unknown event handler", widget + "    OnClick = Unknown\n" + close,
         "t.dfm:3:15: W1: unknown event handler 'Unknown' for OnClick", withHandlers},
        {"no value", form + "  Left = )\nend\n", "t.dfm:2:10: expected a value"},
        {"'+' without a string", page + "    PageTitle = 'a' + 5\n" + close,
         "t.dfm:3:23: expected a string after '+'"},
        {"placement in a non-container", widget + "    object P2: TWbPanel\n    end\n" + close,
         "t.dfm:3:5: P2: Cannot place component in a non-container"},
        {"image map in a panel", panel + "    object M1: TWbImageMap\n    end\n" + close,
         "t.dfm:3:5: M1: Imagemaps can only be put on images"},
        {"plain control in a panel", panel + "    object B1: TTestButton\n    end\n" + close,
         "t.dfm:3:5: B1: It\xB4s only possible to place Web-Components here"},
        {"non-visual component in a panel",
         panel + "    object S1: TTestService\n    end\n" + close,
         "t.dfm:3:5: S1: a TTestService is not a control; only the form can hold it"},
        {"control in a light-weight control",
         form + "  object M1: TWbImageMap\n    object P2: TWbPanel\n    end\n" + close,
         "t.dfm:3:5: P2: M1 cannot hold controls"},
        {"unterminated string", page + "    PageTitle = 'Order\n" + close,
         "t.dfm:3:17: unterminated string"},
        {"unterminated string at the end", page + "    PageTitle = 'Order",
         "t.dfm:3:17: unterminated string"},
        {"unterminated list", panel + "    HTMLBefore.Strings = (\n      'a'\n",
         "t.dfm:5:1: unterminated list: expected ')' to close the list opened at 3:26"},
        {"unterminated set", panel + "    Width = [a,",
         "t.dfm:3:16: unterminated set: expected ']' to close the set opened at 3:13"},
        {"missing end of the form", panel + "  end\n",
         "t.dfm:4:1: missing 'end' of Form1 (object at 1:1)"},
        {"missing end of a nested object", panel, "t.dfm:3:1: missing 'end' of P1 (object at 2:3)"},
        {"duplicate name", panel + "  end\n  object p1: TWbPanel\n" + close,
         "t.dfm:4:10: a component named 'p1' already exists; give each component a name of its "
         "own"},
        {"integer above the range", panel + "    Left = 2147483648\n" + close,
         "t.dfm:3:12: integer 2147483648 out of range (-2147483648 to 2147483647)"},
        {"integer below the range", panel + "    Left = -2147483649\n" + close,
         "t.dfm:3:12: integer -2147483649 out of range (-2147483648 to 2147483647)"},
        {"eleven digits after zeros", panel + "    Left = 0010000000000\n" + close,
         "t.dfm:3:12: integer 0010000000000 out of range (-2147483648 to 2147483647)"},
        {"long integer", panel + "    Left = 99999999999999999999999999999\n" + close,
         "t.dfm:3:12: integer 999999999999999999999999... out of range (-2147483648 to "
         "2147483647)"},
        {"hexadecimal above the range", panel + "    Left = $100000000\n" + close,
         "t.dfm:3:12: integer $100000000 out of range (at most 8 hexadecimal digits)"},
        {"'$' without digits", panel + "    Left = $\n" + close,
         "t.dfm:3:12: expected a hexadecimal digit after '$'"},
        {"'-' without digits", panel + "    Left = -x\n" + close,
         "t.dfm:3:12: expected a digit after '-'"},
        {"character code above 255", page + "    PageTitle = 'a'#256\n" + close,
         "t.dfm:3:20: character code #256 out of range (0 to 255); a page with Charset = "
         "'UTF-8' takes any character"},
        {"'#' without digits", page + "    PageTitle = #x\n" + close,
         "t.dfm:3:17: expected a decimal character code after '#'"},
        {"value outside the property's type", widget + "    Size = 65536\n" + close,
         "t.dfm:3:12: W1: value 65536 out of range for Size (0 to 65535)"},
        {"setter refuses the value", widget + "    Count = -1\n" + close,
         "t.dfm:3:13: W1: Count must not be negative"},
        {"text after the form", "object F: TForm\nend\nend\n",
         "t.dfm:3:1: expected the end of the file after the form's 'end'"},
        {"unexpected character", form + "  Left = @\nend\n",
         "t.dfm:2:10: unexpected character '@'"},
        {"byte above 127 outside quotes", form + "  \xE9\nend\n",
         "t.dfm:2:3: unexpected character #233"},
        {"property after a nested object", panel + "  end\n  Width = 5\nend\n",
         "t.dfm:4:3: expected 'object' or 'end'"},
        {"number where a property belongs", form + "  5 = 5\nend\n",
         "t.dfm:2:3: expected a property, 'object' or 'end'"},
    };
    // After each case the count of live widgets must be back to 0, so every widget created before
    // the error was destroyed.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ReadError(c.text, c.options), c.expected);
        EXPECT_EQ(test::TTestWidget::Live, 0);
    }
}

// Objects created before a fault, nested or not, are destroyed with the form.
// A page with Charset = 'UTF-8', or a file that starts with the byte-order mark, makes the
// form's text UTF-8: letters as they stand in the quotes, character codes naming any character.
TEST(FormReader, ReadsTheTextOfAUtf8FormAsUtf8) {
    // Raw multibyte text in the quotes, then codes above 255, such as #321, which in a UTF-8 form
    // are stored as the UTF-8 bytes of that code.
    const std::string page =
        "    Lines.Strings = ('Wy\xC5\x9Blij \xE2\x80\x94 Caf\xC3\xA9'#321'ukasz'#26481#20140)\n";
    const struct {
        const char* name;
        std::string text;
        // Set only for the case whose text begins with the byte-order mark.
        bool byteOrderMark;
    } cases[] = {
        {"declared by the page", "object F: TForm\n  object P: TWbPage\n    Charset = 'utf-8'\n"
                                 "    object T: TTestWidget\n" + page + "    end\n  end\nend\n", false},
        {"a byte-order mark", "\xEF\xBB\xBFobject F: TForm\n  object P: TWbPage\n"
                              "    object T: TTestWidget\n" + page + "    end\n  end\nend\n", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto form = Read(c.text);
        // The form remembers the mark, and the written text begins with it again only when the
        // file had it.
        EXPECT_EQ(form->ByteOrderMark(), c.byteOrderMark);
        const auto& widget = dynamic_cast<TTestWidget&>(*form->FindComponent("T"));
        EXPECT_EQ(widget.Lines()[0],
                  "Wy\xC5\x9Blij \xE2\x80\x94 Caf\xC3\xA9\xC5\x81ukasz\xE6\x9D\xB1\xE4\xBA\xAC");
        // Written back it is the same form, its letters readable in the quotes.
        const std::string written = WriteForm(*form);
        EXPECT_NE(written.find("'Wy\xC5\x9Blij \xE2\x80\x94 Caf\xC3\xA9\xC5\x81ukasz\xE6\x9D\xB1\xE4\xBA\xAC'"),
                  std::string::npos) << written;
        EXPECT_EQ(written.starts_with("\xEF\xBB\xBF"), c.byteOrderMark);
        // Reading the written text and writing again gives the same text.
        EXPECT_EQ(WriteForm(*Read(written)), written);
    }
}

// What a UTF-8 form cannot hold is an error at its place; nothing is read as something else.
TEST(FormReader, RefusesWhatIsNoUtf8InAUtf8Form) {
    const auto form = [](const std::string& value) {
        return "object F: TForm\n  object P: TWbPage\n    Charset = 'UTF-8'\n    PageTitle = " +
               value + "\n  end\nend\n";
    };
    const struct {
        const char* name;
        std::string value;
        std::string error;
    } cases[] = {
        {"a Latin-1 byte", "'Caf\xE9'", "t.dfm:4:21: byte #233 is not UTF-8, which a page with "
                                       "Charset = 'UTF-8' holds"},
        {"an overlong sequence", "'a\xC0\xAF'", "t.dfm:4:19: byte #192 is not UTF-8, which a page "
                                              "with Charset = 'UTF-8' holds"},
        {"a surrogate in the text", "'\xED\xA0\x80'",
         "t.dfm:4:18: byte #237 is not UTF-8, which a page with Charset = 'UTF-8' holds"},
        {"a sequence cut short", "'\xE2\x80'", "t.dfm:4:18: byte #226 is not UTF-8, which a "
                                             "page with Charset = 'UTF-8' holds"},
        {"a surrogate by its code", "#55296", "t.dfm:4:17: character code #55296 is a surrogate, "
                                              "no character"},
        {"past the last character", "#1114112", "t.dfm:4:17: character code #1114112 out of range "
                                                "(0 to 1114111)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ReadError(form(c.value)), c.error);
    }
}

// Latin-1 text reads as it always did; when every string beyond ASCII reads as UTF-8, the file
// was likely saved as UTF-8 by an editor, and the reader says so at the first one.
TEST(FormReader, WarnsOfTextThatLooksLikeUtf8InALatin1Form) {
    const struct {
        const char* name;
        std::string title;
        std::string warning;
    } cases[] = {
        {"UTF-8 letters", "'Wy\xC5\x9Blij' + 'Caf\xC3\xA9'",
         "t.dfm:3:17: text looks like UTF-8, which a page without Charset shows as other letters; "
         "set Charset = 'UTF-8' on the page"},
        {"Latin-1 letters", "'Caf\xE9'", ""},
        {"Latin-1 beside UTF-8", "'Wy\xC5\x9Blij' + 'Caf\xE9'", ""},
        {"codes only", "'Caf'#233", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string warning;
        TFormReadOptions options = IgnoringEvents();
        // The warning is captured, and an empty string means Warn was never called. Only the case
        // where every string beyond ASCII reads as UTF-8 warns; one byte that is not UTF-8 beside
        // it, or codes alone, stay silent.
        options.Warn = [&warning](const std::string& message) { warning = message; };
        const auto form = Read("object F: TForm\n  object P: TWbPage\n    PageTitle = " + c.title +
                                   "\n  end\nend\n",
                               options);
        EXPECT_EQ(warning, c.warning);
        // With a warning or without one, reading never adds Charset to the page.
        EXPECT_EQ(WriteForm(*form).find("Charset"), std::string::npos);
    }
}

TEST(FormReader, FailedLoadDestroysEverythingCreated) {
    const std::string text =
        "object F: TForm\n"
        "  object W1: TTestWidget\n"
        "  end\n"
        "  object P: TWbPage\n"
        "    object W2: TTestWidget\n"
        "      Caption = 'x'\n"
        "    end\n"
        "    object W3: TTestWidget\n"
        "      Caption = 3\n"
        "    end\n"
        "  end\n"
        "end\n";
    EXPECT_EQ(ReadError(text),
              "t.dfm:9:17: W3: expected a string for Caption, found the integer 3");
    // W1 and W2, created before the fault, and W3 are all gone with the form.
    EXPECT_EQ(test::TTestWidget::Live, 0);
}

// Inputs on which fuzzing once failed. Each loads, survives writing and reading back, and its
// pages render or raise the host's exception, without any fault the sanitizers would see.
TEST(FormReader, InputsTheFuzzerFound) {
    const struct {
        const char* name;
        std::string text;
    } cases[] = {
        // A panel whose bottom edge wraps past the 32-bit range, beside a nested page: the table
        // writer refuses the layout with "List index out of bounds (3)".
        {"wrapped height",
         "object Or:ro\nobject e:TWbPage object s: TWbPanel Height = 2147483647end object "
         "e1:TWbPage end end\nend"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Reading, writing, reading the written text and writing again must give the same text.
        const auto form = Read(c.text);
        const std::string written = WriteForm(*form);
        const auto again = Read(written);
        EXPECT_EQ(WriteForm(*again), written);
        for (int32_t i = 0; i < again->ComponentCount(); ++i) {
            // Only pages are rendered. An Exception from rendering is ignored, and any other
            // exception escapes and fails the test.
            if (auto* page = dynamic_cast<TWbPage*>(again->Components(i))) {
                try {
                    page->put();
                } catch (const Exception&) {
                }
            }
        }
    }
}

}  // namespace
}  // namespace wb
