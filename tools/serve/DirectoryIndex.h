#pragma once

#include <string>

namespace wbforms_serve {

// The page that lists a served directory, in UTF-8: its form files first, each with the title
// of its first page (or why it cannot be read), then its directories and its other files. What
// is hidden (a name starting with "."), and what is neither a file nor a directory, is left out.
// Directory is its place in the file system, Path its address, ending in "/".
std::string DirectoryIndex(const std::string& Directory, const std::string& Path);

}  // namespace wbforms_serve
