// Rendering cost of a page as its number of children grows, in three layouts: a regular grid,
// random non-overlapping rectangles, and texts on a diagonal (one column and one row per child).
//
// Every figure is a ratio taken side by side, in interleaved rounds, so that the load of a shared
// machine falls on both sides alike; each is reported as the median over the rounds with the
// lowest and highest round beside it:
// - put_vs_limit: put's throughput as a fraction of appending the same output, in the same small
//   pieces (tags, attribute texts, numbers), into one reserved string: the practical limit of
//   mark-up built by concatenation;
// - peak_per_byte: the extra live heap memory at the peak of one put (its output included) per
//   output byte;
// - BM_CostPerByteGrowth: the cost per output byte of a page of N children against the page of
//   100 children of the same layout, and the cost per child likewise: a random page's output
//   per child shrinks as it grows (its rows and columns are shared by more children), so that
//   per byte it costs more even where the work per child stays the same; per_byte_vs_100_in_turn
//   takes eight pages of 100 rendered in turn instead, which the processor cannot learn by heart;
// - BM_LargePageGrowth: the cost per output byte of a page of 10,000 children against that of
//   a page of 1,000 of the same layout, both large enough that the processor learns neither by
//   heart: what is left is what the larger page's size itself costs (its children no longer
//   fit in the cache);
// - BM_SmallPageInTurn: the cost per byte of eight different small pages rendered in turn
//   against one of them rendered over and over.
//
//     build/bench/render_bench --benchmark_filter='Growth'
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <memory>
#include <new>
#include <random>
#include <string_view>
#include <vector>

#include "ThreadTime.h"
#include "wbforms/content/WbText.h"
#include "wbforms/core/WbPage.h"
#include "wbforms/host/Forms.h"

namespace {

std::atomic<size_t> gLive{0};
std::atomic<size_t> gPeak{0};

}  // namespace

// Counts live heap bytes so the benchmark can report the peak of one rendering.
void* operator new(size_t size) {
    void* block = std::malloc(size + sizeof(size_t));
    if (block == nullptr) throw std::bad_alloc();
    *static_cast<size_t*>(block) = size;
    const size_t live = gLive += size;
    for (size_t peak = gPeak; live > peak && !gPeak.compare_exchange_weak(peak, live);) {
    }
    return static_cast<size_t*>(block) + 1;
}

// The replaced operator new hands out blocks of malloc, which this gives back to free.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* p) noexcept {
    if (p == nullptr) return;
    // Through an integer, so that GCC, inlining this into a delete of an array, does not take
    // the size word for an element before the array.
    auto* block = reinterpret_cast<size_t*>(reinterpret_cast<uintptr_t>(p) - sizeof(size_t));
    gLive -= *block;
    std::free(block);
}

void operator delete(void* p, size_t) noexcept { operator delete(p); }

namespace {

using namespace wb;
using Clock = std::chrono::steady_clock;

// A leaf whose markup is a short fixed text, so the table writer's own cost dominates.
class Leaf : public TWbVisibleComponent {
public:
    using TWbVisibleComponent::TWbVisibleComponent;
    std::string put() override {
        ActivateBeforePutEvent();
        ActivateAfterPutEvent();
        return "<B>leaf</B>";
    }
};

struct Page {
    TForm form;
    TWbPage* page = new TWbPage(&form);

    void Add(int32_t left, int32_t top, int32_t width, int32_t height) {
        auto* leaf = new Leaf(&form);
        leaf->SetParent(page);
        leaf->SetBounds(left, top, width, height);
    }
};

// Children of 40 x 20 on a 50 x 30 lattice; every seed gives the same page.
void GridLayout(Page& p, int n, unsigned /*seed*/) {
    const int perRow = static_cast<int>(std::ceil(std::sqrt(n)));
    for (int i = 0; i < n; ++i) p.Add(10 + (i % perRow) * 50, 10 + (i / perRow) * 30, 40, 20);
    p.page->SetBounds(0, 0, 20 + perRow * 50, 20 + (n / perRow + 1) * 30);
}

// One child per cell of an 80 x 50 slot grid, at a random place and size within its slot, on
// the 5-pixel snap a designer uses; no two children overlap.
void RandomLayout(Page& p, int n, unsigned seed) {
    std::mt19937 random(seed);
    const int perRow = static_cast<int>(std::ceil(std::sqrt(n)));
    auto snap = [&](int limit) { return 5 * static_cast<int>(random() % (limit / 5)); };
    for (int i = 0; i < n; ++i) {
        const int width = 20 + snap(40);
        const int height = 10 + snap(25);
        const int left = 10 + (i % perRow) * 80 + snap(80 - width);
        const int top = 10 + (i / perRow) * 50 + snap(50 - height);
        p.Add(left, top, width, height);
    }
    p.page->SetBounds(0, 0, 20 + perRow * 80, 20 + (n / perRow + 1) * 50);
}

// Small texts, each one pixel right of and below the last: a table of n columns and n rows;
// every seed gives the same page.
void DiagonalLayout(Page& p, int n, unsigned /*seed*/) {
    for (int i = 0; i < n; ++i) {
        auto* text = new TWbText(&p.form);
        text->SetParent(p.page);
        text->SetBounds(10 + i, 10 + i, 60, 12);
        TStringList line;
        line.Add("text " + std::to_string(i));
        text->WriteText(line);
    }
    p.page->SetBounds(0, 0, 100 + n, 40 + n);
}

// The output cut where the writer's pieces meet: before every tag, and around every number.
std::vector<std::string_view> Pieces(std::string_view html) {
    std::vector<std::string_view> pieces;
    size_t start = 0;
    auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    for (size_t i = 1; i < html.size(); ++i) {
        if (html[i] == '<' || isDigit(html[i]) != isDigit(html[i - 1])) {
            pieces.push_back(html.substr(start, i - start));
            start = i;
        }
    }
    pieces.push_back(html.substr(start));
    return pieces;
}

using wbforms_bench::NsPerCall;
using wbforms_bench::ThreadNs;

struct Spread {
    std::vector<double> values;
    double Median() {
        std::sort(values.begin(), values.end());
        return values[values.size() / 2];
    }
    double Low() { return *std::min_element(values.begin(), values.end()); }
    double High() { return *std::max_element(values.begin(), values.end()); }
};

void Report(benchmark::State& state, const char* name, Spread spread) {
    state.counters[name] = spread.Median();
    state.counters[std::string(name) + "_low"] = spread.Low();
    state.counters[std::string(name) + "_high"] = spread.High();
}

// The same output appended piece by piece into one reserved string: the practical limit.
double AppendNs(const std::string& html, const std::vector<std::string_view>& pieces) {
    return NsPerCall([&] {
        std::string out;
        out.reserve(html.size());
        for (const std::string_view piece : pieces) out += piece;
        benchmark::DoNotOptimize(out.data());
    });
}

constexpr int kRounds = 5;
constexpr unsigned kSeed = 42;

template <void (*Layout)(Page&, int, unsigned)>
void BM_Render(benchmark::State& state) {
    Page p;
    Layout(p, static_cast<int>(state.range(0)), kSeed);
    const size_t before = gLive;
    gPeak = before;
    const std::string html = p.page->put();
    const double extra = static_cast<double>(gPeak - before);
    const std::vector<std::string_view> pieces = Pieces(html);
    Spread fraction;
    Spread nsPerByte;
    for (auto _ : state) {
        for (int round = 0; round < kRounds; ++round) {
            const double put = NsPerCall([&] { benchmark::DoNotOptimize(p.page->put()); });
            const double limit = AppendNs(html, pieces);
            fraction.values.push_back(limit / put);
            nsPerByte.values.push_back(put / static_cast<double>(html.size()));
        }
    }
    Report(state, "put_vs_limit", fraction);
    Report(state, "ns_per_byte", nsPerByte);
    state.counters["peak_per_byte"] = extra / static_cast<double>(html.size());
    state.counters["output_MB"] = static_cast<double>(html.size()) / 1e6;
    state.counters["peak_MB"] = extra / 1e6;
}

// Eight small pages of a layout, of the seeds from kSeed on (a grid's pages are all alike).
struct SmallPages {
    static constexpr unsigned kPages = 8;

    template <void (*Layout)(Page&, int, unsigned)>
    static SmallPages Of() {
        SmallPages small;
        for (unsigned i = 0; i < kPages; ++i) {
            small.pages.push_back(std::make_unique<Page>());
            Layout(*small.pages.back(), 100, kSeed + i);
            small.bytes += static_cast<double>(small.pages.back()->page->put().size());
        }
        small.firstBytes = static_cast<double>(small.First().put().size());
        return small;
    }

    TWbPage& First() const { return *pages.front()->page; }

    // The cost per byte of the first page rendered over and over.
    double RepeatedNsPerByte() const {
        return NsPerCall([&] { benchmark::DoNotOptimize(First().put()); }) / firstBytes;
    }

    // The cost per byte of all eight rendered in turn, each seen afresh.
    double InTurnNsPerByte() const {
        return NsPerCall([&] {
                   for (const auto& p : pages) benchmark::DoNotOptimize(p->page->put());
               }) / bytes;
    }

    std::vector<std::unique_ptr<Page>> pages;
    double bytes = 0;
    double firstBytes = 0;
};

// The cost per output byte of a page of N children over that of a page of 100, both rendered in
// the same rounds: against one page of 100 rendered over and over, and against eight such pages
// rendered in turn, as a server meets them; the same of appending their outputs, whose pieces
// get smaller and more per byte as a random page grows, so that appending alone costs more per
// byte there.
template <void (*Layout)(Page&, int, unsigned)>
void BM_CostPerByteGrowth(benchmark::State& state) {
    const SmallPages small = SmallPages::Of<Layout>();
    Page large;
    Layout(large, static_cast<int>(state.range(0)), kSeed);
    const std::string smallHtml = small.First().put();
    const std::string largeHtml = large.page->put();
    const auto smallPieces = Pieces(smallHtml);
    const auto largePieces = Pieces(largeHtml);
    const double smallBytes = static_cast<double>(smallHtml.size());
    const double largeBytes = static_cast<double>(largeHtml.size());
    const double childRatio = static_cast<double>(state.range(0)) / 100;
    Spread growth;
    Spread freshGrowth;
    Spread childGrowth;
    Spread appendGrowth;
    for (auto _ : state) {
        for (int round = 0; round < kRounds; ++round) {
            const double a = small.RepeatedNsPerByte();
            const double fresh = small.InTurnNsPerByte();
            const double b = NsPerCall([&] { benchmark::DoNotOptimize(large.page->put()); });
            growth.values.push_back((b / largeBytes) / a);
            freshGrowth.values.push_back((b / largeBytes) / fresh);
            childGrowth.values.push_back(b / (a * smallBytes) / childRatio);
            const double c = AppendNs(smallHtml, smallPieces);
            const double d = AppendNs(largeHtml, largePieces);
            appendGrowth.values.push_back((d / largeBytes) / (c / smallBytes));
        }
    }
    Report(state, "per_byte_vs_100", growth);
    Report(state, "per_byte_vs_100_in_turn", freshGrowth);
    Report(state, "per_child_vs_100", childGrowth);
    Report(state, "append_per_byte_vs_100", appendGrowth);
}

// The cost per output byte of a page of Arg children over that of a page of 1,000 of the same
// layout, rendered in the same rounds, and the same of appending their outputs.
template <void (*Layout)(Page&, int, unsigned)>
void BM_LargePageGrowth(benchmark::State& state) {
    Page small;
    Layout(small, 1000, kSeed);
    Page large;
    Layout(large, static_cast<int>(state.range(0)), kSeed);
    const std::string smallHtml = small.page->put();
    const std::string largeHtml = large.page->put();
    const auto smallPieces = Pieces(smallHtml);
    const auto largePieces = Pieces(largeHtml);
    const double smallBytes = static_cast<double>(smallHtml.size());
    const double largeBytes = static_cast<double>(largeHtml.size());
    Spread growth;
    Spread appendGrowth;
    for (auto _ : state) {
        for (int round = 0; round < kRounds; ++round) {
            const double a = NsPerCall([&] { benchmark::DoNotOptimize(small.page->put()); });
            const double b = NsPerCall([&] { benchmark::DoNotOptimize(large.page->put()); });
            growth.values.push_back((b / largeBytes) / (a / smallBytes));
            const double c = AppendNs(smallHtml, smallPieces);
            const double d = AppendNs(largeHtml, largePieces);
            appendGrowth.values.push_back((d / largeBytes) / (c / smallBytes));
        }
    }
    Report(state, "per_byte_vs_1000", growth);
    Report(state, "append_per_byte_vs_1000", appendGrowth);
}

// A small page rendered over and over against eight such pages of other seeds rendered in turn
// (together still well inside the cache): one page's branches, some 50,000, the processor learns
// by heart and then runs faster than any page it has not just seen, which makes small pages
// cheap per byte beside large ones. A grid's pages are all alike, so there it stays near 1.
template <void (*Layout)(Page&, int, unsigned)>
void BM_SmallPageInTurn(benchmark::State& state) {
    const SmallPages small = SmallPages::Of<Layout>();
    Spread inTurn;
    for (auto _ : state) {
        for (int round = 0; round < kRounds; ++round) {
            const double repeated = small.RepeatedNsPerByte();
            inTurn.values.push_back(small.InTurnNsPerByte() / repeated);
        }
    }
    Report(state, "in_turn_vs_repeated", inTurn);
}

// The 10,000-text diagonal page on its own: wall time and the peak of one put.
void BM_DiagonalOnce(benchmark::State& state) {
    Page p;
    DiagonalLayout(p, static_cast<int>(state.range(0)), kSeed);
    for (auto _ : state) {
        const size_t before = gLive;
        gPeak = before;
        const auto start = Clock::now();
        const double cpuStart = ThreadNs();
        const size_t bytes = p.page->put().size();
        state.counters["cpu_seconds"] = (ThreadNs() - cpuStart) / 1e9;
        state.counters["wall_seconds"] =
            std::chrono::duration<double>(Clock::now() - start).count();
        state.counters["peak_MB"] = static_cast<double>(gPeak - before) / 1e6;
        state.counters["output_MB"] = static_cast<double>(bytes) / 1e6;
    }
}

BENCHMARK_TEMPLATE(BM_Render, GridLayout)->Arg(100)->Arg(1000)->Arg(10000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_Render, RandomLayout)->Arg(100)->Arg(1000)->Arg(10000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_Render, DiagonalLayout)->Arg(100)->Arg(1000)->Arg(10000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_CostPerByteGrowth, GridLayout)->Arg(1000)->Arg(10000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_CostPerByteGrowth, RandomLayout)->Arg(1000)->Arg(10000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_LargePageGrowth, GridLayout)->Arg(10000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_LargePageGrowth, RandomLayout)->Arg(10000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_SmallPageInTurn, GridLayout)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_SmallPageInTurn, RandomLayout)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DiagonalOnce)->Arg(3000)->Arg(10000)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
