/*
 * Checks the file-upload input control: its defaults, the INPUT element put() writes, what its
 * Size setter costs, its design-time preview, and a byte-exact round trip through a form file.
 * Each table case builds its own TForm and field, so no setting carries over from one case into
 * the next.
 */
#include "wbforms/forms/WbFileInputField.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>

#include "support/SetterEffects.h"
#include "support/Surface.h"
#include "wbforms/formfile/FormFile.h"
#include "wbforms/graphics/DesignSurface.h"

namespace wb {
namespace {

TEST(TWbFileInputField, Defaults) {
    TForm form;
    TWbFileInputField field(&form);
    EXPECT_EQ((std::array{field.Left(), field.Top(), field.Width(), field.Height()}),
              (std::array{1, 1, 260, 25}));
    EXPECT_FALSE(field.GetContainer());
    EXPECT_EQ(field.Size(), 20);
    EXPECT_EQ(field.FieldName(), "");
}

// Markup cases: Size is written unquoted after the quoted NAME, followed by one fixed blank before
// '>'. Inside text comes after that blank with its own leading blank, which is why 'size 0' shows
// two spaces. The before and after texts each get a leading blank too.
TEST(TWbFileInputField, Markup) {
    const struct {
        const char* name;
        std::function<void(TWbFileInputField&)> set;
        std::string expected;
    } cases[] = {
        {"as constructed", [](TWbFileInputField&) {},
         "<INPUT TYPE=\"file\" NAME=\"photo\" SIZE=20 >"},
        {"size 0 and inside text",
         [](TWbFileInputField& f) {
             f.SetSize(0);
             f.GetHTMLInside().Add("ACCEPT=\"image/*\"");
         },
         "<INPUT TYPE=\"file\" NAME=\"photo\" SIZE=0  ACCEPT=\"image/*\">"},
        {"the largest size", [](TWbFileInputField& f) { f.SetSize(65535); },
         "<INPUT TYPE=\"file\" NAME=\"photo\" SIZE=65535 >"},
        {"name unescaped", [](TWbFileInputField& f) { f.SetFieldName("your \"photo\""); },
         "<INPUT TYPE=\"file\" NAME=\"your \"photo\"\" SIZE=20 >"},
        {"free texts around",
         [](TWbFileInputField& f) {
             f.GetHTMLBefore().Add("Photo:");
             f.GetHTMLAfter().Add("<BR>");
         },
         " Photo:<INPUT TYPE=\"file\" NAME=\"photo\" SIZE=20 > <BR>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TForm form;
        TWbFileInputField field(&form);
        // Each case starts from the name 'photo'. A name holding quotes, such as 'your "photo"',
        // goes into NAME raw, with no escaping.
        field.SetFieldName("photo");
        c.set(field);
        EXPECT_EQ(field.put(), c.expected);
    }
}

TEST(TWbFileInputField, SizeRepaints) {
    // The two counts in each entry are the expected repaints and notifications. Setting Size to
    // its current 20 still costs one of each.
    test::ExpectSetterEffects<TWbFileInputField>({
        {"Size", [](TWbFileInputField& f) { f.SetSize(30); }, 1, 1},
        {"Size unchanged", [](TWbFileInputField& f) { f.SetSize(20); }, 1, 1},
    });
}

// The name box as the text field draws it, 7 pixels a character of Size, and beside it a raised
// grey button with its word; the rest of the control shows its background.
TEST(TWbFileInputField, PreviewIsANameBoxAndABrowseButton) {
    // For Size 20 the name box's right edge lands at 7 * 20 = 140 and the button starts at 144.
    // For Size 10 they are 70 and 74, so the whole layout moves with Size.
    for (const uint16_t size : {uint16_t{20}, uint16_t{10}}) {
        SCOPED_TRACE(size);
        TForm form;
        auto* field = new TWbFileInputField(&form);
        field->SetBackGroundColor(clYellow);
        field->SetSize(size);
        const TBitmap picture = PaintDesignSurface(*field);
        const int32_t right = 7 * size;
        const int32_t button = right + 4;
        for (const int32_t y : {1, 11, 22}) {
            EXPECT_EQ(picture.GetPixel(1, y), clBlack) << y;
            EXPECT_EQ(picture.GetPixel(right, y), clBlack) << y;
        }
        EXPECT_EQ(picture.GetPixel(right / 2, 11), clWhite);
        // The box's interior, from (2, 2) to (right - 1, 21), must hold no black, so only the
        // border is drawn in black.
        EXPECT_EQ(test::CountColor(picture, Rect(2, 2, right - 1, 21), clBlack), 0);
        EXPECT_EQ(picture.GetPixel(button, 11), clWhite);          // lit from the top left
        EXPECT_EQ(picture.GetPixel(button + 35, 0), clWhite);
        EXPECT_EQ(picture.GetPixel(button + 69, 11), clGray);      // shaded bottom right
        EXPECT_EQ(picture.GetPixel(button + 35, 21), clGray);
        // The face lies inside the bevel, from button + 1 to button + 69 across and 1 to 21 down,
        // roughly 68 by 20 pixels. Most of it must be silver, with some black caption pixels.
        const TRect face = Rect(button + 1, 1, button + 69, 21);
        EXPECT_GT(test::CountColor(picture, face, clSilver), 600);
        EXPECT_GT(test::CountColor(picture, face, clBlack), 20);   // "Browse..."
        // Past the button's shaded edge, and in the gap between box and button at right + 2, the
        // yellow background shows through.
        EXPECT_EQ(picture.GetPixel(button + 72, 11), clYellow);
        EXPECT_EQ(picture.GetPixel(right + 2, 11), clYellow);
    }
}

TEST(TWbFileInputField, FormFileKeepsItsProperties) {
    const std::string text =
        "object F: TForm\n"
        "  Left = 0\n"
        "  Top = 0\n"
        "  Width = 300\n"
        "  Height = 100\n"
        "  object Photo: TWbFileInputField\n"
        "    Left = 10\n"
        "    Top = 20\n"
        "    Width = 260\n"
        "    Height = 25\n"
        "    BackGroundColor = clNone\n"
        "    HTMLBefore.Strings = ()\n"
        "    HTMLAfter.Strings = ()\n"
        "    HTMLInside.Strings = ()\n"
        "    FieldName = 'photo'\n"
        "    Size = 30\n"
        "  end\n"
        "end\n";
    // Parsing and then writing must return the very same bytes, so the property order and the
    // empty '()' lists must match what Write emits.
    const TFormFile file = TFormFile::Parse(text, "photo.dfm");
    EXPECT_EQ(file.Find<TWbFileInputField>("Photo").Size(), 30);
    EXPECT_EQ(file.Find<TWbFileInputField>("Photo").FieldName(), "photo");
    EXPECT_EQ(file.Write(), text);
}

}  // namespace
}  // namespace wb
