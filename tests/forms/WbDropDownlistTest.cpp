/*
 * Tests the drop-down list: its defaults, the SELECT markup built from option lines, the copying
 * of assigned options, and which setters repaint and notify. The markup cases set field name
 * "size" and then apply one change each. They show that a selection past the last option marks no
 * option as selected, while a negative selection marks the first one.
 */
#include "wbforms/forms/WbDropDownlist.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>

#include "support/SetterEffects.h"

namespace wb {
namespace {

TEST(TWbDropDownlist, Defaults) {
    TForm form;
    TWbDropDownlist list(&form);
    // Position (1, 1), size 125 by 25, no options, and selection 0.
    EXPECT_EQ((std::array{list.Left(), list.Top(), list.Width(), list.Height()}),
              (std::array{1, 1, 125, 25}));
    EXPECT_FALSE(list.GetContainer());
    EXPECT_EQ(list.GetOptions().Count(), 0);
    EXPECT_EQ(list.Selected(), 0);
}

TEST(TWbDropDownlist, Markup) {
    const TStringList sizes{"s=Small", "m=Medium", "l=Large"};
    const struct {
        const char* name;
        std::function<void(TWbDropDownlist&)> set;
        std::string expected;
    } cases[] = {
        {"second option selected",
         [&](TWbDropDownlist& l) {
             l.SetOptions(sizes);
             l.SetSelected(1);
         },
         "<SELECT NAME=\"size\"><OPTION  VALUE=\"s\">Small</OPTION>"
         "<OPTION SELECTED VALUE=\"m\">Medium</OPTION><OPTION  VALUE=\"l\">Large</OPTION>"
         "</SELECT>"},
        {"no options", [](TWbDropDownlist&) {}, "<SELECT NAME=\"size\"></SELECT>"},
        {"selected past the last option",
         [&](TWbDropDownlist& l) {
             l.SetOptions(sizes);
             // With three options, index 3 is past the end, so no OPTION carries SELECTED.
             l.SetSelected(3);
         },
         "<SELECT NAME=\"size\"><OPTION  VALUE=\"s\">Small</OPTION>"
         "<OPTION  VALUE=\"m\">Medium</OPTION><OPTION  VALUE=\"l\">Large</OPTION></SELECT>"},
        {"negative selected stored as the first",
         [](TWbDropDownlist& l) {
             l.SetOptions(TStringList{"s=Small", "m=Medium"});
             // -5 is stored as 0, so the first option is marked as selected.
             l.SetSelected(-5);
         },
         "<SELECT NAME=\"size\"><OPTION SELECTED VALUE=\"s\">Small</OPTION>"
         "<OPTION  VALUE=\"m\">Medium</OPTION></SELECT>"},
        {"split at the first equals sign",
         [](TWbDropDownlist& l) { l.SetOptions(TStringList{"a=b=c", "=Text"}); },
         "<SELECT NAME=\"size\"><OPTION SELECTED VALUE=\"a\">b=c</OPTION>"
         "<OPTION  VALUE=\"\">Text</OPTION></SELECT>"},
        {"a line without equals sign is value and text",
         [](TWbDropDownlist& l) { l.SetOptions(TStringList{"Small", "m=Medium", "Large"}); },
         "<SELECT NAME=\"size\"><OPTION SELECTED VALUE=\"Small\">Small</OPTION>"
         "<OPTION  VALUE=\"m\">Medium</OPTION><OPTION  VALUE=\"Large\">Large</OPTION>"
         "</SELECT>"},
        {"inside text after the last option, free texts around",
         [](TWbDropDownlist& l) {
             l.SetOptions(TStringList{"s=Small"});
             // Inside text goes after the last option, before the closing tag. Before and after
             // texts sit outside the SELECT, each preceded by a space.
             l.GetHTMLInside().Add("<!-- more -->");
             l.GetHTMLBefore().Add("Size:");
             l.GetHTMLAfter().Add("<BR>");
         },
         " Size:<SELECT NAME=\"size\"><OPTION SELECTED VALUE=\"s\">Small</OPTION>"
         " <!-- more --></SELECT> <BR>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TForm form;
        TWbDropDownlist list(&form);
        list.SetFieldName("size");
        c.set(list);
        // Cases that do not set Selected keep the default 0, so their first option is the one
        // marked as selected.
        EXPECT_EQ(list.put(), c.expected);
    }
}

TEST(TWbDropDownlist, OptionsAreCopiedAndTheGetterGivesTheOwnList) {
    TForm form;
    TWbDropDownlist list(&form);
    TStrings& own = list.GetOptions();
    TStringList lines{"s=Small"};
    list.SetOptions(lines);
    // Editing the source list after SetOptions leaves the control's copy unchanged.
    lines.Put(0, "x=changed");
    // The getter still returns the same list object, so SetOptions filled the existing list rather
    // than replacing it.
    EXPECT_EQ(&list.GetOptions(), &own);
    ASSERT_EQ(own.Count(), 1);
    EXPECT_EQ(own[0], "s=Small");
}

TEST(TWbDropDownlist, BothPropertiesRepaint) {
    // The numbers are repaints and notifications. Each setter call counts once, even for a
    // negative selection. Adding a line through the getter runs no setter, so it counts neither.
    test::ExpectSetterEffects<TWbDropDownlist>({
        {"OptionValues", [](TWbDropDownlist& l) { l.SetOptions(TStringList{"s=Small"}); }, 1, 1},
        {"OptionValues edited in place", [](TWbDropDownlist& l) { l.GetOptions().Add("x"); }, 0,
         0},
        {"Selected", [](TWbDropDownlist& l) { l.SetSelected(2); }, 1, 1},
        {"Selected negative", [](TWbDropDownlist& l) { l.SetSelected(-5); }, 1, 1},
    });
}

}  // namespace
}  // namespace wb
