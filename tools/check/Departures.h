#pragma once

#include <string>
#include <vector>

#include "check/PageMeasure.h"

namespace wbcheck {

// How a component's rendering departs from its design, beyond a tolerance in pixels.
struct TDeparture {
    const TMeasure* Measure = nullptr;
    // The largest distance of an edge of the cell from the designed edge.
    double CellShift = 0;
    // How far the content reaches past the designed box on each side (0 where it stays in).
    double PastLeft = 0, PastTop = 0, PastRight = 0, PastBottom = 0;
    bool ContentTooLarge() const { return PastLeft + PastTop + PastRight + PastBottom > 0; }
};

// The components whose cell is off its designed rectangle or whose content leaves its box.
std::vector<TDeparture> FindDepartures(const std::vector<TMeasure>& Measures, double Tolerance);

// One line per departing component with its figures, then a line per container whose cells
// shift, naming the largest shift.
std::string DescribeDepartures(const std::vector<TDeparture>& Departures);

// Every component as a JSON array of {"name", "class", "designed", "cell", "content"}.
std::string MeasuresAsJson(const std::vector<TMeasure>& Measures, double Tolerance);

}  // namespace wbcheck
