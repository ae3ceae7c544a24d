#include "check/FormFit.h"

#include <algorithm>
#include <cmath>

#include "wbforms/forms/WbListBox.h"
#include "wbforms/forms/WbTextArea.h"
#include "wbforms/forms/WbTextInputField.h"

namespace wbcheck {

namespace {

int32_t Pixels(double size) { return static_cast<int32_t>(std::ceil(size - 0.001)); }

std::string Change(const std::string& what, int32_t from, int32_t to) {
    return what + " " + std::to_string(from) + " -> " + std::to_string(to);
}

struct TEdges {
    int64_t Left, Top, Right, Bottom;
};

TEdges EdgesOf(const wb::TWbVisibleComponent& c) {
    return {c.Left(), c.Top(), int64_t(c.Left()) + c.Width(), int64_t(c.Top()) + c.Height()};
}

bool Overlap(const TEdges& a, const TEdges& b) {
    return a.Left < b.Right && b.Left < a.Right && a.Top < b.Bottom && b.Top < a.Bottom;
}

std::vector<wb::TWbVisibleComponent*> Siblings(const wb::TWbVisibleComponent& c) {
    std::vector<wb::TWbVisibleComponent*> siblings;
    if (c.Parent() == nullptr) return siblings;
    for (wb::TControl* control : c.Parent()->ControlList())
        if (auto* other = dynamic_cast<wb::TWbVisibleComponent*>(control); other && other != &c)
            siblings.push_back(other);
    return siblings;
}

// A table cell holds one component, so a box that grows over a neighbour would take its place.
// The neighbours it now covers move out of its way by as much as it grew, keeping the space the
// design left between them: right when they stood right of it, down when they stood below it,
// and so on for whatever they cover in turn. Those that overlapped it before stay where they
// are. Returns the moves made.
std::string MakeRoom(wb::TWbVisibleComponent& grown, const TEdges& before) {
    std::string moves;
    std::vector<std::pair<wb::TWbVisibleComponent*, TEdges>> pending{{&grown, before}};
    // Every move is right or down by at least a pixel, so the moves end; the bound only guards
    // against a layout that would make them many.
    for (size_t step = 0; !pending.empty() && step < 100000; ++step) {
        const auto [mover, was] = pending.back();
        pending.pop_back();
        const TEdges now = EdgesOf(*mover);
        for (wb::TWbVisibleComponent* other : Siblings(*mover)) {
            const TEdges at = EdgesOf(*other);
            if (!Overlap(now, at)) continue;
            int64_t dx = 0, dy = 0;
            if (at.Left >= was.Right) dx = now.Right - was.Right;
            else if (at.Top >= was.Bottom) dy = now.Bottom - was.Bottom;
            if (dx + dy <= 0 || int64_t(other->Left()) + dx > INT32_MAX ||
                int64_t(other->Top()) + dy > INT32_MAX)
                continue;
            other->SetBounds(static_cast<int32_t>(other->Left() + dx),
                             static_cast<int32_t>(other->Top() + dy), other->Width(),
                             other->Height());
            moves += (moves.empty() ? "" : ", ") + other->Name() + " moves " +
                     std::to_string(dx + dy) + " px " + (dx > 0 ? "right" : "down");
            pending.emplace_back(other, at);
        }
    }
    return moves;
}

std::string SetBox(wb::TWbVisibleComponent& c, int32_t width, int32_t height) {
    if (width == c.Width() && height == c.Height()) return {};
    std::string change = "box " + std::to_string(c.Width()) + " x " +
                         std::to_string(c.Height()) + " -> " + std::to_string(width) + " x " +
                         std::to_string(height);
    const TEdges before = EdgesOf(c);
    c.SetBounds(c.Left(), c.Top(), width, height);
    if (const std::string moves = MakeRoom(c, before); !moves.empty())
        change += " (" + moves + ")";
    return change;
}

std::string Join(const std::string& a, const std::string& b) {
    return a.empty() ? b : b.empty() ? a : a + ", " + b;
}

std::string FitTextField(wb::TWbTextInputField& field, const TMeasure& m) {
    if (m.FitFirst == 0)
        return SetBox(field, std::max(field.Width(), Pixels(m.NaturalW)),
                      std::max(field.Height(), Pixels(m.NaturalH)));
    if (m.FitFirst == field.Size()) return {};
    const std::string change = Change("Size", field.Size(), m.FitFirst);
    field.SetSize(static_cast<uint16_t>(m.FitFirst));
    return change;
}

std::string FitTextArea(wb::TWbTextArea& area, const TMeasure& m) {
    std::string change;
    if (m.FitFirst > 0 && m.FitFirst != area.Columns()) {
        change = Change("Columns", area.Columns(), m.FitFirst);
        area.SetColumns(m.FitFirst);
    }
    if (m.FitSecond > 0 && m.FitSecond != area.Rows()) {
        change = Join(change, Change("Rows", area.Rows(), m.FitSecond));
        area.SetRows(m.FitSecond);
    }
    if (m.FitFirst > 0 && m.FitSecond > 0) return change;
    return Join(change,
                SetBox(area, m.FitFirst > 0 ? area.Width() : std::max(area.Width(), Pixels(m.NaturalW)),
                       m.FitSecond > 0 ? area.Height() : std::max(area.Height(), Pixels(m.NaturalH))));
}

std::string FitListBox(wb::TWbListBox& list, const TMeasure& m) {
    std::string change;
    if (m.FitFirst > 0 && m.FitFirst != list.ListSize()) {
        change = Change("ListSize", list.ListSize(), m.FitFirst);
        list.SetlistSize(m.FitFirst);
    }
    // The width follows the longest option, which no property of the list changes.
    const int32_t width = std::max(list.Width(), Pixels(m.NaturalW));
    const int32_t height = m.FitFirst > 0 ? list.Height() : std::max(list.Height(), Pixels(m.NaturalH));
    return Join(change, SetBox(list, width, height));
}

bool NeedsMore(const TMeasure& m, double tolerance) {
    return m.NaturalW > m.Designed.W + tolerance || m.NaturalH > m.Designed.H + tolerance;
}

bool Contains(const wb::TWbVisibleComponent& outer, const wb::TControl* inner) {
    for (; inner != nullptr; inner = inner->Parent())
        if (inner == &outer) return true;
    return false;
}

// A sibling whose rectangle shares pixels with the component's: the table gives the pixels to
// one of them only, so they cannot both keep their rectangles.
const wb::TWbVisibleComponent* Overlapping(const wb::TWbVisibleComponent& c) {
    if (c.Parent() == nullptr) return nullptr;
    for (wb::TControl* control : c.Parent()->ControlList()) {
        const auto* other = dynamic_cast<const wb::TWbVisibleComponent*>(control);
        if (other == nullptr || other == &c) continue;
        if (c.Left() < other->Left() + other->Width() && other->Left() < c.Left() + c.Width() &&
            c.Top() < other->Top() + other->Height() && other->Top() < c.Top() + c.Height())
            return other;
    }
    return nullptr;
}

std::string FitRoot(const TMeasure& m) {
    wb::TWbVisibleComponent& root = *m.Component;
    if (!m.Cell) return {};
    return SetBox(root, std::max(root.Width(), Pixels(m.Cell->W)),
                  std::max(root.Height(), Pixels(m.Cell->H)));
}

std::string WhyNot(const TDeparture& d, double tolerance) {
    const wb::TWbVisibleComponent& c = *d.Measure->Component;
    if (NeedsMore(*d.Measure, tolerance)) return "its content still does not fit its box";
    if (const auto* other = Overlapping(c))
        return "it overlaps " + other->Name() + ", and a table cell holds only one of them";
    return "its cell moves though every component fits its box (the browser's table "
           "layout does not reproduce these rectangles)";
}

}  // namespace

std::string FitComponent(const TMeasure& Measure) {
    wb::TWbVisibleComponent& c = *Measure.Component;
    if (auto* field = dynamic_cast<wb::TWbTextInputField*>(&c)) return FitTextField(*field, Measure);
    if (auto* area = dynamic_cast<wb::TWbTextArea*>(&c)) return FitTextArea(*area, Measure);
    if (auto* list = dynamic_cast<wb::TWbListBox*>(&c)) return FitListBox(*list, Measure);
    return SetBox(c, std::max(c.Width(), Pixels(Measure.NaturalW)),
                  std::max(c.Height(), Pixels(Measure.NaturalH)));
}

bool IsCause(const TDeparture& Departure, const std::vector<TDeparture>& All, double Tolerance) {
    if (!NeedsMore(*Departure.Measure, Tolerance)) return false;
    // A container that overflows because a child does agrees once the child does.
    for (const TDeparture& other : All)
        if (other.Measure != Departure.Measure &&
            Contains(*Departure.Measure->Component, other.Measure->Component) &&
            NeedsMore(*other.Measure, Tolerance))
            return false;
    return true;
}

bool FitRound(wb::TWbCustomContainer& Root, const std::vector<TMeasure>& Measures,
              double Tolerance, TFitResult& Result) {
    const std::vector<TDeparture> departures = FindDepartures(Measures, Tolerance);
    if (departures.empty()) {
        Result.Agrees = true;
        return false;
    }
    bool changed = false;
    for (const TDeparture& d : departures) {
        if (!IsCause(d, departures, Tolerance) || d.Measure->Component == &Root) continue;
        const std::string change = FitComponent(*d.Measure);
        if (change.empty()) continue;
        Result.Report += d.Measure->Component->Name() + ": " + change + "\n";
        changed = true;
    }
    // The outermost table grows past the page only when its children need the room, and
    // only once nothing else is left to fit: a child's own fit may make the room unneeded.
    if (!changed && departures.front().Measure->Component == &Root) {
        const std::string change = FitRoot(*departures.front().Measure);
        if (!change.empty()) {
            Result.Report += Root.Name() + ": " + change + "\n";
            changed = true;
        }
    }
    if (!changed)
        for (const TDeparture& d : departures)
            Result.Report += d.Measure->Component->Name() + " cannot be made to agree: " +
                             WhyNot(d, Tolerance) + "\n";
    return changed;
}

std::string WhyCannotAgree(const TDeparture& Departure, double Tolerance) {
    return WhyNot(Departure, Tolerance);
}

std::string RoundsRunOut() {
    return "the components still depart after " + std::to_string(kFitRounds) +
           " rounds of fitting\n";
}

TFitResult FitAll(wb::TWbCustomContainer& Root,
                  const std::function<std::vector<TMeasure>()>& Measure, double Tolerance) {
    TFitResult result;
    for (int round = 0; round < kFitRounds; ++round)
        if (!FitRound(Root, Measure(), Tolerance, result)) return result;
    result.Report += RoundsRunOut();
    return result;
}

}  // namespace wbcheck
