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

std::string Join(const std::string& a, const std::string& b) {
    return a.empty() ? b : b.empty() ? a : a + ", " + b;
}

struct TEdges {
    int64_t Left, Top, Right, Bottom;
};

TEdges EdgesOf(const wb::TControl& c) {
    return {c.Left(), c.Top(), int64_t(c.Left()) + c.Width(), int64_t(c.Top()) + c.Height()};
}

bool Overlap(const TEdges& a, const TEdges& b) {
    return a.Left < b.Right && b.Left < a.Right && a.Top < b.Bottom && b.Top < a.Bottom;
}

std::vector<wb::TWbVisibleComponent*> Siblings(const wb::TControl& c) {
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
std::string MakeRoom(wb::TControl& grown, const TEdges& before) {
    std::string moves;
    std::vector<std::pair<wb::TControl*, TEdges>> pending{{&grown, before}};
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
            moves = Join(moves, other->Name() + " moves " + std::to_string(dx + dy) + " px " +
                                    (dx > 0 ? "right" : "down"));
            pending.emplace_back(other, at);
        }
    }
    return moves;
}

// Grows the box of a component and makes room for it.
std::string Resize(wb::TControl& c, int32_t width, int32_t height) {
    const TEdges before = EdgesOf(c);
    c.SetBounds(c.Left(), c.Top(), width, height);
    const std::string moves = MakeRoom(c, before);
    return moves.empty() ? "" : " (" + moves + ")";
}

// A container whose children, grown or moved out of a grown one's way, reach past its right or
// bottom edge grows to hold them, and so on up to Root: the browser would otherwise squeeze
// the columns of a table narrower than its cells need, and every cell in it would move.
std::string GrowContainers(wb::TControl& Changed, wb::TWbCustomContainer& Root) {
    std::string grown;
    for (wb::TControl* at = &Changed; at != &Root && at->Parent() != nullptr; at = at->Parent()) {
        wb::TWinControl& container = *at->Parent();
        int64_t right = container.Width(), bottom = container.Height();
        for (const wb::TControl* child : container.ControlList()) {
            right = std::max(right, int64_t(child->Left()) + child->Width());
            bottom = std::max(bottom, int64_t(child->Top()) + child->Height());
        }
        if (right == container.Width() && bottom == container.Height()) continue;
        if (right > INT32_MAX || bottom > INT32_MAX) break;
        const std::string box = std::to_string(container.Width()) + " x " + std::to_string(container.Height());
        std::string moves;
        if (&container == &Root)
            container.SetBounds(container.Left(), container.Top(), int32_t(right), int32_t(bottom));
        else
            moves = Resize(container, int32_t(right), int32_t(bottom));
        grown = Join(grown, container.Name() + " grows " + box + " -> " + std::to_string(right) +
                                " x " + std::to_string(bottom) + moves);
        if (&container == &Root) break;
    }
    return grown;
}

std::string SetBox(wb::TWbVisibleComponent& c, int32_t width, int32_t height,
                   wb::TWbCustomContainer& Root) {
    if (width == c.Width() && height == c.Height()) return {};
    std::string change = "box " + std::to_string(c.Width()) + " x " + std::to_string(c.Height()) +
                         " -> " + std::to_string(width) + " x " + std::to_string(height);
    change += Resize(c, width, height);
    const std::string grown = GrowContainers(c, Root);
    return grown.empty() ? change : change + "; " + grown;
}

std::string FitTextField(wb::TWbTextInputField& field, const TMeasure& m, wb::TWbCustomContainer& Root) {
    if (m.FitFirst == 0)
        return SetBox(field, std::max(field.Width(), Pixels(m.NaturalW)),
                      std::max(field.Height(), Pixels(m.NaturalH)), Root);
    if (m.FitFirst == field.Size()) return {};
    const std::string change = Change("Size", field.Size(), m.FitFirst);
    field.SetSize(static_cast<uint16_t>(m.FitFirst));
    return change;
}

std::string FitTextArea(wb::TWbTextArea& area, const TMeasure& m, wb::TWbCustomContainer& Root) {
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
                       m.FitSecond > 0 ? area.Height() : std::max(area.Height(), Pixels(m.NaturalH)),
                       Root));
}

std::string FitListBox(wb::TWbListBox& list, const TMeasure& m, wb::TWbCustomContainer& Root) {
    std::string change;
    if (m.FitFirst > 0 && m.FitFirst != list.ListSize()) {
        change = Change("ListSize", list.ListSize(), m.FitFirst);
        list.SetlistSize(m.FitFirst);
    }
    // The width follows the longest option, which no property of the list changes.
    const int32_t width = std::max(list.Width(), Pixels(m.NaturalW));
    const int32_t height = m.FitFirst > 0 ? list.Height() : std::max(list.Height(), Pixels(m.NaturalH));
    return Join(change, SetBox(list, width, height, Root));
}

bool NeedsMore(const TMeasure& m, double tolerance) {
    return m.NaturalW > m.Designed.W + tolerance || m.NaturalH > m.Designed.H + tolerance;
}

bool Contains(const wb::TWbVisibleComponent& outer, const wb::TControl* inner) {
    for (; inner != nullptr; inner = inner->Parent())
        if (inner == &outer) return true;
    return false;
}

// The outermost table grows past its box when its children need the room.
std::string FitRoot(wb::TWbCustomContainer& Root, const std::vector<const TMeasure*>& PerEngine) {
    int32_t width = Root.Width(), height = Root.Height();
    for (const TMeasure* m : PerEngine)
        if (m->Cell) {
            width = std::max(width, Pixels(m->Cell->W));
            height = std::max(height, Pixels(m->Cell->H));
        }
    if (width == Root.Width() && height == Root.Height()) return {};
    const std::string change = "box " + std::to_string(Root.Width()) + " x " +
                               std::to_string(Root.Height()) + " -> " + std::to_string(width) +
                               " x " + std::to_string(height);
    Root.SetBounds(Root.Left(), Root.Top(), width, height);
    return change;
}

std::string WhyNot(const TDeparture& d, double tolerance, const TOverlaps& overlaps) {
    const wb::TWbVisibleComponent& c = *d.Measure->Component;
    if (const std::string others = overlaps.Of(c); !others.empty())
        return "it overlaps " + others + " in the design, and a table cell holds only one of them";
    if (NeedsMore(*d.Measure, tolerance)) return "its content still does not fit its box";
    return "its cell moves though every component fits its box (the browser's table "
           "layout does not reproduce these rectangles)";
}

// Cells that move though every component fits its box: an engine shared a table's width out
// otherwise than its columns ask (WebKit drops the width of a column whose text is wider on one
// line than the column). Their containers write every one-column cell's width into the cell
// itself, which every engine keeps. Returns whether a container changed.
bool KeepColumnWidths(const std::vector<std::vector<TDeparture>>& Departures, double Tolerance,
                      const TOverlaps& Overlaps, TFitResult& Result) {
    bool changed = false;
    for (const auto& departures : Departures)
        for (const TDeparture& d : departures) {
            const wb::TWbVisibleComponent& c = *d.Measure->Component;
            auto* container = dynamic_cast<wb::TWbCustomContainer*>(c.Parent());
            if (container == nullptr || container->CellWidths() || NeedsMore(*d.Measure, Tolerance) ||
                !Overlaps.Of(c).empty())
                continue;
            container->SetCellWidths(true);
            Result.Report += container->Name() + ": CellWidths False -> True (every cell keeps "
                             "its column's width)\n";
            changed = true;
        }
    return changed;
}

// The same component's measure in every engine.
std::vector<const TMeasure*> Across(const TEngineMeasures& Measures, size_t Index) {
    std::vector<const TMeasure*> across;
    for (const auto& engine : Measures) across.push_back(&engine[Index]);
    return across;
}

}  // namespace

TMeasure CombineEngines(const std::vector<const TMeasure*>& PerEngine) {
    TMeasure combined = *PerEngine.front();
    const auto smallest = [](int a, int b) { return a == 0 || b == 0 ? 0 : std::min(a, b); };
    for (const TMeasure* m : PerEngine) {
        combined.NaturalW = std::max(combined.NaturalW, m->NaturalW);
        combined.NaturalH = std::max(combined.NaturalH, m->NaturalH);
        combined.FitFirst = smallest(combined.FitFirst, m->FitFirst);
        combined.FitSecond = smallest(combined.FitSecond, m->FitSecond);
    }
    return combined;
}

std::string FitComponent(const TMeasure& Measure, wb::TWbCustomContainer& Root) {
    wb::TWbVisibleComponent& c = *Measure.Component;
    if (auto* field = dynamic_cast<wb::TWbTextInputField*>(&c)) return FitTextField(*field, Measure, Root);
    if (auto* area = dynamic_cast<wb::TWbTextArea*>(&c)) return FitTextArea(*area, Measure, Root);
    if (auto* list = dynamic_cast<wb::TWbListBox*>(&c)) return FitListBox(*list, Measure, Root);
    return SetBox(c, std::max(c.Width(), Pixels(Measure.NaturalW)),
                  std::max(c.Height(), Pixels(Measure.NaturalH)), Root);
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

TOverlaps::TOverlaps(wb::TWbCustomContainer& Root) {
    std::vector<wb::TControl*> pending{&Root};
    while (!pending.empty()) {
        const auto* container = dynamic_cast<wb::TWinControl*>(pending.back());
        pending.pop_back();
        if (container == nullptr) continue;
        for (wb::TControl* child : container->ControlList()) {
            pending.push_back(child);
            const auto* visible = dynamic_cast<const wb::TWbVisibleComponent*>(child);
            if (visible == nullptr) continue;
            std::string names;
            for (const wb::TWbVisibleComponent* other : Siblings(*visible))
                if (Overlap(EdgesOf(*visible), EdgesOf(*other))) names = Join(names, other->Name());
            if (!names.empty()) FOverlapping.emplace_back(visible, names);
        }
    }
}

std::string TOverlaps::Of(const wb::TWbVisibleComponent& Component) const {
    for (const auto& [component, names] : FOverlapping)
        if (component == &Component) return names;
    return {};
}

bool FitRound(wb::TWbCustomContainer& Root, const TEngineMeasures& Measures, double Tolerance,
              const TOverlaps& Overlaps, const std::vector<std::string>& EngineNames,
              TFitResult& Result) {
    std::vector<std::vector<TDeparture>> departures;
    bool departing = false;
    for (const auto& measures : Measures) {
        departures.push_back(FindDepartures(measures, Tolerance));
        departing |= !departures.back().empty();
    }
    if (!departing) {
        Result.Agrees = true;
        return false;
    }
    // A component that causes departures in any engine is fitted once, for all of them.
    std::vector<bool> causes(Measures.front().size(), false);
    bool rootDeparts = false;
    for (size_t e = 0; e < Measures.size(); ++e)
        for (const TDeparture& d : departures[e]) {
            const size_t index = static_cast<size_t>(d.Measure - Measures[e].data());
            if (d.Measure->Component == &Root) rootDeparts = true;
            else if (IsCause(d, departures[e], Tolerance)) causes[index] = true;
        }
    bool changed = false;
    for (size_t i = 0; i < causes.size(); ++i) {
        if (!causes[i]) continue;
        const std::string change = FitComponent(CombineEngines(Across(Measures, i)), Root);
        if (change.empty()) continue;
        Result.Report += Measures.front()[i].Component->Name() + ": " + change + "\n";
        changed = true;
    }
    // The outermost table grows past the page only when its children need the room, and
    // only once nothing else is left to fit: a child's own fit may make the room unneeded.
    if (!changed && rootDeparts) {
        if (const std::string change = FitRoot(Root, Across(Measures, 0)); !change.empty()) {
            Result.Report += Root.Name() + ": " + change + "\n";
            changed = true;
        }
    }
    if (!changed) changed = KeepColumnWidths(departures, Tolerance, Overlaps, Result);
    if (changed) return true;
    for (size_t e = 0; e < Measures.size(); ++e) {
        const std::string engine = Measures.size() > 1 ? EngineNames[e] + ": " : "";
        for (const TDeparture& d : departures[e])
            Result.Report += engine + d.Measure->Component->Name() + " cannot be made to agree: " +
                             WhyNot(d, Tolerance, Overlaps) + "\n";
    }
    return false;
}

std::string WhyCannotAgree(const TDeparture& Departure, double Tolerance, const TOverlaps& Overlaps) {
    return WhyNot(Departure, Tolerance, Overlaps);
}

std::string RoundsRunOut() {
    return "the components still depart after " + std::to_string(kFitRounds) +
           " rounds of fitting\n";
}

TFitResult FitAll(wb::TWbCustomContainer& Root, const std::function<TEngineMeasures()>& Measure,
                  double Tolerance, const std::vector<std::string>& EngineNames) {
    TFitResult result;
    const TOverlaps overlaps(Root);
    for (int round = 0; round < kFitRounds; ++round)
        if (!FitRound(Root, Measure(), Tolerance, overlaps, EngineNames, result)) return result;
    result.Report += RoundsRunOut();
    return result;
}

}  // namespace wbcheck
