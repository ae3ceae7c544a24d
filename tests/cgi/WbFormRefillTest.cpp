/*
 * Tests WbRefillForm, which puts the values of a request back into a parsed form's controls and
 * reports whether the form was submitted. kForm holds one control of each kind. StateOf gathers
 * their state into a TState that is compared against kDesigned or an expected record. QueryRequest
 * answers only QUERY_STRING, while PostRequest also supplies a method, type, length and a body
 * reader. Each case parses the form afresh, sets the request on a TWbCGI, calls WbRefillForm and
 * checks the returned flag, the state, or the mark-up from put().
 */
#include "wbforms/cgi/WbFormRefill.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "wbforms/formfile/FormFile.h"
#include "wbforms/forms/WbCheckBox.h"
#include "wbforms/forms/WbDropDownlist.h"
#include "wbforms/forms/WbListBox.h"
#include "wbforms/forms/WbRadioButton.h"
#include "wbforms/forms/WbTextArea.h"
#include "wbforms/forms/WbTextInputField.h"

namespace wb {
namespace {

// Every kind of control, as designed: a name, a password, a note of one line, a check box, two
// radio buttons of one group (the first checked), a drop-down list on its second option and a
// list box on its first; the form sends a hidden field.
const char* const kForm =
    "object F: TForm\n"
    "  object Order: TWbInputForm\n"
    "    HiddenFields.Strings = ('step=2')\n"
    "    object Name: TWbTextInputField\n"
    "      FieldName = 'first name'\n"
    "      Value = 'designed'\n"
    "    end\n"
    "    object Secret: TWbTextInputField\n"
    "      FieldName = 'pw'\n"
    "      PassWord = True\n"
    "    end\n"
    "    object Note: TWbTextArea\n"
    "      FieldName = 'note'\n"
    "      Value.Strings = ('designed')\n"
    "    end\n"
    "    object Gift: TWbCheckBox\n"
    "      FieldName = 'gift'\n"
    "      Value = 'yes'\n"
    "      Checked = True\n"
    "    end\n"
    "    object Standard: TWbRadioButton\n"
    "      FieldName = 'ship'\n"
    "      Value = 'standard'\n"
    "      Checked = True\n"
    "    end\n"
    "    object Express: TWbRadioButton\n"
    "      FieldName = 'ship'\n"
    "      Value = 'express'\n"
    "    end\n"
    "    object Size: TWbDropDownlist\n"
    "      FieldName = 'size'\n"
    "      OptionValues.Strings = ('s=Small' 'm=Medium' 'l=Large')\n"
    "      Selected = 1\n"
    "    end\n"
    "    object Colours: TWbListBox\n"
    "      FieldName = 'colours'\n"
    "      OptionValues.Strings = ('red=Red' 'green=Green' 'blue=Blue')\n"
    "      SelectMultiple = True\n"
    "    end\n"
    "  end\n"
    "end\n";

// The state of every control, as one comparable record.
struct TState {
    std::string Name;
    std::string Secret;
    // These are the text area's lines, one entry per line.
    std::vector<std::string> Note;
    bool Gift;
    bool Standard;
    bool Express;
    // These are selected indexes. Size is 1 as designed, and Colours is -1 when nothing is
    // selected.
    int32_t Size;
    int32_t Colours;
    bool operator==(const TState&) const = default;
};

// This lets gtest print a TState when a comparison fails.
std::ostream& operator<<(std::ostream& out, const TState& s) {
    out << "{" << s.Name << "|" << s.Secret << "|";
    for (const auto& line : s.Note) out << line << "/";
    return out << "|" << s.Gift << s.Standard << s.Express << "|" << s.Size << "|" << s.Colours
               << "}";
}

TState StateOf(const TFormFile& file) {
    // The text area's lines are copied into a vector so whole states compare with ==.
    const auto& note = file.Find<TWbTextArea>("Note").GetValue();
    return {file.Find<TWbTextInputField>("Name").Value(),
            file.Find<TWbTextInputField>("Secret").Value(),
            std::vector<std::string>(note.begin(), note.end()),
            file.Find<TWbCheckBox>("Gift").Checked(),
            file.Find<TWbRadioButton>("Standard").Checked(),
            file.Find<TWbRadioButton>("Express").Checked(),
            file.Find<TWbDropDownlist>("Size").Selected(),
            file.Find<TWbListBox>("Colours").Selected()};
}

// This is the state as parsed from kForm, before any refill.
const TState kDesigned{"designed", "", {"designed"}, true, true, false, 1, 0};

TWbCGIRequest QueryRequest(const std::string& Query) {
    TWbCGIRequest request;
    // Every other name gives nullopt, so the request has no method and its fields come from the
    // query string.
    request.Variable = [Query](const std::string& Name) -> std::optional<std::string> {
        if (Name == "QUERY_STRING") return Query;
        return std::nullopt;
    };
    return request;
}

TEST(WbRefillForm, PutsTheSubmittedValuesBackEscaped) {
    struct Case {
        const char* Name;
        const char* Query;
        bool Submitted;
        TState Expected;
    };
    // The flag is false when no item names a field of the form, as with "lang=en&x=1". It is true
    // when any field is named, even without the hidden step field.
    const Case cases[] = {
        {"a first visit changes nothing", "", false, kDesigned},
        {"items that are not the form's change nothing", "lang=en&x=1", false, kDesigned},
        {"every control",
         "step=2&first+name=%3Cb%3E%22Caf%E9%22+%26+co%3C%2Fb%3E&pw=secret"
         "&note=one%0D%0A%3Cscript%3E%0D%0A&gift=yes&ship=express&size=l"
         "&colours=green&colours=blue",
         true,
         {"&lt;b&gt;&#34;Caf\xE9&#34; &amp; co&lt;/b&gt;", "", {"one", "&lt;script&gt;"},
          true, false, true, 2, 1}},
        // The browser sends nothing for an unchecked box, an unchosen radio group or a list box
        // without a selection; a text field keeps its value when its name is not sent.
        {"only the hidden field", "step=2", true,
         {"designed", "", {"designed"}, false, false, false, 1, -1}},
        {"a value that is no option leaves the drop-down list as it is",
         "size=xl&colours=purple", true,
         {"designed", "", {"designed"}, false, false, false, 1, -1}},
        {"the field name as typed, blank and all", "first name=Jo&gift=no", true,
         {"Jo", "", {"designed"}, false, false, false, 1, -1}},
        {"an empty value empties the field and the area", "first+name=&note=", true,
         {"", "", {}, false, false, false, 1, -1}},
        // Letters beyond Latin-1 come as numeric references and go back as sent; a broken one
        // is text like any other.
        {"letters beyond Latin-1", "first+name=%26%23321%3Bukasz&note=%26%2326481%3B%26%2320140+%26%23xD800%3B",
         true, {"&#321;ukasz", "", {"&#26481;&amp;#20140 &amp;#xD800;"}, false, false, false, 1, -1}},
        {"the list box shows the first selected option in list order",
         "colours=blue&colours=red", true,
         {"designed", "", {"designed"}, false, false, false, 1, 0}},
    };
    // The form is parsed anew for each case, because refilling changes it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const TFormFile file = TFormFile::Parse(kForm, "refill.dfm");
        TWbCGI cgi(nullptr);
        cgi.SetRequest(QueryRequest(c.Query));
        EXPECT_EQ(WbRefillForm(file.Form(), cgi), c.Submitted);
        EXPECT_EQ(StateOf(file), c.Expected);
    }
}

// A POST of the fields, as application/x-www-form-urlencoded or as multipart/form-data.
TWbCGIRequest PostRequest(const std::string& Type, const std::string& Body) {
    TWbCGIRequest request;
    // CONTENT_LENGTH is the body's byte count, so the reader knows how much to read.
    request.Variable = [Type, Body](const std::string& Name) -> std::optional<std::string> {
        if (Name == "REQUEST_METHOD") return "POST";
        if (Name == "CONTENT_TYPE") return Type;
        if (Name == "CONTENT_LENGTH") return std::to_string(Body.size());
        return std::nullopt;
    };
    // The offset sits behind a shared pointer so copies of the request read one body in turn. At
    // the end, copy returns 0.
    auto offset = std::make_shared<size_t>(0);
    request.ReadBody = [Body, offset](char* Buffer, size_t Size) -> ssize_t {
        const size_t count = Body.copy(Buffer, Size, *offset);
        *offset += count;
        return static_cast<ssize_t>(count);
    };
    return request;
}

// The fields of a multipart body fill the form in exactly as the same fields sent urlencoded.
TEST(WbRefillForm, AMultipartBodyRefillsAsAnUrlencodedOne) {
    // These are the same fields as the urlencoded body, with colours sent twice.
    const std::vector<std::pair<std::string, std::string>> fields = {
        {"step", "2"},        {"first name", "<b>\"Caf\xE9\" & co</b>"}, {"pw", "secret"},
        {"note", "one\r\n<script>\r\n"}, {"gift", "yes"},  {"ship", "express"},
        {"size", "l"},        {"colours", "green"},     {"colours", "blue"},
    };
    const std::string urlencoded =
        "step=2&first+name=%3Cb%3E%22Caf%E9%22+%26+co%3C%2Fb%3E&pw=secret"
        "&note=one%0D%0A%3Cscript%3E%0D%0A&gift=yes&ship=express&size=l"
        "&colours=green&colours=blue";
    std::string multipart;
    for (const auto& [name, value] : fields)
        multipart += "--B\r\nContent-Disposition: form-data; name=\"" + name + "\"\r\n\r\n" +
                     value + "\r\n";
    // The file part's name is no field of the form, so it must not change any control.
    multipart += "--B\r\nContent-Disposition: form-data; name=\"photo\"; filename=\"x.png\"\r\n"
                 "Content-Type: image/png\r\n\r\nPNG\r\n--B--\r\n";
    const TState expected{"&lt;b&gt;&#34;Caf\xE9&#34; &amp; co&lt;/b&gt;", "",
                          {"one", "&lt;script&gt;"}, true, false, true, 2, 1};
    const struct {
        const char* name;
        TWbCGIRequest request;
    } cases[] = {
        {"urlencoded", PostRequest("application/x-www-form-urlencoded", urlencoded)},
        {"multipart", PostRequest("multipart/form-data; boundary=B", multipart)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TFormFile file = TFormFile::Parse(kForm, "refill.dfm");
        TWbCGI cgi(nullptr);
        cgi.SetRequest(c.request);
        // An empty BodyError shows the body was parsed before the refill.
        EXPECT_EQ(cgi.BodyError(), "");
        EXPECT_TRUE(WbRefillForm(file.Form(), cgi));
        EXPECT_EQ(StateOf(file), expected);
    }
}

// A list box that allows several comes back with every option that was sent, one that does not
// with the first of them in list order, as a browser would have let the visitor choose.
TEST(WbRefillForm, AListBoxComesBackWithEverySentOptionWhenItAllowsSeveral) {
    const char* const form =
        "object F: TForm\n"
        "  object Several: TWbListBox\n"
        "    FieldName = 'drinks'\n"
        "    OptionValues.Strings = ('tea=Tea' 'coffee=Coffee' 'cocoa=Cocoa')\n"
        "    SelectMultiple = True\n"
        "  end\n"
        "  object One: TWbListBox\n"
        "    FieldName = 'drink'\n"
        "    OptionValues.Strings = ('tea=Tea' 'coffee=Coffee' 'cocoa=Cocoa')\n"
        "  end\n"
        "end\n";
    // Unselected options carry two blanks where a chosen one has SELECTED.
    const std::string tea = "<OPTION  VALUE=\"tea\">Tea</OPTION>";
    const std::string coffee = "<OPTION  VALUE=\"coffee\">Coffee</OPTION>";
    const std::string cocoa = "<OPTION  VALUE=\"cocoa\">Cocoa</OPTION>";
    const std::string teaChosen = "<OPTION SELECTED VALUE=\"tea\">Tea</OPTION>";
    const std::string coffeeChosen = "<OPTION SELECTED VALUE=\"coffee\">Coffee</OPTION>";
    const std::string cocoaChosen = "<OPTION SELECTED VALUE=\"cocoa\">Cocoa</OPTION>";
    const struct {
        const char* name;
        const char* query;
        std::string several;
        std::string one;
    } cases[] = {
        {"two values, sent out of list order", "drinks=cocoa&drinks=tea&drink=cocoa&drink=tea",
         teaChosen + coffee + cocoaChosen, teaChosen + coffee + cocoa},
        {"every value", "drinks=tea&drinks=coffee&drinks=cocoa&drink=coffee",
         teaChosen + coffeeChosen + cocoaChosen, tea + coffeeChosen + cocoa},
        {"a value twice and one that is no option", "drinks=coffee&drinks=coffee&drinks=milk",
         tea + coffeeChosen + cocoa, tea + coffee + cocoa},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TFormFile file = TFormFile::Parse(form, "lists.dfm");
        TWbCGI cgi(nullptr);
        cgi.SetRequest(QueryRequest(c.query));
        ASSERT_TRUE(WbRefillForm(file.Form(), cgi));
        EXPECT_EQ(file.Find<TWbListBox>("Several").put(),
                  "<SELECT NAME=\"drinks\" MULTIPLE SIZE=3>" + c.several + "</SELECT>");
        EXPECT_EQ(file.Find<TWbListBox>("One").put(),
                  "<SELECT NAME=\"drink\"  SIZE=3>" + c.one + "</SELECT>");
    }
}

TEST(WbRefillForm, SplitsATextAreaIntoLines) {
    struct Case {
        const char* Query;
        std::vector<std::string> Lines;
    };
    // CR LF, LF or CR each end a line, and a final line end adds no empty line. When the text
    // starts with line ends, one more empty line than were sent is kept. For example, "%0Ax" gives
    // two empty lines before "x".
    const Case cases[] = {
        {"note=a%0D%0Ab", {"a", "b"}},
        {"note=a%0Ab%0Dc", {"a", "b", "c"}},
        {"note=a%0D%0A", {"a"}},  // the area writes a line end after every line
        // The browser drops the line end right after the start tag: one more keeps the text.
        {"note=%0D%0A%0D%0Ax", {"", "", "", "x"}},
        {"note=%0Ax", {"", "", "x"}},
        {"note=a%0D%0A%0D%0A", {"a", ""}},
        {"note=x+%26+%22y%22", {"x &amp; &#34;y&#34;"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Query);
        const TFormFile file = TFormFile::Parse(kForm, "refill.dfm");
        TWbCGI cgi(nullptr);
        cgi.SetRequest(QueryRequest(c.Query));
        WbRefillForm(file.Form(), cgi);
        const auto& lines = file.Find<TWbTextArea>("Note").GetValue();
        EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.end()), c.Lines);
    }
}

// The page of a refilled form carries no mark-up from the request.
TEST(WbRefillForm, TheRenderedControlsCarryNoMarkupFromTheRequest) {
    const TFormFile file = TFormFile::Parse(kForm, "refill.dfm");
    TWbCGI cgi(nullptr);
    // The quote and angle brackets try to close the VALUE attribute and the TEXTAREA element.
    cgi.SetRequest(QueryRequest("first+name=%22%3E%3Cscript%3Ex()%3C%2Fscript%3E"
                                "&note=%3C%2FTEXTAREA%3E%3Cscript%3E"));
    WbRefillForm(file.Form(), cgi);
    // The quote is escaped as &#34; and the brackets as &lt; and &gt;, so the value stays inside
    // its attribute.
    EXPECT_EQ(file.Find<TWbTextInputField>("Name").put(),
              "<INPUT TYPE=\"text\" NAME=\"first name\" "
              "VALUE=\"&#34;&gt;&lt;script&gt;x()&lt;/script&gt;\" SIZE=15 MAXLENGTH=15 >");
    // The closing tag comes back as text, and the area writes CR LF after its line.
    EXPECT_EQ(file.Find<TWbTextArea>("Note").put(),
              "<TEXTAREA NAME=\"note\" ROWS=8 COLS=50>&lt;/TEXTAREA&gt;&lt;script&gt;\r\n"
              "</TEXTAREA>");
}

}  // namespace
}  // namespace wb
