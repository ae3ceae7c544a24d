#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "wbforms/host/Exception.h"

namespace wbforms_designer {

// The form's texts are Latin-1 (a byte a character); the designer's page speaks UTF-8.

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

}  // namespace wbforms_designer
