#pragma once

#include <functional>
#include <string>

namespace wb {

// What the first process of a FastCGI server with several workers does.
struct TWbWorkers {
    int Count = 1;
    // What each worker process runs; its result is the worker's exit status.
    std::function<int()> Work;
    // Says something (one line, without its end) for the server's log: a worker that ended or could not be started.
    std::function<void(const std::string& Message)> Log;
    // Called once every worker runs.
    std::function<void()> Started;
};

// Starts Workers.Count processes running Work and keeps that many running until SIGTERM or
// SIGINT, which it passes on to each before it waits for them all; returns 0 then. A worker that
// cannot be started at first (fork fails, as under a process limit) is tried again a few times;
// when it still cannot be, the workers started so far are stopped and it returns 1. A worker
// that ends is started again, at once when it had run for a while, otherwise after a pause that
// doubles up to half a minute; one that cannot be started again is tried again the same way.
// Only the ids of processes it started ever reach kill or waitpid.
int WbRunWorkers(const TWbWorkers& Workers);

}  // namespace wb
