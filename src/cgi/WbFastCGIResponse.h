#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace wb {

// Waits until the socket is ready for Events (POLLOUT) and says whether it is; false when the
// time the answer has is up. Empty: wait as long as it takes.
using TWbSocketWait = std::function<bool(int Socket, short Events)>;

// Sends all of Bytes on Socket, waiting with Wait when it is full; false when the connection
// failed or the time was up. A web server that went away is an error, never SIGPIPE.
bool WbSendAll(int Socket, std::string_view Bytes, const TWbSocketWait& Wait);

// The response to one FastCGI request, written on its connection in as few writes as it can:
// what the request writes is gathered and goes out with the end of its standard output and the
// end of the request in one write. A response that grows past a few records sends its full
// records as they fill, so that memory stays bounded. (A writer that sends a record every 8 KB
// sends a page a little larger in two writes and wakes the web server twice.)
class TWbFastCGIResponse {
public:
    // Socket may be non-blocking: when it is full, Wait says how long to wait for room.
    TWbFastCGIResponse(int Socket, uint16_t RequestId, TWbSocketWait Wait = {});

    // Adds to the standard output; raises EInOutError when the connection fails or the web
    // server does not take the answer in time.
    void Write(const char* Data, size_t Size);
    // Adds to the error stream, which the web server writes to its log; it goes out first.
    void WriteError(const std::string& Text);
    // Sends what is left, the end of the standard output and the end of the request with
    // AppStatus; false when the connection failed, now or before.
    bool Finish(int AppStatus);

private:
    void SendRecords(size_t ContentSize);
    void Send(const std::string& Bytes);

    int FSocket;
    uint16_t FRequestId;
    TWbSocketWait FWait;
    std::string FContent;  // standard output not sent yet
    std::string FErrors;   // the error stream, not sent yet
    bool FFailed = false;
};

}  // namespace wb
