#pragma once

#include <chrono>
#include <functional>
#include <string>

#include "wbforms/cgi/WbCGI.h"
#include "wbforms/host/Exception.h"

namespace wb {

// What a program does with one request: read it through CGI (its own TWbCGI, reading this
// request and writing its response) and answer with CGI.Send. Request gives the request's
// other variables, such as SCRIPT_NAME or DOCUMENT_ROOT.
using TWbRequestHandler = std::function<void(TWbCGI& CGI, const TWbCGIRequest& Request)>;

// A request that cannot be answered because of the request itself (a body over the limit, a
// missing field that the program cannot do without). WbServeRequests answers it with
// "400 Bad Request" and the message.
class EWbBadRequest : public Exception {
public:
    using Exception::Exception;
};

// True when a FastCGI server started the program: its standard input is a listening socket.
bool WbIsFastCGI();

// Answers requests with Handler until there are no more: the one request of a CGI program, or,
// when a FastCGI server started the program, every request the server sends it, one after the
// other in this one process. Every request gets a new TWbCGI that sees only that request's
// variables and body and writes only that request's response.
//
// A handler that raises does not end the serving: the message, after Program and ": ", goes to
// the error stream (standard error, or the FastCGI server's error log), and when the handler
// had not sent anything yet the browser gets a short plain-text answer, "400 Bad Request" with
// the message for EWbBadRequest and "500 Internal Server Error" without details for anything
// else. SIGPIPE is ignored from the first call on, so a server that goes away makes writes
// fail instead of ending the program.
//
//
// A FastCGI application can also listen on a TCP address of its own, for web servers on other
// machines (see TWbServeOptions); it then serves until SIGTERM or SIGINT, which let the request
// in flight finish (within 10 s) and end the program with 0. The same signals end a FastCGI
// application that the server started in the same way. A FastCGI application reads every
// connection without blocking: a connection that is idle, or sends its request slowly, never
// keeps it from the others, and a request must arrive whole, and its answer be taken, within
// the options' time-outs. Connections come only from the addresses FCGI_WEB_SERVER_ADDRS
// lists ("10.0.0.2,10.0.0.3") when it is set.
//
// Returns the exit status for main: 1 when the request of a CGI program failed, the address
// cannot be listened on or the workers cannot be started (the message goes to standard error),
// otherwise 0. The options come from the environment: WBFORMS_LISTEN, WBFORMS_WORKERS,
// WBFORMS_READ_TIMEOUT and WBFORMS_WRITE_TIMEOUT.
int WbServeRequests(const std::string& Program, const TWbRequestHandler& Handler);

// How a program serves FastCGI on an address of its own.
struct TWbServeOptions {
    // "HOST:PORT": an IPv4 address, "[IPv6 address]", "localhost", or "" or "*" for every IPv4
    // address of the machine, then the port (1 to 65535). Host names are not looked up. Empty: the environment variable
    // WBFORMS_LISTEN; when that is not set either, the program serves as it was started (CGI,
    // or FastCGI on the socket the server gave it).
    std::string Listen;
    // Processes answering on the address, each one request at a time (1 to kWbMaxWorkers). 0:
    // the environment variable WBFORMS_WORKERS, or 1. With more than one, the first process
    // starts the others, starts a new one when one ends unexpectedly, and passes SIGTERM on.
    int Workers = 0;
    // How long a web server may take to send a whole request, from its first byte to the end of
    // its body, and to take a whole answer. 0: the environment variables WBFORMS_READ_TIMEOUT
    // and WBFORMS_WRITE_TIMEOUT (seconds), or 120 s, longer than web servers' own FastCGI
    // time-outs (nginx's fastcgi_read_timeout and fastcgi_send_timeout are 60 s), so that the
    // web server gives up first.
    std::chrono::milliseconds ReadTimeout{0};
    std::chrono::milliseconds WriteTimeout{0};
};

inline constexpr int kWbMaxWorkers = 16;

int WbServeRequests(const std::string& Program, const TWbRequestHandler& Handler,
                    const TWbServeOptions& Options);

}  // namespace wb
