#pragma once

#include <sys/types.h>

#include "wbforms/host/Exception.h"

namespace wbcheck {

// Raised where work stops because the command was asked to end (SIGINT, SIGTERM or SIGHUP):
// on its way out, every object that made a temporary file removes it.
class EInterrupted : public wb::Exception {
public:
    explicit EInterrupted(int Signal);
    int Signal() const { return FSignal; }

private:
    int FSignal;
};

// While one lives, SIGINT, SIGTERM and SIGHUP end every process group that WatchGroup named
// at once (a browser and every helper it started) and make ThrowIfInterrupted raise. One at a
// time; the signals' earlier handling comes back when it ends.
class TInterruptGuard {
public:
    TInterruptGuard();
    ~TInterruptGuard();
    TInterruptGuard(const TInterruptGuard&) = delete;
    TInterruptGuard& operator=(const TInterruptGuard&) = delete;

    // Ends the process as the signal that interrupted it would have, so that whoever started
    // the command sees that signal (a shell prints nothing, `timeout` gives 124).
    [[noreturn]] static void EndBy(const EInterrupted& Interruption);
};

// The process group Group is ended when a signal comes (up to 16 at a time; a group beyond
// that is ended by its owner only).
void WatchGroup(pid_t Group);
void ForgetGroup(pid_t Group);

// Does what a SIGTERM would: ends every watched process group and makes ThrowIfInterrupted
// raise, for good. For a program that ends while engines are at work in another thread.
void InterruptEngines();

// Raises EInterrupted when a signal came.
void ThrowIfInterrupted();

}  // namespace wbcheck
