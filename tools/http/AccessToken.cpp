/*
 * Makes random access tokens from the kernel's getrandom. It also compares a given token with the
 * real one without stopping at the first difference.
 */
#include "http/AccessToken.h"

#include <sys/random.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <stdexcept>

namespace wbhttp {

std::string NewAccessToken() {
    uint8_t bytes[16];
    size_t filled = 0;
    while (filled < sizeof bytes) {
        const ssize_t count = getrandom(bytes + filled, sizeof bytes - filled, 0);
        // An interrupted call is retried, and a short read only advances the fill, so the token is
        // made from all 16 bytes or the call raises an error.
        if (count < 0 && errno == EINTR) continue;
        if (count < 0)
            throw std::runtime_error(std::string("no random bytes for the access token: ") +
                                     std::strerror(errno));
        filled += static_cast<size_t>(count);
    }
    constexpr char kDigits[] = "0123456789abcdef";
    std::string token;
    for (const uint8_t byte : bytes) {
        // High nibble first: the byte 0xA5 gives "a5".
        token += kDigits[byte >> 4];
        token += kDigits[byte & 15];
    }
    return token;
}

bool SameToken(std::string_view Given, std::string_view Token) {
    if (Given.size() != Token.size() || Token.empty()) return false;
    unsigned char difference = 0;
    for (size_t i = 0; i < Token.size(); ++i)
        difference |= static_cast<unsigned char>(Given[i] ^ Token[i]);
    return difference == 0;
}

}  // namespace wbhttp
