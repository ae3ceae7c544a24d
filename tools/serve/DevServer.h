#pragma once

#include <memory>
#include <string>

namespace wbforms_serve {

// The development server of `wbforms serve`: HTTP on a loopback address for the files under
// one directory. A form file (.dfm) answers as `wbforms cgi` answers a web server's request:
// refilled from the query string or the POST body (urlencoded or multipart), in its page's
// character set, read again when it changes on disk. Other files go out as they are, with a
// content type by their extension; a directory answers with its index.html, or else with a
// list of its forms. ResolveServedPath says what may be served.
//
// It answers one request at a time, on the loop of tools/http's server, with that server's
// limits: a deadline for every whole exchange, a body of at most 4 MiB announced by its length
// (chunked bodies are refused). A request whose Host is not the address listened on (a page of
// another site reaching this one through its name) is refused.
class TDevServer {
public:
    // Serves Directory, which must exist; raises wb::Exception otherwise.
    explicit TDevServer(const std::string& Directory);
    ~TDevServer();
    TDevServer(const TDevServer&) = delete;
    TDevServer& operator=(const TDevServer&) = delete;

    // Listens on the loopback address Address ("127.0.0.1"; "localhost" is taken for it) at
    // Port (0: a free port): 0, or the errno of the failure.
    int Listen(const std::string& Address, int Port);
    int Port() const;
    // "http://127.0.0.1:8000/"
    std::string Url() const;
    // The served directory's real path.
    const std::string& Directory() const;

    // Answers until Stop, which may be called from any thread or a signal handler.
    void Run();
    void Stop();

private:
    struct TImpl;
    std::unique_ptr<TImpl> FImpl;
};

}  // namespace wbforms_serve
