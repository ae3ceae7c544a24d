// wbforms classes [--markdown]: the classes a form file can hold, or the whole reference.
#include <string>
#include <vector>

#include "ClassHelp.h"
#include "Command.h"

namespace wbforms_cli {

namespace {

// Each line of this help text is printed as it stands, so keep it within the width of a terminal.
constexpr const char* kUsage =
    "usage: wbforms classes [--markdown]\n"
    "\n"
    "Lists the classes a form file can hold, each with what it is. 'wbforms help CLASS' shows\n"
    "the published properties of one: type, default and meaning, in form-file order.\n"
    "With --markdown, writes the reference of every class as Markdown, as docs/reference.md\n"
    "holds it.\n";

// Any argument but "--markdown" is a usage error, and a repeated "--markdown" changes nothing.
int Run(const std::vector<std::string>& args) {
    bool markdown = false;
    for (const std::string& arg : args) {
        if (arg != "--markdown") throw UsageError(StrayWord(arg));
        markdown = true;
    }
    // WriteStandardOutput has already reported a failed write, so all that is left here is to
    // choose the exit status.
    return WriteStandardOutput(markdown ? ReferenceMarkdown() : ClassListText()) ? kSuccess
                                                                                  : kBadInput;
}

}  // namespace

// Declared extern so that this const object gets external linkage, which a const at namespace
// scope otherwise lacks.
extern const Command kClassesCommand = {
    "classes",
    "list the classes a form file can hold ('wbforms help CLASS' for one)",
    kUsage,
    Run,
};

}  // namespace wbforms_cli
