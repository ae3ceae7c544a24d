#pragma once

#include <string>
#include <string_view>

namespace wbcheck {

// A browser profile kept between runs in the user's cache directory
// ($XDG_CACHE_HOME/wbforms, or ~/.cache/wbforms): a browser's first start in a new profile
// builds its databases and start-up caches, which takes a second or more; a copy of a profile it
// has started in and quit from starts in half the time. The kept profile holds nothing of any
// page: only the settings and what the browser builds from them. It belongs to one browser
// program (its file and time) and one set of settings; another gets its own, and keeping it
// removes what was kept for an earlier version of the same program or other settings.
class TProfileCache {
public:
    TProfileCache(const std::string& Browser, std::string_view Settings);

    // Copies the kept profile into Profile (an empty directory); false when none is kept.
    bool CopyTo(const std::string& Profile) const;
    // Keeps a copy of Profile, one the browser has quit from, for the next runs. A failure (no
    // cache directory, a full disk) is no error: the next run builds its profile again.
    void Keep(const std::string& Profile) const;

private:
    std::string FPlace;  // empty: no cache directory
};

}  // namespace wbcheck
