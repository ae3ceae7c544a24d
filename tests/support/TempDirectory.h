#pragma once

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace wb::test {

// A directory of the test's own under the system's temporary directory, removed with all it
// holds at the end of the test.
class TTempDirectory {
public:
    TTempDirectory() {
        std::string pattern = (std::filesystem::temp_directory_path() / "wbforms-test-XXXXXX").string();
        if (mkdtemp(pattern.data()) != nullptr) FPath = pattern;
    }
    ~TTempDirectory() {
        std::error_code ignored;
        if (!FPath.empty()) std::filesystem::remove_all(FPath, ignored);
    }
    TTempDirectory(const TTempDirectory&) = delete;
    TTempDirectory& operator=(const TTempDirectory&) = delete;

    const std::string& Path() const { return FPath; }

    // The names of the files in it, in no particular order.
    std::vector<std::string> Files() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(FPath))
            names.push_back(entry.path().filename().string());
        return names;
    }

private:
    std::string FPath;
};

// The permission bits of the file at Path.
inline mode_t Permissions(const std::string& Path) {
    struct stat status {};
    if (stat(Path.c_str(), &status) != 0) return 0;
    return status.st_mode & 07777;
}

}  // namespace wb::test
