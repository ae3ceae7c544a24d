/*
 * Percent-encodes a path byte by byte. Letters, digits and "-._~/" pass through unchanged. Every
 * other byte becomes '%' followed by two upper-case hex digits, high nibble first.
 */
#include "http/PathAddress.h"

#include <cctype>

namespace wbhttp {

std::string PathAddress(std::string_view Path) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    constexpr std::string_view kKept = "-._~/";
    std::string address;
    address.reserve(Path.size());
    for (const char c : Path) {
        // The cast keeps bytes above 0x7F non-negative for isalnum and for the shifts. For
        // example, a blank (0x20) becomes "%20".
        const auto byte = static_cast<unsigned char>(c);
        if (std::isalnum(byte) || kKept.find(c) != std::string_view::npos) {
            address += c;
        } else {
            address += '%';
            address += kHex[byte >> 4];
            address += kHex[byte & 0x0F];
        }
    }
    return address;
}

}  // namespace wbhttp
