#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace wb {

namespace detail {
template <class Word>
Word LoadWord(const char* At) {
    Word word;
    std::memcpy(&word, At, sizeof word);
    return word;
}
// A and B, of the same size, hold the same bytes: compared a word at a time, the last word
// overlapping the one before it.
template <class Word>
bool SameWords(const char* A, const char* B, size_t Size) {
    for (size_t i = 0; i + sizeof(Word) < Size; i += sizeof(Word))
        if (LoadWord<Word>(A + i) != LoadWord<Word>(B + i)) return false;
    const size_t last = Size - sizeof(Word);
    return LoadWord<Word>(A + last) == LoadWord<Word>(B + last);
}
}  // namespace detail

// The two texts are equal when ASCII letters are compared without regard to case (names of
// components, classes, properties and colours compare this way). Inline: a form file's every
// line compares a few names, mostly of other lengths, or spelt as registered, which a few
// whole words find equal before any byte is looked at on its own.
inline bool SameText(std::string_view A, std::string_view B) {
    const size_t size = A.size();
    if (size != B.size()) return false;
    if (size >= 8 && detail::SameWords<uint64_t>(A.data(), B.data(), size)) return true;
    if (size >= 4 && size < 8 && detail::SameWords<uint32_t>(A.data(), B.data(), size))
        return true;
    for (size_t i = 0; i < size; ++i) {
        if (A[i] == B[i]) continue;
        // Bytes that differ in the case bit alone are one letter when that is a letter.
        const char lower = static_cast<char>(A[i] | 0x20);
        if (lower != (B[i] | 0x20) || lower < 'a' || lower > 'z') return false;
    }
    return true;
}

// A hash of Text that ignores the case of ASCII letters: texts that are the same text hash alike.
size_t TextHash(std::string_view Text);

// The hash and the equality of texts compared without regard to case, for unordered containers
// of names; a lookup takes any text, with no std::string made for it.
struct TTextHash {
    using is_transparent = void;
    size_t operator()(std::string_view Text) const { return TextHash(Text); }
};
struct TTextEqual {
    using is_transparent = void;
    bool operator()(std::string_view A, std::string_view B) const { return SameText(A, B); }
};

// Text with the ASCII letters in lower case.
std::string LowerCase(std::string_view Text);

// Text with the ASCII letters in upper case.
std::string UpperCase(std::string_view Text);

// UTF-8, as RFC 3629 has it: the length of the well-formed sequence that starts at Text[At] (1
// for ASCII, 2 to 4 beyond), or 0 when the bytes there are no such sequence (a lone
// continuation byte, a sequence cut short, an overlong one, a surrogate, a code point past
// U+10FFFF).
size_t Utf8SequenceLength(std::string_view Text, size_t At);
// Whether all of Text is well-formed UTF-8.
bool IsUtf8(std::string_view Text);
// The code point of the well-formed sequence at Text[At] (see Utf8SequenceLength).
char32_t Utf8CodePoint(std::string_view Text, size_t At);
// Appends the UTF-8 bytes of Code, a Unicode scalar value (not a surrogate, at most U+10FFFF).
void AppendUtf8(std::string& Text, char32_t Code);

// Replaces the file FileName by one holding Bytes, so that the old contents are lost only once
// the new ones are safely stored: the bytes go into a new file in the same directory, which is
// flushed to the disk and then renamed over FileName. A crash at any moment leaves either the
// old file or the new one, never a part of either. The new file keeps the old one's permissions;
// a symbolic link is followed and its target replaced, unless the system would not follow it
// for this process (another user's link in a sticky directory that everyone may write to, such
// as /tmp), which is refused. A FileName that is not a regular file
// (a device such as /dev/full, a pipe) is written directly and never removed, whatever
// happens; /dev/stdout, /dev/stderr, /dev/fd/N and /proc/self/fd/N write to that descriptor of
// the program, at its position (a file opened for appending is appended to). Raises EInOutError
// naming the file; the old file is untouched then.
void ReplaceFile(const std::string& FileName, std::string_view Bytes);

}  // namespace wb
