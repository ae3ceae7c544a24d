#pragma once

#include <cstdint>
#include <vector>

namespace wb {

// The rank of positions among the distinct ones of a set: the column (or row) index of an edge
// in a container's table. Positions that lie close together, as on any designed page, are
// ranked through a bit per pixel and a running count per 64 pixels, so ranking takes no sort
// and no search; positions spread far apart fall back to a sorted list.
class TWbPositionRanks {
public:
    void Add(int32_t Position) { FPositions.push_back(Position); }
    // Called once, after the last Add and before the first Rank.
    void Finish();

    // The number of distinct positions added before Position; Position must have been added.
    int32_t Rank(int32_t Position) const;
    int32_t Count() const { return FCount; }
    // The differences between neighbouring distinct positions, in order.
    std::vector<int32_t> Gaps() const;

private:
    bool FDense = false;
    int32_t FCount = 0;
    int64_t FLow = 0;
    std::vector<int32_t> FPositions;  // sorted and distinct when not dense
    std::vector<uint64_t> FBits;      // bit p - FLow set for each position p
    std::vector<int32_t> FBefore;     // distinct positions below each word of FBits
};

}  // namespace wb
