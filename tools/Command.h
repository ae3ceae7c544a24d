#pragma once

#include <exception>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "wbforms/core/WbPage.h"
#include "wbforms/formfile/FormFile.h"
#include "wbforms/host/Exception.h"

namespace wbforms_cli {

// Exit status of the command: success, bad input (a message names the place), bad command line.
inline constexpr int kSuccess = 0;
inline constexpr int kBadInput = 1;
inline constexpr int kUsageError = 2;

// A wrong command line; the dispatcher prints the message and the command's usage.
class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One subcommand of wbforms. Run gets the arguments after the command's name (never "--help",
// which the dispatcher answers with Usage) and returns the exit status. It reports bad input
// with ReportError and returns kBadInput; it throws UsageError for a wrong command line.
struct Command {
    const char* Name;
    const char* Summary;
    const char* Usage;
    int (*Run)(const std::vector<std::string>& Args);
};

// Writes "wbforms: " and the message to standard error.
void ReportError(const std::string& Message);

// How the commands read a form file: its event handlers ignored, and what is worth saying of a
// form that reads nonetheless (text that looks like UTF-8 on a page that does not say so) said
// on standard error as "wbforms: FILE:LINE:COL: warning: ...".
wb::TFormReadOptions CommandReadOptions();

// Writes Text to standard output and flushes it; reports a failure (a full disk, a closed pipe)
// and returns false.
bool WriteStandardOutput(std::string_view Text);

// What is wrong with a word the command takes nothing of: "unknown option '--fast'" for an
// option, "unexpected argument 'list'" for another word.
inline std::string StrayWord(const std::string& Word) {
    return (Word.starts_with("-") ? "unknown option '" : "unexpected argument '") + Word + "'";
}

// A word of the command line that is no option the command knows: its form file, given once.
// Throws UsageError for an unknown option or a second form file.
void TakeFormFile(const std::string& Word, std::string& FormFile);

// Writes Bytes as the file FileName, the way every command writes a file: through a temporary
// file beside it that replaces it only when complete (a device or a pipe is written directly
// and never removed), so a failed write leaves what was there. Reports a failure and returns
// false.
bool WriteOutputFile(const std::string& FileName, std::string_view Bytes);

// Says on standard error what a command wrote, once the file is complete: "wrote out.png (660 x
// 560 pixels)". Standard error, so that a command's standard output stays what it produces.
void ReportWritten(const std::string& What, const std::string& Detail);

// The reason of a failure to open or create a file: the stream's message without its
// "Cannot open file "NAME": " (the caller names the file itself).
inline std::string FileErrorReason(const std::exception& Error, const std::string& FileName) {
    const std::string message = Error.what();
    const std::string prefix = "\"" + FileName + "\": ";
    const auto at = message.find(prefix);
    return at == std::string::npos ? message : message.substr(at + prefix.size());
}

// How a command that takes --component reaches a page other than the first.
inline constexpr const char* kPickAnotherPage = "--component NAME picks another";

// Says once per form file, on standard error, that a form holds several pages of which a command
// uses only the first, and PickAnother how to reach another: "wbforms: two.dfm: warning: the
// form holds 2 pages, Start and Thanks; only the first is used, and --component NAME picks
// another".
void WarnOfSeveralPages(const wb::TFormFile& File, const char* PickAnother = kPickAnotherPage);

// The component a command works on: the one named Name, which must be a T (What says what that
// is in words: "a page, panel or input form"), or by default the form's first TWbPage in file
// order, the page of every command that uses one page (PickAnother: see WarnOfSeveralPages).
template <class T>
T& ChooseComponent(const wb::TFormFile& File, const std::string& Name, const std::string& What,
                   const char* PickAnother = kPickAnotherPage) {
    if (!Name.empty()) {
        wb::TComponent& found = File.FindComponent(Name);
        if (auto* component = dynamic_cast<T*>(&found)) return *component;
        throw wb::Exception(File.FileName() + ": " + found.Name() + " is a " + found.ClassName() +
                            ", not " + What + "; name one with --component, or leave it out for " +
                            "the first page");
    }
    wb::TWbPage* page = File.FindFirst<wb::TWbPage>();
    if (page == nullptr)
        throw wb::Exception(File.FileName() +
                            ": the form has no TWbPage; add one, or name a component with "
                            "--component NAME");
    WarnOfSeveralPages(File, PickAnother);
    return *page;
}

// What render and cgi can write: a page, or any part of one.
inline constexpr const char* kPageOrPart = "a page or a part of one";

}  // namespace wbforms_cli
