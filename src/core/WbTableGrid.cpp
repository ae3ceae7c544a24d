#include "core/WbTableGrid.h"

#include <algorithm>

#include "wbforms/host/Exception.h"

namespace wb {

TWbTableGrid::TWbTableGrid(int32_t ColCount, int32_t RowCount)
    : FColCount(std::max(ColCount, 0)), FRowCount(std::max(RowCount, 0)) {}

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
    std::vector<int32_t> firstAt(static_cast<size_t>(FRowCount) + 1, 0);
    FEndsAt.assign(static_cast<size_t>(FRowCount) + 1, 0);
    for (const Area& area : FAreas) {
        ++firstAt[static_cast<size_t>(area.RowStart) + 1];
        ++FEndsAt[static_cast<size_t>(area.RowEnd)];
    }
    for (size_t r = 1; r < firstAt.size(); ++r) firstAt[r] += firstAt[r - 1];
    FByStart.resize(FAreas.size());
    for (size_t i = 0; i < FAreas.size(); ++i)
        FByStart[static_cast<size_t>(firstAt[static_cast<size_t>(FAreas[i].RowStart)]++)] =
            static_cast<int32_t>(i);
    // Where several marks fall on one cell, the latest decides.
    std::sort(FMarks.begin(), FMarks.end(), [](const Mark& a, const Mark& b) {
        if (a.Row != b.Row) return a.Row < b.Row;
        return a.Col != b.Col ? a.Col < b.Col : a.Child > b.Child;
    });
}

bool TWbTableGrid::UpdateActive(int32_t Row) {
    bool changed = false;
    if (FEndsAt[static_cast<size_t>(Row)] > 0) {
        std::erase_if(FActive, [&](int32_t a) { return FAreas[static_cast<size_t>(a)].RowEnd <= Row; });
        changed = true;
    }
    for (; FNextStart < FByStart.size() &&
           FAreas[static_cast<size_t>(FByStart[FNextStart])].RowStart == Row;
         ++FNextStart) {
        FActive.push_back(FByStart[FNextStart]);
        changed = true;
    }
    return changed;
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

// Areas were added in the children's order, so the later child is the greater area index.
void TWbTableGrid::Overlay() {
    FSegments.clear();
    std::sort(FActive.begin(), FActive.end(), [&](int32_t a, int32_t b) {
        const int32_t x = FAreas[static_cast<size_t>(a)].ColStart;
        const int32_t y = FAreas[static_cast<size_t>(b)].ColStart;
        return x != y ? x < y : a < b;
    });
    for (size_t i = 1; i < FActive.size(); ++i)
        if (FAreas[static_cast<size_t>(FActive[i - 1])].ColEnd >
            FAreas[static_cast<size_t>(FActive[i])].ColStart)
            return OverlayOverlapping();
    for (const int32_t a : FActive) {
        const Area& area = FAreas[static_cast<size_t>(a)];
        AddSegment(area.ColStart, area.ColEnd, area.Child);
    }
}

// Sweeps the distinct column bounds keeping the covering areas in a heap by area index; an
// area that ended is dropped only when it comes to the top.
void TWbTableGrid::OverlayOverlapping() {
    FBounds.clear();
    for (const int32_t a : FActive) {
        FBounds.push_back(FAreas[static_cast<size_t>(a)].ColStart);
        FBounds.push_back(FAreas[static_cast<size_t>(a)].ColEnd);
    }
    std::sort(FBounds.begin(), FBounds.end());
    FBounds.erase(std::unique(FBounds.begin(), FBounds.end()), FBounds.end());
    FHeap.clear();
    size_t next = 0;
    for (size_t i = 0; i + 1 < FBounds.size(); ++i) {
        const int32_t at = FBounds[i];
        for (; next < FActive.size() && FAreas[static_cast<size_t>(FActive[next])].ColStart <= at;
             ++next) {
            FHeap.push_back(FActive[next]);
            std::push_heap(FHeap.begin(), FHeap.end());
        }
        while (!FHeap.empty() && FAreas[static_cast<size_t>(FHeap.front())].ColEnd <= at) {
            std::pop_heap(FHeap.begin(), FHeap.end());
            FHeap.pop_back();
        }
        if (!FHeap.empty())
            AddSegment(at, FBounds[i + 1], FAreas[static_cast<size_t>(FHeap.front())].Child);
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
