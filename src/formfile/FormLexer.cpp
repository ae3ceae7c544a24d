#include "formfile/FormLexer.h"

#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "wbforms/host/Exception.h"
#include "wbforms/host/SysUtils.h"

namespace wb {

namespace {

constexpr bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
constexpr bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// What a byte is to the lexer, as one table: the first byte of a token chooses how it is read,
// and the loops that pass a run of bytes of one kind read one entry a byte.
enum TByteClass : uint8_t {
    kOther = 0,
    kBlank = 1,       // ' ', tab, carriage return
    kLineEnd = 2,
    kLetter = 4,
    kDigit = 8,
    kMinus = 16,
    kDollar = 32,
    kQuote = 64,      // ' and #: a string starts
    kSymbol = 128,
};
// A quoted part's bytes that are copied in one run: all but the quote, line ends and bytes
// beyond ASCII, which are checked one sequence at a time.
struct TByteClasses {
    uint8_t Of[256] = {};
    bool Plain[256] = {};
    constexpr TByteClasses() {
        for (int c = 0; c < 256; ++c) {
            const char b = static_cast<char>(c);
            if (IsLetter(b)) Of[c] = kLetter;
            if (IsDigit(b)) Of[c] = kDigit;
            Plain[c] = c < 0x80 && c != '\'' && c != '\n' && c != '\r';
        }
        Set(" \t\r", kBlank);
        Set("\n", kLineEnd);
        Set("-", kMinus);
        Set("$", kDollar);
        Set("'#", kQuote);
        Set("=:.()[],+", kSymbol);
    }
    constexpr void Set(std::string_view Bytes, uint8_t Class) {
        for (const char b : Bytes) Of[static_cast<unsigned char>(b)] = Class;
    }
};
constexpr TByteClasses kBytes;

uint8_t ClassOf(char c) { return kBytes.Of[static_cast<unsigned char>(c)]; }
bool IsPlain(char c) { return kBytes.Plain[static_cast<unsigned char>(c)]; }

// Eight bytes at a time: a word read from the text, whose bytes lie in memory order, and the
// place of the first byte a mask of high bits marks.
constexpr uint64_t Bytes(uint8_t b) { return 0x0101010101010101ULL * b; }
constexpr uint64_t kHighBits = Bytes(0x80);

uint64_t Word(const char* at) {
    uint64_t word;
    std::memcpy(&word, at, sizeof word);
    return word;
}

int FirstMarked(uint64_t marks) {
    const int bits = std::endian::native == std::endian::little ? std::countr_zero(marks)
                                                                : std::countl_zero(marks);
    return bits / 8;
}

// The high bit of every byte of Word (below 128) from Low to High.
constexpr uint64_t InRange(uint64_t word, uint8_t low, uint8_t high) {
    return (word + Bytes(0x80 - low)) & ~(word + Bytes(0x7F - high)) & kHighBits;
}

// The first byte from at on that is not a blank ' ': indentation is most of a form file's
// blanks, passed eight bytes at a time.
const char* SkipSpaces(const char* at, const char* end) {
    for (; end - at >= 8; at += 8)
        if (const uint64_t other = Word(at) ^ Bytes(' '); other != 0) return at + FirstMarked(other);
    while (at != end && *at == ' ') ++at;
    return at;
}

// The first byte from at on that cannot continue an identifier, sixteen or eight bytes at a
// time: names of properties, components and classes are mostly longer than eight bytes.
const char* SkipIdentifier(const char* at, const char* end) {
#if defined(__SSE2__)
    for (; end - at >= 16; at += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
        // Signed comparisons: a byte beyond ASCII is negative and in none of the ranges.
        const auto inRange = [](__m128i b, char low, char high) {
            return _mm_and_si128(_mm_cmpgt_epi8(b, _mm_set1_epi8(static_cast<char>(low - 1))),
                                 _mm_cmplt_epi8(b, _mm_set1_epi8(static_cast<char>(high + 1))));
        };
        const __m128i lower = _mm_or_si128(bytes, _mm_set1_epi8(0x20));
        const __m128i continues =
            _mm_or_si128(_mm_or_si128(inRange(lower, 'a', 'z'), inRange(bytes, '0', '9')),
                         _mm_cmpeq_epi8(bytes, _mm_set1_epi8('_')));
        const unsigned others = ~static_cast<unsigned>(_mm_movemask_epi8(continues)) & 0xFFFFu;
        if (others != 0) return at + std::countr_zero(others);
    }
#endif
    for (; end - at >= 8; at += 8) {
        const uint64_t word = Word(at);
        const uint64_t ascii = ~word & kHighBits;
        const uint64_t low7 = word & ~kHighBits;
        const uint64_t letters = InRange(low7 | Bytes(0x20), 'a', 'z');
        const uint64_t digits = InRange(low7, '0', '9');
        const uint64_t underscores = InRange(low7, '_', '_');
        const uint64_t others = ~((letters | digits | underscores) & ascii) & kHighBits;
        if (others != 0) return at + FirstMarked(others);
    }
    while (at != end && (ClassOf(*at) & (kLetter | kDigit)) != 0) ++at;
    return at;
}

bool IsHexDigit(char c) { return IsDigit(c) || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'); }
int HexValue(char c) {
    if (IsDigit(c)) return c - '0';
    return (c | 0x20) - 'a' + 10;
}

// A byte as a message shows it: 'x' when it is printable, #NNN otherwise.
std::string Describe(char c) {
    const auto code = static_cast<unsigned char>(c);
    if (code >= 32 && code < 127) return std::string("'") + c + "'";
    return "#" + std::to_string(code);
}

// A number as a message quotes it; a long run of digits is cut short.
std::string Excerpt(std::string_view text) {
    constexpr size_t kLimit = 24;
    if (text.size() <= kLimit) return std::string(text);
    return std::string(text.substr(0, kLimit)) + "...";
}

constexpr int64_t kMinInteger = -2147483648LL;
constexpr int64_t kMaxInteger = 2147483647LL;
constexpr int32_t kLastCodePoint = 0x10FFFF;

char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Charset = 'UTF-8', compared without regard to case, with any blanks around the '=': a page's
// declaration. (A string holding those words has its quotes doubled, so it never matches.)
bool DeclaresUtf8(std::string_view Text) {
    constexpr std::string_view kName = "charset";
    for (size_t at = 0; (at = Text.find("harset", at)) != std::string_view::npos; ++at) {
        if (at == 0 || LowerAscii(Text[at - 1]) != 'c') continue;
        size_t next = at + kName.size() - 1;
        const auto blanks = [&] {
            while (next < Text.size() && (Text[next] == ' ' || Text[next] == '\t')) ++next;
        };
        blanks();
        if (next >= Text.size() || Text[next] != '=') continue;
        ++next;
        blanks();
        const std::string_view value = Text.substr(next, 7);
        if (value.size() == 7 && value[0] == '\'' && value[6] == '\'' &&
            SameText(value.substr(1, 5), "UTF-8"))
            return true;
    }
    return false;
}

}  // namespace

TFormTextEncoding FormTextEncoding(std::string_view Text) {
    if (Text.starts_with(kUtf8ByteOrderMark) || DeclaresUtf8(Text)) return TFormTextEncoding::Utf8;
    return TFormTextEncoding::Latin1;
}

TFormLexer::TFormLexer(std::string_view Text, std::string FileName, TFormTextEncoding Encoding)
    : FText(Text), FEncoding(Encoding), FFileName(std::move(FileName)), FAt(Text.data()),
      FEnd(Text.data() + Text.size()), FLineStart(FAt), FTokenStart(FAt) {
    // The mark takes no column.
    if (FEncoding == TFormTextEncoding::Utf8 && FText.starts_with(kUtf8ByteOrderMark))
        FAt = FLineStart = FAt + kUtf8ByteOrderMark.size();
    Next();
}

std::optional<TFormPosition> TFormLexer::LooksLikeUtf8() const {
    if (FEncoding == TFormTextEncoding::Utf8 || FLatin1Seen) return std::nullopt;
    return FFirstUtf8;
}

void TFormLexer::Error(TFormPosition Position, const std::string& Reason) const {
    throw EFormFileError(FFileName, Position.Line, Position.Column, Reason);
}

// Blanks and line ends up to the next token: a line end and the next line's indentation, or
// any other run of blanks.
const char* TFormLexer::SkipBlanks(const char* at) {
    while (at != FEnd) {
        const char c = *at;
        if (c == '\n') {
            ++FLine;
            FLineStart = ++at;
            at = SkipSpaces(at, FEnd);
        } else if (c == ' ' || c == '\t' || c == '\r') {
            ++at;
        } else {
            break;
        }
    }
    return at;
}

// Every call Next makes is its last step, so that the common token costs no saving of
// registers: a run of blanks and line ends is passed by a function that then reads the token.
void TFormLexer::Next() {
    const char* at = FAt;
    // Most tokens of a line are apart by one blank; a line end and the next line's indentation
    // come once a line.
    if (at != FEnd && *at == ' ') {
        ++at;
    } else if (at != FEnd && *at == '\n') {
        ++FLine;
        FLineStart = ++at;
        at = SkipSpaces(at, FEnd);
    }
    if (at != FEnd && (ClassOf(*at) & (kBlank | kLineEnd)) != 0) return ReadAfterBlanks(at);
    ReadToken(at);
}

void TFormLexer::ReadAfterBlanks(const char* At) { ReadToken(SkipBlanks(At)); }

inline void TFormLexer::ReadToken(const char* at) {
    FAt = FTokenStart = at;
    FCurrent.Position = Here();
    if (at == FEnd) {
        FCurrent.Kind = TFormTokenKind::EndOfFile;
        return;
    }
    // Tested in the order of their frequency, as branches whose pattern the processor learns
    // (a name, '=', a value, again), where a jump through a table was the lexer's costliest step.
    const uint8_t kind = ClassOf(*at);
    if (kind == kLetter) {
        FCurrent.Kind = TFormTokenKind::Identifier;
        FAt = SkipIdentifier(at + 1, FEnd);
    } else if (kind == kSymbol) {
        FCurrent.Kind = TFormTokenKind::Symbol;
        FCurrent.Symbol = *at;
        FAt = at + 1;
    } else if ((kind & (kDigit | kMinus)) != 0) {
        ReadInteger();
    } else if (kind == kQuote) {
        ReadString();
    } else if (kind == kDollar) {
        ReadHexadecimal();
    } else {
        UnexpectedCharacter();
    }
}

void TFormLexer::UnexpectedCharacter() const {
    Error(FCurrent.Position, "unexpected character " + Describe(*FAt));
}

void TFormLexer::OutOfRange(const char* Start, const char* Range) const {
    Error(FCurrent.Position, "integer " + Excerpt({Start, static_cast<size_t>(FAt - Start)}) +
                                 " out of range (" + Range + ")");
}

// The loops below walk a local pointer: a byte read through FAt could, for all the compiler
// knows, change FAt itself, which would make it store and reload the member on every byte.
void TFormLexer::ReadInteger() {
    const char* start = FAt;
    const char* at = start;
    const bool negative = *at == '-';
    if (negative) {
        ++at;
        if (at == FEnd || !IsDigit(*at)) Error(FCurrent.Position, "expected a digit after '-'");
    }
    // Past the range the value stops growing and stays past it; the digits are still passed,
    // for the message.
    int64_t magnitude = 0;
    for (; at != FEnd && IsDigit(*at); ++at)
        if (magnitude <= -kMinInteger) magnitude = magnitude * 10 + (*at - '0');
    FAt = at;
    const int64_t value = negative ? -magnitude : magnitude;
    if (value < kMinInteger || value > kMaxInteger)
        OutOfRange(start, "-2147483648 to 2147483647");
    FCurrent.Kind = TFormTokenKind::Integer;
    FCurrent.Integer = static_cast<int32_t>(value);
}

// $1FFFFFFF: up to eight significant hexadecimal digits, taken as the 32 bits of the value
// ($FFFFFFFF is -1, $80000000 the first system colour).
void TFormLexer::ReadHexadecimal() {
    const char* start = FAt++;
    if (!IsHexDigit(Peek())) Error(FCurrent.Position, "expected a hexadecimal digit after '$'");
    uint32_t value = 0;
    int significant = 0;
    for (; FAt != FEnd && IsHexDigit(*FAt); ++FAt) {
        if (significant > 0 || *FAt != '0') ++significant;
        if (significant <= 8) value = (value << 4) | static_cast<uint32_t>(HexValue(*FAt));
    }
    if (significant > 8) OutOfRange(start, "at most 8 hexadecimal digits");
    FCurrent.Kind = TFormTokenKind::Integer;
    FCurrent.Integer = static_cast<int32_t>(value);
}

// One run of quoted parts and character codes written next to each other: 'It'#180's me'.
void TFormLexer::ReadString() {
    FCurrent.Kind = TFormTokenKind::String;
    // The text keeps its buffer from string to string.
    FCurrent.Text.clear();
    while (!AtEnd()) {
        if (*FAt == '\'')
            ReadQuoted(FCurrent.Text);
        else if (*FAt == '#')
            ReadCharacterCode(FCurrent.Text);
        else
            return;
    }
}

// Copies the quoted part a stretch at a time: up to the next quote, which ends it unless it is
// doubled. A line end before the closing quote leaves the string open. ASCII is copied as it
// is; a byte beyond it sends the stretch from there to its end through the check.
void TFormLexer::ReadQuoted(std::string& Text) {
    const TFormPosition opening = Here();
    const char* at = FAt + 1;
    for (;;) {
        const char* from = at;
        while (at != FEnd && IsPlain(*at)) ++at;
        if (at != FEnd && static_cast<unsigned char>(*at) >= 0x80) {
            const char* high = at;
            while (at != FEnd && *at != '\'' && *at != '\n' && *at != '\r') ++at;
            CheckQuotedBytes({high, static_cast<size_t>(at - high)}, Here(high));
        }
        Text.append(from, static_cast<size_t>(at - from));
        if (at == FEnd || *at != '\'') Error(opening, "unterminated string");
        ++at;
        if (at == FEnd || *at != '\'') break;
        Text += '\'';
        ++at;
    }
    FAt = at;
}

// Bytes beyond ASCII inside quotes: UTF-8 text must be well-formed; of Latin-1 text, whether it
// would read as UTF-8 is noted.
void TFormLexer::CheckQuotedBytes(std::string_view Bytes, TFormPosition At) {
    bool beyondAscii = false;
    for (size_t i = 0; i < Bytes.size();) {
        if (static_cast<unsigned char>(Bytes[i]) < 0x80) {
            ++i;
            continue;
        }
        beyondAscii = true;
        const size_t length = Utf8SequenceLength(Bytes, i);
        if (length == 0 && FEncoding == TFormTextEncoding::Utf8)
            Error({At.Line, At.Column + static_cast<int32_t>(i)},
                  "byte " + Describe(Bytes[i]) + " is not UTF-8, which a page with Charset = "
                  "'UTF-8' holds");
        if (length == 0) {
            FLatin1Seen = true;
            return;
        }
        i += length;
    }
    if (beyondAscii && !FFirstUtf8) FFirstUtf8 = FCurrent.Position;
}

void TFormLexer::ReadCharacterCode(std::string& Text) {
    const TFormPosition hash = Here();
    ++FAt;
    if (!IsDigit(Peek())) Error(hash, "expected a decimal character code after '#'");
    const char* start = FAt;
    int32_t code = 0;
    for (; FAt != FEnd && IsDigit(*FAt); ++FAt)
        if (code <= kLastCodePoint) code = code * 10 + (*FAt - '0');
    const std::string written =
        "character code #" + Excerpt({start, static_cast<size_t>(FAt - start)});
    if (FEncoding == TFormTextEncoding::Latin1) {
        if (code > 255)
            Error(hash, written + " out of range (0 to 255); a page with Charset = 'UTF-8' "
                                  "takes any character");
        Text += static_cast<char>(code);
        return;
    }
    if (code > kLastCodePoint) Error(hash, written + " out of range (0 to 1114111)");
    if (code >= 0xD800 && code <= 0xDFFF) Error(hash, written + " is a surrogate, no character");
    AppendUtf8(Text, static_cast<char32_t>(code));
}

}  // namespace wb
