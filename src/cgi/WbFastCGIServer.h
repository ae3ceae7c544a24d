#pragma once

#include <chrono>
#include <string>

#include "wbforms/cgi/WbServe.h"

namespace wb {

// The times a FastCGI process gives its connections.
struct TWbFastCGITimes {
    // A request must arrive whole, from its first byte to the end of its body, within Read; its
    // answer must be taken by the web server within Write.
    std::chrono::milliseconds Read;
    std::chrono::milliseconds Write;
    // A kept connection with no request on it is closed after Idle.
    std::chrono::milliseconds Idle = std::chrono::minutes(5);
    // After SIGTERM or SIGINT, the request in flight has at most this long left.
    std::chrono::milliseconds StopGrace = std::chrono::seconds(10);
};

// Answers FastCGI requests on the connections that come to Listener, one request at a time,
// until SIGTERM or SIGINT; returns 0 then. Every connection is read without blocking, so a
// connection that is idle, or sends a request slowly, never keeps the process from the others:
// a request is answered once its parameters are complete, on whichever connection it came.
// Kept connections (a web server's FCGI_KEEP_CONN) stay open for their next request and are
// closed only when idle for Times.Idle, or when the process holds kMaxConnections and a new one
// comes; a request that arrives on one is answered. Connections from addresses that
// FCGI_WEB_SERVER_ADDRS does not list are closed at once.
int WbServeFastCGI(const std::string& Program, const TWbRequestHandler& Handler, int Listener,
                   const TWbFastCGITimes& Times);

inline constexpr size_t kWbMaxFastCGIConnections = 256;

}  // namespace wb
