#pragma once

#include <string>

namespace wbcheck {

// A directory of its own under the system's temporary directory (TMPDIR), removed with
// everything in it when the object goes, on every way out.
class TScratchDirectory {
public:
    // Raises wb::Exception when the directory cannot be made.
    explicit TScratchDirectory(const std::string& Prefix);
    ~TScratchDirectory();
    TScratchDirectory(const TScratchDirectory&) = delete;
    TScratchDirectory& operator=(const TScratchDirectory&) = delete;

    const std::string& Path() const { return FPath; }
    // Path + "/" + Name.
    std::string operator/(const std::string& Name) const { return FPath + "/" + Name; }

private:
    std::string FPath;
};

}  // namespace wbcheck
