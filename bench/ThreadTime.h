#pragma once

#include <time.h>

#include <functional>

namespace wbforms_bench {

// The CPU time of this thread in nanoseconds: on a shared machine, the wall clock also counts
// the time other programs hold the processor.
inline double ThreadNs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e9 + static_cast<double>(now.tv_nsec);
}

// Nanoseconds of CPU time per call of work, over enough calls to take about 20 ms.
inline double NsPerCall(const std::function<void()>& work) {
    int calls = 1;
    for (;;) {
        const double start = ThreadNs();
        for (int i = 0; i < calls; ++i) work();
        const double ns = ThreadNs() - start;
        if (ns > 2e7 || calls >= 1 << 20) return ns / calls;
        calls *= ns < 2e6 ? 10 : 2;
    }
}

}  // namespace wbforms_bench
