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
    std::optional<TFormFile> read;
    if (const TEntry* entry = Current(FileName, &read))
        return read ? std::move(*read) : TFormFile::Make(entry->Recipe, FileName);
    return TFormFile::Load(FileName, FOptions);
}

uint64_t TWbFormCache::Reading(const std::string& FileName) {
    if (const TEntry* entry = Current(FileName)) return entry->Reading;
    // Kept nowhere, so a number no answer was made of.
    TFormFile::Load(FileName, FOptions);
    return ++FReadings;
}

TWbFormCache::TEntry* TWbFormCache::Current(const std::string& FileName,
                                            std::optional<TFormFile>* Read) {
    struct stat status {};
    if (stat(FileName.c_str(), &status) != 0) return nullptr;
    // Taken before the reading, so that a change while reading shows on the next Load.
    const TStamp stamp{status.st_dev, status.st_ino, status.st_size, status.st_mtim};
    const auto found = FEntries.find(FileName);
    if (found != FEntries.end() && SameStamp(found->second.Stamp, stamp)) return &found->second;
    if (found != FEntries.end()) FEntries.erase(found);
    TEntry entry{stamp, {}, 0};
    TFormFile file = TFormFile::Load(FileName, FOptions, &entry.Recipe);
    if (Read != nullptr) Read->emplace(std::move(file));
    entry.Reading = ++FReadings;
    if (FEntries.size() >= kMaxEntries) FEntries.clear();
    return &FEntries.emplace(FileName, std::move(entry)).first->second;
}

bool TWbFormCache::SameStamp(const TStamp& A, const TStamp& B) {
    return A.Device == B.Device && A.Inode == B.Inode && A.Size == B.Size &&
           A.Modified.tv_sec == B.Modified.tv_sec && A.Modified.tv_nsec == B.Modified.tv_nsec;
}

}  // namespace wb
