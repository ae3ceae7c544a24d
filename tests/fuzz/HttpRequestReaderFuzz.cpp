// Fuzzes the HTTP request reader of the designer's server: the input's first byte says in
// pieces of how many bytes the rest arrives. Whatever the pieces, the same requests come out
// (or the same refusal), and each request keeps the reader's promises.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "http/HttpRequestReader.h"

namespace {

using wbhttp::THttpLimits;
using wbhttp::THttpRequest;
using wbhttp::THttpRequestReader;
using TState = THttpRequestReader::TState;

// Small enough that every limit is reached.
const THttpLimits kLimits{.MaxRequestLine = 256, .MaxHeaderBytes = 1024, .MaxHeaders = 16,
                          .MaxBody = 256};

void Check(bool condition, const char* what) {
    if (condition) return;
    std::fprintf(stderr, "broken: %s\n", what);
    std::abort();
}

void CheckRequest(const THttpRequest& request) {
    Check(request.Body.size() <= kLimits.MaxBody, "the body is within its limit");
    Check(!request.Path.empty() && request.Path.front() == '/', "the path is a path");
    for (const char c : request.Path)
        Check(static_cast<unsigned char>(c) >= 0x20 && c != 0x7F,
              "no control character in the path");
    Check(request.Headers.size() <= kLimits.MaxHeaders, "the header lines are within their limit");
    for (const auto& [name, value] : request.Headers) {
        for (const char c : name) Check(!(c >= 'A' && c <= 'Z') && c > 0x20, "names in lower case");
        for (const char c : value)
            Check(c == '\t' || static_cast<unsigned char>(c) >= 0x20,
                  "no control character in a value");
        if (name == "content-length")
            Check(std::stoull("0" + value) == request.Body.size(),
                  "the body is as long as announced");
        Check(name != "transfer-encoding", "no transfer coding is taken");
    }
}

// What the reader makes of the bytes: a line per request, then the state it ends in.
std::vector<std::string> Outcome(std::string_view bytes, size_t piece) {
    THttpRequestReader reader(kLimits);
    std::vector<std::string> outcome;
    const auto take = [&](TState state) {
        while (state == TState::Complete) {
            CheckRequest(reader.Request());
            const THttpRequest& request = reader.Request();
            outcome.push_back(request.Method + " " + request.Target + " " + request.Body);
            state = reader.Next();
        }
        return state;
    };
    TState state = reader.State();
    for (size_t at = 0; at < bytes.size() && state != TState::Refused; at += piece)
        state = take(reader.Feed(bytes.substr(at, piece)));
    if (state == TState::Refused) {
        Check(reader.RefusalStatus() >= 400 && reader.RefusalStatus() < 600, "a refusal's status");
        Check(!reader.RefusalMessage().empty(), "a refusal says why");
    }
    outcome.push_back(std::to_string(static_cast<int>(state)) + " " +
                      std::to_string(reader.RefusalStatus()));
    return outcome;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
    if (Size == 0) return 0;
    const size_t piece = Data[0] % 16 + 1;
    const std::string_view bytes(reinterpret_cast<const char*>(Data + 1), Size - 1);
    Check(Outcome(bytes, piece) == Outcome(bytes, bytes.size() + 1),
          "the same requests whatever the pieces");
    return 0;
}
