#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "check/PageMeasure.h"
#include "designer/Designer.h"

namespace wbforms_designer {

// The live pane measured in the user's browser and judged by the code of `wbforms check`, at
// tolerance 0, so that the designer and the command never disagree.
//
// The pane shows LivePage: the first page as put writes it, with its cells labelled and the
// measuring script, which lay out as the plain page does, and a script that hands the figures
// the measuring script left (its FIGURES) and the form's version to the designer's page.
// The figures are judged, or fitted to, against the form as it is now: the caller makes sure
// that the version they came with is the form's.

// Raises wb::Exception when the form has no page or the page cannot be written.
std::string LivePage(const TDesigner& Designer);

struct TLiveDeparture {
    std::string Name;
    // As `wbforms check` says it: "Name: 225 x 21 in a 200 x 25 box, 25 px too wide; ...".
    std::string Text;
    // In page pixels, relative to the page's table.
    wbcheck::TBox Designed;
    std::optional<wbcheck::TBox> Cell;
    std::optional<wbcheck::TBox> Content;
    // It needs a larger cell than its box, rather than being moved by one that does.
    bool Cause = false;
};

struct TLiveJudgement {
    std::string Page;
    // Where the page's top left corner lies on the form.
    int32_t Left = 0;
    int32_t Top = 0;
    std::vector<TLiveDeparture> Departures;
    // What `wbforms check` says of the containers: "cells of Order shift by up to 12 px".
    std::vector<std::string> Notes;
};

// Raises wb::Exception when the figures cannot be read or the form has no page.
TLiveJudgement JudgeLivePage(const TDesigner& Designer, const std::string& Figures);

struct TLiveFit {
    TChange Change;
    // A line per change made, or why the components cannot be made to agree.
    std::string Report;
    // Nothing departs any more.
    bool Agrees = false;
    // Whether to measure again and go on fitting: the round changed something.
    bool Again = false;
};

// Fitting by FormFit's rules, each fit one change of undo that passes SetBounds.
class TLiveFitter {
public:
    explicit TLiveFitter(TDesigner& Designer) : FDesigner(Designer) {}

    // Fits the named components by the figures, as one change (with Join, as part of the
    // page's last step: a component just dropped is fitted as it lands); nothing changes (and
    // the report says why) when none of them can be fitted.
    TLiveFit Fit(const std::string& Figures, const std::vector<std::string>& Names,
                 bool Join = false);
    // One round of fitting every component that causes departures. A round that follows the
    // previous one (Again, and nothing changed the form since) joins its step of undo, so that
    // fitting all is taken back at once however many rounds it took.
    TLiveFit FitAll(const std::string& Figures, bool Again);

private:
    TDesigner& FDesigner;
    // The form's version after the last round of fitting all, and how many rounds it took.
    int64_t FVersion = 0;
    int FRounds = 0;
};

}  // namespace wbforms_designer
