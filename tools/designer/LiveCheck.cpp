/*
 * Connects the designer's live page to wbcheck's measuring code. LivePage writes the form's first
 * TWbPage as a measuring page, with a script that posts its figures and the form's version to the
 * parent window. JudgeLivePage reads such figures back, finds the departures and pairs each with
 * its line of description. TLiveFitter fits named components, or the whole page in repeated
 * rounds, through TDesigner::Change. When a fit finds nothing to change, it throws ENothingToFit
 * inside the change, and the catch turns that into a report.
 */
#include "designer/LiveCheck.h"

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "check/Departures.h"
#include "check/FormFit.h"
#include "wbforms/core/WbPage.h"
#include "wbforms/host/Exception.h"

namespace wbforms_designer {

namespace {

using wbcheck::TMeasure;
using wbcheck::TMeasuringPage;

// Ends a fit that has nothing to change before it becomes a change: the form, its undo and its
// redo stay as they were.
class ENothingToFit : public wb::Exception {
public:
    using wb::Exception::Exception;
};

// Takes the first TWbPage in component order, the same page every command here uses.
wb::TWbPage& PageOf(const wb::TForm& form) {
    for (int32_t i = 0; i < form.ComponentCount(); ++i)
        if (auto* page = dynamic_cast<wb::TWbPage*>(form.Components(i))) return *page;
    throw wb::Exception("the form has no page to measure: drop a TWbPage on it");
}

// What the view says when the form holds several pages: it shows the first, the page every
// command uses, so that nobody fits or judges a page they are not looking at.
std::string SeveralPagesNote(const wb::TForm& form) {
    std::vector<std::string> pages;
    for (int32_t i = 0; i < form.ComponentCount(); ++i)
        if (const auto* page = dynamic_cast<const wb::TWbPage*>(form.Components(i)))
            pages.push_back(page->Name());
    // A single page, or none, needs no note.
    if (pages.size() < 2) return {};
    std::string names;
    for (size_t i = 0; i < pages.size(); ++i)
        names += (i == 0 ? "" : i + 1 == pages.size() ? " and " : ", ") + pages[i];
    return "the form holds " + std::to_string(pages.size()) + " pages, " + names +
           "; the view shows the first, " + pages[0] + ", as every command uses it";
}

// The measuring script writes numbers, blanks, '-', '|' and ';' only; anything else did not come
// from it.
void CheckFigures(const std::string& figures) {
    // The allowed set includes '.', 'e', 'E' and '+' for decimal and exponent notation. Any other
    // character throws before ReadFigures sees the text.
    if (figures.find_first_not_of("0123456789.eE+- |;") != std::string::npos)
        throw wb::Exception("the browser gave a measurement that cannot be read");
}

TMeasuringPage Measured(wb::TWbPage& page, const std::string& figures) {
    CheckFigures(figures);
    // The page is written again from the current form, so that ReadFigures can attach the figures
    // to its components.
    TMeasuringPage measured = wbcheck::WriteMeasuringPage(page);
    wbcheck::ReadFigures(figures, measured);
    return measured;
}

// After the measuring script's own, so that the figures are there when it runs.
constexpr const char* kHandOver =
    "<SCRIPT>addEventListener(\"load\",function(){var d=document.getElementById(\"FIGURES\");"
    "if(!d)return;d.style.display=\"none\";parent.postMessage({wbformsMeasure:d.textContent,"
    "version:VERSION},\"*\");});</SCRIPT>";

std::string HandOver(const std::string& figuresId, int64_t version) {
    // "FIGURES" and "VERSION" are each 7 characters long, and each is replaced once: the id goes
    // inside a script string, the version as a number.
    std::string script = kHandOver;
    script.replace(script.find("FIGURES"), 7, figuresId);
    script.replace(script.find("VERSION"), 7, std::to_string(version));
    return script;
}

// Matched by address: the measure points at the very component object of the form.
const TMeasure* MeasureOf(const TMeasuringPage& page, const wb::TComponent& component) {
    for (const TMeasure& m : page.Components)
        if (m.Component == &component) return &m;
    return nullptr;
}

std::string WhyNotFitted(const wb::TComponent& component,
                         const std::vector<wbcheck::TDeparture>& departures,
                         const wbcheck::TOverlaps& overlaps) {
    // Only the component's first departure is explained. With none, it already agrees.
    for (const wbcheck::TDeparture& d : departures)
        if (d.Measure->Component == &component)
            return component.Name() + " cannot be made to agree: " +
                   wbcheck::WhyCannotAgree(d, 0, overlaps) + "\n";
    return component.Name() + " agrees with the browser: there is nothing to fit\n";
}

// "Name", "Name and Email", "Name and 2 more": what the Undo button says a fit fitted.
std::string Listed(const std::vector<std::string>& names) {
    // For example, {} gives "", {"Name"} gives "Name", and three names give "Name and 2 more".
    if (names.size() <= 1) return names.empty() ? std::string() : names[0];
    if (names.size() == 2) return names[0] + " and " + names[1];
    return names[0] + " and " + std::to_string(names.size() - 1) + " more";
}

}  // namespace

std::string LivePage(const TDesigner& Designer) {
    const wbcheck::TMeasuringPage page = wbcheck::WriteMeasuringPage(PageOf(Designer.Form()));
    std::string html = page.Html;
    // The last "</BODY>" is taken, matched in upper case only. Without one, the script is appended
    // at the end.
    const auto body = html.rfind("</BODY>");
    html.insert(body == std::string::npos ? html.size() : body, HandOver(page.FiguresId, Designer.Version()));
    return html;
}

TLiveJudgement JudgeLivePage(const TDesigner& Designer, const std::string& Figures) {
    wb::TWbPage& page = PageOf(Designer.Form());
    const TMeasuringPage measured = Measured(page, Figures);
    const auto departures = wbcheck::FindDepartures(measured.Components, 0);
    TLiveJudgement judged;
    judged.Page = page.Name();
    if (std::string note = SeveralPagesNote(Designer.Form()); !note.empty())
        judged.Notes.push_back(std::move(note));
    // Sums Left and Top of the page and each of its parents up to, not including, the form, giving
    // the page's offset on the form. A page at 8,8 in a panel at 10,20 gives 18,28.
    for (const wb::TControl* at = &page; at != nullptr && at != &Designer.Form();
         at = at->Parent()) {
        judged.Left += at->Left();
        judged.Top += at->Top();
    }
    // DescribeDepartures gives a line per departure, in their order, then the containers'.
    std::istringstream lines(wbcheck::DescribeDepartures(departures));
    std::string line;
    // Lines beyond the number of departures describe containers and go to Notes.
    for (size_t i = 0; std::getline(lines, line); ++i) {
        if (i >= departures.size()) {
            judged.Notes.push_back(line);
            continue;
        }
        const TMeasure& m = *departures[i].Measure;
        judged.Departures.push_back({m.Component->Name(), line, m.Designed, m.Cell, m.Content,
                                     wbcheck::IsCause(departures[i], departures, 0)});
    }
    return judged;
}

TLiveFit TLiveFitter::Fit(const std::string& Figures, const std::vector<std::string>& Names,
                          bool Join) {
    TLiveFit fit;
    // Runs inside FDesigner.Change on the form it is handed and returns the name of the first
    // component it changed. Components it could not fit only add their reasons to why.
    const auto fitNamed = [&](wb::TForm& form) {
        wb::TWbPage& page = PageOf(form);
        const TMeasuringPage measured = Measured(page, Figures);
        const auto departures = wbcheck::FindDepartures(measured.Components, 0);
        const wbcheck::TOverlaps overlaps(page);
        std::string first;
        std::string why;
        for (const std::string& name : Names) {
            const wb::TComponent& component = FindDesigned(form, name);
            const TMeasure* measure = MeasureOf(measured, component);
            // This wb::Exception is not caught here, so one unmeasured name stops the whole fit.
            if (measure == nullptr)
                throw wb::Exception(component.Name() + " is not on the page " + page.Name());
            const std::string change = wbcheck::FitComponent(*measure, page);
            if (change.empty()) {
                why += WhyNotFitted(component, departures, overlaps);
                continue;
            }
            fit.Report += component.Name() + ": " + change + "\n";
            if (first.empty()) first = component.Name();
        }
        if (first.empty()) throw ENothingToFit(why);
        return first;
    };
    try {
        fit.Change = FDesigner.Change(fitNamed, "Fit " + Listed(Names), Join);
    } catch (const ENothingToFit& e) {
        // The reasons collected in why become the report, and Change stays as default-constructed.
        fit.Report = e.Message();
    }
    return fit;
}

TLiveFit TLiveFitter::FitAll(const std::string& Figures, bool Again) {
    // A round joins the last undo step only when asked to, after at least one round, and while the
    // form's version is still the one that round left. Any change in between starts over at round
    // 0.
    const bool joins = Again && FRounds > 0 && FVersion == FDesigner.Version();
    if (!joins) FRounds = 0;
    TLiveFit fit;
    // After kFitRounds joined rounds, the next call reports RoundsRunOut and resets the count.
    if (FRounds >= wbcheck::kFitRounds) {
        FRounds = 0;
        fit.Report = wbcheck::RoundsRunOut();
        return fit;
    }
    wbcheck::TFitResult result;
    const auto fitRound = [&](wb::TForm& form) {
        wb::TWbPage& page = PageOf(form);
        const TMeasuringPage measured = Measured(page, Figures);
        // FitRound returning false means nothing changed, which abandons this change.
        if (!wbcheck::FitRound(page, {measured.Components}, 0, wbcheck::TOverlaps(page), {}, result))
            throw ENothingToFit("");
        return page.Name();
    };
    try {
        fit.Change = FDesigner.Change(fitRound, "Fit all", joins);
        fit.Again = true;
        ++FRounds;
        // Recorded after Change, so the next call can tell whether the form has moved on.
        FVersion = FDesigner.Version();
    } catch (const ENothingToFit&) {
        // Report and Agrees are still taken from result below, since FitRound fills result before
        // the throw.
        FRounds = 0;
    }
    fit.Report = result.Report;
    fit.Agrees = result.Agrees;
    return fit;
}

}  // namespace wbforms_designer
