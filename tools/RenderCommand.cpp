// wbforms render FORM [--component NAME]: the HTML of a page of a form file, byte for byte.
#include <cstdio>
#include <string>
#include <vector>

#include "Command.h"
#include "wbforms/core/WbPage.h"
#include "wbforms/formfile/FormFile.h"
#include "wbforms/host/Exception.h"
#include "wbforms/package/WbPackage.h"

namespace wbforms_cli {

namespace {

constexpr const char* kUsage =
    "usage: wbforms render FORM [--component NAME]\n"
    "\n"
    "Loads the form file FORM and writes the HTML of one of its components to standard output,\n"
    "exactly as the component's put returns it. The component is NAME, or by default the first\n"
    "TWbPage of the form in file order. Event handlers named in the form are ignored.\n";

struct TArguments {
    std::string FormFile;
    std::string Component;  // empty: the first page
};

// A repeated --component keeps the last name given; any other word must be the single form file.
TArguments ParseArguments(const std::vector<std::string>& args) {
    TArguments parsed;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--component") {
            if (i + 1 == args.size()) throw UsageError("--component needs a component name");
            parsed.Component = args[++i];
        } else {
            TakeFormFile(args[i], parsed.FormFile);
        }
    }
    if (parsed.FormFile.empty()) throw UsageError("no form file given");
    return parsed;
}

int Run(const std::vector<std::string>& args) {
    const TArguments parsed = ParseArguments(args);
    // The package starts before its forms load, as in the host.
    const wb::TWbPackageRun package;
    std::string html;
    // This outer try turns every wb::Exception, whether from loading, choosing or rendering, into
    // one reported message and kBadInput, with nothing written to standard output.
    try {
        const wb::TFormFile file = wb::TFormFile::Load(parsed.FormFile, CommandReadOptions());
        auto& component =
            ChooseComponent<wb::TWbVisibleComponent>(file, parsed.Component, kPageOrPart);
        try {
            html = component.put();
        } catch (const wb::Exception& e) {
            // A render failure is thrown again with the file and component in front, such as
            // "a.dfm: Page1: reason", for the outer handler to report.
            throw wb::Exception(file.FileName() + ": " + component.Name() + ": " + e.Message());
        }
    } catch (const wb::Exception& e) {
        ReportError(e.Message());
        return kBadInput;
    }
    // The HTML is written exactly as put returned it, with no newline added, and only once all of
    // it is ready.
    return WriteStandardOutput(html) ? kSuccess : kBadInput;
}

}  // namespace

extern const Command kRenderCommand = {
    "render",
    "write the HTML of a page of a form file",
    kUsage,
    Run,
};

}  // namespace wbforms_cli
