#include "serve/ServedPath.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "support/Pictures.h"

namespace wbforms_serve {
namespace {

using TKind = TServedPath::TKind;

// A served directory with what a site holds and what a hostile request may aim at: a hidden
// file, links inside and out, a FIFO named like a picture, a file beside the directory.
class ServedPathTest : public ::testing::Test {
protected:
    ServedPathTest() {
        std::filesystem::create_directories(FOutside.File("site/sub"));
        Write("site/contact.dfm", "object F: TForm\nend\n");
        Write("site/logo.gif", "GIF87a");
        Write("site/.secret", "key");
        Write("site/sub/index.html", "<P>sub</P>");
        Write("beside.txt", "not served");
        std::filesystem::create_directory_symlink(FOutside.Path(), FOutside.File("site/up"));
        std::filesystem::create_symlink("../beside.txt", FOutside.File("site/beside.txt"));
        std::filesystem::create_symlink("logo.gif", FOutside.File("site/same.gif"));
        mkfifo(FOutside.File("site/pipe.gif").c_str(), 0600);
        FRoot = std::filesystem::canonical(FOutside.File("site")).string();
    }

    void Write(const std::string& name, const std::string& text) {
        std::ofstream(FOutside.File(name), std::ios::binary) << text;
    }

    wb::test::TempDir FOutside;
    std::string FRoot;
};

TEST_F(ServedPathTest, ServesWhatLiesInsideAndRefusesTheRest) {
    const struct {
        const char* path;
        TKind kind;
        const char* reason;  // what the reason starts with
    } cases[] = {
        {"/", TKind::Directory, ""},
        {"/sub/", TKind::Directory, ""},
        {"/sub", TKind::Unslashed, ""},
        {"/contact.dfm", TKind::Form, ""},
        {"/logo.gif", TKind::File, ""},
        {"/sub/index.html", TKind::File, ""},
        {"/same.gif", TKind::File, ""},  // a link that stays inside
        {"/missing.gif", TKind::Missing, "no such file"},
        {"/sub/missing/x.gif", TKind::Missing, "no such file"},
        {"/logo.gif/", TKind::Missing, "not a directory"},
        {"/logo.gif/x", TKind::Missing, "no such file"},
        {"/../beside.txt", TKind::Refused, "a path has no '.' or '..'"},
        {"/sub/../contact.dfm", TKind::Refused, "a path has no '.' or '..'"},
        {"/./logo.gif", TKind::Refused, "a path has no '.' or '..'"},
        {"//logo.gif", TKind::Refused, "a path has no empty segment"},
        {"/sub//index.html", TKind::Refused, "a path has no empty segment"},
        {"/.secret", TKind::Refused, "hidden files"},
        {"/sub/.git/config", TKind::Refused, "hidden files"},
        {"logo.gif", TKind::Refused, "a path starts with '/'"},
        {"/up/beside.txt", TKind::Refused, "a link that leads out"},
        {"/up/site/logo.gif", TKind::File, ""},  // out and back in: the file is inside
        {"/beside.txt", TKind::Refused, "a link that leads out"},
        {"/pipe.gif", TKind::Refused, "only regular files"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const TServedPath served = ResolveServedPath(FRoot, c.path);
        EXPECT_EQ(served.Kind, c.kind);
        EXPECT_EQ(served.Reason.rfind(c.reason, 0), 0u) << served.Reason;
    }
}

// What is opened is checked, not only what was resolved: a file swapped for a link or a FIFO
// in between is refused, and opening a FIFO does not wait for a writer.
TEST_F(ServedPathTest, OpensOnlyRegularFilesInside) {
    std::string reason;
    const int fd = OpenServedFile(FRoot, FRoot + "/logo.gif", reason);
    EXPECT_GE(fd, 0) << reason;
    close(fd);
    for (const char* name : {"/beside.txt", "/pipe.gif", "/up/beside.txt", "/sub"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(OpenServedFile(FRoot, FRoot + name, reason), -1);
        EXPECT_EQ(reason, "only regular files inside the served directory are served");
    }
    EXPECT_EQ(OpenServedFile(FRoot, FRoot + "/gone.gif", reason), -1);
    EXPECT_EQ(reason, "no such file");
}

}  // namespace
}  // namespace wbforms_serve
