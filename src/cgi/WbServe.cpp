/*
 * Picks how the program answers requests and runs it. With a listen address, from the options or
 * from WBFORMS_LISTEN, it opens a listening socket and serves FastCGI on it, in this process or in
 * several worker processes. When standard input is a listening socket, it serves FastCGI there;
 * otherwise it answers one CGI request. Time-outs and the worker count come from the options when
 * set, else from environment variables checked against their ranges. An Exception raised while
 * choosing or serving FastCGI is logged to standard error with the program's name and gives exit
 * status 1.
 */
#include "wbforms/cgi/WbServe.h"

#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>

#include "cgi/WbAnswer.h"
#include "cgi/WbFastCGIServer.h"
#include "cgi/WbListen.h"
#include "cgi/WbWorkers.h"

namespace wb {

namespace {

// Used when neither the options nor the environment give a read or write time-out.
constexpr std::chrono::seconds kDefaultTimeout(120);
// One day: the largest time-out an environment variable may set.
constexpr int kLongestTimeout = 24 * 60 * 60;  // seconds

void LogToStandardError(const std::string& Message) { std::fputs(Message.c_str(), stderr); }

int ServeCGIRequest(const std::string& Program, const TWbRequestHandler& Handler) {
    const TWbRequestStreams streams{nullptr, LogToStandardError};
    // WbAnswerRequest's true becomes exit status 0, false becomes 1.
    return WbAnswerRequest(Program, Handler, TWbCGIRequest::Process(), streams) ? 0 : 1;
}

std::string EnvironmentVariable(const char* Name) {
    const char* value = std::getenv(Name);
    // An unset variable reads as empty, the same as one set to "", so callers treat both as not
    // given.
    return value == nullptr ? "" : value;
}

// A whole number from From to To in the environment variable Name; Default when it is not set.
int NumberFromEnvironment(const char* Name, int From, int To, int Default) {
    const std::string text = EnvironmentVariable(Name);
    if (text.empty()) return Default;
    // At most 9 digits keeps stoi inside int range, since 999,999,999 is below 2^31. A sign, blank
    // or other character leaves value 0, which fails the check for the ranges used here, all
    // starting at 1: "12a" gives 0 and is refused.
    const bool digits = text.size() <= 9 && text.find_first_not_of("0123456789") == std::string::npos;
    const int value = digits ? std::stoi(text) : 0;
    if (value < From || value > To)
        throw Exception(std::string(Name) + " must be a number from " + std::to_string(From) +
                        " to " + std::to_string(To) + ", not '" + text + "'");
    return value;
}

std::chrono::milliseconds TimeoutOr(std::chrono::milliseconds Given, const char* Variable) {
    // A positive time-out in the options wins; zero or less reads the variable instead.
    // WBFORMS_READ_TIMEOUT=30 gives 30 s, and unset it gives 120 s.
    if (Given.count() > 0) return Given;
    return std::chrono::seconds(
        NumberFromEnvironment(Variable, 1, kLongestTimeout, static_cast<int>(kDefaultTimeout.count())));
}

// The options as given, completed from the environment.
TWbServeOptions Completed(TWbServeOptions Options) {
    if (Options.Listen.empty()) Options.Listen = EnvironmentVariable("WBFORMS_LISTEN");
    // The worker count is filled in only when there is an address to listen on, since only that
    // path forks workers.
    if (!Options.Listen.empty() && Options.Workers == 0)
        Options.Workers = NumberFromEnvironment("WBFORMS_WORKERS", 1, kWbMaxWorkers, 1);
    return Options;
}

// Only a FastCGI application reads its time-outs: a CGI program has none to keep.
TWbFastCGITimes TimesOf(const TWbServeOptions& Options) {
    // The read and the write time-out each come from their own option or variable.
    return {.Read = TimeoutOr(Options.ReadTimeout, "WBFORMS_READ_TIMEOUT"),
            .Write = TimeoutOr(Options.WriteTimeout, "WBFORMS_WRITE_TIMEOUT")};
}

int ServeOnAddress(const std::string& Program, const TWbRequestHandler& Handler,
                   const TWbServeOptions& Options) {
    // Checked here as well because a caller may set Workers directly, bypassing the environment's
    // range check.
    if (Options.Workers < 1 || Options.Workers > kWbMaxWorkers)
        throw Exception("the number of workers must be from 1 to " +
                        std::to_string(kWbMaxWorkers));
    const TWbFastCGITimes times = TimesOf(Options);
    // The socket is opened before any worker is forked, so each worker inherits the same listener
    // and accepts on it.
    const int listener = WbListenOn(Options.Listen);
    // The announcement comes once: directly with one process, or through Started after every
    // worker runs.
    const auto serving = [&] {
        LogToStandardError(Program + ": serving FastCGI on " + Options.Listen + " with " +
                           std::to_string(Options.Workers) +
                           (Options.Workers == 1 ? " process\n" : " processes\n"));
    };
    const auto serve = [&] { return WbServeFastCGI(Program, Handler, listener, times); };
    int status = 0;
    if (Options.Workers == 1) {
        serving();
        // With one worker this process serves by itself and no supervisor is run.
        status = serve();
    } else {
        status = WbRunWorkers({
            .Count = Options.Workers,
            .Work = serve,
            .Log = [&Program](const std::string& Message) {
                LogToStandardError(Program + ": " + Message + "\n");
            },
            .Started = serving,
        });
    }
    // Closed in this process once serving returns or the workers have all stopped.
    close(listener);
    return status;
}

}  // namespace

bool WbIsFastCGI() {
    // A listening socket has no peer.
    sockaddr_storage address;
    socklen_t length = sizeof address;
    // errno is cleared so that ENOTCONN can only come from this call. A connected socket has a
    // peer and succeeds, and a file or pipe fails with another error, so only an unconnected
    // socket counts as FastCGI.
    errno = 0;
    return getpeername(STDIN_FILENO, reinterpret_cast<sockaddr*>(&address), &length) != 0 &&
           errno == ENOTCONN;
}

int WbServeRequests(const std::string& Program, const TWbRequestHandler& Handler) {
    return WbServeRequests(Program, Handler, {});
}

int WbServeRequests(const std::string& Program, const TWbRequestHandler& Handler,
                    const TWbServeOptions& Options) {
    // Writing to a client that has gone away then fails with EPIPE instead of ending the process.
    std::signal(SIGPIPE, SIG_IGN);
    try {
        const TWbServeOptions completed = Completed(Options);
        // An address wins over an inherited listening socket, which wins over CGI.
        if (!completed.Listen.empty()) return ServeOnAddress(Program, Handler, completed);
        if (WbIsFastCGI())
            return WbServeFastCGI(Program, Handler, STDIN_FILENO, TimesOf(completed));
    } catch (const Exception& e) {
        LogToStandardError(Program + ": " + e.Message() + "\n");
        return 1;
    }
    // Reached when no address is set and standard input is not a listening socket.
    return ServeCGIRequest(Program, Handler);
}

}  // namespace wb
