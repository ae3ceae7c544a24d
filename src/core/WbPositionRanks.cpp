/*
 * Builds the rank structure for a set of positions. The constructor records the lowest and highest
 * position. Finish keeps either a sorted distinct list or a bitmap with a running count per 64-bit
 * word. Rank or RankSparse reads whichever form Finish chose, and Gaps walks the same form.
 */
#include "core/WbPositionRanks.h"

#include <algorithm>
#include <bit>

namespace wb {

namespace {

// A bitmap costs a bit and a fraction of a counter per pixel of the range; beyond this many
// pixels per position a sorted list is smaller.
constexpr int64_t kDensePixelsPerPosition = 16;
// A range of at most 65536 pixels is always dense, however few positions it holds.
constexpr int64_t kDenseMinimumRange = 1 << 16;

}  // namespace

TWbPositionRanks::TWbPositionRanks(std::vector<int32_t> Positions)
    : FPositions(std::move(Positions)) {
    for (const int32_t p : FPositions) {
        FLowest = std::min(FLowest, p);
        FHighest = std::max(FHighest, p);
    }
}

void TWbPositionRanks::Finish() {
    // With no positions Finish leaves FDense false and FCount zero, so Gaps returns an empty list.
    if (FPositions.empty()) return;
    // Widened to 64 bits because the highest minus the lowest of two int32 values can overflow.
    // For example, positions 0 and 1000 give a range of 1001, which is dense, with (1001 + 63) /
    // 64 = 16 words.
    const int64_t range = int64_t{FHighest} - FLowest + 1;
    // Ten positions spread over 200000 pixels exceed both 65536 and 10 × 16 = 160, so they use the
    // sorted list.
    FDense = range <= kDenseMinimumRange ||
             range <= kDensePixelsPerPosition * static_cast<int64_t>(FPositions.size());
    if (!FDense) {
        std::sort(FPositions.begin(), FPositions.end());
        FPositions.erase(std::unique(FPositions.begin(), FPositions.end()), FPositions.end());
        FCount = static_cast<int32_t>(FPositions.size());
        return;
    }
    FLow = FLowest;
    FBits.assign(static_cast<size_t>((range + 63) / 64), 0);
    for (const int32_t p : FPositions) {
        const auto offset = static_cast<uint64_t>(p - FLow);
        FBits[offset / 64] |= uint64_t{1} << (offset % 64);
    }
    // Swapping with an empty vector releases the list's memory; the dense form reads only FBits
    // and FBefore.
    std::vector<int32_t>().swap(FPositions);
    FBefore.resize(FBits.size());
    for (size_t w = 0; w < FBits.size(); ++w) {
        // FBefore[w] counts the positions in all earlier words, so Rank only adds the bits below
        // its offset within one word.
        FBefore[w] = FCount;
        FCount += CountBits(FBits[w]);
    }
}

int32_t TWbPositionRanks::RankSparse(int32_t Position) const {
    return static_cast<int32_t>(
        std::lower_bound(FPositions.begin(), FPositions.end(), Position) - FPositions.begin());
}

std::vector<int32_t> TWbPositionRanks::Gaps() const {
    std::vector<int32_t> gaps;
    gaps.reserve(static_cast<size_t>(std::max(FCount - 1, 0)));
    if (!FDense) {
        for (size_t i = 1; i < FPositions.size(); ++i)
            gaps.push_back(FPositions[i] - FPositions[i - 1]);
        return gaps;
    }
    // Gaps works on offsets from FLow, which leave the differences between positions unchanged.
    int64_t last = -1;
    for (size_t w = 0; w < FBits.size(); ++w) {
        for (uint64_t bits = FBits[w]; bits != 0; bits &= bits - 1) {
            const int64_t at = static_cast<int64_t>(w * 64) + std::countr_zero(bits);
            if (last >= 0) gaps.push_back(static_cast<int32_t>(at - last));
            last = at;
        }
    }
    return gaps;
}

}  // namespace wb
