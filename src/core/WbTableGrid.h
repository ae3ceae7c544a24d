#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace wb {

// The cells of a container's table, held as the children's rectangles of cells instead of one
// entry per cell, so that its memory follows the children and the output rather than columns
// times rows. It answers, row by row, which child shows in each cell (the last one placed over
// it) and which cells are origins, exactly as a grid filled cell by cell would.
class TWbTableGrid {
public:
    // A stretch of columns [Begin, End) of one row in which child Child shows. Origin: column
    // Begin is an origin cell of that child (the run is then one column wide).
    struct Run {
        int32_t Begin;
        int32_t End;
        int32_t Child;
        bool Origin;
    };

    // ColCount columns (the grid keeps one more, which a child may cover but nothing reads) and
    // RowCount rows, with room for ChildCount children; called once, before the first Place.
    void SetSize(int32_t ColCount, int32_t RowCount, size_t ChildCount);

    // Places the Child-th child (children placed in their order) over columns [ColStart, ColEnd)
    // and rows [RowStart, RowEnd), then, when HasOrigin, marks cell (min(ColStart, ColEnd),
    // min(RowStart, RowEnd)) as an origin of whichever child's area lies there at that moment.
    // Raises EListError with the index a cell-by-cell grid would have refused first.
    void Place(int32_t Child, int32_t ColStart, int32_t ColEnd, int32_t RowStart, int32_t RowEnd,
               bool HasOrigin);

    // The runs of row Row in column order, empty stretches left out. Rows are asked for in order
    // from 0, after the last Place; the result stays valid until the next call.
    const std::vector<Run>& RowRuns(int32_t Row);

private:
    struct Area {
        int32_t Child;
        int32_t ColStart;
        int32_t ColEnd;
        int32_t RowStart;
        int32_t RowEnd;
    };
    struct Mark {
        int32_t Row;
        int32_t Col;
        int32_t Child;
    };

    void CheckCell(int32_t Col, int32_t Row) const;
    void Seal();
    void OrderByStart();
    void OrderMarks();
    bool UpdateActive(int32_t Row);
    // Areas were added in the children's order, so the later child is the later area.
    static bool ActiveBefore(const Area& a, const Area& b) {
        return a.ColStart != b.ColStart ? a.ColStart < b.ColStart : a.Child < b.Child;
    }
    void Overlay();
    void OverlayOverlapping();
    void AddSegment(int32_t Begin, int32_t End, int32_t Child);
    void SplitAtOrigins(int32_t Row);

    int32_t FColCount = 0;
    int32_t FRowCount = 0;
    bool FSealed = false;
    std::vector<Area> FAreas;         // once sealed, ordered by RowStart, then ColStart
    std::vector<Mark> FMarks;
    std::vector<int32_t> FEndsAt;     // how many areas end at each row
    size_t FNextStart = 0;
    size_t FNextMark = 0;
    // Copies of the areas covering the current row, ordered by ColStart: the rows read them in
    // order instead of looking each one up.
    std::vector<Area> FActive;
    std::vector<Area> FMerged;        // scratch of UpdateActive
    std::vector<int32_t> FBounds;     // scratch of Overlay
    std::vector<size_t> FHeap;        // scratch of Overlay: places in FActive
    std::vector<Run> FSegments;       // the current active set laid over the columns
    std::vector<Run> FRuns;           // FSegments split at one row's origins
};

}  // namespace wb
