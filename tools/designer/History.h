#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace wbforms_designer {

// An object of the form as one side of a step knows it: its text without the objects inside it
// (OwnText), the object that holds it (the form's name for what lies on the form) and its place
// among that object's objects in the form file.
struct TObjectState {
    std::string Name;
    std::string Own;
    std::string Parent;
    int32_t Position = 0;

    bool operator==(const TObjectState&) const = default;
};

// What a step did to one object: its state before and after; no state where it did not exist.
struct TObjectStep {
    std::optional<TObjectState> Before;
    std::optional<TObjectState> After;
};

// One step of undo: what a change did to the objects it touched, or, for a change of the whole
// form (recovering unsaved changes, reading the file again), the whole text before and after.
struct TStep {
    // The page that made it, and what it did, as the Undo button says it ("Move WbText1").
    std::string Page;
    std::string Label;
    // The form's version once the step was made (or made again): a step whose objects changed
    // after it cannot be taken back without undoing that change too.
    int64_t Version = 0;
    std::vector<TObjectStep> Objects;
    std::optional<std::string> TextBefore;
    std::optional<std::string> TextAfter;
};

// The steps of undo and redo of every page (tab or window) that shows the form: each page
// takes back its own steps, newest first, and makes again what it took back. Pages are named
// by the designer's page; a program that names none is the page "".
class THistory {
public:
    // Steps a page keeps; older ones are dropped.
    static constexpr size_t kDepth = 200;
    // Pages whose steps are kept; the one unheard of longest is forgotten.
    static constexpr size_t kPages = 32;

    // A new step of Step.Page, which forgets what that page could make again. With Amend it
    // joins the page's last step instead (an object touched by both keeps its state from before
    // the first); a joined step that changes nothing is dropped.
    void Add(TStep Step, bool Amend);

    // The step Page would take back or make again, or nullptr.
    const TStep* Undoable(const std::string& Page) const;
    const TStep* Redoable(const std::string& Page) const;
    // The step was taken back (made again) at Version: it moves to the other list.
    void Undone(const std::string& Page, int64_t Version);
    void Redone(const std::string& Page, int64_t Version);
    // The page's step that can no longer be taken back is dropped.
    void DropUndoable(const std::string& Page);

    void Clear() { FPages.clear(); }

private:
    struct TPageSteps {
        std::deque<TStep> Undo;
        std::deque<TStep> Redo;
        uint64_t LastUse = 0;
    };

    TPageSteps& Of(const std::string& Page);

    std::map<std::string, TPageSteps> FPages;
    uint64_t FUses = 0;
};

}  // namespace wbforms_designer
