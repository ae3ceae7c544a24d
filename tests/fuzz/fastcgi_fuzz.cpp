// Fuzzes the reading of a FastCGI connection: any bytes, fed in pieces whose sizes the input's
// first byte chooses. Checks what must hold for any connection: the reader either refuses the
// bytes or keeps within its limits, and a ready request's body comes out whole.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "cgi/WbFastCGIReader.h"

namespace {

void Check(bool Condition) {
    if (!Condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
    if (Size == 0) return 0;
    const size_t piece = Data[0] % 17 + 1;
    const auto* bytes = reinterpret_cast<const char*>(Data + 1);
    const size_t count = Size - 1;
    wb::TWbFastCGIReader reader;
    try {
        for (size_t at = 0; at < count; at += piece) {
            reader.Feed(bytes + at, std::min(piece, count - at));
            reader.TakeReplies();
            if (!reader.RequestReady()) {
                Check(reader.BodyWaiting() <= wb::TWbFastCGIReader::kMaxEarlyBody);
                continue;
            }
            Check(reader.RequestId() != 0);
            std::string body(reader.BodyWaiting(), '\0');
            Check(reader.TakeBody(body.data(), body.size()) == body.size());
            Check(reader.BodyWaiting() == 0);
            if (reader.BodyEnded()) reader.EndRequest();
        }
    } catch (const wb::EWbFastCGIError&) {
    }
    return 0;
}
