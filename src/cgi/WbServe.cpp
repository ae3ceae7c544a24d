#include "wbforms/cgi/WbServe.h"

#include <fcgiapp.h>
#include <fcntl.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

#include "cgi/WbFastCGIResponse.h"

namespace wb {

namespace {

// Where one request's answer and error message go.
struct TWbRequestStreams {
    TWbCGIWriter Output;  // empty: standard output, as the TWbCGI writes it
    std::function<void(const std::string& Message)> Log;
};

std::string ErrorAnswer(const std::string& Status, const std::string& Text) {
    return "Status: " + Status + "\r\nContent-Type: text/plain\r\n\r\n" + Text + "\r\n";
}

std::string ErrorAnswerFor(const std::exception& Error) {
    if (dynamic_cast<const EWbBadRequest*>(&Error) != nullptr)
        return ErrorAnswer("400 Bad Request", Error.what());
    return ErrorAnswer("500 Internal Server Error",
                       "The page could not be made. The server's error log says why.");
}

void WriteToStandardOutput(const char* Data, size_t Size) {
    std::fflush(stdout);
    while (Size > 0) {
        const ssize_t written = ::write(STDOUT_FILENO, Data, Size);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0)
            throw EInOutError(std::string("Cannot write the response to standard output: ") +
                              std::strerror(written < 0 ? errno : EIO));
        Data += written;
        Size -= static_cast<size_t>(written);
    }
}

// Runs the handler for one request; false when it raised.
bool Answer(const std::string& Program, const TWbRequestHandler& Handler,
            const TWbCGIRequest& Request, const TWbRequestStreams& Streams) {
    TWbCGI cgi(nullptr);
    cgi.SetRequest(Request);
    if (Streams.Output) cgi.SetOutput(Streams.Output);
    std::string answer;
    try {
        Handler(cgi, Request);
        return true;
    } catch (const std::exception& e) {
        Streams.Log(Program + ": " + e.what() + "\n");
        answer = ErrorAnswerFor(e);
    } catch (...) {
        Streams.Log(Program + ": unknown error\n");
        answer = ErrorAnswerFor(Exception(""));
    }
    // A response already begun cannot be turned into an error; one that cannot be written
    // (the server went away) has nobody to read it.
    if (!cgi.HeaderWritten()) {
        try {
            if (Streams.Output)
                Streams.Output(answer.data(), answer.size());
            else
                WriteToStandardOutput(answer.data(), answer.size());
        } catch (const std::exception&) {
        }
    }
    return false;
}

int ServeCGIRequest(const std::string& Program, const TWbRequestHandler& Handler) {
    const TWbRequestStreams streams{
        nullptr,
        [](const std::string& Message) { std::fputs(Message.c_str(), stderr); },
    };
    return Answer(Program, Handler, TWbCGIRequest::Process(), streams) ? 0 : 1;
}

// The FastCGI streams of one request as a TWbCGI request and output.
TWbCGIRequest FastCGIRequest(FCGX_Request& Request) {
    TWbCGIRequest request;
    request.Variable = [&Request](const std::string& Name) -> std::optional<std::string> {
        const char* value = FCGX_GetParam(Name.c_str(), Request.envp);
        if (value == nullptr) return std::nullopt;
        return std::string(value);
    };
    request.ReadBody = [&Request](char* Buffer, size_t Size) -> ssize_t {
        const int count = FCGX_GetStr(Buffer, static_cast<int>(std::min<size_t>(Size, INT_MAX)),
                                      Request.in);
        if (count == 0 && FCGX_GetError(Request.in) != 0) {
            errno = EIO;
            return -1;
        }
        return count;
    };
    return request;
}

TWbRequestStreams FastCGIStreams(FCGX_Request& Request, TWbFastCGIResponse& Response) {
    return {
        [&Response](const char* Data, size_t Size) { Response.Write(Data, Size); },
        [&Request](const std::string& Message) {
            FCGX_PutStr(Message.data(), static_cast<int>(Message.size()), Request.err);
        },
    };
}

// Ends a request as libfcgi's own finish does, but with the response written by ours: the error
// stream first (libfcgi sends its records and leaves the end of the request to the last
// stream), then the response and the end of the request in one write. The connection is closed
// unless the web server keeps it and nothing failed on it.
void FinishRequest(FCGX_Request& Request, TWbFastCGIResponse& Response) {
    bool close = !Request.keepConnection;
    close |= FCGX_FClose(Request.err) != 0;
    close |= !Response.Finish(0);
    close |= FCGX_GetError(Request.in) != 0;
    FCGX_Free(&Request, close);
}

// Set by SIGTERM or SIGINT: the request in flight is finished, no other is taken.
volatile sig_atomic_t gStopping = 0;

void OnStop(int) { gStopping = 1; }

// The stop signals are blocked but while waiting for a connection, so that one arriving during
// a request only ends the program after it.
sigset_t BlockStopSignals() {
    struct sigaction action {};
    action.sa_handler = OnStop;  // no SA_RESTART: the wait ends
    sigemptyset(&action.sa_mask);
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
    sigset_t stop, waiting;
    sigemptyset(&stop);
    sigaddset(&stop, SIGTERM);
    sigaddset(&stop, SIGINT);
    sigprocmask(SIG_BLOCK, &stop, &waiting);
    sigdelset(&waiting, SIGTERM);
    sigdelset(&waiting, SIGINT);
    return waiting;
}

// Waits until a request may be there: on the connection the web server kept open after the last
// request (it asks for that with FCGI_KEEP_CONN), or on a new connection. False when a stop signal
// came first. A kept connection that stays idle while a new one waits is closed, so that a web
// server keeping connections open never holds the only worker from its other connections.
bool WaitForRequest(FCGX_Request& Request, int Listener, const sigset_t& Waiting) {
    while (!gStopping) {
        pollfd ready[2] = {{Listener, POLLIN, 0}, {Request.ipcFd, POLLIN, 0}};
        const nfds_t count = Request.ipcFd >= 0 ? 2 : 1;
        if (ppoll(ready, count, nullptr, &Waiting) <= 0) continue;
        if (count == 2 && ready[1].revents != 0) return true;
        if (count == 2) FCGX_Free(&Request, 1);
        return true;
    }
    return false;
}

// Failures of one connection, or another worker taking it first: the next one is waited for.
bool IsPassing(int AcceptResult) {
    const int error = -AcceptResult;
    return error == EAGAIN || error == EWOULDBLOCK || error == EINTR || error == ECONNABORTED ||
           error == EPROTO || error == ECONNRESET;
}

int ServeFastCGIRequests(const std::string& Program, const TWbRequestHandler& Handler,
                         int Listener) {
    if (FCGX_Init() != 0) {
        std::fputs((Program + ": cannot start FastCGI\n").c_str(), stderr);
        return 1;
    }
    const sigset_t waiting = BlockStopSignals();
    // Without blocking, a worker that loses a connection to another goes back to waiting.
    fcntl(Listener, F_SETFL, fcntl(Listener, F_GETFL) | O_NONBLOCK);
    FCGX_Request request;
    FCGX_InitRequest(&request, Listener, FCGI_FAIL_ACCEPT_ON_INTR);
    while (WaitForRequest(request, Listener, waiting)) {
        const int accepted = FCGX_Accept_r(&request);
        if (accepted < 0) {
            if (IsPassing(accepted)) continue;
            break;
        }
        TWbFastCGIResponse response(request.ipcFd, request.requestId);
        Answer(Program, Handler, FastCGIRequest(request), FastCGIStreams(request, response));
        FinishRequest(request, response);
    }
    FCGX_Free(&request, 1);
    return 0;
}

// ---- Listening on an address of its own ----

// An address to listen on, as the socket calls take it.
struct TAddress {
    sockaddr_storage Storage{};
    socklen_t Length = 0;
};

uint16_t ParsePort(const std::string& Text) {
    const bool digits = !Text.empty() && Text.size() <= 5 &&
                        Text.find_first_not_of("0123456789") == std::string::npos;
    const int port = digits ? std::stoi(Text) : 0;
    if (port < 1 || port > 65535) throw Exception("the port must be a number from 1 to 65535");
    return static_cast<uint16_t>(port);
}

TAddress IPv4(const std::string& Host, uint16_t Port) {
    TAddress address;
    auto& ipv4 = reinterpret_cast<sockaddr_in&>(address.Storage);
    ipv4.sin_family = AF_INET;
    ipv4.sin_port = htons(Port);
    address.Length = sizeof ipv4;
    if (inet_pton(AF_INET, Host.c_str(), &ipv4.sin_addr) != 1)
        throw Exception("'" + Host + "' is not an IPv4 address; give an address, 'localhost' or "
                        "'*' (names are not looked up)");
    return address;
}

TAddress IPv6(const std::string& Host, uint16_t Port) {
    TAddress address;
    auto& ipv6 = reinterpret_cast<sockaddr_in6&>(address.Storage);
    ipv6.sin6_family = AF_INET6;
    ipv6.sin6_port = htons(Port);
    address.Length = sizeof ipv6;
    if (inet_pton(AF_INET6, Host.c_str(), &ipv6.sin6_addr) != 1)
        throw Exception("'" + Host + "' is not an IPv6 address");
    return address;
}

// HOST:PORT, the host an IPv4 address, "[IPv6 address]", "localhost", or "" or "*" for every
// IPv4 address. Names are not looked up: a back end's address is its own, and a lookup could
// wait on a name server.
TAddress ParseAddress(const std::string& Text) {
    const size_t colon = Text.rfind(':');
    if (colon == std::string::npos) throw Exception("expected HOST:PORT");
    const std::string host = Text.substr(0, colon);
    const uint16_t port = ParsePort(Text.substr(colon + 1));
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']')
        return IPv6(host.substr(1, host.size() - 2), port);
    if (host.find(':') != std::string::npos)
        throw Exception("write an IPv6 address in brackets: [ADDRESS]:PORT");
    if (host.empty() || host == "*") return IPv4("0.0.0.0", port);
    if (host == "localhost") return IPv4("127.0.0.1", port);
    return IPv4(host, port);
}

// A listening socket on Text ("HOST:PORT"); raises Exception with a message that says why not.
int ListenOn(const std::string& Text) {
    try {
        const TAddress address = ParseAddress(Text);
        const int listener = socket(address.Storage.ss_family, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (listener < 0) throw Exception(std::strerror(errno));
        // A back end restarted at once must not wait for the old connections to time out.
        const int on = 1;
        setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        if (bind(listener, reinterpret_cast<const sockaddr*>(&address.Storage), address.Length) ==
                0 &&
            listen(listener, 128) == 0)
            return listener;
        const int error = errno;
        close(listener);
        throw Exception(std::strerror(error));
    } catch (const Exception& e) {
        throw Exception("cannot listen on '" + Text + "': " + e.Message());
    }
}

std::string EnvironmentVariable(const char* Name) {
    const char* value = std::getenv(Name);
    return value == nullptr ? "" : value;
}

// The options as given, completed from the environment.
TWbServeOptions Completed(TWbServeOptions Options) {
    if (Options.Listen.empty()) Options.Listen = EnvironmentVariable("WBFORMS_LISTEN");
    if (Options.Listen.empty() || Options.Workers != 0) return Options;
    const std::string text = EnvironmentVariable("WBFORMS_WORKERS");
    if (text.empty()) {
        Options.Workers = 1;
        return Options;
    }
    const bool digits =
        text.size() <= 2 && text.find_first_not_of("0123456789") == std::string::npos;
    Options.Workers = digits ? std::stoi(text) : 0;
    if (Options.Workers < 1 || Options.Workers > kWbMaxWorkers)
        throw Exception("WBFORMS_WORKERS must be a number from 1 to " +
                        std::to_string(kWbMaxWorkers) + ", not '" + text + "'");
    return Options;
}

// ---- Workers ----

// A process that answers on Listener until it is told to stop; in the parent, its id.
pid_t StartWorker(const std::string& Program, const TWbRequestHandler& Handler, int Listener,
                  const sigset_t& ParentMask) {
    std::fflush(nullptr);
    const pid_t worker = fork();
    if (worker != 0) return worker;
    sigprocmask(SIG_SETMASK, &ParentMask, nullptr);
    std::signal(SIGCHLD, SIG_DFL);
    std::exit(ServeFastCGIRequests(Program, Handler, Listener));
}

// The first process keeps Count workers running until SIGTERM or SIGINT, which it passes on
// before it waits for them all.
int RunWorkers(const std::string& Program, const TWbRequestHandler& Handler, int Listener,
               int Count) {
    sigset_t signals, parentMask;
    sigemptyset(&signals);
    for (const int signal : {SIGTERM, SIGINT, SIGCHLD}) sigaddset(&signals, signal);
    sigprocmask(SIG_BLOCK, &signals, &parentMask);
    std::vector<pid_t> workers;
    for (int i = 0; i < Count; ++i)
        workers.push_back(StartWorker(Program, Handler, Listener, parentMask));
    for (;;) {
        const int signal = sigwaitinfo(&signals, nullptr);
        if (signal == SIGTERM || signal == SIGINT) break;
        if (signal != SIGCHLD) continue;
        for (pid_t ended; (ended = waitpid(-1, nullptr, WNOHANG)) > 0;) {
            std::fputs((Program + ": a worker ended; starting another\n").c_str(), stderr);
            // One that ends at once would otherwise be started again and again without a pause.
            sleep(1);
            std::replace(workers.begin(), workers.end(), ended,
                         StartWorker(Program, Handler, Listener, parentMask));
        }
    }
    for (const pid_t worker : workers) kill(worker, SIGTERM);
    for (const pid_t worker : workers) waitpid(worker, nullptr, 0);
    return 0;
}

int ServeOnAddress(const std::string& Program, const TWbRequestHandler& Handler,
                   const TWbServeOptions& Options) {
    if (Options.Workers < 1 || Options.Workers > kWbMaxWorkers)
        throw Exception("the number of workers must be from 1 to " +
                        std::to_string(kWbMaxWorkers));
    const int listener = ListenOn(Options.Listen);
    std::fputs((Program + ": serving FastCGI on " + Options.Listen + " with " +
                std::to_string(Options.Workers) + (Options.Workers == 1 ? " process\n" : " processes\n"))
                   .c_str(),
               stderr);
    const int status = Options.Workers == 1
                           ? ServeFastCGIRequests(Program, Handler, listener)
                           : RunWorkers(Program, Handler, listener, Options.Workers);
    close(listener);
    return status;
}

}  // namespace

bool WbIsFastCGI() {
    // A listening socket has no peer: the same test the FastCGI library makes.
    sockaddr_storage address;
    socklen_t length = sizeof address;
    errno = 0;
    return getpeername(STDIN_FILENO, reinterpret_cast<sockaddr*>(&address), &length) != 0 &&
           errno == ENOTCONN;
}

int WbServeRequests(const std::string& Program, const TWbRequestHandler& Handler) {
    return WbServeRequests(Program, Handler, {});
}

int WbServeRequests(const std::string& Program, const TWbRequestHandler& Handler,
                    const TWbServeOptions& Options) {
    std::signal(SIGPIPE, SIG_IGN);
    try {
        const TWbServeOptions completed = Completed(Options);
        if (!completed.Listen.empty()) return ServeOnAddress(Program, Handler, completed);
    } catch (const Exception& e) {
        std::fputs((Program + ": " + e.Message() + "\n").c_str(), stderr);
        return 1;
    }
    if (WbIsFastCGI()) return ServeFastCGIRequests(Program, Handler, STDIN_FILENO);
    return ServeCGIRequest(Program, Handler);
}

}  // namespace wb
