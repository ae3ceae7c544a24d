/*
 * Supervises a fixed number of forked worker processes, one per slot. The supervisor blocks
 * SIGTERM, SIGINT and SIGCHLD and takes them synchronously through sigwaitinfo or sigtimedwait, so
 * Wait is where every signal is acted on. There it reaps ended workers, sets the stop flag, and,
 * once every worker has started, restarts slots whose time has come. Each slot keeps its worker's
 * pid, start time, restart time and the pause that grows on quick endings. The program's signal
 * mask is restored in each child and when the supervisor is destroyed.
 */
#include "cgi/WbWorkers.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <vector>

namespace wb {

namespace {

using TClock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// Tries at the start, and the pauses between them.
constexpr milliseconds kStartPauses[] = {milliseconds(50), milliseconds(200), milliseconds(800)};
// A worker that ran this long before it ended is started again at once.
constexpr auto kLongEnough = std::chrono::seconds(10);
// The first pause after a quick end or a failed restart; each later one doubles up to
// kLongestPause: 1, 2, 4, 8, 16, then 30 s.
constexpr milliseconds kFirstPause(1000);
constexpr milliseconds kLongestPause(30000);

// One worker's place: the process in it, if one runs, and when to start the next.
struct TSlot {
    pid_t Pid = 0;  // 0: none runs
    TClock::time_point StartedAt{};
    TClock::time_point RestartAt{};
    // 0 after a long run; otherwise grown by NextPause.
    milliseconds Pause{0};
};

class TSupervisor {
public:
    // The signals are blocked before any fork, so a SIGCHLD from a worker that ends at once stays
    // pending until Wait takes it.
    explicit TSupervisor(const TWbWorkers& Workers) : FWorkers(Workers), FSlots(Workers.Count) {
        sigemptyset(&FSignals);
        for (const int signal : {SIGTERM, SIGINT, SIGCHLD}) sigaddset(&FSignals, signal);
        sigprocmask(SIG_BLOCK, &FSignals, &FParentMask);
    }
    ~TSupervisor() { sigprocmask(SIG_SETMASK, &FParentMask, nullptr); }
    TSupervisor(const TSupervisor&) = delete;
    TSupervisor& operator=(const TSupervisor&) = delete;

    int Run() {
        // After a failed start, or a stop signal during the start pauses, the workers started so
        // far are stopped; a stop gives 0 and a failure 1.
        if (!StartAll()) {
            StopAll();
            return FStopping ? 0 : 1;
        }
        FRunning = true;
        if (FWorkers.Started) FWorkers.Started();
        while (!FStopping) Wait(NextRestart());
        StopAll();
        return 0;
    }

private:
    // A process running Work; in the parent, its id, or -1 with errno set.
    pid_t Fork() {
        // Flushes stdio buffers so output buffered in the parent is not written a second time by
        // the child.
        std::fflush(nullptr);
        const pid_t worker = fork();
        if (worker != 0) return worker;
        // The child gets back the program's signal mask and default SIGCHLD handling, then exits
        // with Work's result instead of returning into the supervisor.
        sigprocmask(SIG_SETMASK, &FParentMask, nullptr);
        std::signal(SIGCHLD, SIG_DFL);
        std::exit(FWorkers.Work());
    }

    // 0 when a worker runs in the slot now, else why not (an errno value).
    int Start(TSlot& Slot) {
        const pid_t pid = Fork();
        if (pid < 0) return errno;
        Slot.Pid = pid;
        Slot.StartedAt = TClock::now();
        return 0;
    }

    bool StartAll() {
        for (size_t i = 0; i < FSlots.size(); ++i) {
            int error = Start(FSlots[i]);
            for (const milliseconds pause : kStartPauses) {
                if (error == 0 || FStopping) break;
                // Between tries Wait lets a stop signal or an ended worker come in; FRunning is
                // still false, so it restarts nothing. With three pauses a worker gets four tries.
                Wait(TClock::now() + pause);
                if (!FStopping) error = Start(FSlots[i]);
            }
            if (FStopping) return false;
            if (error != 0) {
                FWorkers.Log("cannot start worker " + std::to_string(i + 1) + " of " +
                             std::to_string(FSlots.size()) + ": " + std::strerror(error));
                return false;
            }
        }
        return true;
    }

    std::optional<TClock::time_point> NextRestart() const {
        std::optional<TClock::time_point> next;
        for (const TSlot& slot : FSlots)
            if (slot.Pid == 0 && (!next || slot.RestartAt < *next)) next = slot.RestartAt;
        return next;
    }

    // Waits for a signal, or until Until; takes what came.
    void Wait(std::optional<TClock::time_point> Until) {
        int signal = -1;
        if (!Until) {
            signal = sigwaitinfo(&FSignals, nullptr);
        } else {
            // A restart time already past gives a zero timeout, so the wait only takes a signal
            // that is already pending.
            const auto left = std::max<TClock::duration>(*Until - TClock::now(), {});
            const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(left);
            const timespec timeout{static_cast<time_t>(seconds.count()),
                                   static_cast<long>((left - seconds).count())};
            // On timeout signal is not a number this code acts on, so only RestartDue runs.
            signal = sigtimedwait(&FSignals, nullptr, &timeout);
        }
        if (signal == SIGTERM || signal == SIGINT) FStopping = true;
        if (signal == SIGCHLD) Reap();
        // Restarts happen only after StartAll has finished, and not while stopping.
        if (FRunning && !FStopping) RestartDue();
    }

    void Reap() {
        int status = 0;
        // Loops until no ended child is left, since several SIGCHLD can merge into one pending
        // signal; a child with no matching slot is reaped and skipped.
        for (pid_t ended; (ended = waitpid(-1, &status, WNOHANG)) > 0;) {
            const auto slot = std::find_if(FSlots.begin(), FSlots.end(),
                                           [ended](const TSlot& s) { return s.Pid == ended; });
            if (slot == FSlots.end()) continue;
            slot->Pid = 0;
            // A worker ending after 3 s with Pause 0 gets a 1 s pause; one ending after 12 s
            // restarts at once.
            const bool ranLong = TClock::now() - slot->StartedAt >= kLongEnough;
            slot->Pause = ranLong ? milliseconds(0) : NextPause(slot->Pause);
            slot->RestartAt = TClock::now() + slot->Pause;
            FWorkers.Log("a worker ended (" + Ending(status) + "); starting another" +
                         (slot->Pause.count() > 0 ? " in " + Seconds(slot->Pause) : ""));
        }
    }

    void RestartDue() {
        for (TSlot& slot : FSlots) {
            if (slot.Pid != 0 || slot.RestartAt > TClock::now()) continue;
            const int error = Start(slot);
            if (error == 0) continue;
            // A failed restart grows the pause just as a quick end does.
            slot.Pause = NextPause(slot.Pause);
            slot.RestartAt = TClock::now() + slot.Pause;
            FWorkers.Log(std::string("cannot start a worker: ") + std::strerror(error) +
                         "; trying again in " + Seconds(slot.Pause));
        }
    }

    void StopAll() {
        for (const TSlot& slot : FSlots)
            if (slot.Pid > 0) kill(slot.Pid, SIGTERM);
        for (TSlot& slot : FSlots) {
            if (slot.Pid <= 0) continue;
            while (waitpid(slot.Pid, nullptr, 0) < 0 && errno == EINTR) {
            }
            slot.Pid = 0;
        }
    }

    static milliseconds NextPause(milliseconds Pause) {
        return std::clamp(Pause * 2, kFirstPause, kLongestPause);
    }

    static std::string Seconds(milliseconds Pause) {
        // Whole seconds, rounded down: 1500 ms gives "1 s".
        return std::to_string(Pause.count() / 1000) + " s";
    }

    static std::string Ending(int Status) {
        // A worker ended by a signal reports the signal's number; otherwise its exit status.
        if (WIFSIGNALED(Status)) return "signal " + std::to_string(WTERMSIG(Status));
        return "exit status " + std::to_string(WEXITSTATUS(Status));
    }

    const TWbWorkers& FWorkers;
    std::vector<TSlot> FSlots;
    sigset_t FSignals;
    sigset_t FParentMask;
    bool FStopping = false;
    bool FRunning = false;  // every worker was started once: ended ones are started again
};

}  // namespace

int WbRunWorkers(const TWbWorkers& Workers) { return TSupervisor(Workers).Run(); }

}  // namespace wb
