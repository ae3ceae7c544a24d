#include "core/WbPositionRanks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <vector>

namespace wb {
namespace {

std::vector<int32_t> SortedDistinct(std::vector<int32_t> positions) {
    std::sort(positions.begin(), positions.end());
    positions.erase(std::unique(positions.begin(), positions.end()), positions.end());
    return positions;
}

// Ranks and gaps against the sorted distinct positions: close sets go through the bitmap,
// far-spread ones through the sorted list, and both must give the same answers.
TEST(TWbPositionRanks, RanksAndGapsMatchTheSortedDistinctPositions) {
    const std::vector<std::vector<int32_t>> cases = {
        {},
        {7},
        {5, 5, 5},
        {30, 10, 20, 10, 0, 30},
        {-40, 12, -3, 0, -40},
        {0, 63, 64, 127, 128, 129, 191, 192},  // both sides of each 64-pixel word
        {0, 65535},                             // the widest range always ranked by bitmap
        {0, 65536},                             // one pixel more: a sorted list
        {INT_MIN, INT_MIN + 5, INT_MIN + 64},
        {INT_MAX, INT_MAX - 3, INT_MAX - 200},
        {0, 1000000, -5000000, 1000000, 17},
    };
    for (const std::vector<int32_t>& positions : cases) {
        SCOPED_TRACE(::testing::PrintToString(positions));
        TWbPositionRanks ranks(positions);
        ranks.Finish();
        const std::vector<int32_t> distinct = SortedDistinct(positions);
        if (!distinct.empty()) {
            EXPECT_EQ(ranks.Lowest(), distinct.front());
            EXPECT_EQ(ranks.Highest(), distinct.back());
        }
        EXPECT_EQ(ranks.Count(), static_cast<int32_t>(distinct.size()));
        for (size_t i = 0; i < distinct.size(); ++i)
            EXPECT_EQ(ranks.Rank(distinct[i]), static_cast<int32_t>(i)) << distinct[i];
        std::vector<int32_t> gaps;
        for (size_t i = 1; i < distinct.size(); ++i) gaps.push_back(distinct[i] - distinct[i - 1]);
        EXPECT_EQ(ranks.Gaps(), gaps);
    }
}

// A page's layout: thousands of edges within a few thousand pixels, many of them shared.
TEST(TWbPositionRanks, ManyCloseEdgesRankLikeTheirOrder) {
    std::vector<int32_t> positions;
    for (int32_t i = 0; i < 5000; ++i) positions.push_back((i * 37) % 4001 - 1000);
    TWbPositionRanks ranks(positions);
    ranks.Finish();
    const std::vector<int32_t> distinct = SortedDistinct(positions);
    ASSERT_EQ(ranks.Count(), static_cast<int32_t>(distinct.size()));
    for (const int32_t p : positions)
        ASSERT_EQ(ranks.Rank(p), std::lower_bound(distinct.begin(), distinct.end(), p) -
                                     distinct.begin());
}

}  // namespace
}  // namespace wb
