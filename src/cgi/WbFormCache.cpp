#include "wbforms/cgi/WbFormCache.h"

#include <sys/stat.h>


namespace wb {

namespace {

// A server that maps any address to a form file could otherwise keep one recipe for every
// file it was ever asked for.
constexpr size_t kMaxEntries = 64;

}  // namespace

TWbFormCache::TWbFormCache(TFormReadOptions Options) : FOptions(std::move(Options)) {}

TFormFile TWbFormCache::Load(const std::string& FileName) {
    struct stat status {};
    // A file that cannot be looked at gets the reading's own message.
    if (stat(FileName.c_str(), &status) != 0) return TFormFile::Load(FileName, FOptions);
    // Taken before the reading, so that a change while reading shows on the next Load.
    const TStamp stamp{status.st_dev, status.st_ino, status.st_size, status.st_mtim};
    const auto found = FEntries.find(FileName);
    if (found != FEntries.end() && SameStamp(found->second.Stamp, stamp))
        return TFormFile::Make(found->second.Recipe, FileName);
    if (found != FEntries.end()) FEntries.erase(found);
    TEntry entry{stamp, {}};
    TFormFile file = TFormFile::Load(FileName, FOptions, &entry.Recipe);
    if (FEntries.size() >= kMaxEntries) FEntries.clear();
    FEntries.emplace(FileName, std::move(entry));
    return file;
}

bool TWbFormCache::SameStamp(const TStamp& A, const TStamp& B) {
    return A.Device == B.Device && A.Inode == B.Inode && A.Size == B.Size &&
           A.Modified.tv_sec == B.Modified.tv_sec && A.Modified.tv_nsec == B.Modified.tv_nsec;
}

}  // namespace wb
