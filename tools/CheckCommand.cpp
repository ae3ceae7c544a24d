// wbforms check FORM: the page in headless chromium against its design.
#include <charconv>
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "Command.h"
#include "check/Departures.h"
#include "check/FormFit.h"
#include "check/Interrupts.h"
#include "check/PageMeasure.h"
#include "wbforms/core/WbPage.h"
#include "wbforms/formfile/FormFile.h"
#include "wbforms/host/Exception.h"
#include "wbforms/package/WbPackage.h"

namespace wbforms_cli {

namespace {

constexpr const char* kUsage =
    "usage: wbforms check FORM [--component NAME] [--json] [--tolerance PX] [--browser PATH]\n"
    "                          [--fit -o OUT]\n"
    "\n"
    "Renders a page of the form file FORM, loads it in headless chromium and compares the cell\n"
    "the browser gives every visual component with its designed rectangle. Lists the components\n"
    "whose cell is off its designed place or whose content is larger than its box, by more than\n"
    "PX pixels (default 0). The page is NAME, a page, panel or input form, or by default the\n"
    "first TWbPage of the form.\n"
    "\n"
    "  --json          print every visual component with its designed, cell and content\n"
    "                  rectangles as JSON\n"
    "  --browser PATH  the chromium to use (default: chromium on PATH)\n"
    "  --fit -o OUT    write the form to OUT with every departing component fitted: a text\n"
    "                  field, text area or list box gets the largest Size, Columns/Rows or\n"
    "                  ListSize that fits its box, any other component the browser's size;\n"
    "                  measures and fits again until nothing departs; standard error says\n"
    "                  what was written\n"
    "\n"
    "Exit status: 0 every component agrees with its design, 1 some do not (or the page cannot\n"
    "be measured), 2 a wrong command line.\n";

struct TArguments {
    std::string FormFile;
    std::string Component;
    std::string Browser;
    std::string Output;
    double Tolerance = 0;
    bool Json = false;
    bool Fit = false;
};

double ParseTolerance(const std::string& text) {
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < 0)
        throw UsageError("--tolerance needs a number of pixels, not '" + text + "'");
    return value;
}

const std::string& Value(const std::vector<std::string>& args, size_t& i) {
    if (i + 1 == args.size()) throw UsageError(args[i] + " needs a value");
    return args[++i];
}

TArguments ParseArguments(const std::vector<std::string>& args) {
    TArguments parsed;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--component") {
            parsed.Component = Value(args, i);
        } else if (args[i] == "--browser") {
            parsed.Browser = Value(args, i);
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
    if (parsed.FormFile.empty()) throw UsageError("no form file given");
    if (parsed.Fit && parsed.Output.empty()) throw UsageError("--fit needs -o OUT");
    if (!parsed.Fit && !parsed.Output.empty()) throw UsageError("-o goes with --fit");
    return parsed;
}

int Report(const TArguments& parsed, const std::vector<wbcheck::TMeasure>& measures) {
    const auto departures = wbcheck::FindDepartures(measures, parsed.Tolerance);
    const std::string text = parsed.Json ? wbcheck::MeasuresAsJson(measures, parsed.Tolerance)
                                         : wbcheck::DescribeDepartures(departures);
    if (!WriteStandardOutput(text)) return kBadInput;
    return departures.empty() ? kSuccess : kBadInput;
}

int Fit(const TArguments& parsed, const wb::TFormFile& file, wb::TWbCustomContainer& root,
        const wbcheck::TBrowser& browser) {
    const auto result = wbcheck::FitAll(
        root, [&] { return wbcheck::MeasurePage(root, browser); }, parsed.Tolerance);
    if (!WriteStandardOutput(result.Report)) return kBadInput;
    file.Save(parsed.Output);
    ReportWritten(parsed.Output, "the form, fitted");
    return result.Agrees ? kSuccess : kBadInput;
}

int Run(const std::vector<std::string>& args) {
    const TArguments parsed = ParseArguments(args);
    const wb::TWbPackageRun package;
    const wbcheck::TInterruptGuard interrupts;
    try {
        const wbcheck::TBrowser browser(parsed.Browser);
        const wb::TFormFile file = wb::TFormFile::Load(parsed.FormFile, {.IgnoreEvents = true});
        auto& root = ChooseComponent<wb::TWbCustomContainer>(file, parsed.Component);
        try {
            if (parsed.Fit) return Fit(parsed, file, root, browser);
            return Report(parsed, wbcheck::MeasurePage(root, browser));
        } catch (const wbcheck::EInterrupted&) {
            throw;
        } catch (const wb::Exception& e) {
            throw wb::Exception(file.FileName() + ": " + e.Message());
        }
    } catch (const wbcheck::EInterrupted& e) {
        // The browser is gone and the temporary files are removed by now.
        wbcheck::TInterruptGuard::EndBy(e);
    } catch (const wb::Exception& e) {
        ReportError(e.Message());
        return kBadInput;
    }
}

}  // namespace

extern const Command kCheckCommand = {
    "check",
    "measure a page in headless chromium against its design",
    kUsage,
    Run,
};

}  // namespace wbforms_cli
