// How exactly each browser engine reproduces designed layouts, before and after fitting for all
// of them at once, and what a check costs. Random forms: texts, images and nested panels on the
// page, input forms holding every kind of form control. Needs the engines' Debian packages
// (chromium, firefox-esr, webkit2gtk-driver and xvfb).
//
//   check_fidelity [FORMS] [SEED] [ENGINES]      (6, 1 and all by default)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "check/Engine.h"
#include "check/Departures.h"
#include "check/FormFit.h"
#include "check/Interrupts.h"
#include "check/PageMeasure.h"
#include "wbforms/core/WbPage.h"
#include "wbforms/formfile/FormFile.h"
#include "wbforms/host/Exception.h"
#include "wbforms/package/WbPackage.h"

namespace {

using Clock = std::chrono::steady_clock;

class FormMaker {
public:
    explicit FormMaker(unsigned seed) : FRandom(seed) {}

    // A page of about Components components.
    std::string Page(int components) {
        // FLeft is the budget of components still to make; Head spends one per component, and the
        // loops below stop on it, so the total lands near Components rather than exactly on it.
        FLeft = components;
        std::string children;
        int y = 10;
        while (FLeft > 0) {
            // One top-level block in four is a container nested one or two deep; the rest are rows
            // of texts and images. Blocks stack downward from y = 10 with gaps of 5 to 15 px.
            const int height = Roll(0, 3) == 0 ? Container(children, 10, y, 580, Roll(1, 2))
                                               : Content(children, 10, y, 580, "    ");
            y += height + Roll(5, 15);
        }
        // y already holds the last gap, so the page ends 10 px below that.
        return "object F: TForm\n  object P: TWbPage\n    Width = 600\n    Height = " +
               std::to_string(y + 10) + "\n" + children + "  end\nend\n";
    }

private:
    // Both bounds are inclusive, so Roll(0, 3) == 0 has a chance of one in four. All randomness
    // comes from the seeded FRandom, so a seed always yields the same forms.
    int Roll(int low, int high) { return std::uniform_int_distribution<int>(low, high)(FRandom); }

    std::string Head(const std::string& indent, const std::string& cls, int x, int y, int w,
                     int h) {
        // Each component is numbered C1, C2 and so on through FCount. The returned text stops
        // after Height so that callers can append properties and the closing end.
        --FLeft;
        return indent + "object C" + std::to_string(++FCount) + ": " + cls + "\n" + indent +
               "  Left = " + std::to_string(x) + "\n" + indent + "  Top = " + std::to_string(y) +
               "\n" + indent + "  Width = " + std::to_string(w) + "\n" + indent +
               "  Height = " + std::to_string(h) + "\n";
    }

    std::string Words(int count) {
        static const char* const words[] = {"order", "name", "quantity", "Caf" "\xe9", "price",
                                            "send", "colour", "size", "gift", "total"};
        std::string text;
        // Words are drawn uniformly from the ten and joined with single spaces.
        for (int i = 0; i < count; ++i) text += (i ? " " : "") + std::string(words[Roll(0, 9)]);
        return text;
    }

    // A row of texts and images; returns its height.
    int Content(std::string& out, int x0, int y, int width, const std::string& indent) {
        // All items in a row share one height. Items are added while more than 80 px remain, so
        // the upper bound min(200, room) never falls below 40. No item passes x0 + width. For
        // example, with x0 = 10 and width 580, x = 500 allows widths of 40 to 90.
        int x = x0;
        const int height = Roll(20, 60);
        while (x < x0 + width - 80 && FLeft > 0) {
            const int w = Roll(40, std::min(200, x0 + width - x));
            if (Roll(0, 2) == 0) {
                out += Head(indent, "TWbImage", x, y, w, height) + indent +
                       "  ImagePath = 'images/pic.gif'\n" + indent + "  Stretch = True\n" +
                       indent + "end\n";
            } else {
                out += Head(indent, "TWbText", x, y, w, height) + indent + "  Text.Strings = ('" +
                       Words(Roll(1, 4)) + "')\n" + indent + "end\n";
            }
            x += w + Roll(5, 20);
        }
        return height;
    }

    // The seven kinds are equally likely, and 6 falls to the submit button. The text has no end,
    // which Container appends.
    std::string Control(const std::string& indent, int x, int y) {
        switch (Roll(0, 6)) {
        case 0: return Head(indent, "TWbTextInputField", x, y, Roll(60, 250), 25) + indent +
                       "  Size = " + std::to_string(Roll(4, 40)) + "\n";
        case 1: return Head(indent, "TWbTextArea", x, y, Roll(150, 400), Roll(40, 120)) +
                       indent + "  Columns = " + std::to_string(Roll(10, 60)) + "\n" + indent +
                       "  Rows = " + std::to_string(Roll(2, 8)) + "\n";
        case 2: return Head(indent, "TWbCheckBox", x, y, 25, 25);
        case 3: return Head(indent, "TWbRadioButton", x, y, 25, 25);
        case 4: return Head(indent, "TWbDropDownlist", x, y, Roll(60, 150), 25) + indent +
                       "  OptionValues.Strings = ('a=" + Words(1) + "' 'b=" + Words(2) + "')\n";
        case 5: return Head(indent, "TWbListBox", x, y, Roll(60, 200), Roll(30, 90)) + indent +
                       "  OptionValues.Strings = ('a=" + Words(1) + "' 'b=" + Words(1) +
                       "' 'c=" + Words(1) + "')\n" + indent + "  ListSize = " +
                       std::to_string(Roll(2, 6)) + "\n";
        default: return Head(indent, "TWbSubmitButton", x, y, Roll(50, 120), Roll(18, 30)) +
                        indent + "  value = '" + Words(1) + "'\n";
        }
    }

    // A panel of content rows, or an input form of controls; returns its height.
    int Container(std::string& out, int x, int y, int width, int depth) {
        // Indentation follows depth alone: depth 2 gives 6 spaces and depth 1 gives 8.
        const std::string indent(4 + 2 * (3 - depth), ' ');
        const bool form = Roll(0, 1) == 0;
        std::string children;
        int inner = 10;
        // Rows need FLeft > 1 so that one unit stays for the container's own Head, written after
        // its children.
        for (int row = Roll(1, 3); row > 0 && FLeft > 1; --row) {
            if (form) {
                int cx = 10;
                int rowHeight = 0;
                // A new control is started only while at least 150 px remain in the container's
                // width.
                while (cx < width - 150 && FLeft > 1) {
                    std::string control = Control(indent + "  ", cx, inner);
                    // Control chose the size at random, so it is read back from its own text. The
                    // offsets are the lengths of "Width = " and "Height = ", and the first match
                    // is the one Head wrote.
                    const auto w = std::stoi(control.substr(control.find("Width = ") + 8));
                    const auto h = std::stoi(control.substr(control.find("Height = ") + 9));
                    // A control past the right edge less 10 px is dropped, and the budget and name
                    // number it took are handed back. With width 580, cx 400 and w 250, 650 > 570
                    // drops it. Dropping it ends the row.
                    if (cx + w > width - 10) { ++FLeft; --FCount; break; }
                    children += control + indent + "  end\n";
                    cx += w + Roll(5, 20);
                    rowHeight = std::max(rowHeight, h);
                }
                // A row with no control still advances by its gap.
                inner += rowHeight + Roll(5, 15);
            } else if (depth > 1 && Roll(0, 2) == 0) {
                inner += Container(children, 10, inner, width - 20, depth - 1) + Roll(5, 15);
            } else {
                inner += Content(children, 10, inner, width - 20, indent + "  ") + Roll(5, 15);
            }
        }
        // The container's Head is written last because its height, inner, is known only once all
        // its rows are laid out.
        out += Head(indent, form ? "TWbInputForm" : "TWbPanel", x, y, width, inner) + children +
               indent + "end\n";
        return inner;
    }

    std::mt19937 FRandom;
    int FLeft = 0;
    int FCount = 0;
};

// Counts are summed over components, and Largest is a distance in pixels.
struct Fidelity {
    int Components = 0;
    int Exact = 0;
    // Exact to the fraction of a pixel the browser lays out in, not only on the painted pixels.
    int LaidOutExact = 0;
    double Largest = 0;
};

bool Inside(const wbcheck::TBox& inner, const wbcheck::TBox& outer) {
    constexpr double e = 1.0 / 128;  // half the browser's layout unit
    // The comparisons are strict but widened by e. An edge 0.005 px outside still counts as
    // inside, while one 0.01 px outside does not.
    return inner.X > outer.X - e && inner.Y > outer.Y - e && inner.Right() < outer.Right() + e &&
           inner.Bottom() < outer.Bottom() + e;
}

// As the check judges it, but in layout units; the measured container's content is its table.
bool LaidOutExact(const wbcheck::TMeasure& m, bool isRoot) {
    // Containment both ways means the cell matches the designed box within e on every edge. A
    // component with no cell is never exact. Content must also fit, except for the root.
    return m.Cell && Inside(*m.Cell, m.Designed) && Inside(m.Designed, *m.Cell) &&
           (isRoot || !m.Content || Inside(*m.Content, m.Designed));
}

Fidelity Score(const std::vector<wbcheck::TMeasure>& measures) {
    Fidelity f;
    // Only measures with a cell count as components.
    for (const auto& m : measures) f.Components += m.Cell ? 1 : 0;
    const auto departures = wbcheck::FindDepartures(measures, 0);
    // Each departure at tolerance 0 is taken as one component that is not exact.
    f.Exact = f.Components - static_cast<int>(departures.size());
    // The root is recognized by address as the first measure.
    for (const auto& m : measures) f.LaidOutExact += LaidOutExact(m, &m == &measures[0]) ? 1 : 0;
    // The largest deviation is the greatest of the five distances over all departures.
    for (const auto& d : departures)
        f.Largest = std::max({f.Largest, d.CellShift, d.PastLeft, d.PastTop, d.PastRight,
                              d.PastBottom});
    return f;
}

void Print(const std::string& engine, const char* when, const Fidelity& f) {
    // Using max with 1 keeps the percentages at 0 rather than dividing by zero when no component
    // was measured.
    const double all = std::max(1, f.Components);
    std::printf("  %-8s %-7s %3d of %3d components exact (%5.1f%%), %5.1f%% also as laid out, "
                "largest deviation %.1f px\n",
                engine.c_str(), when, f.Exact, f.Components, 100.0 * f.Exact / all,
                100.0 * f.LaidOutExact / all, f.Largest);
}

void Add(Fidelity& total, const Fidelity& f) {
    total.Components += f.Components;
    total.Exact += f.Exact;
    total.LaidOutExact += f.LaidOutExact;
    // Counts add up, while the largest deviation is the maximum over the runs.
    total.Largest = std::max(total.Largest, f.Largest);
}

double Seconds(Clock::time_point from) {
    return std::chrono::duration<double>(Clock::now() - from).count();
}

std::vector<std::unique_ptr<wbcheck::TEngine>> Open(const std::vector<std::string>& names) {
    std::vector<std::unique_ptr<wbcheck::TEngine>> engines;
    // Engines keep the order of names, and main pairs names[e] with the measures at the same
    // index.
    for (const std::string& name : names) engines.push_back(wbcheck::OpenEngine(name));
    return engines;
}

std::vector<wbcheck::TEngine*> Pointers(const std::vector<std::unique_ptr<wbcheck::TEngine>>& engines) {
    // These are views that own nothing: the unique_ptrs they came from must outlive them.
    std::vector<wbcheck::TEngine*> pointers;
    for (const auto& engine : engines) pointers.push_back(engine.get());
    return pointers;
}

// A check of a 50-component page as `wbforms check` makes it, engines started afresh, in the
// named engines against chromium alone: rounds in turn, the ratio of each pair.
void TimeCheck(FormMaker& maker, const std::vector<std::string>& names) {
    // The page continues maker's random sequence after the fidelity forms, so it depends on both
    // the seed and the number of forms.
    const wb::TFormFile file = wb::TFormFile::Parse(maker.Page(50), "timed.dfm", {});
    auto& page = *file.FindFirst<wb::TWbPage>();
    // Each timing covers starting, measuring in and closing the engines.
    const auto time = [&](const std::vector<std::string>& engines) {
        const auto start = Clock::now();
        auto opened = Open(engines);
        wbcheck::MeasureInEngines(page, Pointers(opened));
        wbcheck::CloseEngines(opened);  // side by side, as the command ends them
        return Seconds(start);
    };
    std::vector<double> ratios, alone, all;
    // The two runs alternate and each ratio comes from one adjacent pair, so a change in the
    // machine's load stretches both of its figures.
    for (int i = 0; i < 5; ++i) {
        alone.push_back(time({"chromium"}));
        all.push_back(time(names));
        ratios.push_back(all.back() / alone.back());
    }
    // Each list is sorted on its own, so index 2 is the median of five, and the ratios' front and
    // back are their smallest and largest.
    for (auto* figures : {&ratios, &alone, &all}) std::sort(figures->begin(), figures->end());
    std::printf("check of a 50-component page in %zu engines: %.2f s (median of 5), chromium "
                "alone %.2f s; %.2f x chromium alone (median of the pairs, from %.2f to %.2f)\n",
                names.size(), all[2], alone[2], ratios[2], ratios.front(), ratios.back());
}

std::vector<std::string> EngineList(const char* text) {
    if (text == nullptr || std::string(text) == "all") return wbcheck::EngineNames();
    std::vector<std::string> names;
    std::string list = text;
    // Splitting keeps empty items: "a,,b" gives "a", "" and "b", and the empty text gives one "".
    // For "a,b" the last find returns npos, which is clamped to 3. "b" is taken, start becomes 4,
    // and the loop ends.
    for (size_t start = 0; start <= list.size();) {
        const size_t comma = std::min(list.find(',', start), list.size());
        names.push_back(list.substr(start, comma - start));
        start = comma + 1;
    }
    return names;
}

}  // namespace

int main(int argc, char** argv) {
    // Line buffering makes each line show as it is printed, even through a pipe, during long runs.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    // atoi gives 0 for text that is not a number, which means no forms.
    const int forms = argc > 1 ? std::atoi(argv[1]) : 6;
    const unsigned seed = argc > 2 ? static_cast<unsigned>(std::atoi(argv[2])) : 1;
    const std::vector<std::string> names = EngineList(argc > 3 ? argv[3] : nullptr);
    // Ctrl-C ends the engines and removes their files, as the command does.
    const wbcheck::TInterruptGuard interrupts;
    try {
        const wb::TWbPackageRun package;
        // The engines are opened once and serve every form. TimeCheck opens its own.
        const auto engines = Open(names);
        const auto pointers = Pointers(engines);
        FormMaker maker(seed);
        std::vector<Fidelity> before(names.size()), after(names.size());
        for (int i = 0; i < forms; ++i) {
            const wb::TFormFile file =
                wb::TFormFile::Parse(maker.Page(20 + 10 * (i % 4)), "random.dfm", {});
            auto& page = *file.FindFirst<wb::TWbPage>();
            const auto measuredBefore = wbcheck::MeasureInEngines(page, pointers);
            // The text is taken before FitAll so that the form as generated can be saved beside
            // the fitted one.
            const std::string generated = file.Write();
            const auto fit = wbcheck::FitAll(
                page, [&] { return wbcheck::MeasureInEngines(page, pointers); }, 0, names);
            // When the variable names a directory, each form is written there as, say,
            // form1-generated.dfm and form1.dfm, and the fitting report is printed.
            if (std::getenv("CHECK_FIDELITY_FORMS") != nullptr) {
                const std::string name =
                    std::string(std::getenv("CHECK_FIDELITY_FORMS")) + "/form" + std::to_string(i + 1);
                std::ofstream(name + "-generated.dfm") << generated;
                std::ofstream(name + ".dfm") << file.Write();
                std::fputs(fit.Report.c_str(), stdout);
            }
            // The page is measured again after FitAll, so the after figures and the second Write
            // show what fitting left in it.
            const auto measuredAfter = wbcheck::MeasureInEngines(page, pointers);
            std::printf("form %d:\n", i + 1);
            for (size_t e = 0; e < names.size(); ++e) {
                const Fidelity b = Score(measuredBefore[e]), a = Score(measuredAfter[e]);
                Print(names[e], "before", b);
                Print(names[e], "after", a);
                Add(before[e], b);
                Add(after[e], a);
            }
        }
        std::printf("all %d forms:\n", forms);
        for (size_t e = 0; e < names.size(); ++e) {
            Print(names[e], "before", before[e]);
            Print(names[e], "after", after[e]);
        }
        TimeCheck(maker, names);
    } catch (const wbcheck::EInterrupted& e) {
        wbcheck::TInterruptGuard::EndBy(e);
    } catch (const wb::Exception& e) {
        // Any other library failure ends the run with its message and status 1.
        std::fprintf(stderr, "check_fidelity: %s\n", e.Message().c_str());
        return 1;
    }
    return 0;
}
