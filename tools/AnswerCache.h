#pragma once

#include <cstddef>
#include <cstdint>
#include <list>
#include <string>
#include <string_view>
#include <unordered_map>

#include "FormPage.h"
#include "wbforms/host/TStrings.h"

namespace wbforms_cli {

// The pages 'wbforms cgi' answered as a FastCGI application, kept so that a request it answered
// before (the same form file as it now reads, the same component, the same form variables) is
// answered with the same bytes without making and rendering the form again. Such a page is
// made of nothing else: the refill reads only the form variables, and rendering reads only the
// form. What the answers take together is bounded; the least recently used go first.
class TAnswerCache {
public:
    // The answers and their keys take at most MaxBytes together.
    explicit TAnswerCache(size_t MaxBytes = kDefaultBytes);

    // The key of a request for Component of FormFile with the form variables FormVars (as
    // sent); empty when the request is too large to be worth keeping.
    static std::string KeyOf(const std::string& FormFile, const std::string& Component,
                             const wb::TStrings& FormVars);

    // The answer kept under Key for the form file's reading Reading, or nullptr.
    const TFormAnswer* Find(const std::string& Key, uint64_t Reading);
    // Keeps Answer under Key for Reading, making room by dropping the answers used least
    // recently. An answer that would take more than a quarter of the room is not kept, so that
    // one large page does not push out every other.
    void Keep(const std::string& Key, uint64_t Reading, TFormAnswer Answer);

    size_t Bytes() const { return FBytes; }

    static constexpr size_t kDefaultBytes = size_t{4} << 20;
    static constexpr size_t kLargestKey = size_t{16} << 10;

private:
    struct TEntry {
        std::string Key;
        uint64_t Reading = 0;
        TFormAnswer Answer;
        size_t Bytes() const;
    };
    using TEntries = std::list<TEntry>;  // the most recently used first

    void Drop(TEntries::iterator Entry);

    size_t FMaxBytes;
    size_t FBytes = 0;
    TEntries FEntries;
    std::unordered_map<std::string_view, TEntries::iterator> FIndex;  // views of the entries' keys
};

}  // namespace wbforms_cli
