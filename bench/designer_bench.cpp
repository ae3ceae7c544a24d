// One change in the designer, as the user makes it with the mouse: the change on a copy of the
// form, the copy's text read back, and (through the API) the whole form as JSON for the browser.
// Then what the server does each time the page pane loads: the page with its measuring script
// beside the plain page, and the judging of the figures the pane hands back.
// Forms of 20 components (a typical page) and of 1,000.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "check/PageMeasure.h"
#include "designer/DesignApi.h"
#include "designer/Designer.h"
#include "designer/Palette.h"
#include "wbforms/core/WbPage.h"
#include "wbforms/core/WbPanel.h"
#include "wbforms/formfile/FormWriter.h"

namespace {

// A page with Count - 1 panels in a grid, ten to a row, saved as a form file.
std::string FormFile(int count) {
    wb::TForm form;
    form.SetName("Form1");
    form.SetBounds(0, 0, 1200, 110 * ((count + 8) / 10) + 40);
    auto* page = new wb::TWbPage(&form);
    page->SetName("WbPage1");
    page->SetParent(&form);
    page->SetBounds(0, 0, 1100, 110 * ((count + 8) / 10));
    for (int i = 0; i < count - 1; ++i) {
        auto* panel = new wb::TWbPanel(&form);
        panel->SetName("WbPanel" + std::to_string(i + 1));
        panel->SetParent(page);
        panel->SetBounds(10 + 110 * (i % 10), 10 + 110 * (i / 10), 100, 100);
        panel->SetBackGroundColor(i % 2 == 0 ? wb::clYellow : wb::clNone);
    }
    const std::string path = "/tmp/wbforms_designer_bench_" + std::to_string(getpid()) + "_" +
                             std::to_string(count) + ".dfm";
    std::ofstream(path, std::ios::binary) << wb::WriteForm(form);
    return path;
}

void BM_MoveInDesigner(benchmark::State& state) {
    const std::string path = FormFile(static_cast<int>(state.range(0)));
    wbforms_designer::TDesigner designer(path);
    int32_t left = 10;
    for (auto _ : state) {
        left = left == 10 ? 11 : 10;
        benchmark::DoNotOptimize(designer.SetBounds("WbPanel1", left, 10, 100, 100));
    }
    std::remove(path.c_str());
}
BENCHMARK(BM_MoveInDesigner)->Arg(20)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

// What the browser waits for: the request, the change and the form as JSON.
void BM_MoveThroughApi(benchmark::State& state) {
    const std::string path = FormFile(static_cast<int>(state.range(0)));
    wbforms_designer::TDesigner designer(path);
    wbforms_designer::TDesignApi api(designer, nullptr);
    int32_t left = 10;
    size_t bytes = 0;
    for (auto _ : state) {
        left = left == 10 ? 11 : 10;
        const auto response = api.Handle(
            "POST", "/api/bounds",
            R"({"name":"WbPanel1","left":)" + std::to_string(left) +
                R"(,"top":10,"width":100,"height":100})");
        bytes = response.Body.size();
        benchmark::DoNotOptimize(response.Body.data());
    }
    state.counters["json_bytes"] = static_cast<double>(bytes);
    std::remove(path.c_str());
}
BENCHMARK(BM_MoveThroughApi)->Arg(20)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

// A drop from the palette, as the browser waits for it (fitted for every engine from the figures
// the designer keeps, when there are any), and its undo, which keeps the form's size.
void BM_DropThroughApi(benchmark::State& state) {
    wbforms_designer::RegisterPackage();
    const std::string path = FormFile(static_cast<int>(state.range(0)));
    wbforms_designer::TDesigner designer(path);
    wbforms_designer::TDesignApi api(designer, nullptr);
    for (auto _ : state) {
        const auto dropped = api.Handle(
            "POST", "/api/create", R"({"class":"TWbText","parent":"WbPage1","left":5,"top":5})");
        benchmark::DoNotOptimize(dropped.Body.data());
        state.PauseTiming();
        api.Handle("POST", "/api/undo", "{}");
        state.ResumeTiming();
    }
    std::remove(path.c_str());
}
BENCHMARK(BM_DropThroughApi)->Arg(20)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

// The page pane's answer, before measuring came: the plain page.
void BM_PlainPage(benchmark::State& state) {
    const std::string path = FormFile(static_cast<int>(state.range(0)));
    wbforms_designer::TDesigner designer(path);
    wbforms_designer::TDesignApi api(designer, nullptr);
    for (auto _ : state) benchmark::DoNotOptimize(api.Handle("GET", "/api/html", "").Body.data());
    std::remove(path.c_str());
}
BENCHMARK(BM_PlainPage)->Arg(20)->Arg(1000)->Unit(benchmark::kMicrosecond);

void BM_LivePage(benchmark::State& state) {
    const std::string path = FormFile(static_cast<int>(state.range(0)));
    wbforms_designer::TDesigner designer(path);
    wbforms_designer::TDesignApi api(designer, nullptr);
    for (auto _ : state)
        benchmark::DoNotOptimize(api.Handle("GET", "/api/live.html", "").Body.data());
    std::remove(path.c_str());
}
BENCHMARK(BM_LivePage)->Arg(20)->Arg(1000)->Unit(benchmark::kMicrosecond);

// The figures of a page where every cell lies as designed, the page's table at 8,8.
std::string FiguresAsDesigned(wb::TWbPage& page) {
    const wbcheck::TMeasuringPage measuring = wbcheck::WriteMeasuringPage(page);
    std::vector<std::string> labels;
    for (size_t i = 0; i < measuring.Components.size(); ++i) {
        const int label = measuring.Labels[i];
        if (label < 0) continue;
        if (labels.size() <= size_t(label)) labels.resize(label + 1, "-|-|-|-");
        const wbcheck::TBox& d = measuring.Components[i].Designed;
        const std::string box = std::to_string(d.X + 8) + " " + std::to_string(d.Y + 8) + " " +
                                std::to_string(d.W) + " " + std::to_string(d.H);
        labels[label] = i == 0 ? "-|" + box + "|-|-"
                               : box + "|-|-|" + std::to_string(d.W) + " " +
                                     std::to_string(d.H) + " 0 0";
    }
    std::string figures;
    for (const std::string& label : labels) figures += label + ";";
    return figures;
}

void BM_JudgeMeasurement(benchmark::State& state) {
    const std::string path = FormFile(static_cast<int>(state.range(0)));
    wbforms_designer::TDesigner designer(path);
    wbforms_designer::TDesignApi api(designer, nullptr);
    const std::string request = R"({"version":)" + std::to_string(designer.Version()) +
                                R"(,"figures":")" + FiguresAsDesigned(*designer.FirstPage()) +
                                R"("})";
    size_t bytes = 0;
    for (auto _ : state) {
        const auto response = api.Handle("POST", "/api/measure", request);
        bytes = response.Body.size();
        benchmark::DoNotOptimize(response.Body.data());
    }
    state.counters["json_bytes"] = static_cast<double>(bytes);
    std::remove(path.c_str());
}
BENCHMARK(BM_JudgeMeasurement)->Arg(20)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
