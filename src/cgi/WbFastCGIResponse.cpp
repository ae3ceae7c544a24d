#include "cgi/WbFastCGIResponse.h"

#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "cgi/WbFastCGIReader.h"
#include "wbforms/host/Exception.h"

namespace wb {

namespace {

// The most content one record carries, kept a multiple of 8 so that full records need no
// padding; web servers' own writers pad every record to 8 bytes too.
constexpr size_t kRecordContent = 65528;
// Past this much gathered output, the full records go out before the request ends.
constexpr size_t kGatherLimit = 4 * kRecordContent;

// Content as records of a stream, each padded to a multiple of 8 bytes.
void AppendStream(std::string& Out, fcgi::TRecordType Type, uint16_t RequestId,
                  const char* Content, size_t Size) {
    while (Size > 0) {
        const size_t length = std::min(Size, kRecordContent);
        const size_t padding = (8 - length % 8) % 8;
        fcgi::AppendHeader(Out, Type, RequestId, length, padding);
        Out.append(Content, length);
        Out.append(padding, '\0');
        Content += length;
        Size -= length;
    }
}

bool WaitForever(int Socket, short Events) {
    pollfd ready{Socket, Events, 0};
    return poll(&ready, 1, -1) >= 0 || errno == EINTR;
}

}  // namespace

bool WbSendAll(int Socket, std::string_view Bytes, const TWbSocketWait& Wait) {
    while (!Bytes.empty()) {
        // MSG_NOSIGNAL: a web server that went away is an error of this request, not a signal
        // that ends the process.
        const ssize_t count = ::send(Socket, Bytes.data(), Bytes.size(), MSG_NOSIGNAL);
        if (count > 0) {
            Bytes.remove_prefix(static_cast<size_t>(count));
            continue;
        }
        if (count < 0 && errno == EINTR) continue;
        if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            if (Wait(Socket, POLLOUT)) continue;
            errno = ETIMEDOUT;
            return false;
        }
        if (count == 0) errno = EIO;
        return false;
    }
    return true;
}

TWbFastCGIResponse::TWbFastCGIResponse(int Socket, uint16_t RequestId, TWbSocketWait Wait)
    : FSocket(Socket), FRequestId(RequestId), FWait(Wait ? std::move(Wait) : WaitForever) {}

void TWbFastCGIResponse::Write(const char* Data, size_t Size) {
    if (FFailed) throw EInOutError("Cannot write the response to the FastCGI server");
    FContent.append(Data, Size);
    if (FContent.size() >= kGatherLimit)
        SendRecords(FContent.size() - FContent.size() % kRecordContent);
}

void TWbFastCGIResponse::WriteError(const std::string& Text) { FErrors += Text; }

bool TWbFastCGIResponse::Finish(int AppStatus) {
    if (FFailed) return false;
    std::string out;
    out.reserve(FErrors.size() + FContent.size() + FContent.size() / kRecordContent * 8 + 56);
    if (!FErrors.empty()) {
        AppendStream(out, fcgi::kStderr, FRequestId, FErrors.data(), FErrors.size());
        fcgi::AppendHeader(out, fcgi::kStderr, FRequestId, 0, 0);
    }
    AppendStream(out, fcgi::kStdout, FRequestId, FContent.data(), FContent.size());
    fcgi::AppendHeader(out, fcgi::kStdout, FRequestId, 0, 0);
    fcgi::AppendEndRequest(out, FRequestId, static_cast<uint32_t>(AppStatus),
                           fcgi::kRequestComplete);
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
    AppendStream(out, fcgi::kStdout, FRequestId, FContent.data(), ContentSize);
    FContent.erase(0, ContentSize);
    Send(out);
}

void TWbFastCGIResponse::Send(const std::string& Bytes) {
    if (WbSendAll(FSocket, Bytes, FWait)) return;
    FFailed = true;
    throw EInOutError(std::string("Cannot write the response to the FastCGI server: ") +
                      (errno == ETIMEDOUT ? "it did not take the answer in time"
                                          : std::strerror(errno)));
}

}  // namespace wb
