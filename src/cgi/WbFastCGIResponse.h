#pragma once

#include <cstddef>
#include <string>

namespace wb {

// The response to one FastCGI request, written on its connection in as few writes as it can:
// what the request writes is gathered and goes out with the end of its standard output and the
// end of the request in one write. A response that grows past a few records sends its full
// records as they fill, so that memory stays bounded. (libfcgi's own writer sends a record every
// 8 KB, so a page a little larger went out in two writes and woke the web server twice.)
class TWbFastCGIResponse {
public:
    TWbFastCGIResponse(int Socket, int RequestId);

    // Adds to the standard output; raises EInOutError when the connection fails.
    void Write(const char* Data, size_t Size);
    // Sends what is left, the end of the standard output and the end of the request with
    // AppStatus; false when the connection failed, now or before.
    bool Finish(int AppStatus);

private:
    void SendRecords(size_t ContentSize);
    void Send(const std::string& Bytes);

    int FSocket;
    int FRequestId;
    std::string FContent;  // standard output not sent yet
    bool FFailed = false;
};

}  // namespace wb
