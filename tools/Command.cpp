/*
 * Helpers shared by the wbforms subcommands: messages on standard error, the read options every
 * command loads a form with, and writes to standard output or to a file that report their own
 * failures. Every error passes through ReportError, so each one carries the "wbforms: " prefix,
 * and warnings from the form reader are reshaped into the same "FILE: warning:" form.
 * WarnOfSeveralPages keeps a set of file names for the whole process, so a long-running process
 * warns only once per file.
 */
#include "Command.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <set>

#include "wbforms/host/SysUtils.h"

namespace wbforms_cli {

void ReportError(const std::string& Message) { std::cerr << "wbforms: " << Message << '\n'; }

wb::TFormReadOptions CommandReadOptions() {
    wb::TFormReadOptions options;
    options.IgnoreEvents = true;
    // The warning is split at its first ": ", so "a.dfm:3:7: text" becomes "a.dfm:3:7: warning:
    // text"; a message without ": " only gets the "warning: " prefix in front.
    options.Warn = [](const std::string& Message) {
        const size_t place = Message.find(": ");
        ReportError(place == std::string::npos ? "warning: " + Message
                                               : Message.substr(0, place) + ": warning: " +
                                                     Message.substr(place + 2));
    };
    return options;
}

bool WriteStandardOutput(std::string_view Text) {
    // Text still buffered in std::cout goes out first, so output written through cout and through
    // stdout stays in order. Clearing errno keeps an old value from being reported as the cause.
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
    if (Word.starts_with("-")) throw UsageError(StrayWord(Word));
    if (!FormFile.empty()) throw UsageError("more than one form file");
    FormFile = Word;
}

void WarnOfSeveralPages(const wb::TFormFile& File, const char* PickAnother) {
    // A FastCGI process answers many requests from one form: its log hears it once.
    static std::set<std::string> warned;
    std::vector<std::string> pages;
    for (const wb::TControl* control : File.Form().ControlList())
        if (const auto* page = dynamic_cast<const wb::TWbPage*>(control))
            pages.push_back(page->Name());
    // The page list is built before the check, but set::insert only records the file name once two
    // or more pages are found.
    if (pages.size() < 2 || !warned.insert(File.FileName()).second) return;
    std::string names;
    for (size_t i = 0; i < pages.size(); ++i)
        names += (i == 0 ? "" : i + 1 == pages.size() ? " and " : ", ") + pages[i];
    ReportError(File.FileName() + ": warning: the form holds " + std::to_string(pages.size()) +
                " pages, " + names + "; only the first is used, and " + PickAnother);
}

void ReportWritten(const std::string& What, const std::string& Detail) {
    std::cerr << "wrote " << What << " (" << Detail << ")\n";
}

}  // namespace wbforms_cli
