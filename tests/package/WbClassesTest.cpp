/*
 * Tests that the package's components survive a round trip through the form-file reader and
 * writer, that each concrete class can be created from its published name, and that the
 * published-class registry describes the package properly. The round-trip test parses a .dfm text
 * with TFormFile::Parse, writes it back, and then looks components up by object name with Find<T>
 * to read typed property values. The registry tests go through FindPublishedClass and
 * PublishedClasses and compare against the expected tables in support/PackageTables.h. They check
 * order, factories, summaries and property help.
 */
#include <gtest/gtest.h>

#include "support/PackageTables.h"
#include "wbforms/cgi/WbCGI.h"
#include "wbforms/content/WbImage.h"
#include "wbforms/content/WbText.h"
#include "wbforms/formfile/FormFile.h"
#include "wbforms/formfile/Published.h"
#include "wbforms/forms/WbInputForm.h"
#include "wbforms/forms/WbListBox.h"
#include "wbforms/forms/WbTextInputField.h"

namespace wb {
namespace {

// Every component of the package in one file, each property given a value other than its
// default, in the canonical form the writer gives.
const char* const kEveryComponent = R"(object Shop: TForm
  Left = 0
  Top = 0
  Width = 800
  Height = 600
  object Cgi: TWbCGI
    Left = 700
    Top = 8
  end
  object Page: TWbPage
    Left = 0
    Top = 0
    Width = 640
    Height = 480
    BackGroundColor = clWhite
    HTMLBefore.Strings = ()
    HTMLAfter.Strings = ()
    HTMLInside.Strings = ()
    PageTitle = 'Shop'
    BackGroundImage = ''
    Scripts.Strings = ()
    LinkColor = clBlack
    VLinkColor = clBlack
    DefaultTextColor = clBlack
    object Order: TWbInputForm
      Left = 10
      Top = 10
      Width = 400
      Height = 300
      BackGroundColor = clNone
      HTMLBefore.Strings = ()
      HTMLAfter.Strings = ()
      HTMLInside.Strings = ()
      Method = Get
      Action = '/cgi-bin/order'
      FormName = 'order'
      HiddenFields.Strings = (
        'step=2')
      object Name: TWbTextInputField
        Left = 10
        Top = 10
        Width = 120
        Height = 25
        BackGroundColor = clNone
        HTMLBefore.Strings = ()
        HTMLAfter.Strings = ()
        HTMLInside.Strings = ()
        FieldName = 'name'
        Size = 20
        MaxLength = 40
        Value = 'Ren'#233'e'
        PassWord = False
      end
      object Note: TWbTextArea
        Left = 10
        Top = 40
        Width = 200
        Height = 60
        BackGroundColor = clNone
        HTMLBefore.Strings = ()
        HTMLAfter.Strings = ()
        HTMLInside.Strings = ()
        FieldName = 'note'
        Columns = 30
        Rows = 3
        Value.Strings = (
          'first'
          'second')
      end
      object Gift: TWbCheckBox
        Left = 10
        Top = 110
        Width = 25
        Height = 25
        BackGroundColor = clNone
        HTMLBefore.Strings = ()
        HTMLAfter.Strings = ()
        HTMLInside.Strings = ()
        FieldName = 'gift'
        Checked = True
        Value = 'yes'
      end
      object Fast: TWbRadioButton
        Left = 40
        Top = 110
        Width = 25
        Height = 25
        BackGroundColor = clNone
        HTMLBefore.Strings = ()
        HTMLAfter.Strings = ()
        HTMLInside.Strings = ()
        FieldName = 'ship'
        Checked = False
        Value = 'fast'
      end
      object Size: TWbDropDownlist
        Left = 10
        Top = 140
        Width = 125
        Height = 25
        BackGroundColor = clNone
        HTMLBefore.Strings = ()
        HTMLAfter.Strings = ()
        HTMLInside.Strings = ()
        FieldName = 'size'
        OptionValues.Strings = (
          's=Small'
          'l=Large')
        Selected = 1
      end
      object Colours: TWbListBox
        Left = 140
        Top = 140
        Width = 200
        Height = 75
        BackGroundColor = clNone
        HTMLBefore.Strings = ()
        HTMLAfter.Strings = ()
        HTMLInside.Strings = ()
        FieldName = 'colour'
        OptionValues.Strings = (
          'r=Red'
          'g=Green')
        Selected = -1
        ListSize = 2
        SelectMultiple = True
      end
      object Send: TWbSubmitButton
        Left = 10
        Top = 230
        Width = 70
        Height = 20
        BackGroundColor = clNone
        HTMLBefore.Strings = ()
        HTMLAfter.Strings = ()
        HTMLInside.Strings = ()
        imagepath = ''
        value = 'Send'
      end
    end
    object Hello: TWbText
      Left = 420
      Top = 10
      Width = 200
      Height = 40
      BackGroundColor = clNone
      HTMLBefore.Strings = ()
      HTMLAfter.Strings = ()
      HTMLInside.Strings = ()
      Align = taCenter
      Font.PrimaryFont = 'COURIER NEW'
      Font.SecondaryFonts = ''
      Font.Size = 4
      Font.Color = clRed
      Font.Bold = True
      Font.Italic = False
      Font.Underline = True
      Font.Strikeout = False
      Link = 'next.html'
      AutoLineBreak = False
      Text.Strings = (
        'Hello'
        '<I>world</I>')
    end
    object Map: TWbImage
      Left = 420
      Top = 60
      Width = 100
      Height = 100
      BackGroundColor = clNone
      HTMLBefore.Strings = ()
      HTMLAfter.Strings = ()
      HTMLInside.Strings = ()
      ImagePath = 'map.gif'
      Link = ''
      Stretch = True
      object North: TWbImageMap
        Left = 0
        Top = 0
        Width = 100
        Height = 50
        Link = 'north.html'
        AltText = 'North'
      end
    end
    object Clock: TWbJavaApplet
      Left = 420
      Top = 170
      Width = 100
      Height = 100
      BackGroundColor = clSilver
      HTMLBefore.Strings = ()
      HTMLAfter.Strings = ()
      HTMLInside.Strings = ()
      Parameters.Strings = (
        'color=red')
      Code = 'Clock.class'
      CodeBase = 'classes'
      InstanceName = 'clock1'
    end
  end
end
)";

TEST(WbClasses, EveryComponentReadsAndWritesBackUnchanged) {
    const TFormFile file = TFormFile::Parse(kEveryComponent, "shop.dfm");
    // The comparison is exact, so kEveryComponent must use the writer's own property order,
    // spacing and quoting. A missing property or an extra line breaks equality even when every
    // value is read correctly.
    EXPECT_EQ(file.Write(), kEveryComponent);
    // 'Ren'#233'e' joins a quoted run, character 233 (byte 0xE9) and another quoted run. The
    // expected literal is split after \xE9 because a hex escape would otherwise also take the
    // following 'e' as a hex digit.
    EXPECT_EQ(file.Find<TWbTextInputField>("Name").Value(), "Ren\xE9" "e");
    EXPECT_EQ(file.Find<TWbInputForm>("Order").Method(), T_FormMethodType::Get);
    // The list box's Selected = -1 comes back as -1, so a negative index is kept as a value rather
    // than treated as invalid.
    EXPECT_EQ(file.Find<TWbListBox>("Colours").Selected(), -1);
    const TWbText& hello = file.Find<TWbText>("Hello");
    // Font.Size = 4 in the text reaches the nested font object, which here is read back through
    // GetFont.
    EXPECT_EQ(hello.GetFont()->GetFontSize(), 4);
    EXPECT_EQ(hello.Align(), taCenter);
    // Map holds exactly one nested object, the image map North, and ControlCount counts it.
    EXPECT_EQ(file.Find<TWbImage>("Map").ControlCount(), 1);
    // The CGI component has only Left and Top in the text; its Left = 700 is read back through
    // DesignLeft.
    EXPECT_EQ(file.Find<TWbCGI>("Cgi").DesignLeft(), 700);
}

TEST(WbClasses, EveryConcreteClassIsCreatedByName) {
    // The fifteen classes that must be creatable; each needs a published entry and a non-null
    // factory.
    const char* const names[] = {
        "TWbPage",     "TWbPanel",       "TWbInputForm",    "TWbTextInputField", "TWbTextArea",
        "TWbCheckBox", "TWbRadioButton", "TWbDropDownlist", "TWbListBox",        "TWbSubmitButton",
        "TWbText",     "TWbImage",       "TWbImageMap",     "TWbJavaApplet",     "TWbCGI",
    };
    for (const char* name : names) {
        SCOPED_TRACE(name);
        const TPublishedClass* publishedClass = FindPublishedClass(name);
        // ASSERT ends the whole test at the first class that is missing, and SCOPED_TRACE names
        // that class in the failure.
        ASSERT_NE(publishedClass, nullptr);
        ASSERT_NE(publishedClass->Factory(), nullptr);
        // The factory is called with nullptr. The unique_ptr deletes the component at the end of
        // each iteration.
        std::unique_ptr<TComponent> component(publishedClass->Factory()(nullptr));
        // A factory wired to the wrong class is caught here, because the created object's
        // ClassName must equal the name it was found under.
        EXPECT_EQ(component->ClassName(), name);
    }
    // Abstract base classes are published too, but with a null factory, so none of them can be
    // created by name.
    for (const char* abstractName : {"TWbCustomInputComponent", "TWbCustomText", "TWbCustomImage"})
        EXPECT_EQ(FindPublishedClass(abstractName)->Factory(), nullptr) << abstractName;
}

// The package's classes come first, so a class the package publishes is never missing from
// the list the tests below go through.
TEST(WbClasses, PublishesItsClassesBeforeAnyOther) {
    const std::vector<const TPublishedClass*> classes = PublishedClasses();
    // This keeps the indexing below inside the list, since the registry may hold more classes than
    // the package's own.
    ASSERT_GE(classes.size(), test::kExpectedPublishedClasses.size());
    // The comparison is by position, so the test checks order as well as membership.
    for (size_t i = 0; i < test::kExpectedPublishedClasses.size(); ++i)
        EXPECT_EQ(classes[i]->Name(), test::kExpectedPublishedClasses[i]);
}

// The reference (wbforms help CLASS, docs/reference.md) says what every class is and what each
// of its properties means: a class or property registered without saying it fails here.
TEST(WbClasses, EveryClassAndPropertySaysWhatItIs) {
    for (const std::string& name : test::kExpectedPublishedClasses) {
        SCOPED_TRACE(name);
        const TPublishedClass* published = FindPublishedClass(name);
        ASSERT_NE(published, nullptr);
        // Every expected class needs a non-empty summary.
        EXPECT_FALSE(published->Summary().empty());
        // Each property's Help is checked, and the property name is streamed into the message so a
        // failure says which one lacks help.
        for (const TPropertyInfo* property : published->Properties())
            EXPECT_FALSE(property->Help.empty()) << property->Name;
    }
}

TEST(WbClasses, FontIsReachedByDottedNames) {
    // "FONT.bold = true" mixes case in both the dotted name and the value, and the test expects
    // Bold to be set, so both are matched without regard to case. Size 9 lies above the range, so
    // reading back 6 shows it was clamped to the top of 1..6.
    const TFormFile file = TFormFile::Parse(
        "object F: TForm\n object T: TWbText\n  Font.Size = 9\n  FONT.bold = true\n end\nend\n",
        "f.dfm");
    const TWbFont& font = *file.Find<TWbText>("T").GetFont();
    EXPECT_EQ(font.GetFontSize(), 6);  // through the setter, which keeps sizes to 1..6
    EXPECT_TRUE(font.Bold());
}

}  // namespace
}  // namespace wb
