// Loading form files: a form of 20 components (a typical page) and of 1,000, and loading plus
// rendering the page of 20, as a CGI program does on every request. BM_LoadVsRead and
// BM_OrderVsRead set the cost of loading a form file beside the cost of reading its bytes with
// one read(), in interleaved rounds (median, lowest and highest round):
//     build/bench/formfile_bench --benchmark_filter=VsRead
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "ThreadTime.h"
#include "wbforms/core/WbPage.h"
#include "wbforms/core/WbPanel.h"
#include "wbforms/formfile/FormFile.h"
#include "wbforms/formfile/FormReader.h"
#include "wbforms/formfile/FormRecipe.h"
#include "wbforms/formfile/FormWriter.h"

namespace {

// The canonical text of a page with Count - 1 panels in a grid, ten to a row, each with a
// colour and a line of free text: every published property is in the file.
std::string FormText(int count) {
    wb::TForm form;
    form.SetName("Form1");
    auto* page = new wb::TWbPage(&form);
    page->SetName("WbPage1");
    page->SetParent(&form);
    page->SetPageTitle("Order");
    page->SetBounds(0, 0, 1100, 110 * ((count + 8) / 10));
    for (int i = 0; i < count - 1; ++i) {
        auto* panel = new wb::TWbPanel(&form);
        panel->SetName("WbPanel" + std::to_string(i + 1));
        panel->SetParent(page);
        panel->SetBounds(10 + 110 * (i % 10), 10 + 110 * (i / 10), 100, 100);
        panel->SetBackGroundColor(i % 2 == 0 ? wb::clYellow : wb::clNone);
        panel->GetHTMLBefore().Add("<!-- panel " + std::to_string(i + 1) + " -->");
    }
    return wb::WriteForm(form);
}

wb::TFormReadOptions IgnoringEvents() {
    wb::TFormReadOptions options;
    options.IgnoreEvents = true;
    return options;
}

void BM_LoadForm(benchmark::State& state) {
    const std::string text = FormText(static_cast<int>(state.range(0)));
    const wb::TFormReadOptions options = IgnoringEvents();
    for (auto _ : state) {
        auto form = wb::ReadForm(text, "bench.dfm", options);
        benchmark::DoNotOptimize(form.get());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
    state.counters["bytes"] = static_cast<double>(text.size());
}
BENCHMARK(BM_LoadForm)->Arg(20)->Arg(1000)->Unit(benchmark::kMicrosecond);

void BM_LoadAndRender(benchmark::State& state) {
    const std::string text = FormText(static_cast<int>(state.range(0)));
    const wb::TFormReadOptions options = IgnoringEvents();
    for (auto _ : state) {
        auto form = wb::ReadForm(text, "bench.dfm", options);
        std::string html = static_cast<wb::TWbPage*>(form->FindComponent("WbPage1"))->put();
        benchmark::DoNotOptimize(html.data());
    }
}
BENCHMARK(BM_LoadAndRender)->Arg(20)->Unit(benchmark::kMicrosecond);

// The bytes of a file read with fread in 64 KB pieces, as a reader that does not ask the size does.
std::string FreadBytes(const std::string& path) {
    std::string bytes;
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return bytes;
    char buffer[65536];
    for (size_t got; (got = std::fread(buffer, 1, sizeof buffer, file)) > 0;)
        bytes.append(buffer, got);
    std::fclose(file);
    return bytes;
}

// The least that getting a file's bytes as a string costs: open, its size, a string of that
// size, one read(), close.
std::string ReadOnce(const std::string& path) {
    std::string bytes;
    const int fd = open(path.c_str(), O_RDONLY);
    if (fd < 0) return bytes;
    struct stat status{};
    if (fstat(fd, &status) == 0) {
        bytes.resize(static_cast<size_t>(status.st_size));
        const ssize_t got = read(fd, bytes.data(), bytes.size());
        bytes.resize(got < 0 ? 0 : static_cast<size_t>(got));
    }
    close(fd);
    return bytes;
}

using wbforms_bench::NsPerCall;

struct Spread {
    std::vector<double> values;
    void Report(benchmark::State& state, const std::string& name) {
        std::sort(values.begin(), values.end());
        state.counters[name] = values[values.size() / 2];
        state.counters[name + "_low"] = values.front();
        state.counters[name + "_high"] = values.back();
    }
};

// Loading a form file (TFormFile::Load: reading, parsing, making the components, and destroying
// them again) against reading its bytes with one read(), and against reading them with fread
// in 64 KB pieces, in interleaved rounds: the median and the lowest and highest round. Beside
// them, make_vs_read: the same form made from a recipe and destroyed, the part of loading that
// no reader can take away.
void LoadVsRead(benchmark::State& state, const std::string& path) {
    const wb::TFormReadOptions options = IgnoringEvents();
    const size_t bytes = ReadOnce(path).size();
    if (bytes == 0 || bytes != wb::ReadFormFileText(path).size()) {
        state.SkipWithError(("cannot read " + path).c_str());
        return;
    }
    // What making and destroying the same components costs with no text to read at all: the
    // form made again from the recipe of one reading (no lexing, no lookups, no checks).
    wb::TFormRecipe recipe;
    (void)wb::TFormFile::Load(path, options, &recipe);
    Spread vsRead;
    Spread vsFread;
    Spread makeVsRead;
    Spread readUs;
    Spread loadUs;
    for (auto _ : state) {
        for (int round = 0; round < 7; ++round) {
            const double read = NsPerCall([&] { benchmark::DoNotOptimize(ReadOnce(path)); });
            const double fread = NsPerCall([&] { benchmark::DoNotOptimize(FreadBytes(path)); });
            const double load = NsPerCall([&] {
                const wb::TFormFile file = wb::TFormFile::Load(path, options);
                benchmark::DoNotOptimize(&file.Form());
            });
            const double make = NsPerCall([&] { benchmark::DoNotOptimize(recipe.Make().get()); });
            vsRead.values.push_back(load / read);
            vsFread.values.push_back(load / fread);
            makeVsRead.values.push_back(make / read);
            readUs.values.push_back(read / 1e3);
            loadUs.values.push_back(load / 1e3);
        }
    }
    vsRead.Report(state, "load_vs_read");
    vsFread.Report(state, "load_vs_fread");
    makeVsRead.Report(state, "make_vs_read");
    readUs.Report(state, "read_us");
    loadUs.Report(state, "load_us");
    state.counters["bytes"] = static_cast<double>(bytes);
}

// The generated form of Count components, written to a temporary file.
void BM_LoadVsRead(benchmark::State& state) {
    const std::string path = "/tmp/wbforms_bench_" + std::to_string(getpid()) + ".dfm";
    {
        const std::string text = FormText(static_cast<int>(state.range(0)));
        FILE* file = std::fopen(path.c_str(), "wb");
        std::fwrite(text.data(), 1, text.size(), file);
        std::fclose(file);
    }
    LoadVsRead(state, path);
    std::remove(path.c_str());
}
BENCHMARK(BM_LoadVsRead)->Arg(20)->Arg(1000)->Iterations(1)->Unit(benchmark::kMillisecond);

// examples/order.dfm: a real page of some 30 components of many classes.
void BM_OrderVsRead(benchmark::State& state) { LoadVsRead(state, WBFORMS_EXAMPLES "/order.dfm"); }
BENCHMARK(BM_OrderVsRead)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_WriteForm(benchmark::State& state) {
    const auto form =
        wb::ReadForm(FormText(static_cast<int>(state.range(0))), "bench.dfm", IgnoringEvents());
    for (auto _ : state) {
        std::string text = wb::WriteForm(*form);
        benchmark::DoNotOptimize(text.data());
    }
}
BENCHMARK(BM_WriteForm)->Arg(20)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
