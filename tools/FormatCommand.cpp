// wbforms format FORM: the form file in canonical form.
#include <cstdio>
#include <string>
#include <vector>

#include "Command.h"
#include "wbforms/formfile/FormFile.h"
#include "wbforms/host/Exception.h"

namespace wbforms_cli {

namespace {

constexpr const char* kUsage =
    "usage: wbforms format FORM\n"
    "\n"
    "Loads the form file FORM and writes it back in canonical form to standard output: every\n"
    "published property in published order, two blanks of indentation a level. Event handler\n"
    "names are kept; the handlers themselves are not needed.\n";

int Run(const std::vector<std::string>& args) {
    std::string formFile;
    // Every argument is taken as the form file; a word starting with "-" or a second file throws
    // UsageError before anything is loaded.
    for (const auto& arg : args) TakeFormFile(arg, formFile);
    if (formFile.empty()) throw UsageError("no form file given");
    std::string text;
    try {
        // The file is parsed with its event handlers ignored and then written out again; a
        // wb::Exception from either step becomes a reported bad-input error.
        text = wb::TFormFile::Load(formFile, CommandReadOptions()).Write();
    } catch (const wb::Exception& e) {
        ReportError(e.Message());
        return kBadInput;
    }
    // Nothing reaches standard output unless the whole text was produced first, so a failed load
    // prints nothing.
    return WriteStandardOutput(text) ? kSuccess : kBadInput;
}

}  // namespace

extern const Command kFormatCommand = {
    "format",
    "write a form file back in canonical form",
    kUsage,
    Run,
};

}  // namespace wbforms_cli
