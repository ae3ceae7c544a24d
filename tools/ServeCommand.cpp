// wbforms serve DIR [--listen HOST:PORT]: the form files under a directory over HTTP on this
// machine, for development.
#include <signal.h>

#include <cerrno>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "Command.h"
#include "serve/DevServer.h"
#include "wbforms/host/Exception.h"
#include "wbforms/util/WbMiscTools.h"

namespace wbforms_cli {

namespace {

constexpr const char* kUsage =
    "usage: wbforms serve DIR [--listen HOST:PORT]\n"
    "\n"
    "Serves the files under the directory DIR over plain HTTP on this machine, for development:\n"
    "open the address it prints in a browser. A form file (.dfm) answers as 'wbforms cgi'\n"
    "answers a web server: its first page, the form controls refilled from the query string\n"
    "or the POST body (urlencoded or multipart), in the page's character set; an edited form\n"
    "file is read again. Pictures and other files are sent as they are; a directory answers\n"
    "with its index.html, or else with a list of its forms. Hidden files, '..' and links that\n"
    "lead out of DIR are refused.\n"
    "\n"
    "HOST is 127.0.0.1 (or another loopback address, or localhost): the server answers this\n"
    "machine only. Without --listen it takes the first free port from 8000 on; a given port\n"
    "in use is refused, and port 0 takes any free one. Every request must be sent whole and\n"
    "its answer taken within 10 seconds; a body is at most 4 MiB and comes with its length.\n"
    "Ctrl-C (SIGINT) or SIGTERM stops it.\n"
    "\n"
    "It is for development only: one request at a time, no TLS. In production let lighttpd or\n"
    "nginx run the forms with 'wbforms cgi' through FastCGI (see docs/deploy.md).\n";

// Without --listen, ports 8000 through 8099 are tried in turn.
constexpr int kFirstPort = 8000;
constexpr int kPortsToTry = 100;

// Filled by ParseArguments. Host keeps the loopback default when --listen is absent.
struct TArguments {
    std::string Directory;
    std::string Host = "127.0.0.1";
    int Port = -1;  // -1: the first free one from kFirstPort
};

// HOST:PORT on the loopback interface.
void ParseListen(const std::string& Text, TArguments& Parsed) {
    const size_t colon = Text.rfind(':');
    const std::string host = colon == std::string::npos ? "" : Text.substr(0, colon);
    const std::string port = colon == std::string::npos ? "" : Text.substr(colon + 1);
    // At most five digits keeps stoi within int. "99999" passes this test and is then refused by
    // the 65535 bound.
    const bool digits = !port.empty() && port.size() <= 5 &&
                        port.find_first_not_of("0123456789") == std::string::npos;
    if (!digits || std::stoi(port) > 65535)
        throw UsageError("--listen needs HOST:PORT, a port from 0 to 65535, not '" + Text + "'");
    // An empty host, as in ":8080", fails here too.
    if (host != "localhost" && !host.starts_with("127."))
        throw UsageError("--listen: '" + host + "' is not a loopback address; serve answers this "
                         "machine only (127.0.0.1 or localhost), lighttpd or nginx serve others "
                         "(docs/deploy.md)");
    // Parsed changes only after both checks pass. A later --listen replaces an earlier one.
    Parsed.Host = host;
    Parsed.Port = std::stoi(port);
}

TArguments ParseArguments(const std::vector<std::string>& args) {
    TArguments parsed;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--listen") {
            if (i + 1 == args.size()) throw UsageError("--listen needs an address HOST:PORT");
            // The ++i consumes the address so the loop never takes it for the directory. A value
            // such as "-x" is still taken as the address and rejected by ParseListen.
            ParseListen(args[++i], parsed);
        } else if (args[i].starts_with("-")) {
            throw UsageError(StrayWord(args[i]));
        } else if (!parsed.Directory.empty()) {
            throw UsageError("more than one directory; serve one, with its subdirectories");
        } else {
            parsed.Directory = args[i];
        }
    }
    if (parsed.Directory.empty())
        throw UsageError("no directory given; give the one that holds the form files");
    return parsed;
}

// Any given port, 0 included, gets a single attempt, and in-use gets its own message. Only Port -1
// scans.
void Listen(wbforms_serve::TDevServer& Server, const TArguments& Parsed) {
    const std::string where = Parsed.Host + ":" + std::to_string(Parsed.Port);
    if (Parsed.Port >= 0) {
        const int error = Server.Listen(Parsed.Host, Parsed.Port);
        if (error == EADDRINUSE)
            throw wb::Exception("cannot listen on " + where +
                                ": the port is in use; give another, or port 0 for any free one");
        if (error != 0) throw wb::Exception("cannot listen on " + where + ": " + std::strerror(error));
        return;
    }
    // Any nonzero result moves on to the next port, not only EADDRINUSE.
    for (int port = kFirstPort; port < kFirstPort + kPortsToTry; ++port)
        if (Server.Listen(Parsed.Host, port) == 0) return;
    throw wb::Exception("cannot listen on " + Parsed.Host + ": ports " + std::to_string(kFirstPort) +
                        " to " + std::to_string(kFirstPort + kPortsToTry - 1) +
                        " are in use; --listen " + Parsed.Host + ":0 takes any free port");
}

// Lets the signal handler reach the server. It is set only once the server is listening, and
// cleared after Run returns.
wbforms_serve::TDevServer* gServer = nullptr;

// Stop only sets a flag and writes to a pipe, as a signal handler may.
void StopServer(int) {
    if (gServer != nullptr) gServer->Stop();
}

void StopOnSignals(wbforms_serve::TDevServer& Server) {
    gServer = &Server;
    // sa_flags stays zero, so no SA_RESTART: a blocking call in the server returns EINTR when
    // SIGINT or SIGTERM arrives.
    struct sigaction action{};
    action.sa_handler = StopServer;
    sigemptyset(&action.sa_mask);
    for (const int signal : {SIGINT, SIGTERM}) sigaction(signal, &action, nullptr);
    ::signal(SIGPIPE, SIG_IGN);
}

int Run(const std::vector<std::string>& args) {
    // Parsing comes first, so a UsageError leaves Run before the library is started. Only
    // wb::Exception is caught below.
    const TArguments parsed = ParseArguments(args);
    wb::WbMiscToolsStart();
    try {
        wbforms_serve::TDevServer server(parsed.Directory);
        Listen(server, parsed);
        StopOnSignals(server);
        std::cout << "Serving the forms in " << server.Directory() << " on " << server.Url()
                  << " (Ctrl-C stops it)\n"
                  << "This is a development server for this machine only; in production let "
                     "lighttpd or nginx run the forms through FastCGI (docs/deploy.md).\n"
                  << std::flush;
        server.Run();
        gServer = nullptr;
    } catch (const wb::Exception& e) {
        ReportError(e.Message());
        // Failures to build the server or to listen are reported and give kBadInput.
        return kBadInput;
    }
    return kSuccess;
}

}  // namespace

// The command table's entry: its name, its one-line summary, its usage text and the function that
// runs it.
extern const Command kServeCommand = {
    "serve",
    "serve the form files under a directory over HTTP on this machine, for development",
    kUsage,
    Run,
};

}  // namespace wbforms_cli
