/*
 * Makes a fresh directory from a mkdtemp pattern under the system temporary directory. The
 * destructor removes it recursively and ignores errors, so it never throws.
 */
#include "check/ScratchDirectory.h"

#include <stdlib.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "wbforms/host/Exception.h"

namespace wbcheck {

namespace fs = std::filesystem;

TScratchDirectory::TScratchDirectory(const std::string& Prefix) {
    std::string pattern = (fs::temp_directory_path() / (Prefix + "-XXXXXX")).string();
    // mkdtemp fills in the six X's in place, so afterwards pattern holds the created path.
    if (::mkdtemp(pattern.data()) == nullptr)
        throw wb::Exception("cannot create a temporary directory in " +
                            fs::temp_directory_path().string() + ": " + std::strerror(errno));
    FPath = pattern;
}

TScratchDirectory::~TScratchDirectory() {
    std::error_code ignored;
    fs::remove_all(FPath, ignored);
}

}  // namespace wbcheck
