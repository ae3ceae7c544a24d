// wbforms cgi [FORM] [--component NAME] [--reload] [--listen HOST:PORT [--workers N]]
// [--read-timeout S] [--write-timeout S]: a page
// of a form file as the answer to a CGI or FastCGI request, its form controls refilled from the
// request.
#include <chrono>
#include <string>
#include <vector>

#include "AnswerCache.h"
#include "Command.h"
#include "FormPage.h"
#include "wbforms/cgi/WbCGI.h"
#include "wbforms/cgi/WbFormCache.h"
#include "wbforms/cgi/WbServe.h"
#include "wbforms/formfile/FormFile.h"
#include "wbforms/host/Exception.h"
#include "wbforms/util/WbMiscTools.h"

namespace wbforms_cli {

namespace {

// The help text that the command table entry at the end of this file hands out for 'wbforms cgi'.
constexpr const char* kUsage =
    "usage: wbforms cgi [FORM] [--component NAME] [--reload] [--listen HOST:PORT [--workers N]]\n"
    "                   [--read-timeout S] [--write-timeout S]\n"
    "\n"
    "Answers a CGI request with the page of the form file FORM: the form controls show the\n"
    "values the request carries under their field names (escaped for HTML; password fields\n"
    "stay empty), and the page goes to standard output behind \"Content-Type: text/html\".\n"
    "The component is NAME, or by default the first TWbPage of the form in file order. Event\n"
    "handlers named in the form are ignored.\n"
    "\n"
    "Started by a FastCGI server (standard input a listening socket), it answers every request\n"
    "the server sends, each with a form of its own. The form file is read once and again only\n"
    "when it changes on disk. Without FORM, the form file is the one the server maps the\n"
    "request to (SCRIPT_FILENAME). Under the name wbforms-cgi the command is 'wbforms cgi', so\n"
    "that a server can run it as the handler of .dfm files.\n"
    "\n"
    "With --reload the form file is read anew for every request.\n"
    "\n"
    "With --listen (or the environment variable WBFORMS_LISTEN) it is a FastCGI server of its\n"
    "own on the TCP address HOST:PORT, for web servers on this or other machines: HOST is an\n"
    "IPv4 address, [an IPv6 address], localhost, or * or nothing for every IPv4 address (names\n"
    "are not looked up). N processes answer (--workers or WBFORMS_WORKERS, 1 to 16, 1 by\n"
    "default). SIGTERM or SIGINT lets the requests in flight finish (within 10 s) and ends it\n"
    "with status 0; an address that cannot be listened on, or workers that cannot be started,\n"
    "end it with 1. Only the web servers that FCGI_WEB_SERVER_ADDRS lists may connect, when\n"
    "it is set.\n"
    "\n"
    "As a FastCGI application, a request must arrive whole within S seconds of its first byte\n"
    "(--read-timeout or WBFORMS_READ_TIMEOUT) and its answer be taken within S seconds\n"
    "(--write-timeout or WBFORMS_WRITE_TIMEOUT); 120 s each by default, longer than web\n"
    "servers' own FastCGI time-outs. An idle or slow connection never holds a process from\n"
    "the others.\n"
    "\n"
    "A form that cannot be loaded or rendered is answered with \"500 Internal Server Error\",\n"
    "the message goes to standard error (the server's error log) and the exit status is 1;\n"
    "a POST body that cannot be used is answered with \"400 Bad Request\".\n";

// Parsed once in Run and then read, never changed, by every request's Answer through the lambda
// that captures it.
struct TArguments {
    std::string FormFile;   // empty: the request's SCRIPT_FILENAME
    std::string Component;  // empty: the first page
    bool Reload = false;    // read the form file for every request, not once
    // Listen, Workers and the two time-outs are set only when given on the command line; otherwise
    // their defaults are passed on to WbServeRequests as they stand.
    wb::TWbServeOptions Serve;
};

// The value after an option; Name is what the message calls it.
const std::string& OptionValue(const std::vector<std::string>& args, size_t& i, const char* Name) {
    // An option given as the last argument has no value; otherwise i moves onto the value, so the
    // caller's loop skips it.
    if (i + 1 == args.size()) throw UsageError(args[i] + " needs " + Name);
    return args[++i];
}

// A whole number from 1 to Most, the value of Option.
int Count(const std::string& Option, const std::string& Text, int Most) {
    // At most nine digits keeps std::stoi within a 32-bit int, so it cannot throw; a sign, a space
    // or an empty text gives count 0 and so the message below.
    const bool digits = !Text.empty() && Text.size() <= 9 &&
                        Text.find_first_not_of("0123456789") == std::string::npos;
    const int count = digits ? std::stoi(Text) : 0;
    // Example: with Most 16, '--workers 17' and '--workers 0' are refused, while '007' passes as
    // 7.
    if (count < 1 || count > Most)
        throw UsageError(Option + " needs a number from 1 to " + std::to_string(Most) +
                         ", not '" + Text + "'");
    return count;
}

// One day, 86400 seconds, the longest time-out accepted.
constexpr int kLongestTimeout = 24 * 60 * 60;

TArguments ParseArguments(const std::vector<std::string>& args) {
    TArguments parsed;
    for (size_t i = 0; i < args.size(); ++i) {
        // Taken before OptionValue moves i, so Count's message names the option rather than its
        // value.
        const std::string option = args[i];
        if (args[i] == "--component") {
            parsed.Component = OptionValue(args, i, "a component name");
        } else if (args[i] == "--reload") {
            parsed.Reload = true;
        } else if (args[i] == "--listen") {
            parsed.Serve.Listen = OptionValue(args, i, "an address HOST:PORT");
        } else if (args[i] == "--workers") {
            parsed.Serve.Workers = Count(option, OptionValue(args, i, "a number"), wb::kWbMaxWorkers);
        } else if (args[i] == "--read-timeout") {
            parsed.Serve.ReadTimeout = std::chrono::seconds(
                Count(option, OptionValue(args, i, "a number of seconds"), kLongestTimeout));
        } else if (args[i] == "--write-timeout") {
            parsed.Serve.WriteTimeout = std::chrono::seconds(
                Count(option, OptionValue(args, i, "a number of seconds"), kLongestTimeout));
        } else {
            TakeFormFile(args[i], parsed.FormFile);
        }
    }
    return parsed;
}

std::string FormFileOf(const TArguments& Arguments, const wb::TWbCGIRequest& Request) {
    // A form file from the command line wins over the one the server maps the request to.
    if (!Arguments.FormFile.empty()) return Arguments.FormFile;
    const std::string mapped = Request.Variable("SCRIPT_FILENAME").value_or("");
    if (mapped.empty())
        throw wb::Exception("no form file: give FORM, or let the server set SCRIPT_FILENAME");
    return mapped;
}

void Answer(const TArguments& Arguments, wb::TWbFormCache& Forms, TAnswerCache& Answers,
            wb::TWbCGI& CGI, const wb::TWbCGIRequest& Request) {
    // A body error is raised as EWbBadRequest before any form file is looked for or loaded.
    if (!CGI.BodyError().empty()) throw wb::EWbBadRequest(CGI.BodyError());
    // A form of its own for every request, so that nothing of one request shows in the next.
    const std::string formFile = FormFileOf(Arguments, Request);
    // With --reload neither cache is used: the file is parsed and the answer made afresh for every
    // request.
    if (Arguments.Reload) {
        const auto file = wb::TFormFile::Load(formFile, CommandReadOptions());
        SendFormAnswer(CGI, MakeFormAnswer(file, Arguments.Component, CGI));
        return;
    }
    // Find compares this reading with the one a kept answer was made for, and drops the answer
    // when they differ.
    const uint64_t reading = Forms.Reading(formFile);
    // An empty key for oversized form variables makes Find miss and Keep store nothing, so such
    // requests are always made anew.
    const std::string key = TAnswerCache::KeyOf(formFile, Arguments.Component, CGI.FormVars());
    if (const TFormAnswer* kept = Answers.Find(key, reading)) {
        SendFormAnswer(CGI, *kept);
        return;
    }
    const TFormAnswer made = MakeFormAnswer(Forms.Load(formFile), Arguments.Component, CGI);
    // Sent before it is kept; Keep takes the answer by value, so the cache holds a copy of its
    // own.
    SendFormAnswer(CGI, made);
    Answers.Keep(key, reading, made);
}

int Run(const std::vector<std::string>& args) {
    const TArguments parsed = ParseArguments(args);
    wb::WbMiscToolsStart();
    wb::TWbFormCache forms(CommandReadOptions());
    // One answer cache for the whole process, with the default size; the lambda captures it by
    // reference, so it must outlive WbServeRequests.
    TAnswerCache answers;
    // The exit status is whatever WbServeRequests returns.
    return wb::WbServeRequests(
        "wbforms",
        [&parsed, &forms, &answers](wb::TWbCGI& CGI, const wb::TWbCGIRequest& Request) {
            Answer(parsed, forms, answers, CGI, Request);
        },
        parsed.Serve);
}

}  // namespace

// The command table entry: name, one-line summary, help text and entry point.
extern const Command kCgiCommand = {
    "cgi",
    "answer a CGI or FastCGI request with a page of a form file, refilled from the request",
    kUsage,
    Run,
};

}  // namespace wbforms_cli
