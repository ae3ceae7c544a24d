#pragma once

#include <string>

#include "http/HttpServer.h"
#include "wbforms/cgi/WbCGI.h"

namespace wbforms_serve {

// An HTTP request as a CGI program sees it, and a CGI program's output as an HTTP answer: what
// a web server does between a browser and `wbforms cgi`, for the development server.

// Where a request came in and what it names.
struct TCgiScript {
    std::string Name;        // SCRIPT_NAME: the request's path
    std::string FileName;    // SCRIPT_FILENAME: the form file
    std::string Root;        // DOCUMENT_ROOT
    std::string ServerName;  // SERVER_NAME, the address listened on
    int ServerPort = 0;
};

// The request's variables (REQUEST_METHOD, QUERY_STRING, CONTENT_TYPE, CONTENT_LENGTH, the
// script's, and HTTP_* for every header) and its body. It refers to Request, which must
// outlive it.
wb::TWbCGIRequest CgiRequest(const wbhttp::THttpRequest& Request, const TCgiScript& Script);

// The answer a CGI program wrote, head and body: "Status:" gives the status (a "Location:"
// without it, 302), "Content-Type:" the type, every other header line goes along. Output that
// has no head is a fault of the program: 500.
wbhttp::THttpAnswer HttpAnswer(const std::string& Output);

}  // namespace wbforms_serve
