#pragma once

#include <functional>
#include <string>
#include <vector>

#include "check/Departures.h"

namespace wbcheck {

// The measures of one page in each engine, in the engines' order; each engine's measures in
// the order MeasurePage gives them, so the same index is the same component in every engine.
using TEngineMeasures = std::vector<std::vector<TMeasure>>;

// What fits a component in every engine at once: the largest size any engine needs, and the
// smallest Size, Columns and Rows, or ListSize that fits in every one (0 when one of them fits
// none).
TMeasure CombineEngines(const std::vector<const TMeasure*>& PerEngine);

// Makes one departing component agree with the browser: a text field, text area or list box
// takes the largest Size, Columns and Rows, or ListSize whose cell fits its box, and its box
// grows to the browser's size where none does; any other component's box becomes the size the
// browser gives it. The box changes through SetBounds, like any move; the neighbours it now
// covers move out of its way, and a container it or they no longer fit in grows, up to Root.
// Returns what changed ("Size 25 -> 22"), empty when nothing could.
std::string FitComponent(const TMeasure& Measure, wb::TWbCustomContainer& Root);

// Whether a departure is a cause (the component needs a larger cell than its box) rather than
// a consequence of another component's needs.
bool IsCause(const TDeparture& Departure, const std::vector<TDeparture>& All, double Tolerance);

struct TFitResult {
    bool Agrees = false;
    // One line per change made, then, when they do not agree, one line per component that
    // still departs and why.
    std::string Report;
};

// The siblings each visual component overlaps before any fit: a table cell holds one of two
// overlapping components only, so no fit makes both agree.
class TOverlaps {
public:
    explicit TOverlaps(wb::TWbCustomContainer& Root);
    // The names of those the component overlapped, "" when none.
    std::string Of(const wb::TWbVisibleComponent& Component) const;

private:
    std::vector<std::pair<const wb::TWbVisibleComponent*, std::string>> FOverlapping;
};

// One round of FitAll on one measurement of Root in each engine: fits every component that
// causes departures in any engine so that it fits in all. Returns whether it changed
// anything; adds a line per change to Result.Report; sets Result.Agrees when nothing departs in
// any engine, and when something does and nothing could change, adds why each departing
// component cannot agree (EngineNames name the engines in the lines when there are several).
bool FitRound(wb::TWbCustomContainer& Root, const TEngineMeasures& Measures, double Tolerance,
              const TOverlaps& Overlaps, const std::vector<std::string>& EngineNames,
              TFitResult& Result);

// Why a departing component cannot be made to agree, as FitAll says it.
std::string WhyCannotAgree(const TDeparture& Departure, double Tolerance, const TOverlaps& Overlaps);

// FitAll gives up after this many rounds, and says so in this line.
inline constexpr int kFitRounds = 12;
std::string RoundsRunOut();

// Measures (in every engine) and fits until nothing departs beyond Tolerance in any engine or a
// round changes nothing.
TFitResult FitAll(wb::TWbCustomContainer& Root, const std::function<TEngineMeasures()>& Measure,
                  double Tolerance, const std::vector<std::string>& EngineNames);

}  // namespace wbcheck
