#include "cgi/WbFastCGIResponse.h"

#include <fastcgi.h>
#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>

#include "wbforms/host/Exception.h"

namespace wb {

namespace {

// The most content one record carries, kept a multiple of 8 so that full records need no
// padding; libfcgi pads every record to 8 bytes too.
constexpr size_t kRecordContent = 65528;
// Past this much gathered output, the full records go out before the request ends.
constexpr size_t kGatherLimit = 4 * kRecordContent;

void AppendHeader(std::string& Out, uint8_t Type, int RequestId, size_t ContentLength,
                  size_t PaddingLength) {
    const char header[FCGI_HEADER_LEN] = {
        FCGI_VERSION_1,
        static_cast<char>(Type),
        static_cast<char>((RequestId >> 8) & 0xFF),
        static_cast<char>(RequestId & 0xFF),
        static_cast<char>((ContentLength >> 8) & 0xFF),
        static_cast<char>(ContentLength & 0xFF),
        static_cast<char>(PaddingLength),
        0,
    };
    Out.append(header, sizeof header);
}

// Content as standard-output records, each padded to a multiple of 8 bytes.
void AppendOutput(std::string& Out, int RequestId, const char* Content, size_t Size) {
    while (Size > 0) {
        const size_t length = std::min(Size, kRecordContent);
        const size_t padding = (8 - length % 8) % 8;
        AppendHeader(Out, FCGI_STDOUT, RequestId, length, padding);
        Out.append(Content, length);
        Out.append(padding, '\0');
        Content += length;
        Size -= length;
    }
}

void AppendEnd(std::string& Out, int RequestId, int AppStatus) {
    AppendHeader(Out, FCGI_STDOUT, RequestId, 0, 0);
    AppendHeader(Out, FCGI_END_REQUEST, RequestId, sizeof(FCGI_EndRequestBody), 0);
    const auto status = static_cast<uint32_t>(AppStatus);
    const char body[sizeof(FCGI_EndRequestBody)] = {
        static_cast<char>(status >> 24), static_cast<char>((status >> 16) & 0xFF),
        static_cast<char>((status >> 8) & 0xFF), static_cast<char>(status & 0xFF),
        FCGI_REQUEST_COMPLETE, 0, 0, 0,
    };
    Out.append(body, sizeof body);
}

}  // namespace

TWbFastCGIResponse::TWbFastCGIResponse(int Socket, int RequestId)
    : FSocket(Socket), FRequestId(RequestId) {}

void TWbFastCGIResponse::Write(const char* Data, size_t Size) {
    if (FFailed) throw EInOutError("Cannot write the response to the FastCGI server");
    FContent.append(Data, Size);
    if (FContent.size() >= kGatherLimit)
        SendRecords(FContent.size() - FContent.size() % kRecordContent);
}

bool TWbFastCGIResponse::Finish(int AppStatus) {
    if (FFailed) return false;
    std::string out;
    out.reserve(FContent.size() + FContent.size() / kRecordContent * 8 + 40);
    AppendOutput(out, FRequestId, FContent.data(), FContent.size());
    AppendEnd(out, FRequestId, AppStatus);
    FContent.clear();
    try {
        Send(out);
    } catch (const EInOutError&) {
        return false;
    }
    return true;
}

// Sends the first ContentSize bytes of the gathered output as records.
void TWbFastCGIResponse::SendRecords(size_t ContentSize) {
    std::string out;
    AppendOutput(out, FRequestId, FContent.data(), ContentSize);
    FContent.erase(0, ContentSize);
    Send(out);
}

void TWbFastCGIResponse::Send(const std::string& Bytes) {
    for (size_t sent = 0; sent < Bytes.size();) {
        // MSG_NOSIGNAL: a web server that went away is an error of this request, not a signal
        // that ends the process.
        const ssize_t count =
            ::send(FSocket, Bytes.data() + sent, Bytes.size() - sent, MSG_NOSIGNAL);
        if (count < 0 && errno == EINTR) continue;
        if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            pollfd writable{FSocket, POLLOUT, 0};
            poll(&writable, 1, -1);
            continue;
        }
        if (count <= 0) {
            FFailed = true;
            throw EInOutError(std::string("Cannot write the response to the FastCGI server: ") +
                              std::strerror(count < 0 ? errno : EIO));
        }
        sent += static_cast<size_t>(count);
    }
}

}  // namespace wb
