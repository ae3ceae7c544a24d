/*
 * Checks the HTML form container: its defaults, when EncType is stored in a form file, the FORM
 * head it writes inside its layout table, and how its children and events nest. put() writes an
 * outer TABLE, then the FORM head, then inside text and hidden INPUTs, then the rows laying out
 * its children, then </FORM></TABLE>. Free texts go before and after the table. The OrderPage
 * fixture builds a page holding a form with two children and a check box beside the form.
 */
#include "wbforms/forms/WbInputForm.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "support/Probe.h"
#include "support/SetterEffects.h"
#include "wbforms/formfile/FormFile.h"
#include "wbforms/forms/WbCheckBox.h"
#include "wbforms/forms/WbSubmitButton.h"
#include "wbforms/forms/WbTextInputField.h"

namespace wb {
namespace {

using test::LogEvents;
using test::Place;

// The opening tag that every table row in this output starts with.
const std::string kRow = "<TR VALIGN=\"top\" ALIGN=\"left\">";

TEST(TWbInputForm, Defaults) {
    TForm form;
    TWbInputForm input(&form);
    EXPECT_EQ(input.Method(), T_FormMethodType::Post);
    EXPECT_EQ(input.Action(), "");
    EXPECT_EQ(input.FormName(), "");
    EXPECT_EQ(input.GetHiddenField().Count(), 0);
    EXPECT_EQ(input.EncType(), T_FormEncType::UrlEncoded);
    EXPECT_EQ((std::array{input.Left(), input.Top(), input.Width(), input.Height()}),
              (std::array{1, 1, 300, 300}));
    EXPECT_TRUE(input.GetContainer());
    EXPECT_TRUE(input.IsBackgroundTransparent());
    // Pins the method enum to one byte, with Post numbered 0 and Get numbered 1.
    EXPECT_EQ(sizeof(T_FormMethodType), 1u);
    EXPECT_EQ(static_cast<int>(T_FormMethodType::Post), 0);
    EXPECT_EQ(static_cast<int>(T_FormMethodType::Get), 1);
}

// A childless form of 40 by 20: everything but the FORM head is the empty container's table.
// EncType came after the system's own properties: a form file holds it only when it is not
// UrlEncoded, so that every form file written before it keeps its bytes.
TEST(TWbInputForm, FormFileHoldsEncTypeOnlyWhenItIsNotTheDefault) {
    // Only the component's opening line is given here; the shared 'end' lines close it, so the
    // plain form has no EncType line at all.
    const std::string before =
        "object F: TForm\n"
        "  Left = 0\n"
        "  Top = 0\n"
        "  Width = 200\n"
        "  Height = 100\n"
        "  object Order: TWbInputForm\n";
    const std::string after = "  end\nend\n";
    const TFormFile plain = TFormFile::Parse(before + after, "plain.dfm");
    const std::string written = plain.Write();
    EXPECT_EQ(written.find("EncType"), std::string::npos) << written;
    // Reparsing the written text gives the same text, so leaving out the default value is stable.
    EXPECT_EQ(TFormFile::Parse(written, "again.dfm").Write(), written);

    plain.Find<TWbInputForm>("Order").SetEncType(T_FormEncType::MultipartFormData);
    const std::string multipart = plain.Write();
    // The EncType line comes straight after the empty hidden-field list.
    EXPECT_NE(multipart.find("    HiddenFields.Strings = ()\n    EncType = MultipartFormData\n"),
              std::string::npos)
        << multipart;
    const TFormFile read = TFormFile::Parse(multipart, "multipart.dfm");
    EXPECT_EQ(read.Find<TWbInputForm>("Order").EncType(), T_FormEncType::MultipartFormData);
    EXPECT_EQ(read.Write(), multipart);
    // A lower-case 'enctype = urlencoded' line is read as the default and is written out exactly
    // like the file that never named it.
    EXPECT_EQ(TFormFile::Parse(before + "    enctype = urlencoded\n" + after, "set.dfm").Write(),
              written);
}

// Head cases: ENCTYPE appears only for MultipartFormData. NAME and ACTION are quoted but not
// escaped. Each hidden line splits at its first '=' into an unquoted name and value, so 'a=b=c'
// gives NAME=a VALUE=b=c. A line without '=' is a name with an empty value, and an empty line
// leaves both empty. Inside text, with a leading blank, comes before the hidden INPUTs.
TEST(TWbInputForm, WritesItsHeadAndHiddenFieldsInsideTheTable) {
    const struct {
        const char* name;
        std::function<void(TWbInputForm&)> set;
        std::string head;
    } cases[] = {
        {"as constructed", [](TWbInputForm&) {}, "<FORM NAME=\"\" ACTION=\"\" METHOD=POST>"},
        {"method Get", [](TWbInputForm& f) { f.SetMethod(T_FormMethodType::Get); },
         "<FORM NAME=\"\" ACTION=\"\" METHOD=GET>"},
        {"files sent as a multipart body",
         [](TWbInputForm& f) {
             f.SetEncType(T_FormEncType::MultipartFormData);
             f.GetHTMLInside().Add("<P>");
             f.GetHiddenField().Add("a=1");
         },
         "<FORM NAME=\"\" ACTION=\"\" METHOD=POST ENCTYPE=\"multipart/form-data\"> <P>"
         "<INPUT TYPE=HIDDEN NAME=a VALUE=1>"},
        {"urlencoded set on purpose",
         [](TWbInputForm& f) { f.SetEncType(T_FormEncType::UrlEncoded); },
         "<FORM NAME=\"\" ACTION=\"\" METHOD=POST>"},
        {"name and action quoted and unchanged",
         [](TWbInputForm& f) {
             f.SetFormName("a \"b\"");
             f.SetAction("/x?y=1&z=<2>");
         },
         "<FORM NAME=\"a \"b\"\" ACTION=\"/x?y=1&z=<2>\" METHOD=POST>"},
        {"split at the first equals sign",
         [](TWbInputForm& f) { f.SetHiddenField(TStringList{"a=b=c", "=x", "a="}); },
         "<FORM NAME=\"\" ACTION=\"\" METHOD=POST><INPUT TYPE=HIDDEN NAME=a VALUE=b=c>"
         "<INPUT TYPE=HIDDEN NAME= VALUE=x><INPUT TYPE=HIDDEN NAME=a VALUE=>"},
        {"value with blanks and quotes unquoted and unchanged",
         [](TWbInputForm& f) { f.SetHiddenField(TStringList{"note=two words \"q\""}); },
         "<FORM NAME=\"\" ACTION=\"\" METHOD=POST>"
         "<INPUT TYPE=HIDDEN NAME=note VALUE=two words \"q\">"},
        {"a line without equals sign is a name with an empty value",
         [](TWbInputForm& f) { f.SetHiddenField(TStringList{"x", "step=2", "y", ""}); },
         "<FORM NAME=\"\" ACTION=\"\" METHOD=POST><INPUT TYPE=HIDDEN NAME=x VALUE=>"
         "<INPUT TYPE=HIDDEN NAME=step VALUE=2><INPUT TYPE=HIDDEN NAME=y VALUE=>"
         "<INPUT TYPE=HIDDEN NAME= VALUE=>"},
        {"inside text before the hidden fields",
         [](TWbInputForm& f) {
             f.GetHTMLInside().Add("<P>");
             f.GetHiddenField().Add("a=1");
         },
         "<FORM NAME=\"\" ACTION=\"\" METHOD=POST> <P><INPUT TYPE=HIDDEN NAME=a VALUE=1>"},
        {"inside text right before the first row",
         [](TWbInputForm& f) { f.GetHTMLInside().Add("<P>"); },
         "<FORM NAME=\"\" ACTION=\"\" METHOD=POST> <P>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TForm form;
        TWbInputForm input(&form);
        // With bounds of 40 by 20 and no children, the body is one row: a 40 by 20 spacer cell and
        // an empty cell. Each case varies only the head written between TABLE and that row.
        input.SetBounds(1, 1, 40, 20);
        c.set(input);
        EXPECT_EQ(input.put(), "<TABLE BORDER=0 CELLSPACING=0 CELLPADDING=0 WIDTH=40>" + c.head +
                                   kRow + "<TD HEIGHT=20 WIDTH=40 ></TD><TD></TD></TR>" +
                                   "</FORM></TABLE>");
    }
}

TEST(TWbInputForm, FreeTextsWrapTheTableAndAColourReachesIt) {
    TForm form;
    TWbInputForm input(&form);
    // A height of 0 leaves no rows, so </FORM> follows the head directly.
    input.SetBounds(1, 1, 40, 0);  // no rows
    input.GetHTMLBefore().Add("<CENTER>");
    input.GetHTMLAfter().Add("</CENTER>");
    // The colour becomes a BGCOLOR hex on the TABLE, #FFFF00 for yellow. The before and after
    // texts sit outside the table, each with a leading blank.
    input.SetBackGroundColor(clYellow);
    EXPECT_EQ(input.put(),
              " <CENTER><TABLE BGCOLOR=\"#FFFF00\" BORDER=0 CELLSPACING=0 CELLPADDING=0 WIDTH=40>"
              "<FORM NAME=\"\" ACTION=\"\" METHOD=POST></FORM></TABLE> </CENTER>");
}

TEST(TWbInputForm, HiddenFieldsAreCopiedAndTheGetterGivesTheOwnList) {
    TForm form;
    TWbInputForm input(&form);
    TStrings& own = input.GetHiddenField();
    TStringList lines{"a=1"};
    // SetHiddenField copies the lines, so the later change to 'lines' never reaches the output.
    // The getter keeps returning the list held by the form, and edits made through it do show.
    input.SetHiddenField(lines);
    lines.Put(0, "changed=1");
    EXPECT_EQ(&input.GetHiddenField(), &own);
    own.Add("b=2");  // edited in place, shows in the next output
    const std::string html = input.put();
    EXPECT_NE(html.find("<INPUT TYPE=HIDDEN NAME=a VALUE=1><INPUT TYPE=HIDDEN NAME=b VALUE=2>"),
              std::string::npos);
    EXPECT_EQ(html.find("changed"), std::string::npos);
}

TEST(TWbInputForm, NoPropertyNotifiesOrRepaints) {
    test::ExpectSetterEffects<TWbInputForm>({
        {"Method", [](TWbInputForm& f) { f.SetMethod(T_FormMethodType::Get); }, 0, 0},
        {"Action", [](TWbInputForm& f) { f.SetAction("/cgi-bin/order"); }, 0, 0},
        {"FormName", [](TWbInputForm& f) { f.SetFormName("order"); }, 0, 0},
        {"HiddenFields", [](TWbInputForm& f) { f.SetHiddenField(TStringList{"a=1"}); }, 0, 0},
        {"EncType", [](TWbInputForm& f) { f.SetEncType(T_FormEncType::MultipartFormData); }, 0, 0},
    });
}

// The order form of a page: a form at (10, 10), 200 by 60, holding a quantity field and a
// button; a check box stands on the page outside the form.
class OrderPage : public ::testing::Test {
protected:
    // Place puts each control under the given parent at the given bounds. The quantity field and
    // the button sit inside the form; the check box sits on the page beside it.
    OrderPage() {
        page = Place<TWbPage>(form, form, "Page", 0, 0, 500, 300);
        order = Place<TWbInputForm>(form, *page, "Order", 10, 10, 200, 60);
        order->SetFormName("order");
        order->SetAction("/cgi-bin/order");
        order->SetMethod(T_FormMethodType::Get);
        order->SetHiddenField(TStringList{"step=2", "lang=en"});
        quantity = Place<TWbTextInputField>(form, *order, "Quantity", 10, 10, 120, 25);
        quantity->SetFieldName("qty");
        quantity->SetValue("1");
        send = Place<TWbSubmitButton>(form, *order, "Send", 140, 10, 50, 25);
        send->Setvalue("Order");
        news = Place<TWbCheckBox>(form, *page, "News", 300, 10, 25, 25);
        news->SetFieldName("news");
        news->SetValue("yes");
    }

    TForm form;
    TWbPage* page;
    TWbInputForm* order;
    TWbTextInputField* quantity;
    TWbSubmitButton* send;
    TWbCheckBox* news;
};

// The first row fixes the columns: 10 + 120 + 10 + 50 + 10 = 200, the form's width. The row
// heights 10, 25 and 25 add up to its height of 60. The controls sit in the 25-high middle row,
// and the last row fills the rest with one COLSPAN=4 cell.
const std::string kOrderForm =
    "<TABLE BORDER=0 CELLSPACING=0 CELLPADDING=0 WIDTH=200>"
    "<FORM NAME=\"order\" ACTION=\"/cgi-bin/order\" METHOD=GET>"
    "<INPUT TYPE=HIDDEN NAME=step VALUE=2><INPUT TYPE=HIDDEN NAME=lang VALUE=en>" +
    kRow +
    "<TD HEIGHT=10 WIDTH=10 ></TD><TD HEIGHT=10 WIDTH=120 ></TD><TD HEIGHT=10 WIDTH=10 ></TD>"
    "<TD HEIGHT=10 WIDTH=50 ></TD><TD HEIGHT=10 WIDTH=10 ></TD><TD></TD></TR>" +
    kRow +
    "<TD HEIGHT=25 ></TD>"
    "<TD  HEIGHT=25    ><INPUT TYPE=\"text\" NAME=\"qty\" VALUE=\"1\" SIZE=15 MAXLENGTH=15 ></TD>"
    "<TD></TD>"
    "<TD  HEIGHT=25    ><INPUT TYPE=SUBMIT VALUE=\"Order\" BORDER=0 ></TD></TR>" +
    kRow + "<TD HEIGHT=25 ></TD><TD COLSPAN=4></TD></TR></FORM></TABLE>";

TEST_F(OrderPage, FormRendersItsChildrenInsideTheFormElement) {
    EXPECT_EQ(order->put(), kOrderForm);
}

TEST_F(OrderPage, PageCarriesTheFormAndTheControlOutsideIt) {
    // On the page the form spans 10 to 70, while the check box ends at 10 + 25 = 35. The form's
    // cell therefore covers two page rows, the first 25 high.
    const std::string document = page->put();
    // The check box's bottom edge splits the form's rows in the page's table.
    EXPECT_NE(document.find("<TD  HEIGHT=25 ROWSPAN=2   >" + kOrderForm + "</TD>"),
              std::string::npos);
    // The check box must appear after </FORM>, since its parent is the page and not the form.
    const auto checkBox =
        document.find("<TD  HEIGHT=25    ><INPUT TYPE=CHECKBOX NAME=news value=\"yes\"  ></TD>");
    ASSERT_NE(checkBox, std::string::npos);
    EXPECT_GT(checkBox, document.find("</FORM>"));
}

TEST_F(OrderPage, EventsNestAndABeforePutHandlerChangesTheSameOutput) {
    std::vector<std::string> log;
    for (TWbComponent* c : std::initializer_list<TWbComponent*>{order, quantity, send})
        LogEvents(*c, log);
    // The form's before handler runs before its head is written, so the action set inside the
    // handler appears in this same output.
    order->SetOnBeforePut([&](TObject*) {
        log.push_back("Order before");
        order->SetAction("/cgi-bin/late");
    });
    const std::string html = order->put();
    EXPECT_NE(html.find("ACTION=\"/cgi-bin/late\""), std::string::npos);
    // The children's before and after events fire in child order, Quantity then Send, all between
    // the form's own before and after.
    EXPECT_EQ(log, (std::vector<std::string>{"Order before", "Quantity before", "Quantity after",
                                             "Send before", "Send after", "Order after"}));
}

}  // namespace
}  // namespace wb
