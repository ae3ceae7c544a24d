#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>
#include <utility>
#include <vector>

namespace wbcheck {

using TClock = std::chrono::steady_clock;

// A program an engine runs (a browser, its driver, a virtual display), as it is started.
struct TEngineCommand {
    std::vector<std::string> Arguments;  // the program first
    std::vector<std::pair<std::string, std::string>> Environment;  // set on top of ours
    int PassedDescriptor = -1;  // left open in the program under the same number
};

// A running engine program, in a process group of its own so that it and every helper it starts
// end together: when the object goes, on a time-out, and at once when the command is
// interrupted (the group is watched, see Interrupts.h). Its error output (and its standard
// output, unless that is captured) goes to LogFile, whose last line says why it failed.
class TEngineProcess {
public:
    // Raises wb::Exception when it cannot be started at all.
    TEngineProcess(const TEngineCommand& Command, const std::string& LogFile,
                   bool CaptureOutput = false);
    ~TEngineProcess();
    TEngineProcess(const TEngineProcess&) = delete;
    TEngineProcess& operator=(const TEngineProcess&) = delete;

    // Reads the captured standard output until the program closes it; false when Deadline
    // passed first. Raises EInterrupted when a signal came.
    bool ReadOutputUntil(TClock::time_point Deadline);
    const std::string& Output() const { return FOutput; }

    // Waits for the program to end: its exit status, -1 when a signal ended it (Signal()), 127
    // when it could not be run.
    int Wait();
    int Signal() const { return FSignal; }
    // Whether it still runs; a program that ended is waited for.
    bool Running();
    // Asks the group to end (SIGTERM), waits up to Grace for the program, then ends it.
    void Stop(std::chrono::milliseconds Grace);

    // " (the last line of its log that says something)", or "".
    std::string LastMessage() const;
    pid_t Pid() const { return FPid; }

private:
    void Reaped(int Status);

    pid_t FPid = -1;
    bool FReaped = false;
    int FStatus = 0;
    int FSignal = 0;
    int FOut = -1;
    std::string FOutput;
    std::string FLogFile;
};

}  // namespace wbcheck
