/*
 * Starts an engine program in a process group of its own, with its error output appended to a log
 * file and its standard output optionally captured through a pipe, then follows it until it ends.
 * The constructor builds the argument and environment arrays before forking, redirects descriptors
 * in the child, and registers the group with WatchGroup. Reaped records the exit status once and
 * kills whatever is left in the group, so Wait, Running and Stop may be called in any order and
 * more than once. The destructor kills the group, reaps the leader unless that has already
 * happened, and unregisters it.
 */
#include "check/EngineProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "check/Interrupts.h"
#include "wbforms/host/Exception.h"

namespace wbcheck {

namespace {

// What the child needs, made before the fork: between fork and exec a child of a process with
// threads may only make async-signal-safe calls (no allocation, no setenv), since another
// thread may have held the allocator's or the environment's lock when the process forked.
struct TChildArguments {
    std::vector<std::string> Environment;
    std::vector<char*> Argv;
    std::vector<char*> Envp;
};

// A variable that the command sets replaces ours rather than appearing twice: HOME=/root in our
// environment plus {"HOME","/tmp/x"} leaves only HOME=/tmp/x. Argv points into command.Arguments,
// so the command must outlive the exec.
TChildArguments ChildArguments(const TEngineCommand& command) {
    TChildArguments child;
    for (char** variable = environ; *variable != nullptr; ++variable) {
        const std::string_view entry(*variable);
        const std::string_view name = entry.substr(0, entry.find('='));
        bool replaced = false;
        for (const auto& given : command.Environment) replaced = replaced || given.first == name;
        if (!replaced) child.Environment.emplace_back(entry);
    }
    for (const auto& [name, value] : command.Environment) child.Environment.push_back(name + "=" + value);
    for (auto& variable : child.Environment) child.Envp.push_back(variable.data());
    child.Envp.push_back(nullptr);
    for (const auto& argument : command.Arguments)
        child.Argv.push_back(const_cast<char*>(argument.c_str()));
    child.Argv.push_back(nullptr);
    return child;
}

// When execve fails, the child exits with 127, which Wait reports as the status.
[[noreturn]] void StartChild(const TEngineCommand& command, const TChildArguments& child, int log,
                             int out) {
    ::setpgid(0, 0);
    // The descriptors here are opened with O_CLOEXEC; clearing the flag is what keeps the passed
    // one open across execve.
    if (command.PassedDescriptor >= 0) ::fcntl(command.PassedDescriptor, F_SETFD, 0);
    const int null = ::open("/dev/null", O_RDONLY);
    ::dup2(null, STDIN_FILENO);
    ::dup2(out >= 0 ? out : log, STDOUT_FILENO);
    ::dup2(log, STDERR_FILENO);
    ::execve(child.Argv[0], child.Argv.data(), child.Envp.data());
    ::_exit(127);
}

}  // namespace

TEngineProcess::TEngineProcess(const TEngineCommand& Command, const std::string& LogFile,
                               bool CaptureOutput)
    : FLogFile(LogFile) {
    // O_APPEND lets repeated starts share one log, with the newest lines last for LastMessage.
    const int log = ::open(LogFile.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    int out[2] = {-1, -1};
    if (log < 0 || (CaptureOutput && ::pipe2(out, O_CLOEXEC) != 0)) {
        const int error = errno;
        if (log >= 0) ::close(log);
        throw wb::Exception("cannot start " + Command.Arguments[0] + ": " + std::strerror(error));
    }
    const TChildArguments child = ChildArguments(Command);
    FPid = ::fork();
    if (FPid == 0) StartChild(Command, child, log, out[1]);
    // errno is saved at once because the close calls below may overwrite it.
    const int error = errno;
    ::close(log);
    if (out[1] >= 0) ::close(out[1]);
    // FOut stays -1 when output is not captured, so ReadOutputUntil returns true immediately.
    FOut = out[0];
    if (FPid < 0) {
        if (FOut >= 0) ::close(FOut);
        throw wb::Exception("cannot start " + Command.Arguments[0] + ": " + std::strerror(error));
    }
    // Both sides set the group, so that no kill can come before it exists.
    ::setpgid(FPid, FPid);
    WatchGroup(FPid);
}

TEngineProcess::~TEngineProcess() {
    if (FOut >= 0) ::close(FOut);
    ::kill(-FPid, SIGKILL);
    if (!FReaped) ::waitpid(FPid, nullptr, 0);
    ForgetGroup(FPid);
}

bool TEngineProcess::ReadOutputUntil(TClock::time_point Deadline) {
    while (FOut >= 0) {
        ThrowIfInterrupted();
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(Deadline - TClock::now());
        if (left.count() <= 0) return false;
        pollfd ready{FOut, POLLIN, 0};
        // A time-out or EINTR loops back, so the interrupt check and the remaining-time check run
        // again.
        if (::poll(&ready, 1, static_cast<int>(left.count())) <= 0) continue;
        char buffer[65536];
        const ssize_t got = ::read(FOut, buffer, sizeof buffer);
        if (got > 0) {
            FOutput.append(buffer, static_cast<size_t>(got));
        } else if (got == 0 || errno != EINTR) {
            ::close(FOut);
            FOut = -1;
        }
    }
    return true;
}

void TEngineProcess::Reaped(int Status) {
    FReaped = true;
    // exit(3) gives FStatus 3 and FSignal 0; death by SIGKILL gives FStatus -1 and FSignal 9.
    FStatus = WIFEXITED(Status) ? WEXITSTATUS(Status) : -1;
    FSignal = WIFSIGNALED(Status) ? WTERMSIG(Status) : 0;
    // Helpers the program left behind end with it.
    ::kill(-FPid, SIGKILL);
}

int TEngineProcess::Wait() {
    if (FReaped) return FStatus;
    int status = 0;
    while (::waitpid(FPid, &status, 0) < 0 && errno == EINTR) ThrowIfInterrupted();
    Reaped(status);
    return FStatus;
}

bool TEngineProcess::Running() {
    if (FReaped) return false;
    int status = 0;
    // Any result other than FPid counts as running, including 0 while the child is alive.
    if (::waitpid(FPid, &status, WNOHANG) != FPid) return true;
    Reaped(status);
    return false;
}

void TEngineProcess::Stop(std::chrono::milliseconds Grace) {
    if (!Running()) return;
    ::kill(-FPid, SIGTERM);
    const TClock::time_point deadline = TClock::now() + Grace;
    // Polls every 10 ms; a Grace of zero sends SIGKILL right after SIGTERM.
    while (Running() && TClock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ::kill(-FPid, SIGKILL);
    // The child may not be reaped the moment SIGKILL arrives, so Wait blocks until it is.
    if (Running()) Wait();
}

std::string TEngineProcess::LastMessage() const {
    std::ifstream log(FLogFile);
    std::string line, last;
    // Lines that mention D-Bus are skipped, so the message shown is the last other line.
    while (std::getline(log, line))
        if (!line.empty() && line.find("dbus") == std::string::npos &&
            line.find("DBus") == std::string::npos)
            last = line;
    // For example, a 500-character line is cut to its first 300 characters followed by "...".
    if (last.size() > 300) last = last.substr(0, 300) + "...";
    return last.empty() ? std::string() : " (" + last + ")";
}

}  // namespace wbcheck
