/*
 * Ties the HTTP server loop to the served directory. Admit screens each request's head by method
 * and Host. Answer then resolves the path with ResolveServedPath and hands it to a directory
 * index, a static file read whole, or a form run through the CGI exchange. Fresh adds no-store
 * headers to every answer Answer gives. TImpl holds the root, the listening host, the form cache
 * and the server; Host is empty until Listen succeeds, and both Admit and Form use it.
 */
#include "serve/DevServer.h"

#include <unistd.h>

#include <filesystem>
#include <iostream>
#include <new>
#include <optional>
#include <string_view>
#include <utility>

#include "Command.h"
#include "FormPage.h"
#include "cgi/WbAnswer.h"
#include "http/HttpServer.h"
#include "serve/CgiExchange.h"
#include "serve/DirectoryIndex.h"
#include "serve/ServedPath.h"
#include "wbforms/cgi/WbFormCache.h"
#include "wbforms/host/Exception.h"

namespace wbforms_serve {

namespace {

using wbhttp::THttpAnswer;
using wbhttp::THttpRequest;

// Serve has no --component: a page of its own is a form file of its own.
constexpr const char* kServeAnotherPage = "a form file of its own serves another";

// The largest file served as it is; a larger one is no page's part.
constexpr off_t kMaxStaticFile = 64 * 1024 * 1024;

THttpAnswer Text(int Status, const std::string& Message) {
    return {Status, "text/plain; charset=utf-8", Message + "\n"};
}

// Extensions match case-sensitively, first entry first, so "PHOTO.JPG" goes out as
// application/octet-stream.
const char* ContentType(std::string_view File) {
    static const std::pair<std::string_view, const char*> kTypes[] = {
        {".html", "text/html"},       {".htm", "text/html"},       {".css", "text/css"},
        {".js", "text/javascript"},   {".mjs", "text/javascript"}, {".txt", "text/plain"},
        {".gif", "image/gif"},        {".png", "image/png"},       {".jpg", "image/jpeg"},
        {".jpeg", "image/jpeg"},      {".bmp", "image/bmp"},       {".svg", "image/svg+xml"},
        {".ico", "image/x-icon"},     {".webp", "image/webp"},     {".json", "application/json"},
        {".pdf", "application/pdf"},
    };
    for (const auto& [extension, type] : kTypes)
        if (File.ends_with(extension)) return type;
    return "application/octet-stream";
}

// The whole of an opened regular file, or nothing when it cannot be read.
std::optional<std::string> ReadAll(int Fd) {
    std::string bytes;
    char buffer[65536];
    // A read of 0 ends the file. Short reads are appended as they come, and any read error, EINTR
    // included, gives nothing.
    for (ssize_t count; (count = read(Fd, buffer, sizeof buffer)) != 0;) {
        if (count < 0) return std::nullopt;
        bytes.append(buffer, static_cast<size_t>(count));
        // The size is checked after each append, so at most 64 MiB plus one buffer is held before
        // giving up.
        if (bytes.size() > static_cast<size_t>(kMaxStaticFile)) return std::nullopt;
    }
    return bytes;
}

// Nothing a browser keeps: a development server's files change all the time.
THttpAnswer Fresh(THttpAnswer Answer) {
    Answer.Headers.emplace_back("Cache-Control", "no-store");
    Answer.Headers.emplace_back("X-Content-Type-Options", "nosniff");
    return Answer;
}

}  // namespace

struct TDevServer::TImpl {
    // The server's callbacks capture this, so TImpl must stay where it is built. Admit's refusals
    // do not pass through Fresh.
    explicit TImpl(std::string Root)
        : Root(std::move(Root)),
          Forms(wbforms_cli::CommandReadOptions()),
          Server([this](const THttpRequest& head) { return Admit(head); },
                 [this](const THttpRequest& request) { return Fresh(Answer(request)); }) {}

    std::string Root;
    std::string Host;
    // Forms.Load is called per form request with the form file's path.
    wb::TWbFormCache Forms;
    wbhttp::THttpServer Server;

    std::optional<THttpAnswer> Admit(const THttpRequest& Head) const {
        if (Head.Method != "GET" && Head.Method != "HEAD" && Head.Method != "POST")
            return THttpAnswer{405, "text/plain; charset=utf-8",
                               "Only GET, HEAD and POST are answered.\n", {{"Allow", "GET, HEAD, POST"}}};
        const std::string* host = Head.Header("host");
        const std::string port = ":" + std::to_string(Server.Port());
        if (host != nullptr && *host != Host + port && *host != "localhost" + port)
            return Text(400, "This development server answers only to " + Host + port + ".");
        return std::nullopt;
    }

    THttpAnswer Answer(const THttpRequest& Request) {
        const TServedPath served = ResolveServedPath(Root, Request.Path);
        // Every kind returns; the line after the switch is reached only with a Kind outside the
        // enum.
        switch (served.Kind) {
            case TServedPath::TKind::Refused:
                return Text(403, "Forbidden: " + served.Reason + ".");
            case TServedPath::TKind::Missing:
                return Text(404, "Not found: " + Request.Path + " (" + served.Reason + ").");
            case TServedPath::TKind::Unslashed:
                return {301, "text/plain; charset=utf-8", "A directory: see " + Request.Path + "/\n",
                        {{"Location", Request.Path + "/" + (Request.Query.empty() ? "" : "?" + Request.Query)}}};
            case TServedPath::TKind::Directory:
                return Directory(Request, served.File);
            case TServedPath::TKind::Form:
                return Form(Request, served.File);
            case TServedPath::TKind::File:
                return File(Request, served.File);
        }
        return Text(500, "Nothing answers this.");
    }

    THttpAnswer Directory(const THttpRequest& Request, const std::string& Place) {
        if (Request.Method == "POST") return Text(405, "A directory takes no POST.");
        // Request.Path ends in "/" here, since Directory requires it. index.html is resolved
        // through the same rules, and only a regular file of that name replaces the listing.
        const TServedPath index = ResolveServedPath(Root, Request.Path + "index.html");
        if (index.Kind == TServedPath::TKind::File) return File(Request, index.File);
        return {200, "text/html; charset=UTF-8", DirectoryIndex(Place, Request.Path)};
    }

    THttpAnswer File(const THttpRequest& Request, const std::string& Place) {
        if (Request.Method == "POST") return Text(405, "A file takes no POST; a form file does.");
        std::string reason;
        // The file is opened again rather than trusting ResolveServedPath, since it may have
        // changed in between.
        const int fd = OpenServedFile(Root, Place, reason);
        if (fd < 0) return Text(403, "Forbidden: " + reason + ".");
        const std::optional<std::string> bytes = ReadAll(fd);
        close(fd);
        // This message's "64 MiB" is kMaxStaticFile.
        if (!bytes) return Text(500, Request.Path + " cannot be read, or is over 64 MiB.");
        return {200, ContentType(Place), *bytes};
    }

    // As `wbforms cgi` answers a web server, with what the web server passes on.
    THttpAnswer Form(const THttpRequest& Request, const std::string& Place) {
        std::string reason;
        const int fd = OpenServedFile(Root, Place, reason);
        // The descriptor only checks what Place is now; Forms.Load then reads Place by its name.
        if (fd < 0) return Text(403, "Forbidden: " + reason + ".");
        close(fd);
        std::string output;
        const TCgiScript script{Request.Path, Place, Root, Host, Server.Port()};
        // Everything the CGI side writes is collected in output, and messages go to standard
        // error. A body the CGI layer could not read becomes EWbBadRequest before the form is
        // loaded.
        wb::WbAnswerRequest(
            "wbforms",
            [&](wb::TWbCGI& CGI, const wb::TWbCGIRequest&) {
                if (!CGI.BodyError().empty()) throw wb::EWbBadRequest(CGI.BodyError());
                const auto answer =
                    wbforms_cli::MakeFormAnswer(Forms.Load(Place), "", CGI, kServeAnotherPage);
                wbforms_cli::SendFormAnswer(CGI, answer);
            },
            CgiRequest(Request, script),
            {[&output](const char* Data, size_t Size) { output.append(Data, Size); },
             [](const std::string& Message) { std::cerr << Message << std::flush; }});
        // Output without a CGI head, or with a status outside 100–599, becomes 500.
        return HttpAnswer(output);
    }
};

TDevServer::TDevServer(const std::string& Directory) {
    std::error_code error;
    // canonical fails on a missing directory and resolves every symbolic link. The result is the
    // link-free root that ResolveServedPath and Inside compare against.
    const std::filesystem::path root = std::filesystem::canonical(Directory, error);
    if (error)
        throw wb::Exception(Directory + ": cannot serve it: " + error.message() +
                            "; give the directory that holds the form files");
    // If is_directory fails it sets error and returns false, which ends here as "not a directory".
    if (!std::filesystem::is_directory(root, error))
        throw wb::Exception(Directory + ": not a directory; give the directory that holds the "
                            "form files, and open the file from the list it shows");
    FImpl = std::make_unique<TImpl>(root.string());
}

TDevServer::~TDevServer() = default;

int TDevServer::Listen(const std::string& Address, int Port) {
    const std::string address = Address == "localhost" ? "127.0.0.1" : Address;
    if (!address.starts_with("127.")) return EADDRNOTAVAIL;
    const int error = FImpl->Server.Listen(address, Port);
    // Host is set only after a successful listen, and Url and Admit depend on it.
    if (error == 0) FImpl->Host = address;
    return error;
}

int TDevServer::Port() const { return FImpl->Server.Port(); }

std::string TDevServer::Url() const {
    return "http://" + FImpl->Host + ":" + std::to_string(Port()) + "/";
}

const std::string& TDevServer::Directory() const { return FImpl->Root; }

void TDevServer::Run() { FImpl->Server.Run(); }

void TDevServer::Stop() { FImpl->Server.Stop(); }

}  // namespace wbforms_serve
