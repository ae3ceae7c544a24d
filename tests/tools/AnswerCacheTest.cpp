#include "AnswerCache.h"

#include <gtest/gtest.h>

#include <string>

#include "wbforms/host/TStrings.h"

namespace wbforms_cli {
namespace {

std::string Key(std::initializer_list<const char*> Items) {
    wb::TStringList vars;
    for (const char* item : Items) vars.Add(item);
    return TAnswerCache::KeyOf("order.dfm", "", vars);
}

TFormAnswer Page(size_t Size, char Fill = 'x') { return {"", std::string(Size, Fill)}; }

// Requests that differ in anything the page is made of have keys of their own.
TEST(AnswerCache, KeysTellEveryRequestApart) {
    wb::TStringList none;
    const std::string keys[] = {
        Key({}),
        Key({"Name=Ada"}),
        Key({"Name=Ad", "a"}),
        Key({"Name=Ada", ""}),
        Key({"a=1", "b=2"}),
        Key({"b=2", "a=1"}),
        TAnswerCache::KeyOf("order.dfm", "WbPanel1", none),
        TAnswerCache::KeyOf("other.dfm", "", none),
    };
    for (size_t i = 0; i < std::size(keys); ++i)
        for (size_t j = i + 1; j < std::size(keys); ++j) EXPECT_NE(keys[i], keys[j]) << i << " " << j;
    EXPECT_EQ(Key({"a=1", "b=2"}), Key({"a=1", "b=2"}));
}

TEST(AnswerCache, ARequestTooLargeToKeepHasNoKey) {
    const std::string big = "Comment=" + std::string(TAnswerCache::kLargestKey, 'x');
    EXPECT_EQ(Key({big.c_str()}), "");
    TAnswerCache cache;
    cache.Keep("", 1, Page(10));
    EXPECT_EQ(cache.Find("", 1), nullptr);
    EXPECT_EQ(cache.Bytes(), 0u);
}

// An answer belongs to the reading it was made of: once the file was read again it is gone.
TEST(AnswerCache, AnAnswerOfAnEarlierReadingIsNotGiven) {
    TAnswerCache cache;
    cache.Keep("k", 1, {"text/html; charset=UTF-8", "<HTML>"});
    const TFormAnswer* kept = cache.Find("k", 1);
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->ContentType, "text/html; charset=UTF-8");
    EXPECT_EQ(kept->Page, "<HTML>");
    EXPECT_EQ(cache.Find("k", 2), nullptr);
    EXPECT_EQ(cache.Find("k", 1), nullptr);
    EXPECT_EQ(cache.Bytes(), 0u);
    cache.Keep("k", 2, Page(3, 'a'));
    cache.Keep("k", 2, Page(3, 'b'));
    ASSERT_NE(cache.Find("k", 2), nullptr);
    EXPECT_EQ(cache.Find("k", 2)->Page, "bbb");
}

// The room is kept: the answers used least recently go first, and one answer larger than a
// quarter of the room is never kept.
TEST(AnswerCache, TheLeastRecentlyUsedAnswersMakeRoom) {
    TAnswerCache cache(4000);
    cache.Keep("a", 1, Page(800));
    cache.Keep("b", 1, Page(800));
    cache.Keep("c", 1, Page(800));
    ASSERT_NE(cache.Find("a", 1), nullptr);  // now b is the least recently used
    cache.Keep("d", 1, Page(800));
    cache.Keep("e", 1, Page(800));
    EXPECT_LE(cache.Bytes(), 4000u);
    EXPECT_EQ(cache.Find("b", 1), nullptr);
    for (const char* key : {"a", "d", "e"}) EXPECT_NE(cache.Find(key, 1), nullptr) << key;
    cache.Keep("huge", 1, Page(1001));
    EXPECT_EQ(cache.Find("huge", 1), nullptr);
    EXPECT_NE(cache.Find("a", 1), nullptr);
}

}  // namespace
}  // namespace wbforms_cli
