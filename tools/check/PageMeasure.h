#pragma once

#include <optional>
#include <string>
#include <vector>

#include "check/Engine.h"
#include "wbforms/core/WbContainer.h"

namespace wbcheck {

// A rectangle in page pixels, relative to the top left corner of the measured component's table.
struct TBox {
    double X = 0;
    double Y = 0;
    double W = 0;
    double H = 0;
    double Right() const { return X + W; }
    double Bottom() const { return Y + H; }
};

// What the browser made of one component.
struct TMeasure {
    wb::TWbVisibleComponent* Component = nullptr;
    // The designed rectangle: Left and Top summed up the container chain.
    TBox Designed;
    // The component's cell (for the measured container itself, its table); none when the
    // writer gave the component no cell, as it does a component without width or height.
    std::optional<TBox> Cell = std::nullopt;
    // The smallest rectangle holding everything in the cell; none when the cell is empty.
    std::optional<TBox> Content = std::nullopt;
    // The size of the cell the content needs when it is given the designed width: never
    // narrower than the designed width, wider when the content cannot be that narrow.
    double NaturalW = 0;
    double NaturalH = 0;
    // For a text field, text area or list box: the largest Size, Columns or ListSize (First)
    // and Rows (Second) whose cell fits the designed box, 0 when none does.
    int FitFirst = 0;
    int FitSecond = 0;
};

// The measured container and each visual component inside it, the container first, then its
// children in their containers' order, depth first, as Engine lays the page out.
std::vector<TMeasure> MeasurePage(wb::TWbCustomContainer& Root, TEngine& Engine);

// The same in every engine, all at once (each in a thread of its own), in the engines' order.
// Raises the failure of the first engine that failed.
std::vector<std::vector<TMeasure>> MeasureInEngines(wb::TWbCustomContainer& Root,
                                                    const std::vector<TEngine*>& Engines);

// The largest figure of a page, in pixels, and the largest Size, Columns, Rows or ListSize the
// measuring script tries: figures beyond them did not come from it.
inline constexpr double kLargestFigure = 1e7;
inline constexpr int kLargestFit = 2000;

// The pieces of MeasurePage, for tests: the page with its cells labelled and the measuring
// script in it, and the reading of the document the browser gives back.
struct TMeasuringPage {
    std::string Html;
    // The id of the element the script leaves its figures in: drawn anew for every page.
    std::string FiguresId;
    std::vector<TMeasure> Components;
    // The label of each component in Components, -1 for one without a cell.
    std::vector<int> Labels;
};
TMeasuringPage WriteMeasuringPage(wb::TWbCustomContainer& Root);
// Reads the figures the script left (the text of the element Page.FiguresId) into
// Page.Components; raises wb::Exception when a figure is no number of pixels a page can have
// (not finite, a negative size, a fit that is no whole number from 0 to kLargestFit).
void ReadFigures(const std::string& Figures, TMeasuringPage& Page);

}  // namespace wbcheck
