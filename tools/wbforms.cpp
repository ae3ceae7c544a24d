// The wbforms command: one subcommand per task on form files and pictures.
#include <algorithm>
#include <cstring>
#include <iostream>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "ClassHelp.h"
#include "Command.h"
#include "formfile/Spelling.h"
#include "wbforms/formfile/Published.h"
#include "wbforms/host/Exception.h"
#include "wbforms/util/WbVersion.h"

namespace wbforms_cli {

extern const Command kRenderCommand;
extern const Command kCgiCommand;
extern const Command kFormatCommand;
extern const Command kPreviewCommand;
extern const Command kGifCommand;
extern const Command kPaletteCommand;
extern const Command kDesignCommand;
extern const Command kCheckCommand;
extern const Command kClassesCommand;
extern const Command kServeCommand;

namespace {

// Every subcommand, in the order the usage lists them.
const Command* const kCommands[] = {
    &kRenderCommand,
    &kPreviewCommand,
    &kCgiCommand,
    &kServeCommand,
    &kFormatCommand,
    &kGifCommand,
    &kPaletteCommand,
    &kDesignCommand,
    &kCheckCommand,
    &kClassesCommand,
};

std::string Usage() {
    // The width starts at the length of "help" so its line aligns too. With "preview" (7) the
    // longest name, "cgi" gets 6 blanks and every summary starts at column 11.
    size_t width = std::string_view("help").size();
    for (const Command* command : kCommands) width = std::max(width, std::strlen(command->Name));
    const auto line = [width](std::string_view name, std::string_view summary) {
        return "  " + std::string(name) + std::string(width + 2 - name.size(), ' ') +
               std::string(summary) + '\n';
    };
    std::string usage =
        "usage: wbforms COMMAND [ARGS...]\n"
        "\n"
        "Pages laid out at pixel positions, rendered as HTML 3.2.\n"
        "\n"
        "Commands:\n";
    for (const Command* command : kCommands) usage += line(command->Name, command->Summary);
    // help is listed last, after every command.
    return usage + line("help", "show the usage of wbforms or of one command, or a class") +
           "\n"
           "Run 'wbforms help COMMAND' (or 'wbforms COMMAND --help') for the usage of a command,\n"
           "'wbforms help CLASS' for the properties of a form-file class (TWbTextInputField),\n"
           "'wbforms --version' for the version. Commands that write files say on standard error\n"
           "what they wrote; render, format and cgi write their output to standard output only.\n";
}

void PrintUsage(std::ostream& out) { out << Usage(); }

// What --help and --version print: success only once it is written.
int Answer(std::string_view Text) { return WriteStandardOutput(Text) ? kSuccess : kBadInput; }

const Command* FindCommand(const std::string& name) {
    for (const Command* command : kCommands)
        if (name == command->Name) return command;
    return nullptr;
}

std::vector<std::string> CommandNames() {
    std::vector<std::string> names;
    for (const Command* command : kCommands) names.emplace_back(command->Name);
    names.emplace_back("help");
    return names;
}

void ReportUnknownCommand(const std::string& name) {
    ReportError("unknown command '" + name + "'" + wb::DidYouMean(name, CommandNames()));
    PrintUsage(std::cerr);
}

// What help names when it is no command: a class of form files, or a mistyped name of either.
int HelpOnClass(const std::string& name) {
    // A name is tried as a command first (in Help) and only then as a published class.
    if (const wb::TPublishedClass* published = wb::FindPublishedClass(name))
        return Answer(ClassHelpText(*published));
    std::vector<std::string> names = CommandNames();
    // Suggestions are drawn from command names, "help" and every class name together.
    for (const wb::TPublishedClass* published : wb::PublishedClasses())
        names.push_back(published->Name());
    const std::string suggestion = wb::DidYouMean(name, names);
    ReportError("unknown command or class '" + name + "'" +
                (suggestion.empty() ? "; 'wbforms classes' lists the classes" : suggestion));
    PrintUsage(std::cerr);
    return kUsageError;
}

// wbforms help [COMMAND | CLASS]: the same text as --help, or the reference of a class, on
// standard output.
int Help(const std::vector<std::string>& args) {
    if (args.size() > 1) {
        ReportError("help takes at most one command or class");
        PrintUsage(std::cerr);
        return kUsageError;
    }
    // "wbforms help help" gives the general usage.
    if (args.empty() || args[0] == "help") return Answer(Usage());
    const Command* command = FindCommand(args[0]);
    return command != nullptr ? Answer(command->Usage) : HelpOnClass(args[0]);
}

int Dispatch(const std::vector<std::string>& args) {
    if (args.empty()) {
        PrintUsage(std::cerr);
        return kUsageError;
    }
    // -h and --help count as a request for usage only in the first place. After a command they are
    // passed on.
    if (args[0] == "--help" || args[0] == "-h") return Help({});
    if (args[0] == "help") return Help({args.begin() + 1, args.end()});
    if (args[0] == "--version") return Answer(std::string("wbforms ") + WBFORMS_VERSION + "\n");
    const Command* command = FindCommand(args[0]);
    if (command == nullptr) {
        ReportUnknownCommand(args[0]);
        return kUsageError;
    }
    const std::vector<std::string> rest(args.begin() + 1, args.end());
    // --help anywhere after the command wins over running it, even where it would be an option's
    // value.
    if (std::find(rest.begin(), rest.end(), "--help") != rest.end()) return Answer(command->Usage);
    // Handlers are tried in order. UsageError also prints the command's usage on standard error.
    // bad_alloc is reported with the command's name. Any other std::exception gives its message
    // and kBadInput.
    try {
        return command->Run(rest);
    } catch (const UsageError& e) {
        ReportError(e.what());
        std::cerr << command->Usage;
        return kUsageError;
    } catch (const std::bad_alloc&) {
        ReportError(std::string(command->Name) + ": out of memory");
        return kBadInput;
    } catch (const std::exception& e) {
        ReportError(e.what());
        return kBadInput;
    }
}

}  // namespace
}  // namespace wbforms_cli

int main(int argc, char** argv) {
    // argv[0] is left out; args holds only what follows the program name.
    std::vector<std::string> args(argv + 1, argv + argc);
    // A web server runs the handler of a file type with the file as its only argument: under
    // this name the command is "wbforms cgi".
    const std::string_view name = argc > 0 ? std::string_view(argv[0]) : std::string_view();
    // Without a '/', rfind gives npos and npos + 1 is 0, so the whole name is compared. For
    // instance "/usr/lib/cgi-bin/wbforms-cgi form.dfm" runs as "cgi form.dfm". With argc 0 the
    // name is empty and nothing is inserted.
    if (name.substr(name.rfind('/') + 1) == "wbforms-cgi") args.insert(args.begin(), "cgi");
    return wbforms_cli::Dispatch(args);
}
