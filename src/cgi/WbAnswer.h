#pragma once

#include <functional>
#include <string>

#include "wbforms/cgi/WbCGI.h"
#include "wbforms/cgi/WbServe.h"

namespace wb {

// Where one request's answer and error messages go.
struct TWbRequestStreams {
    TWbCGIWriter Output;  // empty: standard output, as the TWbCGI writes it
    std::function<void(const std::string& Message)> Log;
};

// Runs Handler for one request with a TWbCGI of its own; false when the handler raised. A
// handler that raised before it sent anything is answered with a short plain-text error:
// "400 Bad Request" with the message for EWbBadRequest, "500 Internal Server Error" without
// details for anything else; the message, after Program and ": ", goes to the log.
bool WbAnswerRequest(const std::string& Program, const TWbRequestHandler& Handler,
                     const TWbCGIRequest& Request, const TWbRequestStreams& Streams);

}  // namespace wb
