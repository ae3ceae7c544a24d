/*
 * Caches rendered form answers in a list ordered by last use, with a hash map from views of the
 * keys to list nodes. Find moves a hit to the front and discards one made for another reading;
 * Keep evicts from the back until the new entry fits. Every removal goes through Drop, which keeps
 * FBytes, FIndex and FEntries in step.
 */
#include "AnswerCache.h"

namespace wbforms_cli {

namespace {

// Each part as its length and its bytes, so that no two different requests share a key.
void AppendPart(std::string& Key, const std::string& Part) {
    // Parts "ab","c" give "2:ab1:c" but "a","bc" give "1:a2:bc", so the same bytes split
    // differently never collide.
    Key += std::to_string(Part.size());
    Key += ':';
    Key += Part;
}

}  // namespace

TAnswerCache::TAnswerCache(size_t MaxBytes) : FMaxBytes(MaxBytes) {}

std::string TAnswerCache::KeyOf(const std::string& FormFile, const std::string& Component,
                                const wb::TStrings& FormVars) {
    std::string key;
    AppendPart(key, FormFile);
    AppendPart(key, Component);
    for (int32_t i = 0; i < FormVars.Count(); ++i) {
        AppendPart(key, FormVars[i]);
        if (key.size() > kLargestKey) return {};
    }
    return key;
}

const TFormAnswer* TAnswerCache::Find(const std::string& Key, uint64_t Reading) {
    const auto found = FIndex.find(Key);
    if (found == FIndex.end()) return nullptr;
    if (found->second->Reading != Reading) {
        Drop(found->second);
        return nullptr;
    }
    FEntries.splice(FEntries.begin(), FEntries, found->second);
    return &found->second->Answer;
}

void TAnswerCache::Keep(const std::string& Key, uint64_t Reading, TFormAnswer Answer) {
    if (Key.empty()) return;
    if (const auto found = FIndex.find(Key); found != FIndex.end()) Drop(found->second);
    TEntry entry{Key, Reading, std::move(Answer)};
    const size_t bytes = entry.Bytes();
    // With the default 4 MiB, anything over 1 MiB is refused, so the loop below always finds room
    // before the list empties.
    if (bytes > FMaxBytes / 4) return;
    while (FBytes + bytes > FMaxBytes) Drop(std::prev(FEntries.end()));
    FEntries.push_front(std::move(entry));
    // The map key views the string inside the list node, so it is indexed only once the node is in
    // place.
    FIndex.emplace(FEntries.front().Key, FEntries.begin());
    FBytes += bytes;
}

size_t TAnswerCache::TEntry::Bytes() const {
    // Every node and string carries some bookkeeping beside its bytes.
    constexpr size_t kOverhead = 128;
    return Key.size() + Answer.ContentType.size() + Answer.Page.size() + kOverhead;
}

void TAnswerCache::Drop(TEntries::iterator Entry) {
    FBytes -= Entry->Bytes();
    FIndex.erase(Entry->Key);
    FEntries.erase(Entry);
}

}  // namespace wbforms_cli
