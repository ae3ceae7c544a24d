#include "formfile/FormLexer.h"

#include "wbforms/host/Exception.h"
#include "wbforms/host/SysUtils.h"

namespace wb {

namespace {

constexpr bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
constexpr bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// What a byte is to the lexer, as one table: the loops below read a byte per step, and the
// first byte of a token chooses how it is read.
enum class TByteClass : uint8_t { Other, Blank, LineEnd, Letter, Digit, Minus, Dollar, Quote, Symbol };

struct TByteClasses {
    TByteClass Of[256] = {};
    constexpr TByteClasses() {
        for (int c = 0; c < 256; ++c) {
            const char b = static_cast<char>(c);
            if (IsLetter(b)) Of[c] = TByteClass::Letter;
            if (IsDigit(b)) Of[c] = TByteClass::Digit;
        }
        Of[' '] = Of['\t'] = Of['\r'] = TByteClass::Blank;
        Of['\n'] = TByteClass::LineEnd;
        Of['-'] = TByteClass::Minus;
        Of['$'] = TByteClass::Dollar;
        Of['\''] = Of['#'] = TByteClass::Quote;
        for (const char symbol : std::string_view("=:.()[],+"))
            Of[static_cast<unsigned char>(symbol)] = TByteClass::Symbol;
    }
};
constexpr TByteClasses kBytes;

TByteClass ClassOf(char c) { return kBytes.Of[static_cast<unsigned char>(c)]; }

bool ContinuesIdentifier(char c) {
    const TByteClass kind = ClassOf(c);
    return kind == TByteClass::Letter || kind == TByteClass::Digit;
}

// The number of bytes of text from `from` on that belongs accepts.
template <class Belongs>
size_t RunLength(std::string_view text, size_t from, Belongs belongs) {
    size_t at = from;
    while (at < text.size() && belongs(text[at])) ++at;
    return at - from;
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
    : FText(Text), FEncoding(Encoding), FFileName(std::move(FileName)) {
    // The mark takes no column.
    if (FEncoding == TFormTextEncoding::Utf8 && FText.starts_with(kUtf8ByteOrderMark))
        FOffset = FLineStart = kUtf8ByteOrderMark.size();
    Next();
}

std::optional<TFormPosition> TFormLexer::LooksLikeUtf8() const {
    if (FEncoding == TFormTextEncoding::Utf8 || FLatin1Seen) return std::nullopt;
    return FFirstUtf8;
}

void TFormLexer::Error(TFormPosition Position, const std::string& Reason) const {
    throw EFormFileError(FFileName, Position.Line, Position.Column, Reason);
}

void TFormLexer::SkipBlanks() {
    const size_t size = FText.size();
    size_t at = FOffset;
    for (; at < size; ++at) {
        const TByteClass kind = ClassOf(FText[at]);
        if (kind == TByteClass::LineEnd) {
            ++FLine;
            FLineStart = at + 1;
        } else if (kind != TByteClass::Blank) {
            break;
        }
    }
    FOffset = at;
}

void TFormLexer::Next() {
    SkipBlanks();
    // The text keeps its buffer from token to token.
    FCurrent.Kind = TFormTokenKind::EndOfFile;
    FCurrent.Text.clear();
    FCurrent.Integer = 0;
    FCurrent.Symbol = 0;
    FCurrent.Position = Here();
    FTokenStart = FOffset;
    if (AtEnd()) return;
    // Tested in the order of their frequency, as branches whose pattern the processor learns
    // (a name, '=', a value, again), where a jump through a table was the lexer's costliest step.
    const TByteClass kind = ClassOf(Peek());
    if (kind == TByteClass::Letter) return ReadIdentifier();
    if (kind == TByteClass::Symbol) return ReadSymbol();
    if (kind == TByteClass::Digit || kind == TByteClass::Minus) return ReadInteger();
    if (kind == TByteClass::Quote) return ReadString();
    if (kind == TByteClass::Dollar) return ReadHexadecimal();
    Error(FCurrent.Position, "unexpected character " + Describe(Peek()));
}

void TFormLexer::ReadSymbol() {
    FCurrent.Kind = TFormTokenKind::Symbol;
    FCurrent.Symbol = Peek();
    Skip(1);
}

// Not copied: most identifiers are names that are looked up, and Spelling() shows them.
void TFormLexer::ReadIdentifier() {
    FCurrent.Kind = TFormTokenKind::Identifier;
    Skip(RunLength(FText, FOffset, ContinuesIdentifier));
}

void TFormLexer::ReadInteger() {
    const size_t start = FOffset;
    const bool negative = Peek() == '-';
    if (negative) {
        Skip(1);
        if (!IsDigit(Peek())) Error(FCurrent.Position, "expected a digit after '-'");
    }
    int64_t magnitude = 0;
    bool tooLarge = false;
    const size_t digits = RunLength(FText, FOffset, IsDigit);
    for (const char digit : FText.substr(FOffset, digits)) {
        // Stop growing once past the range; the digits are still consumed for the message.
        if (!tooLarge) magnitude = magnitude * 10 + (digit - '0');
        tooLarge = tooLarge || magnitude > -kMinInteger;
    }
    Skip(digits);
    const int64_t value = negative ? -magnitude : magnitude;
    if (tooLarge || value < kMinInteger || value > kMaxInteger)
        Error(FCurrent.Position, "integer " + Excerpt(FText.substr(start, FOffset - start)) +
                                     " out of range (-2147483648 to 2147483647)");
    FCurrent.Kind = TFormTokenKind::Integer;
    FCurrent.Integer = static_cast<int32_t>(value);
}

// $1FFFFFFF: up to eight significant hexadecimal digits, taken as the 32 bits of the value
// ($FFFFFFFF is -1, $80000000 the first system colour).
void TFormLexer::ReadHexadecimal() {
    const size_t start = FOffset;
    Skip(1);
    if (!IsHexDigit(Peek())) Error(FCurrent.Position, "expected a hexadecimal digit after '$'");
    uint32_t value = 0;
    int significant = 0;
    const size_t digits = RunLength(FText, FOffset, IsHexDigit);
    for (const char digit : FText.substr(FOffset, digits)) {
        if (significant > 0 || digit != '0') ++significant;
        if (significant <= 8) value = (value << 4) | static_cast<uint32_t>(HexValue(digit));
    }
    Skip(digits);
    if (significant > 8)
        Error(FCurrent.Position, "integer " + Excerpt(FText.substr(start, FOffset - start)) +
                                     " out of range (at most 8 hexadecimal digits)");
    FCurrent.Kind = TFormTokenKind::Integer;
    FCurrent.Integer = static_cast<int32_t>(value);
}

// One run of quoted parts and character codes written next to each other: 'It'#180's me'.
void TFormLexer::ReadString() {
    FCurrent.Kind = TFormTokenKind::String;
    while (!AtEnd()) {
        if (Peek() == '\'')
            ReadQuoted(FCurrent.Text);
        else if (Peek() == '#')
            ReadCharacterCode(FCurrent.Text);
        else
            return;
    }
}

// Copies the quoted part a stretch at a time: up to the next quote, which ends it unless it is
// doubled. A line end before the closing quote leaves the string open.
void TFormLexer::ReadQuoted(std::string& Text) {
    const TFormPosition opening = Here();
    Skip(1);
    for (;;) {
        const size_t length = RunLength(FText, FOffset, [](char c) {
            return c != '\'' && c != '\n' && c != '\r';
        });
        CheckQuotedBytes(FText.substr(FOffset, length), Here());
        Text.append(FText.data() + FOffset, length);
        Skip(length);
        if (Peek() != '\'') Error(opening, "unterminated string");
        Skip(1);
        if (Peek() != '\'') return;
        Text += '\'';
        Skip(1);
    }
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
    Skip(1);
    if (!IsDigit(Peek())) Error(hash, "expected a decimal character code after '#'");
    const size_t start = FOffset;
    int32_t code = 0;
    const size_t digits = RunLength(FText, FOffset, IsDigit);
    for (const char digit : FText.substr(FOffset, digits))
        if (code <= kLastCodePoint) code = code * 10 + (digit - '0');
    Skip(digits);
    const std::string written = "character code #" + Excerpt(FText.substr(start, FOffset - start));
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
