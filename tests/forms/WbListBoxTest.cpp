/*
 * Checks the selection list control: its defaults, the SELECT element with one OPTION per options
 * line, how a single Selected index and a multi-index Selection mark options, and which setters
 * repaint or notify. Each options line reads 'value=text'. Every case starts from the same three
 * options s, m and l and the field name 'size'.
 */
#include "wbforms/forms/WbListBox.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "support/SetterEffects.h"

namespace wb {
namespace {

TEST(TWbListBox, Defaults) {
    TForm form;
    TWbListBox list(&form);
    EXPECT_EQ((std::array{list.Left(), list.Top(), list.Width(), list.Height()}),
              (std::array{1, 1, 200, 75}));
    EXPECT_FALSE(list.GetContainer());
    EXPECT_EQ(list.GetOptions().Count(), 0);
    EXPECT_EQ(list.Selected(), 0);
    EXPECT_EQ(list.ListSize(), 3);
    EXPECT_FALSE(list.SelectMultiple());
}

// Markup cases: MULTIPLE sits between NAME and SIZE. A Selected of -1, or an index past the three
// options, marks none and is kept as set. A list size of 0 or less is stored as 1. A line without
// '=' serves as both value and text, while '=Any' gives an empty value. Inside text, with a
// leading blank, comes after the last option and before </SELECT>.
TEST(TWbListBox, Markup) {
    const std::string options =
        "<OPTION  VALUE=\"s\">Small</OPTION><OPTION  VALUE=\"m\">Medium</OPTION>"
        "<OPTION  VALUE=\"l\">Large</OPTION></SELECT>";
    const struct {
        const char* name;
        std::function<void(TWbListBox&)> set;
        std::string expected;
    } cases[] = {
        {"as constructed", [](TWbListBox&) {},
         "<SELECT NAME=\"size\"  SIZE=3><OPTION SELECTED VALUE=\"s\">Small</OPTION>"
         "<OPTION  VALUE=\"m\">Medium</OPTION><OPTION  VALUE=\"l\">Large</OPTION></SELECT>"},
        {"multiple selection still marks one option",
         [](TWbListBox& l) {
             // Even with MULTIPLE on, Selected marks exactly one option, here Large at index 2.
             l.SetSelectMultiple(true);
             l.SetSelected(2);
         },
         "<SELECT NAME=\"size\" MULTIPLE SIZE=3><OPTION  VALUE=\"s\">Small</OPTION>"
         "<OPTION  VALUE=\"m\">Medium</OPTION><OPTION SELECTED VALUE=\"l\">Large</OPTION>"
         "</SELECT>"},
        {"selected -1 stays and marks none", [](TWbListBox& l) { l.SetSelected(-1); },
         "<SELECT NAME=\"size\"  SIZE=3>" + options},
        {"list size 0 stored as 1",
         [](TWbListBox& l) {
             l.SetlistSize(0);
             l.SetSelected(7);
         },
         "<SELECT NAME=\"size\"  SIZE=1>" + options},
        {"negative list size stored as 1",
         [](TWbListBox& l) {
             l.SetlistSize(-7);
             l.SetSelected(3);
         },
         "<SELECT NAME=\"size\"  SIZE=1>" + options},
        {"larger list size",
         [](TWbListBox& l) {
             l.SetlistSize(12);
             l.SetSelected(3);
         },
         "<SELECT NAME=\"size\"  SIZE=12>" + options},
        {"a line without equals sign is value and text",
         [](TWbListBox& l) { l.SetOptions(TStringList{"=Any", "Small"}); },
         "<SELECT NAME=\"size\"  SIZE=3><OPTION SELECTED VALUE=\"\">Any</OPTION>"
         "<OPTION  VALUE=\"Small\">Small</OPTION></SELECT>"},
        {"inside text after the last option, free texts around",
         [](TWbListBox& l) {
             l.SetOptions(TStringList{});
             l.GetHTMLInside().Add("<!-- none -->");
             l.GetHTMLBefore().Add("Size:");
             l.GetHTMLAfter().Add("<BR>");
         },
         " Size:<SELECT NAME=\"size\"  SIZE=3> <!-- none --></SELECT> <BR>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TForm form;
        TWbListBox list(&form);
        list.SetFieldName("size");
        list.SetOptions(TStringList{"s=Small", "m=Medium", "l=Large"});
        c.set(list);
        EXPECT_EQ(list.put(), c.expected);
    }
}

// A selection of several, as a refill sets it at run time: every option it names is marked,
// Selected follows its first, and setting Selected goes back to one.
TEST(TWbListBox, ASelectionMarksEveryOptionItNames) {
    // Each case gives the expected options, then Selected and Selection as read back. Selection
    // keeps the indices as given: {5, 1} marks only Medium, since 5 lies past the three options.
    // Selected still reports 5, the first entry, and Selection stays {5, 1}. Setting Selected to
    // 3, also past the end, leaves Selection empty.
    const struct {
        const char* name;
        std::function<void(TWbListBox&)> set;
        std::string options;
        int32_t selected;
        std::vector<int32_t> selection;
    } cases[] = {
        {"two of three", [](TWbListBox& l) { l.SetSelection({0, 2}); },
         "<OPTION SELECTED VALUE=\"s\">Small</OPTION><OPTION  VALUE=\"m\">Medium</OPTION>"
         "<OPTION SELECTED VALUE=\"l\">Large</OPTION>",
         0, {0, 2}},
        {"none", [](TWbListBox& l) { l.SetSelection({}); },
         "<OPTION  VALUE=\"s\">Small</OPTION><OPTION  VALUE=\"m\">Medium</OPTION>"
         "<OPTION  VALUE=\"l\">Large</OPTION>",
         -1, {}},
        {"Selected afterwards marks one again",
         [](TWbListBox& l) {
             l.SetSelection({0, 2});
             l.SetSelected(1);
         },
         "<OPTION  VALUE=\"s\">Small</OPTION><OPTION SELECTED VALUE=\"m\">Medium</OPTION>"
         "<OPTION  VALUE=\"l\">Large</OPTION>",
         1, {1}},
        {"an index beyond the options marks nothing", [](TWbListBox& l) { l.SetSelection({5, 1}); },
         "<OPTION  VALUE=\"s\">Small</OPTION><OPTION SELECTED VALUE=\"m\">Medium</OPTION>"
         "<OPTION  VALUE=\"l\">Large</OPTION>",
         5, {5, 1}},
        {"Selected beyond the options is no selection", [](TWbListBox& l) { l.SetSelected(3); },
         "<OPTION  VALUE=\"s\">Small</OPTION><OPTION  VALUE=\"m\">Medium</OPTION>"
         "<OPTION  VALUE=\"l\">Large</OPTION>",
         3, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TForm form;
        TWbListBox list(&form);
        list.SetFieldName("size");
        // SelectMultiple is on in every case, so every output carries MULTIPLE.
        list.SetSelectMultiple(true);
        list.SetOptions(TStringList{"s=Small", "m=Medium", "l=Large"});
        c.set(list);
        EXPECT_EQ(list.put(), "<SELECT NAME=\"size\" MULTIPLE SIZE=3>" + c.options + "</SELECT>");
        EXPECT_EQ(list.Selected(), c.selected);
        EXPECT_EQ(list.Selection(), c.selection);
    }
}

TEST(TWbListBox, OptionsAndListSizeRepaintTheOthersDoNot) {
    // The counts are repaints and notifications. Setting the options or the list size costs one of
    // each, even when the list size is clamped from 0 to 1. Selected and SelectMultiple cost
    // neither.
    test::ExpectSetterEffects<TWbListBox>({
        {"OptionValues", [](TWbListBox& l) { l.SetOptions(TStringList{"s=Small"}); }, 1, 1},
        {"Selected", [](TWbListBox& l) { l.SetSelected(2); }, 0, 0},
        {"ListSize", [](TWbListBox& l) { l.SetlistSize(5); }, 1, 1},
        {"ListSize clamped", [](TWbListBox& l) { l.SetlistSize(0); }, 1, 1},
        {"SelectMultiple", [](TWbListBox& l) { l.SetSelectMultiple(true); }, 0, 0},
    });
}

}  // namespace
}  // namespace wb
