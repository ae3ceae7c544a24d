/*
 * Runs the designer's browser check of a form on a background thread and reports it through a
 * locked TEngineReport. Start refuses while a run is going, resets the report to Running, joins
 * any earlier thread and launches Work with its own copies of the form text and file name. Work
 * reads the form without events, opens every engine it can, and either fits the first page,
 * recording which fit properties changed, or collects each engine's departures. It publishes the
 * result under FLock, keeping the Fitting and Version set by Start; Report hands out copies and
 * Say updates the progress meanwhile.
 */
#include "designer/EngineCheck.h"

#include <map>
#include <sstream>
#include <utility>

#include "check/Departures.h"
#include "check/FormFit.h"
#include "check/Interrupts.h"
#include "wbforms/core/WbPage.h"
#include "wbforms/formfile/FormReader.h"
#include "wbforms/formfile/Published.h"
#include "wbforms/host/Exception.h"

namespace wbforms_designer {

namespace {

// Only the first TWbPage in component order is checked; the exception becomes the report's Error.
wb::TWbPage& FirstPage(const wb::TForm& form) {
    for (int32_t i = 0; i < form.ComponentCount(); ++i)
        if (auto* page = dynamic_cast<wb::TWbPage*>(form.Components(i))) return *page;
    throw wb::Exception("the form has no page to check: drop a TWbPage on it");
}

// Ends every engine on every way out of the work, each in a thread of its own.
class TOpenEngines {
public:
    ~TOpenEngines() { wbcheck::CloseEngines(Engines); }
    std::vector<wbcheck::TEngine*> Pointers() const {
        std::vector<wbcheck::TEngine*> pointers;
        for (const auto& engine : Engines) pointers.push_back(engine.get());
        return pointers;
    }
    std::vector<std::unique_ptr<wbcheck::TEngine>> Engines;
    // Names stays parallel to Engines because a name is added only after its engine opened.
    std::vector<std::string> Names;
};

// The properties a fit may change, of every visual component: what `wbforms check --fit`
// writes back.
using TFitValues = std::map<std::pair<std::string, std::string>, int64_t>;

// Takes a snapshot keyed by component name and property name; properties a class does not publish
// are left out, so comparing two snapshots finds exactly the changed values.
TFitValues FitValues(const wb::TForm& form) {
    static const char* const kProperties[] = {"Left", "Top",     "Width", "Height",   "Size",
                                              "Columns", "Rows", "ListSize", "CellWidths"};
    TFitValues values;
    for (int32_t i = 0; i < form.ComponentCount(); ++i) {
        const auto* component = dynamic_cast<const wb::TWbVisibleComponent*>(form.Components(i));
        const wb::TPublishedClass* published = component ? wb::PublishedClassOf(*component) : nullptr;
        if (published == nullptr) continue;
        for (const char* name : kProperties)
            if (const wb::TPropertyInfo* property = published->FindProperty(name))
                values[{component->Name(), name}] = property->GetOrdinal(*component);
    }
    return values;
}

// Each departure of each engine with the check's own sentence for it.
std::vector<TEngineDeparture> DeparturesOf(const std::string& engine,
                                           const std::vector<wbcheck::TMeasure>& measures) {
    const auto departures = wbcheck::FindDepartures(measures, 0);
    std::istringstream lines(wbcheck::DescribeDepartures(departures));
    std::vector<TEngineDeparture> found;
    std::string line;
    // The i-th line of the description is paired with the i-th departure, stopping at whichever
    // runs out first.
    for (size_t i = 0; i < departures.size() && std::getline(lines, line); ++i) {
        const wbcheck::TMeasure& m = *departures[i].Measure;
        found.push_back({engine, m.Component->Name(), line, m.Designed, m.Cell, m.Content});
    }
    return found;
}

}  // namespace

TEngineCheck::TEngineCheck(TOpener Opener) : FOpener(std::move(Opener)) {
    if (!FOpener) FOpener = [](const std::string& name) { return wbcheck::OpenEngine(name); };
}

TEngineCheck::~TEngineCheck() {
    if (!FThread.joinable()) return;
    // Report takes the lock itself; engines are interrupted only while a run is still going.
    if (Report().State == TEngineReport::TState::Running) wbcheck::InterruptEngines();
    FThread.join();
}

bool TEngineCheck::Start(std::string FormText, std::string FileName, int64_t Version, bool Fit) {
    {
        const std::lock_guard<std::mutex> lock(FLock);
        // A run already going is left alone and the report is not touched.
        if (FReport.State == TEngineReport::TState::Running) return false;
        // The previous results are cleared, so callers see Running with fresh progress at once.
        FReport = TEngineReport{};
        FReport.State = TEngineReport::TState::Running;
        FReport.Fitting = Fit;
        FReport.Version = Version;
        FReport.Progress = "reading the form";
    }
    // An earlier, finished thread must be joined before being replaced, since assigning to a
    // joinable std::thread calls std::terminate.
    if (FThread.joinable()) FThread.join();
    // The moved copies let the caller's strings end right after the call.
    FThread = std::thread([this, text = std::move(FormText), file = std::move(FileName)] {
        Work(text, file);
    });
    return true;
}

TEngineReport TEngineCheck::Report() const {
    const std::lock_guard<std::mutex> lock(FLock);
    return FReport;
}

void TEngineCheck::Wait() {
    if (FThread.joinable()) FThread.join();
}

void TEngineCheck::Say(const std::string& Progress) {
    const std::lock_guard<std::mutex> lock(FLock);
    FReport.Progress = Progress;
}

// Whatever is raised ends the work as a failure with its message; the engines end with it.
void TEngineCheck::Work(const std::string& FormText, const std::string& FileName) {
    // The published report stays Running with its progress until found replaces it at the end.
    TEngineReport found;
    try {
        const std::unique_ptr<wb::TForm> form =
            wb::ReadForm(FormText, FileName, {.IgnoreEvents = true});
        wb::TWbPage& page = FirstPage(*form);
        TOpenEngines open;
        for (const std::string& name : wbcheck::EngineNames()) {
            try {
                open.Engines.push_back(FOpener(name));
                open.Names.push_back(name);
            } catch (const wb::Exception& e) {
                // A missing engine is noted and the check goes on with the others.
                found.Missing.push_back(e.Message());
            }
        }
        if (open.Engines.empty())
            throw wb::Exception("no browser engine is installed: install chromium, firefox-esr "
                                "or webkit2gtk-driver");
        std::string names;
        // For example, chromium and firefox-esr give "chromium, firefox-esr".
        for (const std::string& name : open.Names) names += (names.empty() ? "" : ", ") + name;
        found.Engines = open.Names;
        Say("measuring in " + names);
        const auto measure = [&] { return wbcheck::MeasureInEngines(page, open.Pointers()); };
        // Fitting is read through Report because Start set it under the lock.
        if (Report().Fitting) {
            const TFitValues before = FitValues(*form);
            const wbcheck::TFitResult result = wbcheck::FitAll(page, measure, 0, open.Names);
            // Only properties present in both snapshots with a changed value are listed, with the
            // new value: Width 100 before and 120 after gives Width 120.
            for (const auto& [key, value] : FitValues(*form))
                if (const auto was = before.find(key); was != before.end() && was->second != value)
                    found.Fitted.push_back({key.first, key.second, value});
            found.FitReport = result.Report;
            found.Agrees = result.Agrees;
        } else {
            const wbcheck::TEngineMeasures measures = measure();
            // measures[e] comes from the engine named open.Names[e], since both follow the order
            // engines were opened in.
            for (size_t e = 0; e < measures.size(); ++e)
                for (TEngineDeparture& d : DeparturesOf(open.Names[e], measures[e]))
                    found.Departures.push_back(std::move(d));
        }
        // The engines are closed by open's destructor as the try block ends.
        Say("ending the engines");
    } catch (const wb::Exception& e) {
        found.Error = e.Message();
    } catch (const std::exception& e) {
        found.Error = e.what();
    }
    const std::lock_guard<std::mutex> lock(FLock);
    // found started blank, so Fitting and Version are carried over from the report Start wrote.
    found.State = found.Error.empty() ? TEngineReport::TState::Done : TEngineReport::TState::Failed;
    found.Fitting = FReport.Fitting;
    found.Version = FReport.Version;
    FReport = std::move(found);
}

}  // namespace wbforms_designer
