#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "wbforms/host/Exception.h"

namespace wb {

// The FastCGI records and values this application reads and writes.
namespace fcgi {
inline constexpr uint8_t kVersion = 1;
inline constexpr size_t kHeaderLength = 8;
enum TRecordType : uint8_t {
    kBeginRequest = 1,
    kAbortRequest = 2,
    kEndRequest = 3,
    kParams = 4,
    kStdin = 5,
    kStdout = 6,
    kStderr = 7,
    kData = 8,
    kGetValues = 9,
    kGetValuesResult = 10,
    kUnknownType = 11,
};
inline constexpr uint16_t kResponder = 1;
inline constexpr uint8_t kKeepConnection = 1;
enum TProtocolStatus : uint8_t {
    kRequestComplete = 0,
    kCantMultiplexConnection = 1,
    kOverloaded = 2,
    kUnknownRole = 3,
};

// Appends a record header; Content is at most 65535 bytes, Padding at most 255.
void AppendHeader(std::string& Out, uint8_t Type, uint16_t RequestId, size_t Content,
                  size_t Padding);
// Appends the end of a request: its protocol status and the application's exit status.
void AppendEndRequest(std::string& Out, uint16_t RequestId, uint32_t AppStatus,
                      TProtocolStatus Status);
}  // namespace fcgi

// A connection that breaks the protocol; it is closed.
class EWbFastCGIError : public Exception {
public:
    using Exception::Exception;
};

// The web server's side of one FastCGI connection, read from the bytes as they arrive: the
// request being sent on it (one at a time: requests are not multiplexed on a connection), and
// the replies the application owes the web server for management records and refused requests.
//
// Limits, stated where the reading starts: a request's parameters (names and values with their
// lengths) are at most kMaxParams bytes; before its parameters are complete a request carries
// at most kMaxEarlyBody bytes of body. A connection over a limit, or with a record this reader
// cannot make sense of, raises EWbFastCGIError.
class TWbFastCGIReader {
public:
    static constexpr size_t kMaxParams = 1 << 20;
    static constexpr size_t kMaxEarlyBody = 64 * 1024;

    // Takes the next bytes of the connection.
    void Feed(const char* Data, size_t Size);

    // Replies owed to the web server (values asked for, an unknown management record, a
    // request refused), taken once.
    std::string TakeReplies();

    // A request has begun and its parameters are complete: it can be answered.
    bool RequestReady() const { return FRequestId != 0 && FParamsComplete; }
    // Some of a request, or of a record, has arrived and it is not ready yet.
    bool MidRequest() const;
    uint16_t RequestId() const { return FRequestId; }
    bool KeepConnection() const { return FKeep; }
    // The value of a parameter of the ready request (a CGI variable), or nullopt.
    std::optional<std::string> Param(std::string_view Name) const;
    // The web server gave the request up (its client went away).
    bool Aborted() const { return FAborted; }

    // Moves up to Size body bytes that have arrived into Buffer; the number moved.
    size_t TakeBody(char* Buffer, size_t Size);
    // Body bytes that have arrived and were not taken.
    size_t BodyWaiting() const { return FBody.size() - FBodyTaken; }
    // The whole body has arrived (it may still wait to be taken).
    bool BodyEnded() const { return FBodyEnded; }

    // The request was answered: the connection is ready for the next one.
    void EndRequest();

private:
    void Record(uint8_t Type, uint16_t Id, std::string_view Content);
    void Begin(uint16_t Id, std::string_view Content);
    void AddParams(std::string_view Content);
    void AddBody(std::string_view Content);
    void AnswerGetValues(std::string_view Content);

    std::string FPending;  // the start of a record that is not complete
    size_t FPendingAt = 0;
    std::string FReplies;

    uint16_t FRequestId = 0;
    bool FKeep = false;
    bool FParamsComplete = false;
    bool FAborted = false;
    std::string FParamBytes;
    std::vector<std::pair<std::string, std::string>> FParams;
    std::string FBody;
    size_t FBodyTaken = 0;
    bool FBodyEnded = false;
};

// The name-value pairs of a parameters stream, or nullopt when the lengths do not add up.
std::optional<std::vector<std::pair<std::string, std::string>>> WbFastCGIPairs(
    std::string_view Bytes);

}  // namespace wb
