#pragma once

#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

namespace wb::test {

// The names of the files in Directory, in no particular order.
inline std::vector<std::string> FilesIn(const std::string& Directory) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(Directory))
        names.push_back(entry.path().filename().string());
    return names;
}

// The permission bits of the file at Path.
inline mode_t Permissions(const std::string& Path) {
    struct stat status {};
    if (stat(Path.c_str(), &status) != 0) return 0;
    return status.st_mode & 07777;
}

}  // namespace wb::test
