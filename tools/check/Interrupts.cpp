/*
 * Installs handlers for SIGINT, SIGTERM and SIGHUP that record the signal and kill every watched
 * process group, so working code can poll ThrowIfInterrupted and unwind with EInterrupted.
 * WatchGroup and ForgetGroup fill and empty a fixed table of slots by compare-and-swap, so the
 * handler reads it without locks. The guard saves the earlier handlers in kSignals order and puts
 * them back when it ends.
 */
#include "check/Interrupts.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstring>

namespace wbcheck {

namespace {

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};
constexpr size_t kGroups = 16;

// Read by the signal handler: plain atomics of lock-free types only.
std::atomic<int> gSignal{0};
// A slot holding 0 is free; with all 16 taken, a newly watched group is not recorded.
std::atomic<pid_t> gGroups[kGroups];
// Indexed as kSignals is: filled by the guard's constructor, read back by its destructor.
struct sigaction gEarlier[3];

void OnSignal(int Signal) {
    gSignal.store(Signal);
    // A negative pid makes kill reach the whole process group, so helpers a browser started die
    // with it.
    for (auto& group : gGroups)
        if (const pid_t pid = group.load(); pid > 0) kill(-pid, SIGKILL);
}

const char* SignalName(int Signal) {
    switch (Signal) {
        case SIGINT: return "SIGINT";
        case SIGTERM: return "SIGTERM";
        case SIGHUP: return "SIGHUP";
        default: return "a signal";
    }
}

}  // namespace

EInterrupted::EInterrupted(int Signal)
    : wb::Exception(std::string("interrupted by ") + SignalName(Signal)), FSignal(Signal) {}

TInterruptGuard::TInterruptGuard() {
    gSignal.store(0);
    struct sigaction action {};
    action.sa_handler = OnSignal;  // no SA_RESTART: a wait ends at once
    sigemptyset(&action.sa_mask);
    for (size_t i = 0; i < std::size(kSignals); ++i) sigaction(kSignals[i], &action, &gEarlier[i]);
}

TInterruptGuard::~TInterruptGuard() {
    for (size_t i = 0; i < std::size(kSignals); ++i) sigaction(kSignals[i], &gEarlier[i], nullptr);
}

void TInterruptGuard::EndBy(const EInterrupted& Interruption) {
    // Default action plus an unblocked signal lets raise end the process by that signal; _exit
    // with 128 plus the signal runs only if raise returns.
    std::signal(Interruption.Signal(), SIG_DFL);
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, Interruption.Signal());
    sigprocmask(SIG_UNBLOCK, &signals, nullptr);
    raise(Interruption.Signal());
    _exit(128 + Interruption.Signal());
}

void WatchGroup(pid_t Group) {
    for (auto& slot : gGroups) {
        pid_t empty = 0;
        // Claims only the first slot that still holds 0; empty is set again for each slot.
        if (slot.compare_exchange_strong(empty, Group)) break;
    }
    // A signal that came before the group was watched found nothing to end.
    if (gSignal.load() != 0) kill(-Group, SIGKILL);
}

void ForgetGroup(pid_t Group) {
    for (auto& slot : gGroups) {
        pid_t watched = Group;
        if (slot.compare_exchange_strong(watched, 0)) break;
    }
}

// gSignal stays SIGTERM until a new guard stores 0.
void InterruptEngines() { OnSignal(SIGTERM); }

void ThrowIfInterrupted() {
    if (const int signal = gSignal.load(); signal != 0) throw EInterrupted(signal);
}

}  // namespace wbcheck
