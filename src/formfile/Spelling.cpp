/*
 * Measures how far a typed name is from the names that exist and builds a "did you mean" hint from
 * the nearest ones. EditDistance fills a case-blind restricted Damerau-Levenshtein table one row
 * at a time. ClosestNames runs it over every candidate and keeps those tied at the smallest
 * distance within a tolerance. DidYouMean joins those names into a suffix for an error message.
 */
#include "formfile/Spelling.h"

#include <algorithm>

namespace wb {

namespace {

// Only ASCII A to Z are folded; every other byte, including each byte of a UTF-8 letter, is
// compared as it is.
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Beyond this distance a name is a different word, however long it is.
constexpr size_t kFurthest = 3;

// For example, "Widht" (5 characters) allows 1 edit, and nine or more characters allow 3. A name
// under 3 characters allows 0, so it never gets a suggestion.
size_t Tolerance(std::string_view typed) { return std::min(kFurthest, typed.size() / 3); }

}  // namespace

// The restricted Damerau-Levenshtein distance over three rows of the table: a swap of
// neighbours ('Widht') is one slip, as a typist makes it.
size_t EditDistance(std::string_view A, std::string_view B) {
    // `before` keeps row i-2, which the swap-of-neighbours check reads.
    std::vector<size_t> before(B.size() + 1), previous(B.size() + 1), current(B.size() + 1);
    for (size_t j = 0; j <= B.size(); ++j) previous[j] = j;
    for (size_t i = 1; i <= A.size(); ++i) {
        current[0] = i;
        for (size_t j = 1; j <= B.size(); ++j) {
            const bool same = Lower(A[i - 1]) == Lower(B[j - 1]);
            current[j] = std::min({previous[j] + 1, current[j - 1] + 1, previous[j - 1] + !same});
            // For example, for "Widht" against "Width" at i=5, j=5, the letters cross ('t','h'
            // against 'h','t'), so the cost is the distance of "Wid" to "Wid" (0) plus 1.
            if (i > 1 && j > 1 && Lower(A[i - 1]) == Lower(B[j - 2]) &&
                Lower(A[i - 2]) == Lower(B[j - 1]))
                current[j] = std::min(current[j], before[j - 2] + 1);
        }
        // After both swaps, `previous` holds the row just built and `before` the one ahead of it.
        // `current` keeps stale numbers, but every entry is written again on the next pass.
        std::swap(before, previous);
        std::swap(previous, current);
    }
    // When A is empty no row is built, and the answer is row 0's last entry, B's length.
    return previous[B.size()];
}

std::vector<std::string> ClosestNames(std::string_view Typed,
                                      const std::vector<std::string>& Candidates) {
    // The first candidate within the tolerance is taken, and each strictly nearer one drops all
    // those gathered so far.
    size_t best = Tolerance(Typed);
    std::vector<std::string> closest;
    for (const std::string& candidate : Candidates) {
        const size_t distance = EditDistance(Typed, candidate);
        // An exact match, ignoring case, yields no suggestion, even if near names were already
        // gathered.
        if (distance == 0) return {};
        if (distance > best) continue;
        if (distance < best) {
            best = distance;
            closest.clear();
        }
        closest.push_back(candidate);
    }
    return closest;
}

std::string DidYouMean(std::string_view Typed, const std::vector<std::string>& Candidates) {
    const std::vector<std::string> closest = ClosestNames(Typed, Candidates);
    std::string text;
    for (size_t i = 0; i < closest.size(); ++i) {
        // For example, three names A, B and C give "; did you mean 'A', 'B' or 'C'?".
        text += i == 0 ? "; did you mean '" : i + 1 == closest.size() ? " or '" : ", '";
        text += closest[i] + "'";
    }
    return closest.empty() ? text : text + "?";
}

}  // namespace wb
