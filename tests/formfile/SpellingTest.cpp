// The suggestions that follow an unknown class or property name.
#include <gtest/gtest.h>

#include "formfile/Spelling.h"

namespace wb {
namespace {

TEST(Spelling, EditDistanceCountsEachSlipOnce) {
    const struct {
        const char* a;
        const char* b;
        size_t expected;
    } cases[] = {
        {"", "", 0},
        {"", "Width", 5},
        {"Width", "width", 0},        // case does not count
        {"Widht", "Width", 1},        // neighbours swapped
        {"Colour", "Color", 1},       // a letter too many
        {"Heigt", "Height", 1},       // a letter missing
        {"Left", "Lift", 1},          // a letter changed
        {"ab", "ba", 1},
        {"abc", "ca", 3},             // a swap is of neighbours only, and counted once
        {"TWbFoo", "TWbPage", 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " / " + c.b);
        EXPECT_EQ(EditDistance(c.a, c.b), c.expected);
        EXPECT_EQ(EditDistance(c.b, c.a), c.expected);
    }
}

TEST(Spelling, SuggestsOnlyTheClosestNamesAndOnlyWhenClose) {
    const std::vector<std::string> names = {"Left", "Top", "Width", "Height", "Lift", "Font",
                                            "BackGroundColor"};
    const struct {
        const char* typed;
        const char* expected;
    } cases[] = {
        {"Widht", "; did you mean 'Width'?"},
        {"HEIGTH", "; did you mean 'Height'?"},
        {"Loft", "; did you mean 'Left' or 'Lift'?"},  // equally close: all of them, in order
        {"BackgroundColour", "; did you mean 'BackGroundColor'?"},
        {"Width", ""},   // a known name needs no suggestion
        {"Colour", ""},  // nothing close
        {"To", ""},      // two letters are too few to guess from
        {"Fnt", "; did you mean 'Font'?"},
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(DidYouMean(c.typed, names), c.expected);
    }
    EXPECT_EQ(DidYouMean("Lft", {"Left", "Lift", "Loft"}), "; did you mean 'Left', 'Lift' or 'Loft'?");
}

}  // namespace
}  // namespace wb
