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
    // The positions to rank, in any order, repeats allowed.
    explicit TWbPositionRanks(std::vector<int32_t> Positions);

    // The least and the greatest position; only when there is one.
    int32_t Lowest() const { return FLowest; }
    int32_t Highest() const { return FHighest; }
    // Called once, before the first Rank.
    void Finish();

    // The number of distinct positions below Position, which must be one of them.
    int32_t Rank(int32_t Position) const;
    int32_t Count() const { return FCount; }
    // The differences between neighbouring distinct positions, in order.
    std::vector<int32_t> Gaps() const;

private:
    int32_t RankSparse(int32_t Position) const;
    static int32_t CountBits(uint64_t Bits);

    int32_t FLowest = INT32_MAX;
    int32_t FHighest = INT32_MIN;
    bool FDense = false;
    int32_t FCount = 0;
    int64_t FLow = 0;
    std::vector<int32_t> FPositions;  // sorted and distinct when not dense
    std::vector<uint64_t> FBits;      // bit p - FLow set for each position p
    std::vector<int32_t> FBefore;     // distinct positions below each word of FBits
};

// Inlined: a layout ranks four edges of every child.
inline int32_t TWbPositionRanks::Rank(int32_t Position) const {
    if (!FDense) return RankSparse(Position);
    const auto offset = static_cast<uint64_t>(Position - FLow);
    const uint64_t below = (uint64_t{1} << (offset % 64)) - 1;
    return FBefore[offset / 64] + CountBits(FBits[offset / 64] & below);
}

// The bits set in a word, in a few inlined instructions: without a processor-specific build,
// std::popcount becomes a library call.
inline int32_t TWbPositionRanks::CountBits(uint64_t Bits) {
    Bits -= (Bits >> 1) & 0x5555555555555555;
    Bits = (Bits & 0x3333333333333333) + ((Bits >> 2) & 0x3333333333333333);
    Bits = (Bits + (Bits >> 4)) & 0x0F0F0F0F0F0F0F0F;
    return static_cast<int32_t>((Bits * 0x0101010101010101) >> 56);
}

}  // namespace wb
