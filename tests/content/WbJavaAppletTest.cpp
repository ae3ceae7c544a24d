/*
 * Checks the applet component: its defaults after construction, and the exact APPLET tag that put
 * builds from its code, code base, instance name, size, parameter lines and free texts. It also
 * checks that the before-put event runs ahead of the properties being read, that parameter lines
 * are copied into the applet's own list, and which setters ask for a repaint while the form is
 * designing. Last, it checks that the applet's silver background reaches its cell in a parent
 * panel, and that the applet refuses children. Each case builds a fresh form and applet, so no
 * state carries between cases.
 */
#include "wbforms/content/WbJavaApplet.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>

#include "support/Probe.h"
#include "wbforms/content/WbText.h"
#include "wbforms/host/Exception.h"

namespace wb {
namespace {

using test::LogEvents;
using test::Place;

// The opening tag for an applet whose strings are all empty and whose size is the default 200 by
// 200; cases append their PARAM tags and the closing tag to it.
const std::string kEmptyStart =
    "<APPLET CODE=\"\" CODEBASE=\"\" NAME=\"\" HEIGHT=200 WIDTH=200>";

TEST(TWbJavaApplet, Defaults) {
    TForm form;
    TWbJavaApplet applet(&form);
    // Left and top start at 1, and width and height start at 200, which is where HEIGHT=200
    // WIDTH=200 in kEmptyStart comes from.
    EXPECT_EQ((std::array{applet.Left(), applet.Top(), applet.Width(), applet.Height()}),
              (std::array{1, 1, 200, 200}));
    EXPECT_FALSE(applet.IsBackgroundTransparent());
    EXPECT_EQ(applet.GetBackGroundColor(), clSilver);
    // The applet is not a container; the last test relies on this when a child is refused.
    EXPECT_FALSE(applet.GetContainer());
    // Joining the three strings checks in one comparison that each is empty.
    EXPECT_EQ(applet.Code() + applet.CodeBase() + applet.InstanceName(), "");
    EXPECT_EQ(applet.GetParamValues().Count(), 0);
}

TEST(TWbJavaApplet, Put) {
    const struct {
        const char* name;
        std::function<void(TWbJavaApplet&)> set;
        std::string expected;
    } cases[] = {
        {"class, address, name and two parameters",
         [](TWbJavaApplet& a) {
             a.SetCode("Clock.class");
             a.SetCodeBase("classes");
             a.SetInstanceName("clock1");
             // Each "name=value" line becomes one PARAM tag, in list order; the bounds are not set
             // here, so the tag keeps HEIGHT=200 WIDTH=200.
             a.SetParamValues(TStringList{"color=red", "speed=5"});
         },
         "<APPLET CODE=\"Clock.class\" CODEBASE=\"classes\" NAME=\"clock1\" HEIGHT=200 "
         "WIDTH=200><PARAM NAME=\"color\" VALUE=\"red\"><PARAM NAME=\"speed\" VALUE=\"5\">"
         "</APPLET>"},
        {"nothing set", [](TWbJavaApplet&) {}, kEmptyStart + "</APPLET>"},
        {"resized: HEIGHT before WIDTH", [](TWbJavaApplet& a) { a.SetBounds(5, 5, 320, 48); },
         "<APPLET CODE=\"\" CODEBASE=\"\" NAME=\"\" HEIGHT=48 WIDTH=320></APPLET>"},
        {"free texts; the inside text before the parameters",
         [](TWbJavaApplet& a) {
             // Each free-text line goes out with a leading space. The before text precedes the
             // tag, the inside text follows the opening tag and comes ahead of the PARAM tags, and
             // the after text follows </APPLET>.
             a.GetHTMLBefore().Add("<CENTER>");
             a.GetHTMLInside().Add("No Java.");
             a.GetHTMLAfter().Add("</CENTER>");
             a.GetParamValues().Add("a=1");
         },
         " <CENTER>" + kEmptyStart +
             " No Java.<PARAM NAME=\"a\" VALUE=\"1\"></APPLET> </CENTER>"},
        {"split at the first \"=\"",
         [](TWbJavaApplet& a) { a.SetParamValues(TStringList{"a=b=c", "=x", "x="}); },
         kEmptyStart +
             "<PARAM NAME=\"a\" VALUE=\"b=c\"><PARAM NAME=\"\" VALUE=\"x\">"
             "<PARAM NAME=\"x\" VALUE=\"\"></APPLET>"},
        {"a line without \"=\" names a parameter with an empty value",
         [](TWbJavaApplet& a) { a.SetParamValues(TStringList{"debug", "a=1", "verbose"}); },
         kEmptyStart +
             "<PARAM NAME=\"debug\" VALUE=\"\"><PARAM NAME=\"a\" VALUE=\"1\">"
             "<PARAM NAME=\"verbose\" VALUE=\"\"></APPLET>"},
        {"an empty line", [](TWbJavaApplet& a) { a.GetParamValues().Add(""); },
         kEmptyStart + "<PARAM NAME=\"\" VALUE=\"\"></APPLET>"},
        {"nothing escaped or trimmed",
         [](TWbJavaApplet& a) {
             // Quotes and angle brackets go out unchanged, and the spaces are kept: " n = <v>&\" "
             // splits at its first "=" into the name " n " and the value " <v>&\" ".
             a.SetCode("A\"<b>");
             a.GetParamValues().Add(" n = <v>&\" ");
         },
         "<APPLET CODE=\"A\"<b>\" CODEBASE=\"\" NAME=\"\" HEIGHT=200 WIDTH=200>"
         "<PARAM NAME=\" n \" VALUE=\" <v>&\" \"></APPLET>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TForm form;
        TWbJavaApplet applet(&form);
        // In the resized case, SetBounds(5, 5, 320, 48) yields HEIGHT=48 WIDTH=320; the position
        // is not written at all.
        c.set(applet);
        EXPECT_EQ(applet.put(), c.expected);
    }
}

TEST(TWbJavaApplet, PutFiresItsEventsAroundReadingTheProperties) {
    TForm form;
    TWbJavaApplet applet(&form);
    applet.SetName("Applet");
    std::vector<std::string> log;
    LogEvents(applet, log);
    // This handler takes the place of the before-put handler that LogEvents set, so the log
    // records "before" by hand and never "Applet before".
    applet.SetOnBeforePut([&](TObject*) {
        log.push_back("before");
        applet.SetCode("Late.class");
    });
    // The 25 characters are exactly "<APPLET CODE=\"Late.class\"", which shows that Code is read
    // only after the before event has run.
    EXPECT_EQ(applet.put().substr(0, 25), "<APPLET CODE=\"Late.class\"");
    EXPECT_EQ(log, (std::vector<std::string>{"before", "Applet after"}));
}

TEST(TWbJavaApplet, ParametersAreCopiedNotShared) {
    TForm form;
    TWbJavaApplet applet(&form);
    TStrings& own = applet.GetParamValues();
    TStringList lines{"a=1"};
    applet.SetParamValues(lines);
    lines.Put(0, "b=2");
    // The list keeps its address, so SetParamValues fills the applet's existing list instead of
    // swapping in the caller's.
    EXPECT_EQ(&applet.GetParamValues(), &own);
    // Changing the caller's list afterwards leaves the applet's copy untouched; Text ends each
    // line with "\n".
    EXPECT_EQ(own.Text(), "a=1\n");
}

TEST(TWbJavaApplet, NoSetterOfItsOwnRepaints) {
    TForm form;
    TWbJavaApplet applet(&form);
    const struct {
        const char* name;
        std::function<void()> change;
        int repaints;
    } cases[] = {
        {"Parameters", [&] { applet.SetParamValues(TStringList{"a=1"}); }, 0},
        {"Code", [&] { applet.SetCode("C.class"); }, 0},
        {"CodeBase", [&] { applet.SetCodeBase("classes"); }, 0},
        {"InstanceName", [&] { applet.SetInstanceName("c"); }, 0},
        {"BackGroundColor", [&] { applet.SetBackGroundColor(clWhite); }, 1},
    };
    // Running is checked first, then designing, on the same applet. Only the background colour
    // asks for a repaint, and only while designing.
    for (const bool designing : {false, true}) {
        form.SetDesigning(designing);
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (designing ? " (designing)" : " (running)"));
            // Repaint requests pile up over the whole loop, so each case compares the change in
            // the count rather than its value.
            const int before = applet.RepaintRequests();
            c.change();
            EXPECT_EQ(applet.RepaintRequests() - before, designing ? c.repaints : 0);
        }
    }
}

TEST(TWbJavaApplet, SilverReachesItsCellAndNothingCanBeDroppedOnIt) {
    TForm form;
    auto* panel = Place<TWbPanel>(form, form, "Panel", 1, 1, 100, 100);
    auto* applet = Place<TWbJavaApplet>(form, *panel, "Applet", 10, 10, 50, 40);
    // The applet is not transparent, so its cell carries BGCOLOR for clSilver (#C0C0C0), and
    // HEIGHT=40 matches the applet's height.
    EXPECT_NE(panel->put().find("<TD  HEIGHT=40   BGCOLOR=\"#C0C0C0\" ><APPLET "),
              std::string::npos);

    auto* text = new TWbText(&form);
    try {
        // SetParent onto a non-container throws the message below, and the applet's control count
        // stays at zero.
        text->SetParent(applet);
        ADD_FAILURE() << "accepted";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "Cannot place component in a non-container");
    }
    EXPECT_EQ(applet->ControlCount(), 0);
}

}  // namespace
}  // namespace wb
