/*
 * Checks the command line of the design command. ParseDesignArguments reads the arguments once: it
 * takes --port with its value, refuses any other argument that starts with a dash, and refuses a
 * second form file. ParsePort accepts only a whole number in the port range, and every wrong
 * command line raises a UsageError that names the problem.
 */
#include "designer/DesignArguments.h"

#include "Command.h"

namespace wbforms_designer {

using wbforms_cli::UsageError;

const char* const kDesignUsage =
    "usage: wbforms design FORM [--port N]\n"
    "\n"
    "Opens the form file FORM in a designer in the browser (a new form when the file does not\n"
    "exist yet) and serves it on http://127.0.0.1:N/?token=TOKEN, which it prints: open that\n"
    "address, token and all (the token is new at every start, and the designer answers no\n"
    "request without it). N is the first free port from 8400 on unless --port gives it (a port\n"
    "in use is then refused; 0 picks any free port). Components come from the palette, are\n"
    "dropped on a page, moved and sized with the mouse, and their properties set in the object\n"
    "inspector; Save writes FORM in canonical form. The command runs until it is interrupted\n"
    "(Ctrl+C); changes that were not saved are then written to FORM.unsaved.\n";

namespace {

// The -1 start and the whole-text check together refuse what stoi rejects or stops short on. "80x"
// gives 80 with 2 of 3 characters used; "x" and "" make stoi throw, which leaves port at -1; all
// three raise UsageError.
int ParsePort(const std::string& text) {
    size_t used = 0;
    int port = -1;
    try {
        port = std::stoi(text, &used);
    } catch (const std::exception&) {
    }
    if (used != text.size() || port < 0 || port > 65535)
        throw UsageError("--port needs a port number from 0 to 65535, not '" + text + "'");
    return port;
}

}  // namespace

TDesignArguments ParseDesignArguments(const std::vector<std::string>& Args) {
    TDesignArguments parsed;
    for (size_t i = 0; i < Args.size(); ++i) {
        // --port is tested before the general dash test, so it is the one option accepted. A later
        // --port overrides an earlier one, and a --port with no value after it is refused before
        // Args[++i] could read past the end.
        if (Args[i] == "--port") {
            if (i + 1 == Args.size()) throw UsageError("--port needs a port number");
            parsed.Port = ParsePort(Args[++i]);
            parsed.PortGiven = true;
        } else if (Args[i].starts_with("-")) {
            throw UsageError("unknown option '" + Args[i] + "'");
        } else if (parsed.FormFile.empty()) {
            parsed.FormFile = Args[i];
        } else {
            throw UsageError("more than one form file");
        }
    }
    if (parsed.FormFile.empty()) throw UsageError("no form file given");
    return parsed;
}

}  // namespace wbforms_designer
