/*
 * Converts texts between Latin-1, one byte per character, and UTF-8, so that the designer's UTF-8
 * page can edit a Latin-1 form. ENotLatin1 reports the first character that Latin-1 cannot hold,
 * naming it by its bytes and code point.
 */
#include "designer/TextCoding.h"

#include <algorithm>
#include <cstdio>

namespace wbforms_designer {

namespace {

std::string CodeName(uint32_t code) {
    char text[16];
    // Writes at least four hex digits: 0xE9 becomes U+00E9.
    std::snprintf(text, sizeof text, "U+%04X", code);
    return text;
}

// The length of the UTF-8 sequence that starts with Lead.
size_t SequenceLength(unsigned char lead) {
    // Lead bytes below 0xC0 count as one byte.
    return lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
}

}  // namespace

ENotLatin1::ENotLatin1(std::string Character, uint32_t Code)
    : wb::Exception("the text holds " + Character + " (" + CodeName(Code) +
                    "), which a form file cannot store: its texts are Latin-1"),
      FCharacter(std::move(Character)),
      FCode(Code) {}

std::string ENotLatin1::Named() const { return FCharacter + " (" + CodeName(FCode) + ")"; }

std::string ToUtf8(std::string_view Latin1) {
    std::string utf8;
    utf8.reserve(Latin1.size());
    for (const char c : Latin1) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x80) {
            utf8 += c;
        } else {
            // A byte from 0x80 up becomes two bytes: 0xE9 gives 0xC3 0xA9.
            utf8 += static_cast<char>(0xC0 | (byte >> 6));
            utf8 += static_cast<char>(0x80 | (byte & 0x3F));
        }
    }
    return utf8;
}

std::string ToLatin1(std::string_view Utf8) {
    std::string latin1;
    latin1.reserve(Utf8.size());
    for (size_t i = 0; i < Utf8.size(); ++i) {
        const auto byte = static_cast<unsigned char>(Utf8[i]);
        if (byte < 0x80) {
            latin1 += static_cast<char>(byte);
            continue;
        }
        // The length is cut to the bytes that are left. The lead byte keeps 5, 4 or 3 bits for a
        // length of 2, 3 or 4, and each following byte adds 6 more: C3 A9 gives 0xE9.
        const size_t length = std::min(SequenceLength(byte), Utf8.size() - i);
        uint32_t code = byte & (length == 2 ? 0x1F : length == 3 ? 0x0F : 0x07);
        for (size_t k = 1; k < length; ++k)
            code = (code << 6) | (static_cast<unsigned char>(Utf8[i + k]) & 0x3F);
        // A code above 0xFF cannot be a Latin-1 byte. The exception carries the sequence's own
        // bytes so that its message can show the character.
        if (code > 0xFF) throw ENotLatin1(std::string(Utf8.substr(i, length)), code);
        latin1 += static_cast<char>(code);
        i += length - 1;
    }
    return latin1;
}

}  // namespace wbforms_designer
