#include "check/ProfileCache.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace wbcheck {
namespace {

namespace fs = std::filesystem;

// A cache directory of its own, with two browser programs in it, and a profile to keep.
struct ProfileCacheTest : ::testing::Test {
    fs::path root = fs::path(::testing::TempDir()) / ("wbforms_profiles_" + std::to_string(getpid()));
    fs::path browser = root / "bin" / "firefox-esr";
    fs::path otherBrowser = root / "opt" / "firefox-esr";
    fs::path profile = root / "profile";
    std::string savedCache;

    void SetUp() override {
        if (const char* cache = std::getenv("XDG_CACHE_HOME")) savedCache = cache;
        ::setenv("XDG_CACHE_HOME", (root / "cache").c_str(), 1);
        for (const fs::path& program : {browser, otherBrowser}) {
            fs::create_directories(program.parent_path());
            std::ofstream(program) << "#!/bin/sh\n";
            ::chmod(program.c_str(), 0755);
        }
        fs::create_directories(profile);
        std::ofstream(profile / "prefs.js") << "kept";
        std::ofstream(profile / "lock") << "";
    }
    void TearDown() override {
        if (savedCache.empty()) ::unsetenv("XDG_CACHE_HOME");
        else ::setenv("XDG_CACHE_HOME", savedCache.c_str(), 1);
        fs::remove_all(root);
    }

    // Whether the cache gives a profile, copied into a directory of its own.
    bool Copies(const TProfileCache& cache) {
        const fs::path copy = root / ("copy" + std::to_string(++copies));
        fs::create_directories(copy);
        return cache.CopyTo(copy);
    }
    int copies = 0;

    std::vector<std::string> Kept() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(root / "cache" / "wbforms"))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
};

TEST_F(ProfileCacheTest, AKeptProfileIsCopiedWithoutWhatTheRunningBrowserLeft) {
    const TProfileCache cache(browser, "settings");
    const fs::path copy = root / "copy";
    fs::create_directories(copy);
    EXPECT_FALSE(cache.CopyTo(copy));
    cache.Keep(profile);
    ASSERT_TRUE(cache.CopyTo(copy));
    std::string text;
    std::ifstream(copy / "prefs.js") >> text;
    EXPECT_EQ(text, "kept");
    EXPECT_FALSE(fs::exists(copy / "lock"));
}

// Another version of the browser (its file changed) or other settings keep a profile of their
// own and remove the one no run will start from again, as do profiles named as they were
// before; another program's profiles, and one that another run is still making, stay.
TEST_F(ProfileCacheTest, KeepingAProfileRemovesTheOutdatedOnesOfTheSameProgram) {
    TProfileCache(otherBrowser, "settings").Keep(profile);
    TProfileCache(browser, "settings").Keep(profile);
    ASSERT_EQ(Kept().size(), 2u);
    const std::string making = Kept()[0] + ".making-1";
    const fs::path cache = root / "cache" / "wbforms";
    fs::create_directories(cache / making);
    // As profiles were named before: this program's goes, another program's stays.
    fs::create_directories(cache / "firefox-esr-0123456789abcdef");
    fs::create_directories(cache / "chromium-0123456789abcdef");

    TProfileCache(browser, "other settings").Keep(profile);
    std::ofstream(browser, std::ios::app) << "# upgraded\n";
    const TProfileCache upgraded(browser, "other settings");
    upgraded.Keep(profile);

    const std::vector<std::string> kept = Kept();
    ASSERT_EQ(kept.size(), 4u) << ::testing::PrintToString(kept);
    EXPECT_TRUE(fs::exists(cache / making));
    EXPECT_FALSE(fs::exists(cache / "firefox-esr-0123456789abcdef"));
    EXPECT_TRUE(fs::exists(cache / "chromium-0123456789abcdef"));
    EXPECT_TRUE(Copies(upgraded));
    EXPECT_FALSE(Copies(TProfileCache(browser, "settings")));
    EXPECT_TRUE(Copies(TProfileCache(otherBrowser, "settings")));
}

}  // namespace
}  // namespace wbcheck
