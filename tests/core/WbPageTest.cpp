/*
 * Tests of TWbPage rendering: a new page's default bounds and complete HTML document, where each
 * setter's value lands in the output of put(), charset checking that refuses unknown names and
 * keeps the previous one, before text ahead of the document type, event nesting across a page's
 * components, and OnBeforePut changes showing in the same rendering. The last test checks that a
 * TWbPanel renders only its table, wrapped in its before and after texts.
 */
#include "wbforms/core/WbPage.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>

#include "support/Probe.h"
#include "wbforms/host/Exception.h"

namespace wb {
namespace {

using test::LogEvents;
using test::Place;
using test::TProbe;

// The opening of the BODY tag for a page with default colours; cases append either ">" or further
// attributes such as BACKGROUND before the closing bracket.
const std::string kDefaultBodyStart =
    "<BODY BGCOLOR=\"#FFFFFF\" LINK=\"#000000\" VLINK=\"#000000\" TEXT=\"#000000\"";

TEST(TWbPage, NewPageRendersTheDefaultDocument) {
    TForm form;
    TWbPage page(&form);
    // A page starts at (0, 0) and 500x300; other components are moved to (1, 1) by the edge clamp.
    EXPECT_EQ((std::array{page.Left(), page.Top(), page.Width(), page.Height()}),
              (std::array{0, 0, 500, 300}));
    // The whole document: document type, a head with an empty title and the generator meta, then
    // one table of the page's width whose single row holds a cell of the page's height and width
    // and an empty trailing cell.
    EXPECT_EQ(page.put(),
              "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 3.2//EN\"><HTML><HEAD><TITLE></TITLE>"
              "<META NAME=\"GENERATOR\" CONTENT=\"wbforms\"></HEAD>" +
                  kDefaultBodyStart +
                  "><TABLE BGCOLOR=\"#FFFFFF\" BORDER=0 CELLSPACING=0 CELLPADDING=0 WIDTH=500>"
                  "<TR VALIGN=\"top\" ALIGN=\"left\"><TD HEIGHT=300 WIDTH=500 ></TD><TD></TD>"
                  "</TR></TABLE></BODY></HTML>");
}

TEST(TWbPage, PropertiesReachTheirPlaceInTheDocument) {
    // Each case applies its setter to a fresh page and then looks for one substring of put(), so
    // no case depends on another.
    const struct {
        const char* name;
        std::function<void(TWbPage&)> set;
        std::string expected;  // a piece the document contains
    } cases[] = {
        {"scripts, each followed by a blank",
         [](TWbPage& p) { p.SetScripts(TStringList{"<SCRIPT>", "f();", "</SCRIPT>"}); },
         "CONTENT=\"wbforms\"><SCRIPT> f(); </SCRIPT> </HEAD>"},
        {"background image", [](TWbPage& p) { p.SetBackGroundImage("bg.gif"); },
         kDefaultBodyStart + " BACKGROUND=\"bg.gif\">"},
        {"title unchanged", [](TWbPage& p) { p.SetPageTitle("A & B <i>"); },
         "<TITLE>A & B <i></TITLE>"},
        {"colours", [](TWbPage& p) {
             // The colours come out as #RRGGBB: clRed, clBlue and clGreen give FF0000, 0000FF and
             // 008000.
             p.SetLinkColor(clRed);
             p.SetVLinkColor(clBlue);
             p.SetDefaultTextColor(clGreen);
         },
         "LINK=\"#FF0000\" VLINK=\"#0000FF\" TEXT=\"#008000\">"},
        {"transparent page", [](TWbPage& p) { p.SetBackGroundColor(WbTransparentColor); },
         kDefaultBodyStart + "><TABLE BORDER=0 "},
        {"inside text after the table start", [](TWbPage& p) { p.GetHTMLInside().Add("<CAPTION>"); },
         "WIDTH=500> <CAPTION><TR"},
        {"after text after the document", [](TWbPage& p) { p.GetHTMLAfter().Add("<!-- end -->"); },
         "</HTML> <!-- end -->"},
        {"a character set, declared once before the scripts",
         [](TWbPage& p) {
             // The lowercase name is taken and written as UTF-8, so case is ignored, while the
             // refused spellings in the next test show that nothing else is.
             p.SetCharset("utf-8");
             // The charset meta follows the generator meta and comes before the scripts.
             p.SetScripts(TStringList{"<SCRIPT>"});
         },
         "CONTENT=\"wbforms\"><META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; "
         "charset=UTF-8\"><SCRIPT> </HEAD>"},
        {"Latin-1, declared", [](TWbPage& p) { p.SetCharset("ISO-8859-1"); },
         "CONTENT=\"wbforms\"><META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; "
         "charset=ISO-8859-1\"></HEAD>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TForm form;
        TWbPage page(&form);
        c.set(page);
        // put() runs a second time only to print the document when the substring is missing.
        EXPECT_NE(page.put().find(c.expected), std::string::npos) << page.put();
    }
}

// A character set the page cannot declare is refused, and the page keeps the one it had.
TEST(TWbPage, TakesOnlyTheCharacterSetsItKnows) {
    TForm form;
    TWbPage page(&form);
    // A known charset is set first, so each refusal can be checked to leave it in place.
    page.SetCharset("UTF-8");
    // Another name for Latin-1, a missing hyphen, another code page and a leading space: no
    // aliasing and no trimming.
    for (const char* refused : {"latin1", "UTF8", "windows-1252", " UTF-8"}) {
        SCOPED_TRACE(refused);
        try {
            page.SetCharset(refused);
            ADD_FAILURE() << "taken";
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), std::string("Charset must be '' (Latin-1, undeclared), "
                                               "'ISO-8859-1' or 'UTF-8', not '") + refused + "'");
        }
        EXPECT_EQ(page.Charset(), "UTF-8");
    }
    // The empty name is accepted and removes the Content-Type meta again.
    page.SetCharset("");
    EXPECT_EQ(page.put().find("Content-Type"), std::string::npos) << "undeclared as before";
}

TEST(TWbPage, BeforeTextComesBeforeTheDocumentType) {
    TForm form;
    TWbPage page(&form);
    page.GetHTMLBefore().Add("x");
    // rfind from position 0 tests for a prefix: a blank, then the before text, then the document
    // type.
    EXPECT_EQ(page.put().rfind(" x<!DOCTYPE", 0), 0u);
}

TEST(TWbPage, EventsNestAcrossTheWholePage) {
    TForm form;
    std::vector<std::string> log;
    auto* page = Place<TWbPage>(form, form, "Page", 0, 0, 400, 300);
    auto* panel = Place<TWbPanel>(form, *page, "Panel", 10, 10, 200, 200);
    auto* a = Place<TProbe>(form, *panel, "A", 10, 10, 50, 50);
    auto* b = Place<TProbe>(form, *page, "B", 250, 10, 50, 50);
    for (TWbComponent* c : std::initializer_list<TWbComponent*>{page, panel, a, b})
        LogEvents(*c, log);
    // Each component logs "before" on entry and "after" only once its children are rendered, so A
    // finishes inside Panel and B comes after Panel ends.
    page->put();
    EXPECT_EQ(log, (std::vector<std::string>{"Page before", "Panel before", "A before", "A after",
                                             "Panel after", "B before", "B after",
                                             "Page after"}));
}

TEST(TWbPage, BeforePutHandlerChangesTheSameRendering) {
    TForm form;
    TWbPage page(&form);
    // OnBeforePut runs before the page reads its title, so its change shows; OnAfterPut runs once
    // the text is built, so "Too late" never does.
    page.SetOnBeforePut([&](TObject*) { page.SetPageTitle("Set late"); });
    page.SetOnAfterPut([&](TObject*) { page.SetPageTitle("Too late"); });
    EXPECT_NE(page.put().find("<TITLE>Set late</TITLE>"), std::string::npos);
}

TEST(TWbPanel, WrapsItsTableInTheFreeTexts) {
    TForm form;
    TWbPanel panel(&form);
    panel.SetBounds(1, 1, 20, 10);
    panel.GetHTMLBefore().Add("<CENTER>");
    panel.GetHTMLAfter().Add("</CENTER>");
    // A panel writes no document, only its table, and puts a blank before each free text; while
    // transparent the table has no BGCOLOR.
    EXPECT_EQ(panel.put(),
              " <CENTER><TABLE BORDER=0 CELLSPACING=0 CELLPADDING=0 WIDTH=20>"
              "<TR VALIGN=\"top\" ALIGN=\"left\"><TD HEIGHT=10 WIDTH=20 ></TD><TD></TD></TR>"
              "</TABLE> </CENTER>");
    // A colour adds BGCOLOR to the table tag, still after the before text.
    panel.SetBackGroundColor(clYellow);
    EXPECT_EQ(panel.put().rfind(" <CENTER><TABLE BGCOLOR=\"#FFFF00\" BORDER=0", 0), 0u);
}

}  // namespace
}  // namespace wb
