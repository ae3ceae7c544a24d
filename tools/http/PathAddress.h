#pragma once

#include <string>
#include <string_view>

namespace wbhttp {

// A path as it stands in an address: every byte but letters, digits and "-._~/" written as %XX,
// so that '#', '%', '?', blanks and bytes beyond ASCII stay part of the path.
std::string PathAddress(std::string_view Path);

}  // namespace wbhttp
