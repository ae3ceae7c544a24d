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

// Measures and fits until nothing departs beyond Tolerance or a round changes nothing.
TFitResult FitAll(wb::TWbCustomContainer& Root,
                  const std::function<std::vector<TMeasure>()>& Measure, double Tolerance);

}  // namespace wbcheck
