// The wbforms command: one subcommand per task on form files and pictures.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <new>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "ClassHelp.h"
#include "Command.h"
#include "formfile/Spelling.h"
#include "wbforms/formfile/Published.h"
#include "wbforms/host/Exception.h"
#include "wbforms/host/SysUtils.h"
#include "wbforms/util/WbVersion.h"

namespace wbforms_cli {

void ReportError(const std::string& Message) { std::cerr << "wbforms: " << Message << '\n'; }

wb::TFormReadOptions CommandReadOptions() {
    wb::TFormReadOptions options;
    options.IgnoreEvents = true;
    options.Warn = [](const std::string& Message) {
        const size_t place = Message.find(": ");
        ReportError(place == std::string::npos ? "warning: " + Message
                                               : Message.substr(0, place) + ": warning: " +
                                                     Message.substr(place + 2));
    };
    return options;
}

bool WriteStandardOutput(std::string_view Text) {
    std::cout.flush();
    errno = 0;
    if (std::fwrite(Text.data(), 1, Text.size(), stdout) == Text.size() && std::fflush(stdout) == 0)
        return true;
    ReportError(std::string("cannot write to standard output") +
                (errno != 0 ? std::string(": ") + std::strerror(errno) : ""));
    return false;
}

bool WriteOutputFile(const std::string& FileName, std::string_view Bytes) {
    try {
        wb::ReplaceFile(FileName, Bytes);
        return true;
    } catch (const wb::EInOutError& e) {
        ReportError(e.Message());
        return false;
    }
}

void TakeFormFile(const std::string& Word, std::string& FormFile) {
    if (Word.starts_with("-")) throw UsageError("unknown option '" + Word + "'");
    if (!FormFile.empty()) throw UsageError("more than one form file");
    FormFile = Word;
}

void WarnOfSeveralPages(const wb::TFormFile& File) {
    // A FastCGI process answers many requests from one form: its log hears it once.
    static std::set<std::string> warned;
    std::vector<std::string> pages;
    for (const wb::TControl* control : File.Form().ControlList())
        if (const auto* page = dynamic_cast<const wb::TWbPage*>(control))
            pages.push_back(page->Name());
    if (pages.size() < 2 || !warned.insert(File.FileName()).second) return;
    std::string names;
    for (size_t i = 0; i < pages.size(); ++i)
        names += (i == 0 ? "" : i + 1 == pages.size() ? " and " : ", ") + pages[i];
    ReportError(File.FileName() + ": warning: the form holds " + std::to_string(pages.size()) +
                " pages, " + names + "; only the first is used, and --component NAME picks "
                "another");
}

void ReportWritten(const std::string& What, const std::string& Detail) {
    std::cerr << "wrote " << What << " (" << Detail << ")\n";
}

extern const Command kRenderCommand;
extern const Command kCgiCommand;
extern const Command kFormatCommand;
extern const Command kPreviewCommand;
extern const Command kGifCommand;
extern const Command kPaletteCommand;
extern const Command kDesignCommand;
extern const Command kCheckCommand;
extern const Command kClassesCommand;

namespace {

// Every subcommand, in the order the usage lists them.
const Command* const kCommands[] = {
    &kRenderCommand,
    &kPreviewCommand,
    &kCgiCommand,
    &kFormatCommand,
    &kGifCommand,
    &kPaletteCommand,
    &kDesignCommand,
    &kCheckCommand,
    &kClassesCommand,
};

std::string Usage() {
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
    if (const wb::TPublishedClass* published = wb::FindPublishedClass(name))
        return Answer(ClassHelpText(*published));
    std::vector<std::string> names = CommandNames();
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
    if (args.empty() || args[0] == "help") return Answer(Usage());
    const Command* command = FindCommand(args[0]);
    return command != nullptr ? Answer(command->Usage) : HelpOnClass(args[0]);
}

int Dispatch(const std::vector<std::string>& args) {
    if (args.empty()) {
        PrintUsage(std::cerr);
        return kUsageError;
    }
    if (args[0] == "--help" || args[0] == "-h") return Help({});
    if (args[0] == "help") return Help({args.begin() + 1, args.end()});
    if (args[0] == "--version") return Answer(std::string("wbforms ") + WBFORMS_VERSION + "\n");
    const Command* command = FindCommand(args[0]);
    if (command == nullptr) {
        ReportUnknownCommand(args[0]);
        return kUsageError;
    }
    const std::vector<std::string> rest(args.begin() + 1, args.end());
    if (std::find(rest.begin(), rest.end(), "--help") != rest.end()) return Answer(command->Usage);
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
    std::vector<std::string> args(argv + 1, argv + argc);
    // A web server runs the handler of a file type with the file as its only argument: under
    // this name the command is "wbforms cgi".
    const std::string_view name = argc > 0 ? std::string_view(argv[0]) : std::string_view();
    if (name.substr(name.rfind('/') + 1) == "wbforms-cgi") args.insert(args.begin(), "cgi");
    return wbforms_cli::Dispatch(args);
}
