#include "designer/DesignServer.h"

#include <malloc.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <string>

#include "designer/DesignAccess.h"
#include "designer/FilesBesideForm.h"
#include "http/AccessToken.h"
#include "wbforms/host/Exception.h"

namespace wbforms_designer {

namespace {

constexpr const char* kLoopback = "127.0.0.1";

// How often the pages waiting for news are asked about again: the form file on disk is looked
// at then.
constexpr std::chrono::milliseconds kDiskLook{500};

// An answer this large (the whole form of thousands of components) was built from a great deal
// of memory that is free again once it is written, as is what reading or judging a whole form
// took (a form opened, read again from disk or recovered, a page measured or fitted): it goes
// back to the system, so that the designer's size follows the form, not the largest thing it
// ever did.
constexpr size_t kLargeAnswer = 1024 * 1024;

bool ReadsWholeForm(const std::string& path) {
    return path == "/api/open" || path == "/api/reload" || path == "/api/recovery" ||
           path == "/api/fit" || path == "/api/measure";
}

// A form's page runs its scripts in a sandbox: an origin of its own that is no one's.
constexpr const char* kSandbox = "sandbox allow-scripts";
// The designer's page loads from its own origin only, and no page may frame it.
constexpr const char* kDesignerPolicy =
    "default-src 'self'; img-src 'self' data: blob:; object-src 'none'; base-uri 'none'; "
    "form-action 'none'; frame-ancestors 'none'";

bool IsFormPage(const std::string& path) { return path == "/api/live.html" || path == "/api/html"; }

// Every answer is fresh, is what it says it is, and names no address it was asked from.
wbhttp::THttpAnswer Secured(wbhttp::THttpAnswer answer, bool formPage) {
    answer.Headers.emplace_back("Cache-Control", "no-store");
    answer.Headers.emplace_back("X-Content-Type-Options", "nosniff");
    answer.Headers.emplace_back("Referrer-Policy", "no-referrer");
    answer.Headers.emplace_back("Content-Security-Policy", formPage ? kSandbox : kDesignerPolicy);
    if (!formPage) answer.Headers.emplace_back("X-Frame-Options", "DENY");
    return answer;
}

}  // namespace

struct TDesignServer::TImpl {
    TImpl(TDesignApi& api, const std::string& formFile)
        : Api(api),
          Files(formFile),
          Access{0, wbhttp::NewAccessToken(), wbhttp::NewAccessToken()},
          Server([this](const wbhttp::THttpRequest& head) { return Admit(head); },
                 [this](const wbhttp::THttpRequest& request) { return Answer(request); }) {
        // A page waiting for news hears of a change at once (every change wakes it) and of the
        // file changing on disk within the tick.
        Server.SetTick(kDiskLook, [this] { Server.Wake(); });
    }

    TDesignApi& Api;
    TFilesBesideForm Files;
    TDesignAccess Access;
    wbhttp::THttpServer Server;

    std::optional<wbhttp::THttpAnswer> Admit(const wbhttp::THttpRequest& head) const {
        std::optional<wbhttp::THttpAnswer> refusal = Refusal(head, Access);
        if (refusal) return Secured(std::move(*refusal), false);
        return std::nullopt;
    }

    wbhttp::THttpAnswer Answer(const wbhttp::THttpRequest& request) {
        if (const std::optional<std::string> view = ViewPath(request.Path, Access)) {
            if (*view == "live.html" || *view == "html")
                return Secured(Api.Handle(request.Method, "/api/" + *view, ""), true);
            return Secured(Files.Get(*view), false);
        }
        if (request.Path == "/api/session")
            return Secured({200, "application/json",
                            "{\"view\":\"" + Access.ViewPrefix() + "\"}", {}},
                           false);
        wbhttp::THttpAnswer answer = Api.Handle(request);
        if (request.Method == "POST") Server.Wake();
        if (answer.Body.size() >= kLargeAnswer || request.Body.size() >= kLargeAnswer ||
            ReadsWholeForm(request.Path))
            malloc_trim(0);
        return Secured(std::move(answer), IsFormPage(request.Path));
    }

    int Listen(int port) {
        const int error = Server.Listen(kLoopback, port);
        if (error == 0) Access.Port = Server.Port();
        return error;
    }
};

TDesignServer::TDesignServer(TDesignApi& Api, const std::string& FormFile)
    : FImpl(std::make_unique<TImpl>(Api, FormFile)) {}

TDesignServer::~TDesignServer() = default;

int TDesignServer::Bind(int Port) {
    const int error = FImpl->Listen(Port);
    if (error == EADDRINUSE)
        throw wb::Exception("cannot listen on " + std::string(kLoopback) + ":" +
                            std::to_string(Port) +
                            ": the port is in use (another designer?); --port 0 picks a free "
                            "port");
    if (error != 0)
        throw wb::Exception("cannot listen on " + std::string(kLoopback) + ":" +
                            std::to_string(Port) + ": " + std::strerror(error));
    return FImpl->Access.Port;
}

int TDesignServer::BindFrom(int FirstPort, int Tries) {
    for (int port = FirstPort; port < FirstPort + Tries && port <= 65535; ++port)
        if (FImpl->Listen(port) == 0) return port;
    throw wb::Exception("cannot listen on " + std::string(kLoopback) + ": ports " +
                        std::to_string(FirstPort) + " to " +
                        std::to_string(FirstPort + Tries - 1) +
                        " are in use; --port 0 picks a free port");
}

std::string TDesignServer::Address() const {
    return "http://" + std::string(kLoopback) + ":" + std::to_string(FImpl->Access.Port) +
           "/?token=" + FImpl->Access.Token;
}

const std::string& TDesignServer::Token() const { return FImpl->Access.Token; }

void TDesignServer::Run() { FImpl->Server.Run(); }

void TDesignServer::Stop() { FImpl->Server.Stop(); }

}  // namespace wbforms_designer
