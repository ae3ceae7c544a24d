#pragma once

#include <nlohmann/json.hpp>
#include <string>

#include "check/EngineProcess.h"

namespace wbcheck {

// The W3C WebDriver protocol of a driver on a port of this machine: JSON over HTTP/1.1, one
// connection per command. Answers larger than kMaxAnswer are refused.
class TWebDriverClient {
public:
    static constexpr size_t kMaxAnswer = 64 << 20;

    explicit TWebDriverClient(int Port) : FPort(Port) {}

    // The "value" of the answer; raises wb::Exception with the driver's message when it answers
    // with an error.
    nlohmann::json Post(const std::string& Path, const nlohmann::json& Body,
                        TClock::time_point Deadline) const;
    nlohmann::json Delete(const std::string& Path, TClock::time_point Deadline) const;

private:
    nlohmann::json Exchange(const std::string& Method, const std::string& Path,
                            const std::string& Body, TClock::time_point Deadline) const;

    int FPort;
};

}  // namespace wbcheck
