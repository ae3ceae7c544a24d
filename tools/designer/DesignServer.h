#pragma once

#include <memory>
#include <string>

#include "designer/DesignApi.h"

namespace wbforms_designer {

// Serves the designer on the loopback interface (127.0.0.1) only, in one thread: the form
// reaches the API one request at a time.
//
// Only the designer's own page may read or change the form (DesignAccess.h says how: the Host,
// the Origin, JSON for changes, and the run's access token, which the address the command
// prints carries). The HTTP server (wbhttp::THttpServer) reads and writes every connection
// without blocking and gives each request a total deadline, so slow or idle clients never keep
// the page's requests waiting; it refuses bodies over 4 MiB and chunked ones before reading
// them, and the body of a request without the token is never kept.
//
// Beside the API's routes (DesignApi.h):
//
//   GET /api/session                  {view}: the view address, where the live pane loads from
//   GET /api/view/KEY/live.html       the live page, and /api/view/KEY/html the plain page
//   GET /api/view/KEY/PATH            the pictures beside the form file (FilesBesideForm.h)
//
// The live and plain pages (here and as /api/live.html, /api/html) come with
// Content-Security-Policy: sandbox allow-scripts, so that a form's own scripts never run with
// the designer's origin, framed or opened as a page of their own; no page may frame the
// designer's page (frame-ancestors 'none', X-Frame-Options: DENY).
class TDesignServer {
public:
    TDesignServer(TDesignApi& Api, const std::string& FormFile);
    ~TDesignServer();

    // Binds 127.0.0.1:Port, or a free port when Port is 0, and gives the port. The port is
    // the server's alone: a port another server listens on is refused. Raises wb::Exception
    // naming the port when it cannot be had.
    int Bind(int Port);
    // Binds the first free port of FirstPort, FirstPort + 1, ... (Tries ports) and gives it.
    int BindFrom(int FirstPort, int Tries);
    // The address that opens the designer: http://127.0.0.1:PORT/?token=TOKEN.
    std::string Address() const;
    // The run's access token: 128 bits from the system's random source.
    const std::string& Token() const;
    // Answers requests until Stop is called (from another thread, while Run runs or before);
    // Run then returns.
    void Run();
    void Stop();

private:
    struct TImpl;
    std::unique_ptr<TImpl> FImpl;
};

}  // namespace wbforms_designer
