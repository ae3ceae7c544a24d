// What a long-running program pays per request for its form: reading examples/order.dfm anew
// (TFormFile::Load) against making it from the kept recipe (TWbFormCache::Load, which also
// looks at the file's time and size), alone and followed by rendering the page, as 'wbforms cgi'
// does for every FastCGI request. Run the pairs side by side and compare them as ratios:
//     build/bench/form_cache_bench --benchmark_repetitions=5 --benchmark_min_time=0.2
#include <benchmark/benchmark.h>

#include <string>

#include "wbforms/cgi/WbFormCache.h"
#include "wbforms/core/WbPage.h"
#include "wbforms/formfile/FormFile.h"
#include "wbforms/util/WbMiscTools.h"

namespace {

const std::string kOrder = WBFORMS_EXAMPLES "/order.dfm";

wb::TFormReadOptions IgnoringEvents() {
    wb::TFormReadOptions options;
    options.IgnoreEvents = true;
    return options;
}

// range(0): 0 reads the file every time, 1 makes the form from the cache; range(1): 1 renders
// the page too.
void BM_OrderForm(benchmark::State& state) {
    const bool cached = state.range(0) == 1;
    const bool render = state.range(1) == 1;
    wb::WbMiscToolsStart();
    wb::TWbFormCache cache(IgnoringEvents());
    for (auto _ : state) {
        const wb::TFormFile file =
            cached ? cache.Load(kOrder) : wb::TFormFile::Load(kOrder, IgnoringEvents());
        if (render) {
            std::string html = file.Find<wb::TWbPage>("OrderPage").put();
            benchmark::DoNotOptimize(html.data());
        }
        benchmark::DoNotOptimize(&file.Form());
    }
}
BENCHMARK(BM_OrderForm)
    ->ArgNames({"cached", "render"})
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({0, 1})
    ->Args({1, 1})
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
