#include "designer/History.h"

#include <algorithm>

namespace wbforms_designer {

namespace {

// The object of Earlier that Later's object continues from: the one that ended under the name
// Later's began with (a rename in between is followed).
TObjectStep* Continued(std::vector<TObjectStep>& earlier, const TObjectStep& later) {
    if (!later.Before) return nullptr;
    for (TObjectStep& object : earlier)
        if (object.After && object.After->Name == later.Before->Name) return &object;
    return nullptr;
}

// Later's objects on top of Earlier's: each object keeps the state it had before both.
void Join(TStep& earlier, TStep later) {
    if (earlier.TextBefore || later.TextBefore) {
        // A change of the whole form joined with anything is a change of the whole form: the
        // designer joins only steps of its own making, which never mix the two.
        earlier.TextAfter = std::move(later.TextAfter);
        earlier.Version = later.Version;
        return;
    }
    for (TObjectStep& object : later.Objects) {
        if (TObjectStep* from = Continued(earlier.Objects, object))
            from->After = std::move(object.After);
        else
            earlier.Objects.push_back(std::move(object));
    }
    std::erase_if(earlier.Objects,
                  [](const TObjectStep& object) { return object.Before == object.After; });
    earlier.Version = later.Version;
}

bool Empty(const TStep& step) {
    return step.TextBefore ? step.TextBefore == step.TextAfter : step.Objects.empty();
}

}  // namespace

THistory::TPageSteps& THistory::Of(const std::string& Page) {
    TPageSteps& steps = FPages[Page];
    steps.LastUse = ++FUses;
    if (FPages.size() > kPages) {
        const auto oldest = std::min_element(FPages.begin(), FPages.end(), [](const auto& a, const auto& b) {
            return a.second.LastUse < b.second.LastUse;
        });
        FPages.erase(oldest);
    }
    return steps;
}

void THistory::Add(TStep Step, bool Amend) {
    TPageSteps& steps = Of(Step.Page);
    steps.Redo.clear();
    if (Amend && !steps.Undo.empty()) {
        Join(steps.Undo.back(), std::move(Step));
        if (Empty(steps.Undo.back())) steps.Undo.pop_back();
        return;
    }
    if (Empty(Step)) return;
    steps.Undo.push_back(std::move(Step));
    if (steps.Undo.size() > kDepth) steps.Undo.pop_front();
}

const TStep* THistory::Undoable(const std::string& Page) const {
    const auto found = FPages.find(Page);
    return found == FPages.end() || found->second.Undo.empty() ? nullptr
                                                              : &found->second.Undo.back();
}

const TStep* THistory::Redoable(const std::string& Page) const {
    const auto found = FPages.find(Page);
    return found == FPages.end() || found->second.Redo.empty() ? nullptr
                                                              : &found->second.Redo.back();
}

void THistory::Undone(const std::string& Page, int64_t Version) {
    TPageSteps& steps = Of(Page);
    steps.Redo.push_back(std::move(steps.Undo.back()));
    steps.Undo.pop_back();
    steps.Redo.back().Version = Version;
}

void THistory::Redone(const std::string& Page, int64_t Version) {
    TPageSteps& steps = Of(Page);
    steps.Undo.push_back(std::move(steps.Redo.back()));
    steps.Redo.pop_back();
    steps.Undo.back().Version = Version;
}

void THistory::DropUndoable(const std::string& Page) {
    TPageSteps& steps = Of(Page);
    if (!steps.Undo.empty()) steps.Undo.pop_back();
}

}  // namespace wbforms_designer
