#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "wbforms/formfile/FormReader.h"
#include "wbforms/host/SysUtils.h"

namespace wb {

// A place in a form file: line and column, both counted from 1; a column counts bytes.
struct TFormPosition {
    int32_t Line = 1;
    int32_t Column = 1;
};

// The UTF-8 byte-order mark a file may start with.
inline constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";

// The encoding of a form file, as its bytes show it before they are read: UTF-8 when it starts
// with the byte-order mark or a page of it declares Charset = 'UTF-8', Latin-1 otherwise.
TFormTextEncoding FormTextEncoding(std::string_view Text);

enum class TFormTokenKind : uint8_t {
    EndOfFile,
    Identifier,  // Spelling() gives it as written, not copied
    Integer,     // Integer holds the value, already checked to be a 32-bit integer
    String,      // Text holds the bytes of one run of quoted parts and #NNN codes
    Symbol,      // Symbol holds one of = : . ( ) [ ] , +
};

struct TFormToken {
    TFormTokenKind Kind = TFormTokenKind::EndOfFile;
    TFormPosition Position;
    std::string Text;  // of a String token only; other tokens leave it as it was
    int32_t Integer = 0;
    char Symbol = 0;
};

// Splits the text of a form file into tokens. Line ends and blanks only separate tokens. Bytes
// 128 to 255 are allowed inside quotes only: in Latin-1 text taken as they are, with a character
// code from #0 to #255 giving its byte; in UTF-8 text they must be well-formed UTF-8, a character
// code from #0 to #1114111 (not a surrogate) gives the UTF-8 bytes of that character, and a
// byte-order mark at the start is passed over. Errors raise EFormFileError with the place they
// were found.
class TFormLexer {
public:
    TFormLexer(std::string_view Text, std::string FileName,
               TFormTextEncoding Encoding = TFormTextEncoding::Latin1);

    const TFormToken& Current() const { return FCurrent; }
    // The current token as the file spells it: for an identifier, its text without a copy,
    // which lives as long as the text given to the lexer.
    std::string_view Spelling() const {
        return {FTokenStart, static_cast<size_t>(FAt - FTokenStart)};
    }
    void Next();
    // Passes the current token and, when Symbol follows it after at most one blank, that
    // symbol too, without making a token of it: the '=' after a property's name, the ':'
    // after an object's. Says whether it did; when not, the token after is current as usual.
    bool NextAfterSymbol(char Symbol) {
        const char* at = FAt;
        if (at != FEnd && *at == ' ') ++at;
        const bool passed = at != FEnd && *at == Symbol;
        if (passed) FAt = at + 1;
        Next();
        return passed;
    }

    bool IsSymbol(char Symbol) const {
        return FCurrent.Kind == TFormTokenKind::Symbol && FCurrent.Symbol == Symbol;
    }
    // The current token is an identifier equal to Keyword, compared without regard to case.
    // Inline, so that the reader's several keyword checks per line cost a length comparison.
    bool IsKeyword(std::string_view Keyword) const {
        return FCurrent.Kind == TFormTokenKind::Identifier && SameText(Spelling(), Keyword);
    }

    const std::string& FileName() const { return FFileName; }
    [[noreturn]] void Error(TFormPosition Position, const std::string& Reason) const;

    // In Latin-1 text read to its end: the place of the first string whose bytes beyond ASCII
    // read as UTF-8, when every such string of the file does (the file was likely saved as
    // UTF-8 by an editor, and its page does not say so); nullopt otherwise.
    std::optional<TFormPosition> LooksLikeUtf8() const;

private:
    // The lexer walks the text with a pointer: every loop below stops at FEnd, and most stop at
    // the first byte whose class in one table says so.
    char Peek(size_t Ahead = 0) const {
        return Ahead < static_cast<size_t>(FEnd - FAt) ? FAt[Ahead] : '\0';
    }
    bool AtEnd() const { return FAt == FEnd; }
    // The place of the next byte. A token never holds a line end, so its column is its distance
    // from the start of its line; only the blanks between tokens count lines.
    TFormPosition Here(const char* At) const {
        return {FLine, static_cast<int32_t>(At - FLineStart) + 1};
    }
    TFormPosition Here() const { return Here(FAt); }
    const char* SkipBlanks(const char* At);
    void ReadAfterBlanks(const char* At);
    void ReadToken(const char* At);
    void ReadInteger();
    void ReadHexadecimal();
    void ReadString();
    void ReadQuoted(std::string& Text);
    void CheckQuotedBytes(std::string_view Bytes, TFormPosition At);
    void ReadCharacterCode(std::string& Text);
    // The errors, apart from the loops that find them.
    [[noreturn, gnu::cold, gnu::noinline]] void UnexpectedCharacter() const;
    [[noreturn, gnu::cold, gnu::noinline]] void OutOfRange(const char* Start,
                                                           const char* Range) const;

    std::string_view FText;
    TFormTextEncoding FEncoding;
    // Latin-1 text: the first string that reads as UTF-8, and whether one does not.
    std::optional<TFormPosition> FFirstUtf8;
    bool FLatin1Seen = false;
    std::string FFileName;
    const char* FAt;   // the next byte
    const char* FEnd;  // one past the last byte
    int32_t FLine = 1;
    const char* FLineStart;  // the first byte of the line FLine
    const char* FTokenStart;
    TFormToken FCurrent;
};

}  // namespace wb
