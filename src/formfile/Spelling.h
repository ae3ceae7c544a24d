#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace wb {

// The edit distance of A and B without regard to case: the fewest single-character insertions,
// deletions, substitutions and swaps of neighbours that turn one into the other.
size_t EditDistance(std::string_view A, std::string_view B);

// The candidates nearest to Typed, in their given order, when they are close enough to be what
// was meant: at most a third of Typed's characters changed (and never more than three). None
// when nothing is that close, or when Typed is one of the candidates.
std::vector<std::string> ClosestNames(std::string_view Typed,
                                      const std::vector<std::string>& Candidates);

// "; did you mean 'A'?" or "; did you mean 'A' or 'B'?" for the closest names; empty when
// there are none.
std::string DidYouMean(std::string_view Typed, const std::vector<std::string>& Candidates);

}  // namespace wb
