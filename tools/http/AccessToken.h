#pragma once

#include <string>
#include <string_view>

namespace wbhttp {

// A secret that a server hands to its own page alone: 128 bits from the system's random
// source, as 32 hexadecimal digits. Raises std::runtime_error when the source fails.
std::string NewAccessToken();

// Whether Given is Token, in a time that does not tell how much of it matched.
bool SameToken(std::string_view Given, std::string_view Token);

}  // namespace wbhttp
