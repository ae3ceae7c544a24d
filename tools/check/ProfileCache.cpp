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

constexpr size_t kHashLength = 16;

std::string Hex(size_t Hash) {
    char text[kHashLength + 1];
    std::snprintf(text, sizeof text, "%016zx", Hash);
    return text;
}

// The kept profiles of one browser program, its file's name and place: "firefox-esr-HASH-".
std::string ProgramPrefix(const fs::path& Program) {
    return Program.filename().string() + "-" + Hex(std::hash<std::string>{}(Program.string())) + "-";
}

// What names one browser program and one set of settings: the program's prefix, then the
// program's size and time (an upgrade gives another) and the settings' text.
std::string Key(const std::string& Browser, std::string_view Settings) {
    std::error_code error;
    const fs::path program = fs::canonical(Browser, error);
    struct stat status {};
    if (error || ::stat(program.c_str(), &status) != 0) return {};
    return ProgramPrefix(program) +
           Hex(std::hash<std::string>{}(std::to_string(status.st_size) + "\n" +
                                        std::to_string(status.st_mtim.tv_sec) + "\n" +
                                        std::string(Settings)));
}

// Whether Name is "PROGRAM-HASH", as profiles were named before they were named per program's
// place: no run starts from such a profile any more.
bool EarlierNaming(const std::string& Name, const std::string& Program) {
    return Name.size() == Program.size() + 1 + kHashLength && Name.starts_with(Program + "-") &&
           Name.find_first_not_of("0123456789abcdef", Program.size() + 1) == std::string::npos;
}

// Removes what is kept for the same program under other keys: profiles of an earlier version
// of the browser or of other settings, which no run starts from again.
void RemoveOutdated(const fs::path& Place) {
    const std::string name = Place.filename().string();  // PROGRAM-HASH-HASH
    const std::string prefix = name.substr(0, name.rfind('-') + 1);
    const std::string program = prefix.substr(0, prefix.size() - kHashLength - 2);
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(Place.parent_path(), error)) {
        const std::string other = entry.path().filename().string();
        const bool outdated = (other != name && other.starts_with(prefix) &&
                               other.find(".making-") == std::string::npos) ||
                              EarlierNaming(other, program);
        if (outdated) fs::remove_all(entry.path(), error);
    }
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
    RemoveOutdated(FPlace);
}

}  // namespace wbcheck
