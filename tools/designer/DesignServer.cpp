#include "designer/DesignServer.h"

#include <httplib.h>
#include <sys/socket.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>

#include "wbforms/host/Exception.h"

namespace wbforms_designer {

namespace {

constexpr const char* kLoopback = "127.0.0.1";
// The largest request body the designer takes: far more than any change needs.
constexpr size_t kMaxBody = 4 * 1024 * 1024;
// Every connection holds one of the server's threads until it is answered or given up. A
// browser opens a few at a time and keeps some idle, ready for the next request; a client
// that stalls is given up after the timeout, and more threads than stalled connections are
// likely to be open keep the page answered meanwhile.
constexpr size_t kThreads = 64;
constexpr time_t kTimeoutSeconds = 2;

void Refuse(httplib::Response& response, int status, const std::string& message) {
    response.status = status;
    response.set_content("{\"error\":\"" + message + "\"}", "application/json");
}

// A designer owns its port: SO_REUSEPORT (which the HTTP library sets by default) would let a
// second designer listen on the same port and take half of the first one's requests. Only
// SO_REUSEADDR stays, so a restarted designer gets its port back while old connections linger.
void ExclusiveSocketOptions(socket_t socket) {
    const int yes = 1;
    setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
}

bool IsOneOf(const std::string& value, const std::string& prefix, int port) {
    const std::string suffix = ":" + std::to_string(port);
    return value == prefix + kLoopback + suffix || value == prefix + "localhost" + suffix;
}

}  // namespace

struct TDesignServer::TImpl {
    explicit TImpl(TDesignApi& api) : Api(api) {}

    TDesignApi& Api;
    httplib::Server Server;
    std::mutex Lock;
    int Port = 0;
    std::atomic<bool> Stopping = false;
    std::atomic<bool> Finished = false;

    // Answered here when the request does not come from the designer's own page.
    bool Guard(const httplib::Request& request, httplib::Response& response) const {
        if (!IsOneOf(request.get_header_value("Host"), "", Port)) {
            Refuse(response, 403, "the designer answers requests to 127.0.0.1 only");
            return true;
        }
        // The live pane's page runs its scripts in a sandbox, without an origin of its own, and
        // asks for its pictures from there ("null"). Reading is harmless: no other origin can
        // read an answer, since none allows it.
        const std::string origin = request.get_header_value("Origin");
        const bool reads = request.method == "GET" || request.method == "HEAD";
        if (request.has_header("Origin") && !IsOneOf(origin, "http://", Port) &&
            !(reads && origin == "null")) {
            Refuse(response, 403, "the designer answers its own page only");
            return true;
        }
        if (request.method == "POST" &&
            !request.get_header_value("Content-Type").starts_with("application/json")) {
            Refuse(response, 415, "changes are sent as application/json");
            return true;
        }
        return false;
    }

    void Answer(const httplib::Request& request, httplib::Response& response) {
        THttpResponse answer;
        {
            const std::lock_guard<std::mutex> hold(Lock);
            answer = Api.Handle(request.method, request.path, request.body);
        }
        response.status = answer.Status;
        response.set_header("Cache-Control", "no-store");
        response.set_content(std::move(answer.Body), answer.ContentType.c_str());
    }
};

TDesignServer::TDesignServer(TDesignApi& Api) : FImpl(std::make_unique<TImpl>(Api)) {
    httplib::Server& server = FImpl->Server;
    server.set_payload_max_length(kMaxBody);
    server.set_socket_options(ExclusiveSocketOptions);
    server.new_task_queue = [] { return new httplib::ThreadPool(kThreads); };
    server.set_read_timeout(kTimeoutSeconds);
    server.set_write_timeout(kTimeoutSeconds);
    server.set_keep_alive_timeout(kTimeoutSeconds);
    server.set_pre_routing_handler([this](const httplib::Request& request,
                                          httplib::Response& response) {
        return FImpl->Guard(request, response) ? httplib::Server::HandlerResponse::Handled
                                               : httplib::Server::HandlerResponse::Unhandled;
    });
    const auto answer = [this](const httplib::Request& request, httplib::Response& response) {
        FImpl->Answer(request, response);
    };
    server.Get(".*", answer);
    server.Post(".*", answer);
}

TDesignServer::~TDesignServer() = default;

int TDesignServer::Bind(int Port) {
    httplib::Server& server = FImpl->Server;
    const int port = Port == 0 ? server.bind_to_any_port(kLoopback)
                               : (server.bind_to_port(kLoopback, Port) ? Port : -1);
    if (port <= 0)
        throw wb::Exception("cannot listen on " + std::string(kLoopback) + ":" +
                            std::to_string(Port) +
                            ": the port is in use (another designer?); --port 0 picks a free "
                            "port");
    FImpl->Port = port;
    return port;
}

int TDesignServer::BindFrom(int FirstPort, int Tries) {
    for (int port = FirstPort; port < FirstPort + Tries && port <= 65535; ++port)
        if (FImpl->Server.bind_to_port(kLoopback, port)) return FImpl->Port = port;
    throw wb::Exception("cannot listen on " + std::string(kLoopback) + ": ports " +
                        std::to_string(FirstPort) + " to " +
                        std::to_string(FirstPort + Tries - 1) +
                        " are in use; --port 0 picks a free port");
}

void TDesignServer::Run() {
    if (!FImpl->Stopping) FImpl->Server.listen_after_bind();
    FImpl->Finished = true;
}

// The server stops only once it runs: a Stop that comes while Run is starting waits for it.
void TDesignServer::Stop() {
    FImpl->Stopping = true;
    while (!FImpl->Finished) {
        if (FImpl->Server.is_running()) {
            FImpl->Server.stop();
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

}  // namespace wbforms_designer
