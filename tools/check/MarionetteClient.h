#pragma once

#include <nlohmann/json.hpp>
#include <string>

#include "check/LoopbackConnection.h"

namespace wbcheck {

// Firefox's remote protocol (Marionette) on a port of this machine: each message is its length
// in decimal, ':' and a JSON text; a command is [0, id, name, parameters] and its answer
// [1, id, error, result]. Answers larger than kMaxMessage are refused.
class TMarionetteClient {
public:
    static constexpr size_t kMaxMessage = 64 << 20;

    // Connects and reads the greeting. Raises wb::Exception.
    TMarionetteClient(int Port, TClock::time_point Deadline);

    // The result of the command; raises wb::Exception with the browser's message when it
    // answers with an error.
    nlohmann::json Command(const std::string& Name, const nlohmann::json& Parameters,
                           TClock::time_point Deadline);

private:
    nlohmann::json ReadMessage(TClock::time_point Deadline);

    TLoopbackConnection FConnection;
    std::string FPending;  // bytes received past the last message
    int FLastId = 0;
};

}  // namespace wbcheck
