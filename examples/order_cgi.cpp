// order_cgi: the order form of order.dfm as a web application, to copy when you start your own.
//
// A request without an order shows the order form, the name filled in from a cookie when the
// visitor ordered before. A submitted order is checked; when something is wrong, the order form
// comes back with the values as they were typed and a message. A good order is answered with a
// redirect (303 See Other) to the page of confirmation.dfm, which confirms the order, with a
// chart drawn for it: the order travels in the redirect's address, so that reloading the page of
// confirmation shows it again without sending the form again, and nothing is kept on the server.
// The same answer sets the cookie that remembers the name. Every value taken from the request is
// escaped before it goes into a page.
//
// It runs as a CGI program, and as a FastCGI application when a FastCGI server starts it (one
// process answers request after request; server/lighttpd.conf shows both) or when it is told to
// listen on an address of its own (WBFORMS_LISTEN=HOST:PORT, WBFORMS_WORKERS=N), for web servers
// on other machines. The form files are read from the program's own directory, once per
// process. The chart goes to the directory named by the request variable WBFORMS_IMAGE_DIR,
// which the server serves under WBFORMS_IMAGE_URL; with WBFORMS_IMAGES=data (a request variable
// or the program's environment) it travels inside the page instead, as a data: address, so that
// back ends behind a balancing server need no shared image directory.
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <wbforms/cgi/WbCGI.h>
#include <wbforms/cgi/WbCookie.h>
#include <wbforms/cgi/WbFormCache.h>
#include <wbforms/cgi/WbFormRefill.h>
#include <wbforms/cgi/WbServe.h>
#include <wbforms/content/WbImage.h>
#include <wbforms/content/WbText.h>
#include <wbforms/core/WbPage.h>
#include <wbforms/formfile/FormFile.h>
#include <wbforms/forms/WbDropDownlist.h>
#include <wbforms/forms/WbInputForm.h>
#include <wbforms/forms/WbListBox.h>
#include <wbforms/forms/WbTextInputField.h>
#include <wbforms/graphics/Bitmaps.h>
#include <wbforms/graphics/Canvas.h>
#include <wbforms/util/WbMiscTools.h>

using namespace wb;

namespace {

// The cookie that remembers the visitor's name for the next order, and for how long.
constexpr const char* kNameCookie = "order_name";
constexpr int64_t kRemembered = 30 * 24 * 60 * 60;
// An order travels in an address after its redirect: its texts are kept short enough for one.
constexpr size_t kLongestName = 500;
constexpr size_t kLongestNote = 1000;

// An order as it was submitted: texts as typed (not yet escaped), choices as option texts.
struct TOrder {
    std::string Name;
    int Quantity = 0;
    std::string Size;
    std::string SizeValue;  // the option value: "s", "m", "l"
    std::vector<std::string> Colours;  // option values: "red", "green", "blue"
    std::vector<std::string> ColourNames;
    bool Gift = false;
    std::string Shipping;
    bool Voucher = false;
    std::string Note;
};

std::string ProgramDirectory() {
    char path[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0) return ".";
    const std::string program(path, static_cast<size_t>(length));
    return program.substr(0, program.rfind('/'));
}

// The form file beside the program, a new form for every request, so nothing of one request is
// left in the next when the program runs as a FastCGI application; the file is read again only
// when it changes.
TFormFile LoadForm(const std::string& FileName) {
    static TWbFormCache forms({.IgnoreEvents = true});
    static const std::string directory = ProgramDirectory();
    return forms.Load(directory + "/" + FileName);
}

// A setting of the server for this request, or else of the program's environment.
std::string Setting(const TWbCGIRequest& Request, const char* Name) {
    if (const auto value = Request.Variable(Name)) return *value;
    const char* value = std::getenv(Name);
    return value == nullptr ? "" : value;
}

bool IsBlank(const std::string& Text) {
    return Text.find_first_not_of(" \t\r\n") == std::string::npos;
}

// A whole number from 1 to 9999 (the field takes four characters), or 0.
int ParseQuantity(const std::string& Text) {
    if (Text.empty() || Text.size() > 4) return 0;
    if (!std::all_of(Text.begin(), Text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return 0;
    return std::stoi(Text);
}

// The text of the option with that value, or "" when the list has none.
std::string OptionText(const TStrings& Options, const std::string& Value) {
    for (const std::string& line : Options) {
        const TWbOption option = WbSplitOption(line);
        if (option.Value == Value) return option.Text;
    }
    return "";
}

// Reads the submitted order and says what is wrong with it: one line per fault, none when
// the order can be taken. The lists of the order form tell which choices exist.
std::vector<std::string> ReadOrder(TWbCGI& CGI, const TFormFile& OrderForm, TOrder& Order) {
    std::vector<std::string> faults;
    Order.Name = CGI.FormVar("name", "");
    if (IsBlank(Order.Name)) faults.push_back("Please give your name.");
    if (Order.Name.size() > kLongestName) faults.push_back("Your name is too long.");
    Order.Quantity = ParseQuantity(CGI.FormVar("quantity", ""));
    if (Order.Quantity == 0) faults.push_back("The quantity must be a number from 1 to 9999.");
    Order.SizeValue = CGI.FormVar("size", "");
    Order.Size = OptionText(OrderForm.Find<TWbDropDownlist>("Size").GetOptions(), Order.SizeValue);
    if (Order.Size.empty()) faults.push_back("Please choose a size.");
    for (const std::string& colour : CGI.FormVarValues("colours")) {
        const std::string name =
            OptionText(OrderForm.Find<TWbListBox>("Colours").GetOptions(), colour);
        if (name.empty()) continue;
        Order.Colours.push_back(colour);
        Order.ColourNames.push_back(name);
    }
    if (Order.Colours.empty()) faults.push_back("Please choose at least one colour.");
    Order.Shipping = CGI.FormVar("shipping", "");
    if (Order.Shipping != "standard" && Order.Shipping != "express")
        faults.push_back("Please choose how we ship.");
    Order.Gift = CGI.FormVar("gift", "") == "yes";
    Order.Voucher = !CGI.FormVar("voucher", "").empty();
    Order.Note = CGI.FormVar("note", "");
    if (Order.Note.size() > kLongestNote)
        faults.push_back("The note may have at most " + std::to_string(kLongestNote) +
                         " characters.");
    return faults;
}

// The order form, filled in as the request sent it when Refill is set, with the messages; on a
// first visit, with the name the cookie remembers.
void SendOrderForm(TWbCGI& CGI, const TFormFile& form, const std::string& ScriptName, bool Refill,
                   const std::vector<std::string>& Messages) {
    // The form comes back to this program, whichever address the server gave it.
    form.Find<TWbInputForm>("Order").SetAction(WbEscapeHTML(ScriptName));
    if (Refill) {
        WbRefillForm(form.Form(), CGI);
    } else if (const auto name = CGI.Cookie(kNameCookie)) {
        form.Find<TWbTextInputField>("Name").SetValue(WbEscapeHTML(WbCookieDecode(*name)));
    }
    TStringList lines;
    for (const std::string& message : Messages) lines.Add(message);
    form.Find<TWbText>("Message").WriteText(lines);
    CGI.Send(form.Find<TWbPage>("OrderPage").put());
}

TColor ColourOf(const std::string& Value) {
    if (Value == "red") return clRed;
    if (Value == "green") return clGreen;
    if (Value == "blue") return clBlue;
    return clGray;
}

// A bar for every colour ordered, as high as the quantity on a scale of 10, 100, 1000 or
// 10000 cups, with a grey line at every tenth of the scale and the scale written at the top.
TBitmap DrawChart(const TOrder& Order) {
    constexpr int32_t kBar = 40, kGap = 20, kHeight = 140, kTop = 30, kBase = kHeight - 10;
    const int32_t width = kGap + static_cast<int32_t>(Order.Colours.size()) * (kBar + kGap);
    TBitmap chart(width, kHeight, pf24bit);  // white
    TCanvas canvas(chart);
    int scale = 10;
    while (scale < Order.Quantity) scale *= 10;
    canvas.Brush().SetColor(clSilver);
    for (int tenth = 1; tenth <= 10; ++tenth) {
        const int32_t y = kBase - tenth * (kBase - kTop) / 10;
        canvas.FillRect(Rect(0, y, width, y + 1));
    }
    const int32_t barTop = kBase - Order.Quantity * (kBase - kTop) / scale;
    for (size_t i = 0; i < Order.Colours.size(); ++i) {
        const int32_t left = kGap + static_cast<int32_t>(i) * (kBar + kGap);
        canvas.Brush().SetColor(ColourOf(Order.Colours[i]));
        canvas.FillRect(Rect(left, barTop, left + kBar, kBase));
    }
    canvas.Brush().SetColor(clBlack);
    canvas.FillRect(Rect(0, kBase, width, kBase + 1));
    canvas.Brush().SetColor(clWhite);
    canvas.Font().SetName("ARIAL");
    canvas.Font().SetHeight(14);
    canvas.TextOut(2, 2, std::to_string(scale) + " cups");
    return chart;
}

// Writes the chart as a GIF file where the server serves it, or puts it into its address; the
// address, or "" when the chart could not be made (the page then goes without the picture).
std::string PublishChart(const TOrder& Order, const TWbCGIRequest& Request) {
    if (Setting(Request, "WBFORMS_IMAGES") == "data") {
        const TBitmap chart = DrawChart(Order);
        return WbGenerateDataImage(chart, chart.Width(), chart.Height(), false);
    }
    const auto directory = Request.Variable("WBFORMS_IMAGE_DIR");
    if (!directory || directory->empty()) return "";
    WbSetInternalImagePath(*directory + "/");
    WbSetExternalImagePath(Request.Variable("WBFORMS_IMAGE_URL").value_or("/images") + "/");
    WbCleanupTempResources(60, 100);  // charts older than an hour
    const TBitmap chart = DrawChart(Order);
    return WbGenerateServerImage(chart, chart.Width(), chart.Height(), false);
}

std::string Join(const std::vector<std::string>& Parts) {
    std::string joined;
    for (const std::string& part : Parts) joined += (joined.empty() ? "" : ", ") + part;
    return joined;
}

void SendConfirmation(TWbCGI& CGI, const TWbCGIRequest& Request, const TOrder& Order,
                      const std::string& ScriptName) {
    const TFormFile page = LoadForm("confirmation.dfm");
    // Request values are escaped; the option texts come from our own form file.
    TStringList details{
        "Name: " + WbEscapeHTML(Order.Name),
        "Quantity: " + std::to_string(Order.Quantity) + " (" + Order.Size + ")",
        "Colours: " + Join(Order.ColourNames),
        std::string("Gift wrap: ") + (Order.Gift ? "yes" : "no"),
        "Shipping: " + std::string(Order.Shipping == "express" ? "Express" : "Standard"),
        std::string("Voucher: ") + (Order.Voucher ? "given" : "none"),
    };
    if (!Order.Note.empty()) {
        details.Add("Note:");
        // The browser sends the lines of a text area separated by CR LF.
        size_t start = 0;
        while (start <= Order.Note.size()) {
            const size_t end = std::min(Order.Note.find('\n', start), Order.Note.size());
            std::string line = Order.Note.substr(start, end - start);
            if (!line.empty() && line.back() == '\r') line.pop_back();
            details.Add(WbEscapeHTML(line));
            start = end + 1;
        }
    }
    page.Find<TWbText>("Details").WriteText(details);
    const std::string chart = PublishChart(Order, Request);
    if (!chart.empty()) {
        page.Find<TWbImage>("Chart").SetImagePath(chart);
    } else {
        // A component of width 0 is left out of the page.
        page.Find<TWbImage>("Chart").SetWidth(0);
        page.Find<TWbText>("ChartTitle").SetWidth(0);
    }
    page.Find<TWbText>("Again").SetLink(WbEscapeHTML(ScriptName));
    CGI.Send(page.Find<TWbPage>("ConfirmationPage").put());
}

// Text as a browser puts it into an address: letters, digits and *-._ as they are, a blank as
// "+", every other byte as "%" and two hexadecimal digits.
std::string Encoded(const std::string& Text) {
    static const char kDigits[] = "0123456789ABCDEF";
    std::string encoded;
    for (const char c : Text) {
        if (std::isalnum(static_cast<unsigned char>(c)) || std::strchr("*-._", c) != nullptr) {
            encoded += c;
        } else if (c == ' ') {
            encoded += '+';
        } else {
            const auto byte = static_cast<unsigned char>(c);
            encoded += '%';
            encoded += kDigits[byte >> 4];
            encoded += kDigits[byte & 15];
        }
    }
    return encoded;
}

// The address of the page of confirmation: this program, with the order as the form sends it
// but for the voucher, which does not go into an address (only that there was one).
std::string ConfirmationAddress(const std::string& ScriptName, const TOrder& Order) {
    std::string query = "step=done&name=" + Encoded(Order.Name) +
                        "&quantity=" + std::to_string(Order.Quantity) +
                        "&size=" + Encoded(Order.SizeValue);
    for (const std::string& colour : Order.Colours) query += "&colours=" + Encoded(colour);
    if (Order.Gift) query += "&gift=yes";
    query += "&shipping=" + Encoded(Order.Shipping);
    if (Order.Voucher) query += "&voucher=given";
    if (!Order.Note.empty()) query += "&note=" + Encoded(Order.Note);
    return ScriptName + "?" + query;
}

// Remembers the name for the next visit to this program, from this browser only.
void RememberName(TWbCGI& CGI, const std::string& Name, const std::string& ScriptName) {
    TWbCookie cookie{.Name = kNameCookie, .Value = WbCookieEncode(Name)};
    if (ScriptName.starts_with('/')) cookie.Path = ScriptName;
    cookie.MaxAge = kRemembered;
    cookie.HttpOnly = true;
    cookie.SameSite = TWbSameSite::Lax;
    CGI.SetCookie(cookie);
}

void AnswerRequest(TWbCGI& CGI, const TWbCGIRequest& Request) {
    if (!CGI.BodyError().empty()) throw EWbBadRequest(CGI.BodyError());
    const std::string scriptName = CGI.ScriptName();
    const TFormFile orderForm = LoadForm("order.dfm");
    // The order form sends the hidden field step=2, the redirect after it step=done; without
    // either, this is a first visit.
    const std::string step = CGI.FormVar("step", "");
    if (step != "2" && step != "done") {
        SendOrderForm(CGI, orderForm, scriptName, false, {});
        return;
    }
    TOrder order;
    const std::vector<std::string> faults = ReadOrder(CGI, orderForm, order);
    if (!faults.empty()) {
        SendOrderForm(CGI, orderForm, scriptName, true, faults);
        return;
    }
    if (step == "2") {
        RememberName(CGI, order.Name, scriptName);
        CGI.Redirect(ConfirmationAddress(scriptName, order));
        return;
    }
    SendConfirmation(CGI, Request, order, scriptName);
}

}  // namespace

int main() {
    WbMiscToolsStart();
    return WbServeRequests("order_cgi", AnswerRequest);
}
