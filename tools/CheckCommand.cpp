// wbforms check FORM: the page in headless browser engines against its design.
#include <charconv>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Command.h"
#include "check/Departures.h"
#include "check/Engine.h"
#include "check/FormFit.h"
#include "check/FormTextEdit.h"
#include "check/Interrupts.h"
#include "check/PageMeasure.h"
#include "wbforms/core/WbPage.h"
#include "wbforms/formfile/FormFile.h"
#include "wbforms/formfile/Published.h"
#include "wbforms/host/Exception.h"
#include "wbforms/package/WbPackage.h"

namespace wbforms_cli {

namespace {

// Help text for 'wbforms check'; the statuses it lists come from kSuccess and kBadInput below,
// while a wrong command line is raised as UsageError.
constexpr const char* kUsage =
    "usage: wbforms check FORM [--component NAME] [--engine ENGINES] [--json] [--tolerance PX]\n"
    "                          [--browser [ENGINE=]PATH] [--fit -o OUT]\n"
    "\n"
    "Renders a page of the form file FORM, loads it in headless browser engines and compares\n"
    "the cell each engine gives every visual component with its designed rectangle. Lists the\n"
    "components whose cell is off its designed place or whose content is larger than its box,\n"
    "by more than PX pixels (default 0), in each engine. The page is NAME, a page, panel or\n"
    "input form, or by default the first TWbPage of the form.\n"
    "\n"
    "  --engine ENGINES  chromium, firefox, webkit or all, several separated by commas or\n"
    "                    given again (default: chromium, the quickest to start and the one the\n"
    "                    set-up always installs). Every engine lays the page out in a 1600 x 1200\n"
    "                    viewport; they measure at once, side by side.\n"
    "  --json            print every visual component with its designed, cell and content\n"
    "                    rectangles as JSON (with several engines, an object by engine)\n"
    "  --browser PATH    the browser program of the one engine named; ENGINE=PATH for any\n"
    "                    (default: chromium, firefox-esr and WebKitGTK's MiniBrowser as Debian\n"
    "                    installs them)\n"
    "  --fit -o OUT      write the form to OUT with every departing component fitted for every\n"
    "                    engine named: a text field, text area or list box gets the largest Size,\n"
    "                    Columns/Rows or ListSize that fits its box in all of them, any other\n"
    "                    component the largest size they give it; neighbours move out of the\n"
    "                    way and containers grow to hold what grew; measures and fits again\n"
    "                    until nothing departs. Only the fitted properties change in the file's\n"
    "                    text; standard error says what was written\n"
    "\n"
    "Exit status: 0 every component agrees with its design in every engine, 1 some do not (or a\n"
    "page cannot be measured), 2 a wrong command line.\n";

struct TArguments {
    std::string FormFile;
    std::string Component;
    // In the order named and each once; ParseArguments makes it chromium when no --engine is
    // given.
    std::vector<std::string> Engines;
    std::map<std::string, std::string> Browsers;  // by engine; "" for the one engine named
    // ParseArguments refuses -o without --fit and --fit without -o.
    std::string Output;
    // How many pixels a component may depart by and still agree; never negative.
    double Tolerance = 0;
    bool Json = false;
    bool Fit = false;
};

double ParseTolerance(const std::string& text) {
    double value = 0;
    // from_chars ignores the locale and takes no leading '+' or blank; a minus sign parses, but
    // the check below refuses the value.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be read, so '3px' or '2 ' is refused rather than taken as 3 or 2.
    if (error != std::errc() || end != text.data() + text.size() || value < 0)
        throw UsageError("--tolerance needs a number of pixels, not '" + text + "'");
    return value;
}

const std::string& Value(const std::vector<std::string>& args, size_t& i) {
    // An option with nothing after it is refused; otherwise i moves onto the value, so the loop
    // skips it.
    if (i + 1 == args.size()) throw UsageError(args[i] + " needs a value");
    return args[++i];
}

bool IsEngine(const std::string& Name) {
    // The same list that 'all' stands for in AddEngines.
    const auto& names = wbcheck::EngineNames();
    return std::find(names.begin(), names.end(), Name) != names.end();
}

// Adds the engines of "a,b" to Engines, each once, in the order they are named.
void AddEngines(const std::string& List, std::vector<std::string>& Engines) {
    size_t start = 0;
    for (;;) {
        const size_t comma = List.find(',', start);
        // After the last comma, comma is npos, and comma - start wraps to a huge count, which
        // substr clips to the rest of the text.
        const std::string name = List.substr(start, comma - start);
        const std::vector<std::string> names =
            name == "all" ? wbcheck::EngineNames() : std::vector<std::string>{name};
        // 'firefox,firefox' adds firefox once, while an empty name, as in 'a,,b' or after a
        // trailing comma, fails IsEngine and is refused.
        if (name != "all" && !IsEngine(name))
            throw UsageError("--engine takes chromium, firefox, webkit or all, not '" + name + "'");
        for (const std::string& each : names)
            if (std::find(Engines.begin(), Engines.end(), each) == Engines.end()) Engines.push_back(each);
        if (comma == std::string::npos) return;
        start = comma + 1;
    }
}

void AddBrowser(const std::string& Text, std::map<std::string, std::string>& Browsers) {
    const size_t equals = Text.find('=');
    // Without '=' the key is "", meaning the one engine named; 'firefox=/opt/ff' stores '/opt/ff'
    // under firefox.
    const std::string engine = equals == std::string::npos ? "" : Text.substr(0, equals);
    if (!engine.empty() && !IsEngine(engine))
        throw UsageError("--browser ENGINE=PATH takes chromium, firefox or webkit, not '" + engine + "'");
    // A later --browser for the same engine replaces the earlier path.
    Browsers[engine] = equals == std::string::npos ? Text : Text.substr(equals + 1);
}

TArguments ParseArguments(const std::vector<std::string>& args) {
    TArguments parsed;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--component") {
            parsed.Component = Value(args, i);
        } else if (args[i] == "--engine") {
            AddEngines(Value(args, i), parsed.Engines);
        } else if (args[i] == "--browser") {
            AddBrowser(Value(args, i), parsed.Browsers);
        } else if (args[i] == "-o") {
            parsed.Output = Value(args, i);
        } else if (args[i] == "--tolerance") {
            parsed.Tolerance = ParseTolerance(Value(args, i));
        } else if (args[i] == "--json") {
            parsed.Json = true;
        } else if (args[i] == "--fit") {
            parsed.Fit = true;
        } else {
            TakeFormFile(args[i], parsed.FormFile);
        }
    }
    // These checks run after the loop, so options may come in any order.
    if (parsed.FormFile.empty()) throw UsageError("no form file given");
    if (parsed.Fit && parsed.Output.empty()) throw UsageError("--fit needs -o OUT");
    if (!parsed.Fit && !parsed.Output.empty()) throw UsageError("-o goes with --fit");
    if (parsed.Engines.empty()) parsed.Engines = {"chromium"};
    // A bare PATH cannot say which engine it is for once several are named.
    if (parsed.Browsers.count("") != 0 && parsed.Engines.size() > 1)
        throw UsageError("--browser PATH goes with one engine; give ENGINE=PATH for several");
    return parsed;
}

// Every engine named, ready to measure; one that is not installed is a message naming its
// package.
std::vector<std::unique_ptr<wbcheck::TEngine>> OpenEngines(const TArguments& parsed) {
    std::vector<std::unique_ptr<wbcheck::TEngine>> engines;
    for (const std::string& name : parsed.Engines) {
        std::string path;
        // An engine given no path gets an empty one, passed on to OpenEngine as it is.
        if (const auto at = parsed.Browsers.find(name); at != parsed.Browsers.end()) path = at->second;
        // A bare PATH, keyed "", would override the engine's own entry, but ParseArguments lets it
        // through only with a single engine.
        if (const auto at = parsed.Browsers.find(""); at != parsed.Browsers.end()) path = at->second;
        engines.push_back(wbcheck::OpenEngine(name, path));
    }
    return engines;
}

// Non-owning pointers for measuring and fitting; the unique_ptr vector in Run owns the engines and
// must outlive them.
std::vector<wbcheck::TEngine*> Pointers(const std::vector<std::unique_ptr<wbcheck::TEngine>>& Engines) {
    std::vector<wbcheck::TEngine*> pointers;
    for (const auto& engine : Engines) pointers.push_back(engine.get());
    return pointers;
}

int Report(const TArguments& parsed, const wbcheck::TEngineMeasures& measures) {
    bool departs = false;
    std::string text;
    nlohmann::json byEngine = nlohmann::json::object();
    // measures is indexed like parsed.Engines, the order in which OpenEngines opened the engines
    // and Pointers passed them to MeasureInEngines.
    for (size_t e = 0; e < measures.size(); ++e) {
        // Departures are found for JSON output too, so the exit status reflects them either way.
        const auto departures = wbcheck::FindDepartures(measures[e], parsed.Tolerance);
        departs |= !departures.empty();
        if (parsed.Json) {
            byEngine[parsed.Engines[e]] =
                nlohmann::json::parse(wbcheck::MeasuresAsJson(measures[e], parsed.Tolerance));
            continue;
        }
        const std::string lines = wbcheck::DescribeDepartures(departures);
        if (measures.size() == 1) {
            text += lines;
            continue;
        }
        // With several engines, each line up to its newline gets the engine's name in front, e.g.
        // 'firefox: ...', so the lists can be told apart.
        for (size_t start = 0; start < lines.size();) {
            const size_t end = lines.find('\n', start) + 1;
            text += parsed.Engines[e] + ": " + lines.substr(start, end - start);
            start = end;
        }
    }
    // One engine's measures are printed as MeasuresAsJson gives them; several are nested under
    // their engine names and indented by two.
    if (parsed.Json)
        text = measures.size() == 1 ? wbcheck::MeasuresAsJson(measures[0], parsed.Tolerance)
                                    : byEngine.dump(2) + "\n";
    // A failed write to standard output also gives kBadInput.
    if (!WriteStandardOutput(text)) return kBadInput;
    return departs ? kBadInput : kSuccess;
}

// The properties a fit may change, of every visual component, as a form file writes them: its
// place and size, what sets a field's size, and a container's CellWidths.
using TFittedValues = std::map<std::pair<std::string, std::string>, std::string>;

TFittedValues FittedValues(const wb::TForm& Form) {
    // Each name is looked up on the component's published class, so a class that lacks one simply
    // has no entry for it.
    static const char* const kProperties[] = {"Left", "Top",     "Width", "Height",   "Size",
                                              "Columns", "Rows", "ListSize", "CellWidths"};
    TFittedValues values;
    for (int32_t i = 0; i < Form.ComponentCount(); ++i) {
        // Components that are not visible components, or that have no published class, are
        // skipped.
        const auto* component = dynamic_cast<const wb::TWbVisibleComponent*>(Form.Components(i));
        const wb::TPublishedClass* published = component ? wb::PublishedClassOf(*component) : nullptr;
        if (published == nullptr) continue;
        for (const char* name : kProperties)
            if (const wb::TPropertyInfo* property = published->FindProperty(name)) {
                const int64_t value = property->GetOrdinal(*component);
                // Keyed by component name and property; a Boolean property is written True or
                // False, any other as its decimal ordinal.
                values[{component->Name(), name}] =
                    property->Kind == wb::TPropertyKind::Boolean ? (value != 0 ? "True" : "False")
                                                                 : std::to_string(value);
            }
    }
    return values;
}

// The form file's own text with the fitted properties changed, or, should that not read back
// as the fitted form, the fitted form in canonical text.
std::string FittedText(const wb::TFormFile& File, const TFittedValues& Before) {
    std::vector<wbcheck::TPropertyEdit> edits;
    // Only values that differ from before the fit become edits; a key missing from Before yields
    // no edit.
    for (const auto& [key, value] : FittedValues(File.Form()))
        if (const auto was = Before.find(key); was != Before.end() && was->second != value)
            edits.push_back({key.first, key.second, value});
    // The edited text must reproduce these exact bytes when it is parsed and written again.
    const std::string canonical = File.Write();
    try {
        const std::string text = wb::ReadFormFileText(File.FileName());
        std::string edited = wbcheck::EditFormText(text, File.FileName(), edits);
        // Any difference after parsing back, or any wb::Exception while reading or editing, falls
        // through to the canonical text below.
        if (wb::TFormFile::Parse(edited, File.FileName(), {.IgnoreEvents = true}).Write() == canonical)
            return edited;
    } catch (const wb::Exception&) {
    }
    ReportError(File.FileName() + ": the fitted form is written in canonical form: its own text "
                "could not take the changes");
    return canonical;
}

int Fit(const TArguments& parsed, const wb::TFormFile& file, wb::TWbCustomContainer& root,
        const std::vector<wbcheck::TEngine*>& engines) {
    // Taken before FitAll changes the form, as the baseline that FittedText compares against.
    const TFittedValues before = FittedValues(file.Form());
    // The lambda measures root as it stands at each call, so FitAll can call it again after every
    // change it makes.
    const auto result = wbcheck::FitAll(
        root, [&] { return wbcheck::MeasureInEngines(root, engines); }, parsed.Tolerance,
        parsed.Engines);
    if (!WriteStandardOutput(result.Report)) return kBadInput;
    // The fitted text is written even when the fit does not wholly agree; the status is then
    // kBadInput.
    if (!WriteOutputFile(parsed.Output, FittedText(file, before))) return kBadInput;
    ReportWritten(parsed.Output, "the form, fitted");
    return result.Agrees ? kSuccess : kBadInput;
}

int Run(const std::vector<std::string>& args) {
    const TArguments parsed = ParseArguments(args);
    const wb::TWbPackageRun package;
    // Declared before the try, so it is still alive when the EInterrupted handler calls EndBy.
    const wbcheck::TInterruptGuard interrupts;
    try {
        // Engines are opened before the form is loaded, so a missing browser is reported before
        // any problem with the form.
        auto engines = OpenEngines(parsed);
        const wb::TFormFile file = wb::TFormFile::Load(parsed.FormFile, CommandReadOptions());
        auto& root = ChooseComponent<wb::TWbCustomContainer>(file, parsed.Component,
                                                               "a page, panel or input form");
        try {
            const int status = parsed.Fit ? Fit(parsed, file, root, Pointers(engines))
                                          : Report(parsed, wbcheck::MeasureInEngines(root, Pointers(engines)));
            // Reached only when measuring or fitting returns; on an exception the engines are
            // destroyed with the vector instead.
            wbcheck::CloseEngines(engines);
            return status;
        } catch (const wbcheck::EInterrupted&) {
            // Rethrown ahead of the wb::Exception clause, so an interrupt keeps its own type and
            // gets no file name in front.
            throw;
        } catch (const wb::Exception& e) {
            // Errors from measuring or fitting get the form file's name in front, e.g. 'page.dfm:
            // ...'.
            throw wb::Exception(file.FileName() + ": " + e.Message());
        }
    } catch (const wbcheck::EInterrupted& e) {
        // The engines are gone and the temporary files are removed by now.
        wbcheck::TInterruptGuard::EndBy(e);
    } catch (const wb::Exception& e) {
        // Load errors and prefixed measuring errors both end here with kBadInput.
        ReportError(e.Message());
        return kBadInput;
    }
}

}  // namespace

// The command table entry: name, one-line summary, help text and entry point.
extern const Command kCheckCommand = {
    "check",
    "measure a page in headless browser engines against its design",
    kUsage,
    Run,
};

}  // namespace wbforms_cli
