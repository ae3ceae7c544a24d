/*
 * Reads the FastCGI byte stream of one connection and builds the records the application owes
 * back. Feed gathers bytes in FPending, cuts whole records by their 8-byte headers and hands each
 * one to Record. Record answers management records into FReplies and routes a request's records to
 * Begin, AddParams and AddBody. The caller feeds bytes, sends what TakeReplies returns, answers
 * once RequestReady holds while draining TakeBody, and calls EndRequest before the next request;
 * FPending and FReplies outlive each request.
 */
#include "cgi/WbFastCGIReader.h"

#include <algorithm>
#include <cstring>

namespace wb {

namespace fcgi {

// The header bytes are version, type, request id high then low, content length high then low,
// padding length and one reserved zero; Content 300 is written as 0x01 0x2C.
void AppendHeader(std::string& Out, uint8_t Type, uint16_t RequestId, size_t Content,
                  size_t Padding) {
    const char header[kHeaderLength] = {
        static_cast<char>(kVersion),
        static_cast<char>(Type),
        static_cast<char>(RequestId >> 8),
        static_cast<char>(RequestId & 0xFF),
        static_cast<char>((Content >> 8) & 0xFF),
        static_cast<char>(Content & 0xFF),
        static_cast<char>(Padding),
        0,
    };
    Out.append(header, sizeof header);
}

void AppendEndRequest(std::string& Out, uint16_t RequestId, uint32_t AppStatus,
                      TProtocolStatus Status) {
    AppendHeader(Out, kEndRequest, RequestId, 8, 0);
    // The body holds the application status in four bytes, most significant first, then the
    // protocol status, then three reserved zeros.
    const char body[8] = {
        static_cast<char>(AppStatus >> 24), static_cast<char>((AppStatus >> 16) & 0xFF),
        static_cast<char>((AppStatus >> 8) & 0xFF), static_cast<char>(AppStatus & 0xFF),
        static_cast<char>(Status), 0, 0, 0,
    };
    Out.append(body, sizeof body);
}

}  // namespace fcgi

namespace {

using namespace fcgi;

// Reads a byte as 0 to 255 whatever the signedness of char.
uint8_t Byte(std::string_view Bytes, size_t At) { return static_cast<uint8_t>(Bytes[At]); }

// A length of a name-value pair: one byte below 128, else four with the top bit set.
std::optional<size_t> PairLength(std::string_view Bytes, size_t& At) {
    if (At >= Bytes.size()) return std::nullopt;
    // A one-byte length is read and At steps past it. At the end of the bytes, or with fewer than
    // four bytes left for a long length, the result is nullopt and At is left unmoved.
    if (Byte(Bytes, At) < 0x80) return Byte(Bytes, At++);
    if (Bytes.size() - At < 4) return std::nullopt;
    // The top bit only marks the four-byte form and is masked off: 0x80 0x00 0x01 0x00 gives 256.
    const size_t length = (size_t{Byte(Bytes, At)} & 0x7F) << 24 | size_t{Byte(Bytes, At + 1)} << 16 |
                          size_t{Byte(Bytes, At + 2)} << 8 | Byte(Bytes, At + 3);
    At += 4;
    return length;
}

void AppendPairLength(std::string& Out, size_t Length) {
    if (Length < 0x80) {
        Out += static_cast<char>(Length);
        return;
    }
    // Mirrors PairLength: 200 is written as 0x80 0x00 0x00 0xC8.
    Out += static_cast<char>(0x80 | ((Length >> 24) & 0x7F));
    Out += static_cast<char>((Length >> 16) & 0xFF);
    Out += static_cast<char>((Length >> 8) & 0xFF);
    Out += static_cast<char>(Length & 0xFF);
}

// What a web server may ask of the application before it sends requests: one process answers
// one request at a time, on any number of connections.
std::optional<std::string> ValueAskedFor(std::string_view Name) {
    if (Name == "FCGI_MAX_CONNS" || Name == "FCGI_MAX_REQS") return "1";
    if (Name == "FCGI_MPXS_CONNS") return "0";
    return std::nullopt;
}

}  // namespace

std::optional<std::vector<std::pair<std::string, std::string>>> WbFastCGIPairs(
    std::string_view Bytes) {
    std::vector<std::pair<std::string, std::string>> pairs;
    // Each pair is two lengths, then the name bytes, then the value bytes; the loop either ends
    // exactly at the end of Bytes or fails.
    for (size_t at = 0; at < Bytes.size();) {
        const std::optional<size_t> name = PairLength(Bytes, at);
        const std::optional<size_t> value = name ? PairLength(Bytes, at) : std::nullopt;
        // The checks subtract rather than add, so huge four-byte lengths cannot overflow and pass.
        // A missing length, or a name or value running past the end, makes the whole stream
        // nullopt. For example, 0x03 0x01 "abcd" gives one pair, abc and d.
        if (!value || *name > Bytes.size() - at || *value > Bytes.size() - at - *name)
            return std::nullopt;
        pairs.emplace_back(Bytes.substr(at, *name), Bytes.substr(at + *name, *value));
        at += *name + *value;
    }
    return pairs;
}

void TWbFastCGIReader::Feed(const char* Data, size_t Size) {
    FPending.append(Data, Size);
    // A header is read as soon as its 8 bytes are here, so a wrong version is refused before the
    // rest of the record arrives.
    while (FPending.size() - FPendingAt >= kHeaderLength) {
        const std::string_view rest(FPending.data() + FPendingAt, FPending.size() - FPendingAt);
        if (Byte(rest, 0) != kVersion)
            throw EWbFastCGIError("a record of FastCGI version " + std::to_string(Byte(rest, 0)) +
                                  ", not 1");
        const size_t content = size_t{Byte(rest, 4)} << 8 | Byte(rest, 5);
        // Padding counts toward the record's size but is never passed on.
        const size_t whole = kHeaderLength + content + Byte(rest, 6);
        // An incomplete record stays in FPending for the next Feed.
        if (rest.size() < whole) break;
        // FPendingAt moves before Record runs. Consumed records are erased together after the
        // loop, which keeps each record's view into FPending valid while it is handled and avoids
        // one erase per record.
        FPendingAt += whole;
        Record(Byte(rest, 1), static_cast<uint16_t>(Byte(rest, 2) << 8 | Byte(rest, 3)),
               rest.substr(kHeaderLength, content));
    }
    FPending.erase(0, FPendingAt);
    FPendingAt = 0;
}

// std::exchange leaves FReplies empty, so each reply is handed out once.
std::string TWbFastCGIReader::TakeReplies() { return std::exchange(FReplies, {}); }

bool TWbFastCGIReader::MidRequest() const {
    // True while a record is only partly here, or while a request has begun but its parameters
    // have not ended.
    return !FPending.empty() || (FRequestId != 0 && !FParamsComplete);
}

std::optional<std::string> TWbFastCGIReader::Param(std::string_view Name) const {
    // Parameters are searched in the order the web server sent them; for a repeated name, the
    // first one wins.
    for (const auto& [name, value] : FParams)
        if (name == Name) return value;
    return std::nullopt;
}

size_t TWbFastCGIReader::TakeBody(char* Buffer, size_t Size) {
    const size_t count = std::min(Size, BodyWaiting());
    std::memcpy(Buffer, FBody.data() + FBodyTaken, count);
    FBodyTaken += count;
    // Once every byte is taken, the buffer is emptied and the offset reset, so FBody does not keep
    // bytes already taken.
    if (FBodyTaken == FBody.size()) {
        FBody.clear();
        FBodyTaken = 0;
    }
    return count;
}

// Resets only the request's state. FPending and FReplies belong to the connection and are kept,
// since they may hold the next request's records and replies still owed.
void TWbFastCGIReader::EndRequest() {
    FRequestId = 0;
    FKeep = false;
    FParamsComplete = false;
    FAborted = false;
    FParamBytes.clear();
    FParams.clear();
    FBody.clear();
    FBodyTaken = 0;
    FBodyEnded = false;
}

// Records of a request other than the one being read are left alone, as are those of a request
// the application refused; management records (id 0) are answered.
void TWbFastCGIReader::Record(uint8_t Type, uint16_t Id, std::string_view Content) {
    // For management records, GET_VALUES is answered; any other type gets an UNKNOWN_TYPE reply
    // whose 8-byte body is the type followed by seven zeros.
    if (Id == 0) {
        if (Type == kGetValues) return AnswerGetValues(Content);
        AppendHeader(FReplies, kUnknownType, 0, 8, 0);
        FReplies += static_cast<char>(Type);
        FReplies.append(7, '\0');
        return;
    }
    // BEGIN_REQUEST is handled before the id check so that a second request can be refused; other
    // types, such as STDOUT or DATA, are ignored.
    if (Type == kBeginRequest) return Begin(Id, Content);
    if (Id != FRequestId) return;
    if (Type == kAbortRequest) FAborted = true;
    if (Type == kParams) AddParams(Content);
    if (Type == kStdin) AddBody(Content);
}

void TWbFastCGIReader::Begin(uint16_t Id, std::string_view Content) {
    if (Content.size() != 8) throw EWbFastCGIError("a request begins with 8 bytes, not " +
                                                   std::to_string(Content.size()));
    // Only one request runs at a time. A different id while one is open is refused with
    // kCantMultiplexConnection, and its records are then ignored because their id is not
    // FRequestId; the same id beginning again throws.
    if (FRequestId != 0) {
        if (Id == FRequestId) throw EWbFastCGIError("request " + std::to_string(Id) + " began twice");
        return AppendEndRequest(FReplies, Id, 0, kCantMultiplexConnection);
    }
    const uint16_t role = static_cast<uint16_t>(Byte(Content, 0) << 8 | Byte(Content, 1));
    // A refused role leaves FRequestId at 0, so the request's later records are ignored too.
    if (role != kResponder) return AppendEndRequest(FReplies, Id, 0, kUnknownRole);
    FRequestId = Id;
    FKeep = (Byte(Content, 2) & kKeepConnection) != 0;
}

void TWbFastCGIReader::AddParams(std::string_view Content) {
    // Records after the empty one that ended the parameters are ignored.
    if (FParamsComplete) return;
    if (!Content.empty()) {
        // Written as a subtraction so it cannot overflow; FParamBytes never exceeds kMaxParams, so
        // the right side never wraps.
        if (Content.size() > kMaxParams - FParamBytes.size())
            throw EWbFastCGIError("the request's parameters are over the limit of " +
                                  std::to_string(kMaxParams) + " bytes");
        FParamBytes.append(Content);
        return;
    }
    // An empty PARAMS record ends the stream, and only then are the gathered bytes split into
    // pairs, since a pair may span records.
    auto pairs = WbFastCGIPairs(FParamBytes);
    if (!pairs) throw EWbFastCGIError("the request's parameters are cut short");
    FParams = std::move(*pairs);
    FParamBytes.clear();
    // Releases up to kMaxParams bytes of capacity that would otherwise be held for the rest of the
    // request.
    FParamBytes.shrink_to_fit();
    FParamsComplete = true;
}

void TWbFastCGIReader::AddBody(std::string_view Content) {
    // An empty STDIN record marks the end of the body; any STDIN after it is ignored.
    if (FBodyEnded) return;
    if (Content.empty()) {
        FBodyEnded = true;
        return;
    }
    // The limit holds only while parameters are incomplete, and it counts body bytes not yet
    // taken.
    if (!FParamsComplete && BodyWaiting() + Content.size() > kMaxEarlyBody)
        throw EWbFastCGIError("over " + std::to_string(kMaxEarlyBody) +
                              " bytes of body came before the request's parameters were complete");
    FBody.append(Content);
}

void TWbFastCGIReader::AnswerGetValues(std::string_view Content) {
    const auto asked = WbFastCGIPairs(Content);
    if (!asked) throw EWbFastCGIError("a request for values is cut short");
    std::string values;
    // Names this application does not know are left out of the reply; the values sent with the
    // names asked for are not read.
    for (const auto& [name, ignored] : *asked)
        if (const auto value = ValueAskedFor(name)) {
            AppendPairLength(values, name.size());
            AppendPairLength(values, value->size());
            values += name;
            values += *value;
        }
    // A record's content length has 16 bits, so a longer reply could not be framed.
    if (values.size() > 0xFFFF) throw EWbFastCGIError("a request for values asks too much");
    AppendHeader(FReplies, kGetValuesResult, 0, values.size(), 0);
    FReplies += values;
}

}  // namespace wb
