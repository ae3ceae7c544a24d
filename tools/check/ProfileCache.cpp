#include "check/ProfileCache.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>

namespace wbcheck {

namespace fs = std::filesystem;

namespace {

std::string CacheRoot() {
    if (const char* cache = std::getenv("XDG_CACHE_HOME"); cache != nullptr && *cache == '/')
        return std::string(cache) + "/wbforms";
    if (const char* home = std::getenv("HOME"); home != nullptr && *home == '/')
        return std::string(home) + "/.cache/wbforms";
    return {};
}

// What names one browser program and one set of settings: the program's file, its size and its
// time (an upgrade gives another), and the settings' text.
std::string Key(const std::string& Browser, std::string_view Settings) {
    std::error_code error;
    const fs::path program = fs::canonical(Browser, error);
    struct stat status {};
    if (error || ::stat(program.c_str(), &status) != 0) return {};
    const size_t hash = std::hash<std::string>{}(
        program.string() + "\n" + std::to_string(status.st_size) + "\n" +
        std::to_string(status.st_mtim.tv_sec) + "\n" + std::string(Settings));
    char text[17];
    std::snprintf(text, sizeof text, "%016zx", hash);
    return program.filename().string() + "-" + text;
}

// What a running browser leaves in its profile and must not be taken along.
bool Transient(const fs::path& Entry) {
    const std::string name = Entry.filename().string();
    return name == "lock" || name == ".parentlock" || name == "MarionetteActivePort" ||
           name == "cache" || name == "crashes" || name == "minidumps";
}

void CopyProfile(const fs::path& From, const fs::path& To) {
    for (const auto& entry : fs::directory_iterator(From)) {
        if (Transient(entry.path())) continue;
        fs::copy(entry.path(), To / entry.path().filename(),
                 fs::copy_options::recursive | fs::copy_options::copy_symlinks);
    }
}

}  // namespace

TProfileCache::TProfileCache(const std::string& Browser, std::string_view Settings) {
    const std::string root = CacheRoot();
    const std::string key = Key(Browser, Settings);
    if (!root.empty() && !key.empty()) FPlace = root + "/" + key;
}

bool TProfileCache::CopyTo(const std::string& Profile) const {
    std::error_code error;
    if (FPlace.empty() || !fs::is_directory(FPlace, error)) return false;
    try {
        CopyProfile(FPlace, Profile);
        return true;
    } catch (const fs::filesystem_error&) {
        // A kept profile that cannot be copied is not used; the browser builds its own.
        for (const auto& entry : fs::directory_iterator(Profile, error)) fs::remove_all(entry, error);
        return false;
    }
}

// The copy is made under a name of its own and renamed into place, so that two runs that keep
// a profile at once never mix their files.
void TProfileCache::Keep(const std::string& Profile) const {
    if (FPlace.empty()) return;
    std::error_code error;
    fs::create_directories(fs::path(FPlace).parent_path(), error);
    const std::string making = FPlace + ".making-" + std::to_string(::getpid());
    try {
        fs::create_directory(making);
        CopyProfile(Profile, making);
        fs::rename(making, FPlace);
    } catch (const fs::filesystem_error&) {
    }
    fs::remove_all(making, error);
}

}  // namespace wbcheck
