/*
 * Tests EditFormText, which applies component, property and value edits to a form's text and keeps
 * every other byte. The hand-written form has two properties on one line, a property with no
 * spaces around '=', a string holding "Width = 5" that must not match, a string continued across
 * lines with '+', and a component with no properties at all.
 */
#include "check/FormTextEdit.h"

#include <gtest/gtest.h>

#include "wbforms/host/Exception.h"

namespace wbcheck {
namespace {

// A form as a person writes it: its own spacing and order, a comment-like string, properties
// left out, a string joined across lines.
constexpr const char* kHandWritten =
    "object Order: TForm\n"
    "    object Page: TWbPage\n"
    "        Width = 400\n"
    "        PageTitle = 'Width = 5' +\n"
    "          ' and more'\n"
    "        object Name: TWbTextInputField\n"
    "            Left = 10   Top = 20\n"
    "            Width=200\n"
    "        end\n"
    "        object Notes: TWbTextArea\n"
    "        end\n"
    "    end\n"
    "end\n";

// Names match regardless of case ("name", "width"). A property already present is changed in
// place, even beside another on one line. A missing property is added after the component's last
// property with its siblings' indent, or with the object line's indent plus two when it has none,
// as for Notes.
TEST(EditFormText, ChangesTheFittedPropertiesAndKeepsEveryOtherByte) {
    const std::string edited = EditFormText(kHandWritten, "order.dfm",
                                            {{"name", "Width", "225"},
                                             {"Name", "Size", "21"},
                                             {"Page", "width", "590"},
                                             {"Page", "CellWidths", "True"},
                                             {"Notes", "Columns", "30"},
                                             {"Notes", "Rows", "4"},
                                             {"Name", "Top", "25"}});
    EXPECT_EQ(edited,
              "object Order: TForm\n"
              "    object Page: TWbPage\n"
              "        Width = 590\n"
              "        PageTitle = 'Width = 5' +\n"
              "          ' and more'\n"
              "        CellWidths = True\n"
              "        object Name: TWbTextInputField\n"
              "            Left = 10   Top = 25\n"
              "            Width=225\n"
              "            Size = 21\n"
              "        end\n"
              "        object Notes: TWbTextArea\n"
              "          Columns = 30\n"
              "          Rows = 4\n"
              "        end\n"
              "    end\n"
              "end\n");
}

TEST(EditFormText, RefusesWhatItCannotEdit) {
    // An unknown component is refused, and so is a property line without '=' even when there are
    // no edits, so the whole text is read before any edit.
    EXPECT_THROW(EditFormText(kHandWritten, "order.dfm", {{"Nobody", "Width", "1"}}), wb::Exception);
    EXPECT_THROW(EditFormText("object F: TForm\n  Width 5\nend\n", "bad.dfm", {}), wb::Exception);
}

}  // namespace
}  // namespace wbcheck
