/*
 * Tests the form cache against a temporary form file. The fixture writes a form with a page title
 * and can read and reset the file's modification time through stat and utimensat, so content can
 * change while size and time stay put. The tests show the following: a file is parsed once while
 * its size, time and inode hold; each Load hands out a separate form; a change in any of those
 * three forces a fresh read; Reading gives a number that changes only with a fresh read; and a
 * faulty file is read again on every load.
 */
#include "wbforms/cgi/WbFormCache.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <functional>

#include "wbforms/core/WbPage.h"

namespace wb {
namespace {

// The title sets the file size. "One", "Two", "Six" and "Ten" keep it the same, and "Longer"
// changes it.
std::string Form(const std::string& Title) {
    return "object F: TForm\n"
           "  object Page: TWbPage\n"
           "    Width = 100\n"
           "    Height = 50\n"
           "    PageTitle = '" + Title + "'\n"
           "  end\n"
           "end\n";
}

class TWbFormCacheTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps runs in separate processes from sharing a file.
        FPath = ::testing::TempDir() + "wbforms_cache_" + std::to_string(getpid()) + ".dfm";
        Write(FPath, Form("One"));
    }
    void TearDown() override { std::remove(FPath.c_str()); }

    static void Write(const std::string& Path, const std::string& Text) {
        std::ofstream(Path, std::ios::binary | std::ios::trunc) << Text;
    }
    // The stat result is not checked; on failure the zeroed status yields a zero time.
    timespec Modified() const {
        struct stat status {};
        stat(FPath.c_str(), &status);
        return status.st_mtim;
    }
    void SetModified(timespec Time) const {
        // The access and modification times are both set to Time.
        const timespec times[2] = {Time, Time};
        ASSERT_EQ(utimensat(AT_FDCWD, FPath.c_str(), times, 0), 0);
    }
    std::string Title(TWbFormCache& Cache) const {
        return Cache.Load(FPath).Find<TWbPage>("Page").PageTitle();
    }

    std::string FPath;
    TWbFormCache FCache;
};

// The file is read once: a change that leaves its size, time and inode as they were is not
// seen, which shows that the form is made from what was kept, not read again.
TEST_F(TWbFormCacheTest, ReadsTheFileOnceWhileItStaysTheSame) {
    EXPECT_EQ(Title(FCache), "One");
    const timespec before = Modified();
    // The truncating write keeps the inode and the size, and the old time is put back, so nothing
    // the cache checks has changed.
    Write(FPath, Form("Two"));
    SetModified(before);
    EXPECT_EQ(Title(FCache), "One");
    EXPECT_EQ(Title(FCache), "One");
    // A new cache reads the file and sees "Two", which proves the file really did change.
    TWbFormCache fresh;
    EXPECT_EQ(Title(fresh), "Two");
}

TEST_F(TWbFormCacheTest, EveryLoadGivesAFormOfItsOwn) {
    const TFormFile first = FCache.Load(FPath);
    // Changing the first form must not reach the second, because each load builds its own.
    first.Find<TWbPage>("Page").SetPageTitle("Changed by the first request");
    const TFormFile second = FCache.Load(FPath);
    EXPECT_NE(&second.Form(), &first.Form());
    EXPECT_EQ(second.Find<TWbPage>("Page").PageTitle(), "One");
    EXPECT_EQ(FCache.Load(FPath).FileName(), FPath);
}

TEST_F(TWbFormCacheTest, ReadsTheFileAgainWhenItChanged) {
    const struct {
        const char* name;
        std::function<void(const std::string& Path)> change;
        std::string expected;
    } cases[] = {
        {"another size", [](const std::string& p) { Write(p, Form("Longer")); }, "Longer"},
        {"same size, later time",
         [this](const std::string& p) {
             timespec later = Modified();
             Write(p, Form("Six"));
             // Five seconds later gives the same size but a different time.
             later.tv_sec += 5;
             SetModified(later);
         },
         "Six"},
        {"same size and time, replaced by another file",
         [this](const std::string& p) {
             const timespec before = Modified();
             const std::string other = p + ".new";
             Write(other, Form("Ten"));
             const timespec times[2] = {before, before};
             utimensat(AT_FDCWD, other.c_str(), times, 0);
             // The rename puts a new inode at the path with the same size and time.
             std::rename(other.c_str(), p.c_str());
         },
         "Ten"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from "One" with a new cache, so an earlier case's change is not seen.
        Write(FPath, Form("One"));
        TWbFormCache cache;
        EXPECT_EQ(Title(cache), "One");
        c.change(FPath);
        EXPECT_EQ(Title(cache), c.expected);
    }
}

// The reading's number stays while the file stays, is new once the file was read again, and a
// file that cannot be read raises as Load does.
TEST_F(TWbFormCacheTest, AReadingIsNamedUntilTheFileChanges) {
    // Asking for Reading twice, or loading in between, keeps the number while the file is
    // unchanged.
    const uint64_t first = FCache.Reading(FPath);
    EXPECT_EQ(FCache.Reading(FPath), first);
    EXPECT_EQ(Title(FCache), "One");
    EXPECT_EQ(FCache.Reading(FPath), first);
    Write(FPath, Form("Longer"));
    const uint64_t second = FCache.Reading(FPath);
    EXPECT_NE(second, first);
    EXPECT_EQ(Title(FCache), "Longer");
    EXPECT_EQ(FCache.Reading(FPath), second);
    // The malformed text makes Reading raise as Load would, and a missing file raises EInOutError.
    Write(FPath, "object F: TForm\n  Width 100\nend\n");
    EXPECT_THROW(FCache.Reading(FPath), EFormFileError);
    std::remove(FPath.c_str());
    EXPECT_THROW(FCache.Reading(FPath), EInOutError);
}

// A fault is reported on every load until the file is mended, then the mended form is served.
TEST_F(TWbFormCacheTest, AFileWithAFaultIsReadAgainOnTheNextLoad) {
    EXPECT_EQ(Title(FCache), "One");
    Write(FPath, "object F: TForm\n  Width 100\nend\n");
    // A fault is not kept: each load reads the file again and raises again.
    for (int attempt = 0; attempt < 2; ++attempt)
        EXPECT_THROW(FCache.Load(FPath), EFormFileError);
    Write(FPath, Form("Mended"));
    EXPECT_EQ(Title(FCache), "Mended");
    std::remove(FPath.c_str());
    EXPECT_THROW(FCache.Load(FPath), EInOutError);
}

}  // namespace
}  // namespace wb
