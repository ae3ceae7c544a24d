/*
 * Speaks Marionette's length-prefixed JSON over one loopback connection. The constructor reads the
 * greeting. Command sends one numbered command and reads messages until the answer with its id
 * arrives. ReadMessage cuts one message out of FPending and keeps any bytes past it for the next
 * call. Every wait is bounded by the caller's deadline.
 */
#include "check/MarionetteClient.h"

#include "wbforms/host/Exception.h"

namespace wbcheck {

using nlohmann::json;

TMarionetteClient::TMarionetteClient(int Port, TClock::time_point Deadline)
    : FConnection(Port, Deadline) {
    // The greeting must be an object whose applicationType is "gecko"; anything else means the
    // port is not the browser's remote protocol.
    const json greeting = ReadMessage(Deadline);
    if (!greeting.is_object() || greeting.value("applicationType", "") != "gecko")
        throw wb::Exception("the remote protocol answered with no greeting");
}

json TMarionetteClient::ReadMessage(TClock::time_point Deadline) {
    size_t colon;
    while ((colon = FPending.find(':')) == std::string::npos) {
        // More than 20 bytes without a ':' is far past the 9 digits a length may have, so the
        // stream is not this protocol.
        if (FPending.size() > 20) throw wb::Exception("the remote protocol sent no length");
        const std::string more = FConnection.Receive(4096, Deadline);
        if (more.empty()) throw wb::Exception("the browser closed its connection");
        FPending += more;
    }
    const std::string digits = FPending.substr(0, colon);
    // Capping the length at 9 digits keeps stoul in range before the kMaxMessage check. For "12:",
    // colon is 2, so FPending must hold 2+1+12 = 15 bytes.
    if (digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos ||
        digits.size() > 9 || std::stoul(digits) > kMaxMessage)
        throw wb::Exception("the remote protocol sent a length of '" + digits + "'");
    const size_t length = std::stoul(digits);
    while (FPending.size() < colon + 1 + length) {
        const std::string more = FConnection.Receive(1 << 16, Deadline);
        if (more.empty()) throw wb::Exception("the browser closed its connection");
        FPending += more;
    }
    const std::string text = FPending.substr(colon + 1, length);
    // Only this message is erased, so the start of a following one that came in the same read is
    // kept.
    FPending.erase(0, colon + 1 + length);
    try {
        return json::parse(text);
    } catch (const json::exception&) {
        throw wb::Exception("the remote protocol sent a message that is no JSON");
    }
}

json TMarionetteClient::Command(const std::string& Name, const json& Parameters,
                                TClock::time_point Deadline) {
    const int id = ++FLastId;
    const std::string text = json::array({0, id, Name, Parameters}).dump();
    FConnection.Send(std::to_string(text.size()) + ":" + text, Deadline);
    for (;;) {
        const json answer = ReadMessage(Deadline);
        // Anything other than a four-element answer (type 1) is skipped, and so is an answer
        // carrying another id.
        if (!answer.is_array() || answer.size() != 4 || answer[0] != 1) continue;
        if (answer[1] != id) continue;
        if (!answer[2].is_null()) {
            const json& error = answer[2];
            // The browser's message field is used when the error is an object; otherwise the whole
            // error is dumped as JSON.
            throw wb::Exception(Name + " failed: " +
                                (error.is_object() ? error.value("message", error.dump())
                                                   : error.dump()));
        }
        return answer[3];
    }
}

}  // namespace wbcheck
