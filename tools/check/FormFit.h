#pragma once

#include <functional>
#include <string>
#include <vector>

#include "check/Departures.h"

namespace wbcheck {

// Makes one departing component agree with the browser: a text field, text area or list box
// takes the largest Size, Columns and Rows, or ListSize whose cell fits its box, and its box
// grows to the browser's size where none does; any other component's box becomes the size the
// browser gives it. The box changes through SetBounds, like any move. Returns what changed
// ("Size 25 -> 22"), empty when nothing could.
std::string FitComponent(const TMeasure& Measure);

// Whether a departure is a cause (the component needs a larger cell than its box) rather than
// a consequence of another component's needs.
bool IsCause(const TDeparture& Departure, const std::vector<TDeparture>& All, double Tolerance);

struct TFitResult {
    bool Agrees = false;
    // One line per change made, then, when they do not agree, one line per component that
    // still departs and why.
    std::string Report;
};

// One round of FitAll on one measurement of Root: fits every departing component that causes
// departures. Returns whether it changed anything; adds a line per change to Result.Report;
// sets Result.Agrees when nothing departs, and when something does and nothing could change,
// adds why each departing component cannot agree.
bool FitRound(wb::TWbCustomContainer& Root, const std::vector<TMeasure>& Measures,
              double Tolerance, TFitResult& Result);

// Why a departing component cannot be made to agree, as FitAll says it.
std::string WhyCannotAgree(const TDeparture& Departure, double Tolerance);

// FitAll gives up after this many rounds, and says so in this line.
inline constexpr int kFitRounds = 8;
std::string RoundsRunOut();

// Measures and fits until nothing departs beyond Tolerance or a round changes nothing.
TFitResult FitAll(wb::TWbCustomContainer& Root,
                  const std::function<std::vector<TMeasure>()>& Measure, double Tolerance);

}  // namespace wbcheck
