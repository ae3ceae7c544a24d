#include "designer/FilesBesideForm.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <future>

namespace wbforms_designer {
namespace {

class FilesBesideFormTest : public ::testing::Test {
protected:
    FilesBesideFormTest()
        : FDirectory(::testing::TempDir() + "wbforms_beside_" + std::to_string(getpid())),
          FFiles(FDirectory + "/form.dfm") {
        Shell("rm -rf " + FDirectory + " && mkdir -p " + FDirectory + "/images/.hidden " +
              FDirectory + "/sub/dir.png && printf GIF89a-logo > " + FDirectory +
              "/images/logo.gif && printf s3cr3t-bytes > " + FDirectory +
              "/images/.hidden/a.gif && printf s3cr3t-bytes > " + FDirectory +
              "/secret.txt && printf s3cr3t-bytes > " + FDirectory +
              "/form.dfm && printf s3cr3t-bytes > " + FDirectory +
              "/sub/settings.ini && printf s3cr3t-bytes > " + FDirectory + "_up.gif && ln -s " +
              FDirectory + "/secret.txt " + FDirectory + "/images/link.gif");
    }
    ~FilesBesideFormTest() override {
        Shell("rm -rf " + FDirectory + " " + FDirectory + "_up.gif");
    }

    static void Shell(const std::string& command) { ASSERT_EQ(std::system(command.c_str()), 0); }

    std::string FDirectory;
    TFilesBesideForm FFiles;
};

// The live page names its pictures relative to itself: they are the files beside the form
// file, and nothing else is served: not outside its directory, hidden, not a picture, not a
// regular file, nor a file whose name a NUL cuts short.
TEST_F(FilesBesideFormTest, ServesThePicturesBesideTheFormFileAlone) {
    const wbhttp::THttpAnswer logo = FFiles.Get("images/logo.gif");
    EXPECT_EQ(logo.Status, 200);
    EXPECT_EQ(logo.ContentType, "image/gif");
    EXPECT_EQ(logo.Body, "GIF89a-logo");

    const struct {
        const char* name;
        std::string path;
    } refused[] = {
        {"a missing picture", "images/missing.gif"},
        {"not a picture", "secret.txt"},
        {"the form file, cut short by a NUL", std::string("form.dfm\0.png", 13)},
        {"a settings file, cut short by a NUL", std::string("sub/settings.ini\0.png", 21)},
        {"a control character", "images/logo.gif\n.png"},
        {"the directory above", "../" + FDirectory.substr(FDirectory.rfind('/') + 1) + "_up.gif"},
        {"up and back", "images/../../up.gif"},
        {"a hidden directory", "images/.hidden/a.gif"},
        {"an empty segment", "/images/logo.gif"},
        {"a directory", "images/"},
        {"a directory named like a picture", "sub/dir.png"},
        {"a symbolic link", "images/link.gif"},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.name);
        const wbhttp::THttpAnswer answer = FFiles.Get(c.path);
        EXPECT_EQ(answer.Status, 404);
        EXPECT_EQ(answer.Body.find("s3cr3t-bytes"), std::string::npos);
    }
}

// A FIFO named like a picture would keep the designer waiting until someone writes to it: it
// is refused at once.
TEST_F(FilesBesideFormTest, NeverWaitsForAFifo) {
    const std::string fifo = FDirectory + "/pipe.png";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    auto answer = std::async(std::launch::async, [this] { return FFiles.Get("pipe.png"); });
    if (answer.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
        ADD_FAILURE() << "reading the FIFO waits";
        // Lets the reading end, so that the test does too.
        close(open(fifo.c_str(), O_WRONLY | O_NONBLOCK));
        const int writer = open(fifo.c_str(), O_WRONLY);
        close(writer);
    }
    EXPECT_EQ(answer.get().Status, 404);
}

}  // namespace
}  // namespace wbforms_designer
