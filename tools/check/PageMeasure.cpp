#include "check/PageMeasure.h"

#include <sys/random.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "wbforms/forms/WbListBox.h"
#include "wbforms/forms/WbTextArea.h"
#include "wbforms/forms/WbTextInputField.h"
#include "check/Interrupts.h"
#include "wbforms/host/Exception.h"

namespace wbcheck {

namespace {

// What the script probes of a component to fit it.
enum class TFitKind { Box = 0, TextField = 1, TextArea = 2, ListBox = 3 };

TFitKind FitKind(const wb::TWbVisibleComponent* component) {
    if (dynamic_cast<const wb::TWbTextInputField*>(component)) return TFitKind::TextField;
    if (dynamic_cast<const wb::TWbTextArea*>(component)) return TFitKind::TextArea;
    if (dynamic_cast<const wb::TWbListBox*>(component)) return TFitKind::ListBox;
    return TFitKind::Box;
}

void Collect(wb::TWbCustomContainer& container, const TBox& at, std::vector<TMeasure>& into) {
    for (wb::TControl* control : container.ControlList()) {
        auto* child = dynamic_cast<wb::TWbVisibleComponent*>(control);
        if (child == nullptr) continue;
        const TBox designed{at.X + child->Left(), at.Y + child->Top(),
                            static_cast<double>(child->Width()),
                            static_cast<double>(child->Height())};
        TMeasure& m = into.emplace_back();
        m.Component = child;
        m.Designed = designed;
        if (auto* inner = dynamic_cast<wb::TWbCustomContainer*>(child))
            Collect(*inner, designed, into);
    }
}

// The script runs when the page has loaded: it reads every labelled cell and table and what
// shows in the cell (text, pictures, fields and blocks, not the line boxes of inline elements,
// which may reach past the text they hold), then
// probes in a hidden corner what each cell needs, and leaves the figures as JSON in a DIV.
// A probe copies the cell's content into a cell of the designed width in a table of its own:
// the browser widens it to what the content cannot do without and makes it as high as the
// content is at that width. For the fields it changes the property being fitted and searches
// the largest value whose cell fits the designed box, up to M. Each label's figures end with
// ';': cell, table, content and probe separated by '|', each numbers separated by blanks or '-'
// for none. They are left in the DIV whose id is I, a name made for this page alone, so that no
// element the page brings itself can pass for them.
constexpr const char* kScript = R"(
function R(e){if(!e)return null;var b=e.getBoundingClientRect();return[b.left,b.top,b.width,b.height];}
function C(e){if(!e)return null;var x0=1e9,y0=1e9,x1=-1e9,y1=-1e9;
function A(b){if(b.width<=0&&b.height<=0)return;x0=Math.min(x0,b.left);y0=Math.min(y0,b.top);
x1=Math.max(x1,b.right);y1=Math.max(y1,b.bottom);}
function W(n){for(var k=n.firstChild;k;k=k.nextSibling){if(k.nodeType==3){if(/\S/.test(k.data)){
var g=document.createRange();g.selectNodeContents(k);A(g.getBoundingClientRect());}}
else if(k.nodeType==1){var s=getComputedStyle(k);if(s.display=="none")continue;
if(s.display=="inline"&&!/^(IMG|INPUT|SELECT|TEXTAREA|BUTTON|APPLET|OBJECT|EMBED|IFRAME)$/.test(k.tagName))W(k);
else A(k.getBoundingClientRect());}}}
W(e);return x1<x0?null:[x0,y0,x1-x0,y1-y0];}
var P=document.createElement("DIV");
P.style.cssText="position:absolute;left:0;top:0;visibility:hidden";
function N(td,w,a,v){P.innerHTML='<TABLE BORDER=0 CELLSPACING=0 CELLPADDING=0><TR VALIGN="top" ALIGN="left"><TD WIDTH='+w+'></TD></TR></TABLE>';
var c=P.getElementsByTagName("TD")[0];c.innerHTML=td.innerHTML;
var f=c.querySelector("input,textarea,select");if(a&&f)f.setAttribute(a,v);
var b=c.getBoundingClientRect();return[b.width,b.height];}
function L(td,w,a,d,lim){var lo=0,hi=M;while(lo<hi){var m=(lo+hi+1)>>1;
if(N(td,w,a,m)[d]<=lim+0.001)lo=m;else hi=m-1;}return lo;}
function F(td,k,w,h){if(k==1){var s=L(td,w,"size",0,w);return[s>0&&N(td,w,"size",s)[1]<=h+0.001?s:0,0];}
if(k==2)return[L(td,w,"cols",0,w),L(td,w,"rows",1,h)];if(k==3)return[L(td,w,"size",1,h),0];return[0,0];}
function S(a){return a?a.join(" "):"-";}
var out=[];for(var i=0;i<D.length;i++){var td=document.getElementById("wbc"+i);
out.push([S(R(td)),S(R(document.getElementById("wbt"+i))),S(C(td))]);}
document.body.appendChild(P);
for(var i=0;i<D.length;i++){var td=document.getElementById("wbc"+i);
out[i].push(td?S(N(td,D[i][0]).concat(F(td,D[i][2],D[i][0],D[i][1]))):"-");}
P.innerHTML="";var d=document.createElement("DIV");d.id=I;
d.textContent=out.map(function(o){return o.join("|");}).join(";")+";";document.body.appendChild(d);
)";

std::string Script(const TMeasuringPage& page) {
    std::vector<const TMeasure*> byLabel;
    for (size_t i = 0; i < page.Components.size(); ++i) {
        const int label = page.Labels[i];
        if (label < 0) continue;
        if (byLabel.size() <= static_cast<size_t>(label)) byLabel.resize(label + 1, nullptr);
        byLabel[label] = &page.Components[i];
    }
    std::string data = "var I=\"" + page.FiguresId + "\",M=" + std::to_string(kLargestFit) + ",D=[";
    for (const TMeasure* m : byLabel) {
        const int kind = m == nullptr ? 0 : static_cast<int>(FitKind(m->Component));
        data += m == nullptr ? "[0,0,0]," : "[" + std::to_string(int(m->Designed.W)) + "," +
                                                std::to_string(int(m->Designed.H)) + "," +
                                                std::to_string(kind) + "],";
    }
    data += "];";
    return "<SCRIPT>addEventListener(\"load\",function(){" + data + kScript + "});</SCRIPT>";
}

// Before the end of the body where there is one, so that the script is part of the document.
void InsertScript(std::string& html, const std::string& script) {
    const auto body = html.rfind("</BODY>");
    html.insert(body == std::string::npos ? html.size() : body, script);
}

// The figures of one label: cell, table, content, probe; each empty when there is none.
using TFigures = std::array<std::vector<double>, 4>;

[[noreturn]] void Unreadable() {
    throw wb::Exception("the browser gave a measurement that cannot be read");
}

// Every figure is a finite number of pixels that a page can have.
std::vector<double> Numbers(const std::string& text) {
    std::vector<double> numbers;
    if (text == "-") return numbers;
    std::istringstream in(text);
    double value = 0;
    while (in >> value) {
        if (!std::isfinite(value) || std::fabs(value) > kLargestFigure) Unreadable();
        numbers.push_back(value);
    }
    if (!in.eof() || numbers.empty()) Unreadable();
    return numbers;
}

// A width and a height are never negative; what the probe found to fit is a whole number up to
// the largest the script tries.
void CheckSizes(const TFigures& figures) {
    for (size_t k = 0; k < figures.size(); ++k) {
        const std::vector<double>& f = figures[k];
        if (f.empty()) continue;
        if (f[2] < 0 || f[3] < 0) Unreadable();
        if (k == 3 && (f[0] < 0 || f[1] < 0)) Unreadable();
    }
    if (const std::vector<double>& probe = figures[3]; !probe.empty())
        for (const double fit : {probe[2], probe[3]})
            if (fit > kLargestFit || fit != std::floor(fit)) Unreadable();
}

TFigures Split(const std::string& label) {
    TFigures figures;
    std::istringstream in(label);
    std::string part;
    size_t i = 0;
    while (std::getline(in, part, '|')) {
        if (i == figures.size()) break;
        figures[i++] = Numbers(part);
    }
    for (size_t k = 0; k < figures.size(); ++k)
        if (k >= i || (!figures[k].empty() && figures[k].size() != 4)) Unreadable();
    CheckSizes(figures);
    return figures;
}

std::optional<TBox> Box(const std::vector<double>& value, const std::vector<double>& origin) {
    if (value.empty()) return std::nullopt;
    return TBox{value[0] - origin[0], value[1] - origin[1], value[2], value[3]};
}

std::vector<TFigures> ParseFigures(const std::string& text) {
    std::istringstream in(text);
    std::vector<TFigures> figures;
    std::string label;
    while (std::getline(in, label, ';'))
        if (!in.eof()) figures.push_back(Split(label));
    if (!label.empty()) Unreadable();
    return figures;
}

void ApplyFigures(const TFigures& figures, const std::vector<double>& origin, TMeasure& m) {
    m.Cell = Box(figures[0], origin);
    m.Content = Box(figures[2], origin);
    if (const auto& probe = figures[3]; !probe.empty()) {
        m.NaturalW = probe[0];
        m.NaturalH = probe[1];
        m.FitFirst = static_cast<int>(probe[2]);
        m.FitSecond = static_cast<int>(probe[3]);
    }
}

std::string WriteTempPage(const std::string& html) {
    std::string name =
        (std::filesystem::temp_directory_path() / "wbforms-page-XXXXXX.html").string();
    const int fd = ::mkstemps(name.data(), 5);
    if (fd < 0) throw wb::Exception("cannot create a temporary file for the page");
    ::close(fd);
    std::ofstream out(name, std::ios::binary);
    out.write(html.data(), static_cast<std::streamsize>(html.size()));
    if (!out.flush()) {
        std::filesystem::remove(name);
        throw wb::Exception("cannot write the page to " + name);
    }
    return name;
}

// 128 bits from the system's random source.
std::string FiguresId() {
    unsigned char bytes[16];
    if (getrandom(bytes, sizeof bytes, 0) != static_cast<ssize_t>(sizeof bytes))
        throw wb::Exception(std::string("cannot draw a random name: ") + std::strerror(errno));
    static constexpr char kHex[] = "0123456789abcdef";
    std::string id = "wbmeasure-";
    for (const unsigned char byte : bytes) {
        id += kHex[byte >> 4];
        id += kHex[byte & 0x0F];
    }
    return id;
}

}  // namespace

TMeasuringPage WriteMeasuringPage(wb::TWbCustomContainer& Root) {
    TMeasuringPage page;
    page.FiguresId = FiguresId();
    TMeasure& root = page.Components.emplace_back();
    root.Component = &Root;
    root.Designed = {0, 0, double(Root.Width()), double(Root.Height())};
    Collect(Root, {}, page.Components);
    wb::TWbCellLabels labels;
    try {
        page.Html = Root.put();
    } catch (const wb::Exception& e) {
        throw wb::Exception(Root.Name() + ": " + e.Message());
    }
    for (const TMeasure& m : page.Components) {
        const auto& known = labels.Components();
        const auto at = std::find(known.begin(), known.end(), m.Component);
        page.Labels.push_back(at == known.end() ? -1 : static_cast<int>(at - known.begin()));
    }
    InsertScript(page.Html, Script(page));
    return page;
}

void ReadFigures(const std::string& Figures, TMeasuringPage& Page) {
    const std::vector<TFigures> figures = ParseFigures(Figures);
    if (Page.Labels.empty() || Page.Labels[0] < 0 ||
        static_cast<size_t>(Page.Labels[0]) >= figures.size() ||
        figures[Page.Labels[0]][1].empty())
        throw wb::Exception("the browser gave no table for " +
                            Page.Components[0].Component->Name());
    const std::vector<double>& origin = figures[Page.Labels[0]][1];
    for (size_t i = 0; i < Page.Components.size(); ++i) {
        const int label = Page.Labels[i];
        if (label >= 0 && static_cast<size_t>(label) < figures.size())
            ApplyFigures(figures[label], origin, Page.Components[i]);
    }
    // The measured container has no cell of its own: its table stands for it.
    Page.Components[0].Cell = Box(origin, origin);
}

namespace {

// The page in a temporary file for as long as the object lives.
class TPageFile {
public:
    explicit TPageFile(const std::string& Html) : FName(WriteTempPage(Html)) {}
    ~TPageFile() {
        std::error_code ignored;
        std::filesystem::remove(FName, ignored);
    }
    TPageFile(const TPageFile&) = delete;
    TPageFile& operator=(const TPageFile&) = delete;
    const std::string& Name() const { return FName; }

private:
    std::string FName;
};

std::vector<TMeasure> Measured(const std::optional<std::string>& Figures, TMeasuringPage Page) {
    if (!Figures)
        throw wb::Exception("the browser gave no measurement: the page did not finish loading");
    ReadFigures(*Figures, Page);
    return std::move(Page.Components);
}

}  // namespace

std::vector<TMeasure> MeasurePage(wb::TWbCustomContainer& Root, TEngine& Engine) {
    TMeasuringPage page = WriteMeasuringPage(Root);
    const TPageFile file(page.Html);
    try {
        const std::optional<std::string> figures = Engine.Figures(file.Name(), page.FiguresId);
        return Measured(figures, std::move(page));
    } catch (const EInterrupted&) {
        throw;
    } catch (const wb::Exception& e) {
        throw wb::Exception(Engine.Name() + ": " + e.Message());
    }
}

std::vector<std::vector<TMeasure>> MeasureInEngines(wb::TWbCustomContainer& Root,
                                                    const std::vector<TEngine*>& Engines) {
    if (Engines.size() == 1) return {MeasurePage(Root, *Engines[0])};
    const TMeasuringPage page = WriteMeasuringPage(Root);
    const TPageFile file(page.Html);
    std::vector<std::optional<std::string>> figures(Engines.size());
    std::vector<std::exception_ptr> failures(Engines.size());
    {
        std::vector<std::jthread> threads;
        for (size_t i = 0; i < Engines.size(); ++i)
            threads.emplace_back([&, i] {
                try {
                    figures[i] = Engines[i]->Figures(file.Name(), page.FiguresId);
                } catch (...) {
                    failures[i] = std::current_exception();
                }
            });
    }
    for (const auto& failure : failures)
        if (failure) std::rethrow_exception(failure);
    std::vector<std::vector<TMeasure>> measures;
    for (size_t i = 0; i < Engines.size(); ++i) {
        try {
            measures.push_back(Measured(figures[i], page));
        } catch (const wb::Exception& e) {
            throw wb::Exception(Engines[i]->Name() + ": " + e.Message());
        }
    }
    return measures;
}

}  // namespace wbcheck
