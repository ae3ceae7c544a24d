#include "core/WbTableGrid.h"

#include <algorithm>

#include "wbforms/host/Exception.h"

namespace wb {

namespace {

// Orders items stably by a key in [0, KeyCount), in time proportional to both.
template <typename T, typename Key>
void CountingSort(std::vector<T>& items, size_t KeyCount, Key key) {
    std::vector<size_t> first(KeyCount + 1, 0);
    for (const T& item : items) ++first[static_cast<size_t>(key(item)) + 1];
    for (size_t k = 1; k <= KeyCount; ++k) first[k] += first[k - 1];
    std::vector<T> sorted(items.size());
    for (const T& item : items) sorted[first[static_cast<size_t>(key(item))]++] = item;
    items.swap(sorted);
}

// Sorts each run of items of one row, which lie together, by Before (a strict total order).
template <typename T, typename RowOf, typename Less>
void SortWithinRows(std::vector<T>& items, RowOf row, Less before) {
    for (auto first = items.begin(); first != items.end();) {
        const auto last = std::find_if(first + 1, items.end(),
                                       [&](const T& item) { return row(item) != row(*first); });
        if (!std::is_sorted(first, last, before)) std::sort(first, last, before);
        first = last;
    }
}

}  // namespace

void TWbTableGrid::SetSize(int32_t ColCount, int32_t RowCount, size_t ChildCount) {
    FColCount = std::max(ColCount, 0);
    FRowCount = std::max(RowCount, 0);
    FAreas.reserve(ChildCount);
    FMarks.reserve(ChildCount);
}

// A cell-by-cell grid looks the row up before the column, so a bad row is the index reported.
void TWbTableGrid::CheckCell(int32_t Col, int32_t Row) const {
    if (Row < 0 || Row >= FRowCount) throw EListError(Row);
    if (Col < 0 || Col > FColCount) throw EListError(Col);
}

void TWbTableGrid::Place(int32_t Child, int32_t ColStart, int32_t ColEnd, int32_t RowStart,
                         int32_t RowEnd, bool HasOrigin) {
    if (RowStart < RowEnd && ColStart < ColEnd) {
        // The cells are filled row by row, left to right: the first refused one is the top-left
        // corner, then the first column past the grid, then the first row below it.
        CheckCell(ColStart, RowStart);
        if (ColEnd > FColCount + 1) throw EListError(FColCount + 1);
        if (RowEnd > FRowCount) throw EListError(FRowCount);
        FAreas.push_back(Area{Child, ColStart, ColEnd, RowStart, RowEnd});
    }
    if (!HasOrigin) return;
    const int32_t col = std::min(ColStart, ColEnd);
    const int32_t row = std::min(RowStart, RowEnd);
    CheckCell(col, row);
    if (col < FColCount) FMarks.push_back(Mark{row, col, Child});
}

void TWbTableGrid::Seal() {
    FSealed = true;
    FEndsAt.assign(static_cast<size_t>(FRowCount) + 1, 0);
    for (const Area& area : FAreas) ++FEndsAt[static_cast<size_t>(area.RowEnd)];
    OrderByStart();
    OrderMarks();
}

// By row, then in the order of the active set: the rows' new areas merge into it in order. The
// areas themselves are moved, not indices to them, so that no pass reads them out of order, and
// only the pass by row scatters them: a row's few areas are sorted where they lie.
void TWbTableGrid::OrderByStart() {
    CountingSort(FAreas, static_cast<size_t>(FRowCount), [](const Area& a) { return a.RowStart; });
    SortWithinRows(FAreas, [](const Area& a) { return a.RowStart; }, ActiveBefore);
}

// By row, then column, the latest mark first where several fall on one cell: it decides.
void TWbTableGrid::OrderMarks() {
    CountingSort(FMarks, static_cast<size_t>(FRowCount), [](const Mark& m) { return m.Row; });
    SortWithinRows(FMarks, [](const Mark& m) { return m.Row; }, [](const Mark& a, const Mark& b) {
        return a.Col != b.Col ? a.Col < b.Col : a.Child > b.Child;
    });
}

bool TWbTableGrid::UpdateActive(int32_t Row) {
    bool changed = false;
    if (FEndsAt[static_cast<size_t>(Row)] > 0) {
        std::erase_if(FActive, [&](const Area& a) { return a.RowEnd <= Row; });
        changed = true;
    }
    const size_t begin = FNextStart;
    while (FNextStart < FAreas.size() && FAreas[FNextStart].RowStart == Row) ++FNextStart;
    if (begin == FNextStart) return changed;
    FMerged.clear();
    auto active = FActive.begin();
    for (size_t i = begin; i < FNextStart; ++i) {
        const Area& starting = FAreas[i];
        for (; active != FActive.end() && ActiveBefore(*active, starting); ++active)
            FMerged.push_back(*active);
        FMerged.push_back(starting);
    }
    FMerged.insert(FMerged.end(), active, FActive.end());
    FActive.swap(FMerged);
    return true;
}

void TWbTableGrid::AddSegment(int32_t Begin, int32_t End, int32_t Child) {
    End = std::min(End, FColCount);
    if (Begin >= End) return;
    if (!FSegments.empty() && FSegments.back().End == Begin && FSegments.back().Child == Child) {
        FSegments.back().End = End;
        return;
    }
    FSegments.push_back(Run{Begin, End, Child, false});
}

void TWbTableGrid::Overlay() {
    FSegments.clear();
    for (size_t i = 1; i < FActive.size(); ++i)
        if (FActive[i - 1].ColEnd > FActive[i].ColStart) return OverlayOverlapping();
    for (const Area& area : FActive) AddSegment(area.ColStart, area.ColEnd, area.Child);
}

// Sweeps the distinct column bounds keeping the covering areas in a heap by child; an area that
// ended is dropped only when it comes to the top.
void TWbTableGrid::OverlayOverlapping() {
    FBounds.clear();
    for (const Area& area : FActive) {
        FBounds.push_back(area.ColStart);
        FBounds.push_back(area.ColEnd);
    }
    std::sort(FBounds.begin(), FBounds.end());
    FBounds.erase(std::unique(FBounds.begin(), FBounds.end()), FBounds.end());
    const auto earlier = [&](size_t a, size_t b) { return FActive[a].Child < FActive[b].Child; };
    FHeap.clear();
    size_t next = 0;
    for (size_t i = 0; i + 1 < FBounds.size(); ++i) {
        const int32_t at = FBounds[i];
        for (; next < FActive.size() && FActive[next].ColStart <= at; ++next) {
            FHeap.push_back(next);
            std::push_heap(FHeap.begin(), FHeap.end(), earlier);
        }
        while (!FHeap.empty() && FActive[FHeap.front()].ColEnd <= at) {
            std::pop_heap(FHeap.begin(), FHeap.end(), earlier);
            FHeap.pop_back();
        }
        if (!FHeap.empty()) AddSegment(at, FBounds[i + 1], FActive[FHeap.front()].Child);
    }
}

// A mark makes an origin of the cell it lies on unless a child placed after the marking one
// covers that cell.
void TWbTableGrid::SplitAtOrigins(int32_t Row) {
    FRuns.clear();
    size_t mark = FNextMark;
    for (const Run& segment : FSegments) {
        int32_t from = segment.Begin;
        for (; mark < FMarks.size() && FMarks[mark].Row == Row && FMarks[mark].Col < segment.End;
             ++mark) {
            const Mark& m = FMarks[mark];
            if (m.Col < from || m.Child < segment.Child) continue;
            if (from < m.Col) FRuns.push_back(Run{from, m.Col, segment.Child, false});
            FRuns.push_back(Run{m.Col, m.Col + 1, segment.Child, true});
            from = m.Col + 1;
        }
        if (from < segment.End) FRuns.push_back(Run{from, segment.End, segment.Child, false});
    }
}

const std::vector<TWbTableGrid::Run>& TWbTableGrid::RowRuns(int32_t Row) {
    if (!FSealed) Seal();
    if (UpdateActive(Row)) Overlay();
    while (FNextMark < FMarks.size() && FMarks[FNextMark].Row < Row) ++FNextMark;
    if (FNextMark == FMarks.size() || FMarks[FNextMark].Row != Row) return FSegments;
    SplitAtOrigins(Row);
    return FRuns;
}

}  // namespace wb
