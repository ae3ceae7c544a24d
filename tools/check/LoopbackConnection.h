#pragma once

#include <string>
#include <string_view>

#include "check/EngineProcess.h"

namespace wbcheck {

// A TCP connection to a program on this machine (an engine's driver), every wait bounded by a
// deadline. Raises wb::Exception for a failure, "timed out" when the deadline passed, and
// EInterrupted when a signal came.
class TLoopbackConnection {
public:
    // Connects to 127.0.0.1:Port, trying again until the program listens or Deadline passes.
    TLoopbackConnection(int Port, TClock::time_point Deadline);
    ~TLoopbackConnection();
    TLoopbackConnection(const TLoopbackConnection&) = delete;
    TLoopbackConnection& operator=(const TLoopbackConnection&) = delete;

    void Send(std::string_view Bytes, TClock::time_point Deadline);
    // Up to Most bytes, at least one; "" when the program closed the connection.
    std::string Receive(size_t Most, TClock::time_point Deadline);

private:
    void WaitFor(short Events, TClock::time_point Deadline);

    int FSocket = -1;
};

// A port on 127.0.0.1 that nobody listened on a moment ago.
int FreeLoopbackPort();

}  // namespace wbcheck
