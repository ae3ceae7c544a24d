#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "wbforms/host/Exception.h"

namespace wbforms_designer {

// The designer's page speaks UTF-8; a form's texts are Latin-1 (a byte a character), or UTF-8
// when a page of it declares Charset = 'UTF-8' (or its file began with a byte-order mark).

// A character of a text that a Latin-1 form cannot hold: Character is its UTF-8 bytes, Code
// its code point. The message names it: "’ (U+2019)".
class ENotLatin1 : public wb::Exception {
public:
    ENotLatin1(std::string Character, uint32_t Code);
    const std::string& Character() const { return FCharacter; }
    uint32_t Code() const { return FCode; }
    // "’ (U+2019)"
    std::string Named() const;

private:
    std::string FCharacter;
    uint32_t FCode;
};

std::string ToUtf8(std::string_view Latin1);
// Utf8 must be well-formed (the JSON parser has checked it). Raises ENotLatin1 for the first
// character beyond Latin-1.
std::string ToLatin1(std::string_view Utf8);

// How the texts of one form meet the page's UTF-8: converted both ways for a Latin-1 form,
// kept byte for byte for a UTF-8 one.
class TTextCoding {
public:
    explicit TTextCoding(bool Utf8 = false) : FUtf8(Utf8) {}
    bool Utf8() const { return FUtf8; }
    // A text of the form as the page shows it. A UTF-8 form's text goes as it is; the answer's
    // writer shows a byte that is no UTF-8 as U+FFFD.
    std::string ToPage(std::string_view Text) const {
        return FUtf8 ? std::string(Text) : ToUtf8(Text);
    }
    // A text of the page (well-formed UTF-8) as the form holds it; raises ENotLatin1 for a
    // character a Latin-1 form cannot hold.
    std::string FromPage(std::string_view Utf8) const {
        return FUtf8 ? std::string(Utf8) : ToLatin1(Utf8);
    }

private:
    bool FUtf8;
};

}  // namespace wbforms_designer
