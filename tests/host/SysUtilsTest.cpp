#include "wbforms/host/SysUtils.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <thread>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "wbforms/host/Exception.h"

namespace wb {
namespace {

std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Names compare and hash without regard to the case of ASCII letters, whatever their length
// (the hash reads eight bytes at a time, then the rest); other bytes keep their case.
TEST(SysUtils, SameTextAndTextHashIgnoreTheCaseOfLettersOnly) {
    struct Case {
        const char* a;
        const char* b;
        bool same;
    };
    const Case cases[] = {
        {"", "", true},
        {"Left", "LEFT", true},
        {"Height", "hEIGHT", true},
        {"Heighs", "Height", false},
        {"Top@", "TOP`", false},  // four to seven bytes are compared as two words first
        {"BackGroundCo", "backgroundco", true},
        {"BackGroundColor", "BACKGROUNDCOLOR", true},
        {"DefaultTextColor", "defaulttextcolor", true},
        {"WbPanelNumber1234567", "wbpanelnumber1234567", true},
        {"Left", "Lefts", false},
        {"WbPanel1", "WbPanel2", false},
        {"WbPanelNumber1234567", "WbPanelNumber1234568", false},
        {"A@", "a`", false},  // the same but for the bit that tells a letter's case
        {"WbPanelNumber@", "WbPanelNumber`", false},  // so past the first eight bytes
        {"WbPanelNumber@", "WBPANELNUMBER@", true},
        {"\xC9t\xE9", "\xE9T\xC9", false},  // bytes beyond ASCII keep their case
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " / " + c.b);
        EXPECT_EQ(SameText(c.a, c.b), c.same);
        if (c.same) {
            EXPECT_EQ(TextHash(c.a), TextHash(c.b));
        }
    }
}

// A fresh directory per test, so that left-over files show.
class ReplaceFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        FDirectory = ::testing::TempDir() + "wbforms_replace_" + std::to_string(getpid()) + "_" +
                     ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::string command = "rm -rf '" + FDirectory + "'";
        ASSERT_EQ(std::system(command.c_str()), 0);
        ASSERT_EQ(mkdir(FDirectory.c_str(), 0755), 0);
    }
    void TearDown() override {
        std::string command = "rm -rf '" + FDirectory + "'";
        std::system(command.c_str());
    }

    std::string Path(const std::string& name) const { return FDirectory + "/" + name; }

    std::vector<std::string> Entries() const {
        std::vector<std::string> names;
        DIR* dir = opendir(FDirectory.c_str());
        while (dirent* entry = readdir(dir)) {
            const std::string name = entry->d_name;
            if (name != "." && name != "..") names.push_back(name);
        }
        closedir(dir);
        std::sort(names.begin(), names.end());
        return names;
    }

    std::string FDirectory;
};

TEST_F(ReplaceFileTest, CreatesAndReplacesWithNothingLeftBeside) {
    const std::string file = Path("form.dfm");
    ReplaceFile(file, "first");
    EXPECT_EQ(Slurp(file), "first");
    ReplaceFile(file, std::string("second\0with a zero byte", 23));
    EXPECT_EQ(Slurp(file), std::string("second\0with a zero byte", 23));
    ReplaceFile(file, "");
    EXPECT_EQ(Slurp(file), "");
    EXPECT_EQ(Entries(), std::vector<std::string>{"form.dfm"});
}

// The designer starts browsers in a thread of its own while it saves: a program started while a
// file is being replaced gets no descriptor of the file nor of its directory.
TEST_F(ReplaceFileTest, AProgramStartedMeanwhileHoldsNothingOfTheFile) {
    std::atomic<bool> saving{true};
    std::string held;
    std::thread starter([&] {
        while (saving && held.empty()) {
            FILE* listing = popen("ls -l /proc/self/fd", "r");
            if (listing == nullptr) continue;
            char line[4096];
            while (fgets(line, sizeof line, listing) != nullptr)
                if (std::string(line).find(FDirectory) != std::string::npos) held = line;
            pclose(listing);
        }
    });
    for (int i = 0; i < 300 && held.empty(); ++i) ReplaceFile(Path("form.dfm"), "text");
    saving = false;
    starter.join();
    EXPECT_EQ(held, "");
}

TEST_F(ReplaceFileTest, KeepsPermissionsAndFollowsLinks) {
    const std::string file = Path("form.dfm");
    ReplaceFile(file, "old");
    ASSERT_EQ(chmod(file.c_str(), 0640), 0);
    ReplaceFile(file, "new");
    struct stat status{};
    ASSERT_EQ(stat(file.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0640u);

    const std::string link = Path("link.dfm");
    ASSERT_EQ(symlink("form.dfm", link.c_str()), 0);
    ReplaceFile(link, "through the link");
    EXPECT_EQ(Slurp(file), "through the link");
    struct stat linkStatus{};
    ASSERT_EQ(lstat(link.c_str(), &linkStatus), 0);
    EXPECT_TRUE(S_ISLNK(linkStatus.st_mode)) << "the link was replaced by a file";
}

// In a sticky directory that everyone may write to (/tmp), the system follows a link only for
// its owner and the directory's owner; the writer follows no other either, or another user's
// link could make it overwrite a file only the caller may change.
TEST_F(ReplaceFileTest, FollowsNoLinkOfAnotherUserInASharedStickyDirectory) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to make links of other users";
    constexpr uid_t kOther = 54321;
    const std::string shared = Path("tmp");
    ASSERT_EQ(mkdir(shared.c_str(), 0), 0);
    ASSERT_EQ(chmod(shared.c_str(), 01777), 0);
    const std::string victim = Path("victim");
    ReplaceFile(victim, "root's own");
    const struct {
        const char* Name;
        uid_t DirectoryOwner;
        uid_t LinkOwner;
        bool Followed;
    } cases[] = {
        {"another user's link", 0, kOther, false},
        {"the caller's own link", kOther, 0, true},
        {"the directory owner's link", kOther, kOther, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        ASSERT_EQ(chown(shared.c_str(), c.DirectoryOwner, 0), 0);
        const std::string link = shared + "/x.png";
        unlink(link.c_str());
        ASSERT_EQ(symlink(victim.c_str(), link.c_str()), 0);
        ASSERT_EQ(lchown(link.c_str(), c.LinkOwner, 0), 0);
        ReplaceFile(victim, "root's own");
        try {
            ReplaceFile(link, "a picture");
            EXPECT_TRUE(c.Followed);
            EXPECT_EQ(Slurp(victim), "a picture");
        } catch (const EInOutError& e) {
            EXPECT_FALSE(c.Followed) << e.Message();
            EXPECT_EQ(e.Message(), link + ": cannot write: " + link +
                                       " is a symbolic link of another user in " + shared +
                                       ", a sticky directory that everyone may write to, and is "
                                       "not followed (the system would not follow it either); "
                                       "remove it or write elsewhere");
            EXPECT_EQ(Slurp(victim), "root's own");
        }
    }
    // A link to such a link is refused too.
    const std::string outer = Path("outer");
    ReplaceFile(victim, "root's own");
    ASSERT_EQ(chown(shared.c_str(), 0, 0), 0);
    ASSERT_EQ(lchown((shared + "/x.png").c_str(), kOther, 0), 0);
    ASSERT_EQ(symlink((shared + "/x.png").c_str(), outer.c_str()), 0);
    EXPECT_THROW(ReplaceFile(outer, "a picture"), EInOutError);
    EXPECT_EQ(Slurp(victim), "root's own");
    EXPECT_EQ(Entries(), (std::vector<std::string>{"outer", "tmp", "victim"}));
}

TEST_F(ReplaceFileTest, AFailureLeavesTheOldFileAndNamesIt) {
    const std::string missing = Path("no-such-directory/form.dfm");
    try {
        ReplaceFile(missing, "text");
        ADD_FAILURE() << "written";
    } catch (const EInOutError& e) {
        EXPECT_EQ(e.Message(),
                  missing + ": cannot create a file in its directory: No such file or directory");
    }

    // A directory cannot be replaced by a file: the rename fails after the new file was written.
    const std::string directory = Path("taken");
    ASSERT_EQ(mkdir(directory.c_str(), 0755), 0);
    ReplaceFile(directory + "/inside", "kept");
    try {
        ReplaceFile(directory, "text");
        ADD_FAILURE() << "written";
    } catch (const EInOutError& e) {
        EXPECT_EQ(e.Message(), directory + ": cannot replace: Is a directory");
    }
    EXPECT_EQ(Slurp(directory + "/inside"), "kept");
    EXPECT_EQ(Entries(), std::vector<std::string>{"taken"});
}

// A write that fails half-way, as on a full disk: a file-size limit (the signal it raises
// ignored) stops the new file after Limit bytes. Runs in a child process, which the limit
// would hamper otherwise; gives the message raised, or "" when the write succeeded.
std::string ReplaceUnderSizeLimit(const std::string& file, const std::string& bytes, rlim_t limit) {
    int channel[2];
    if (pipe(channel) != 0) return "no pipe";
    const pid_t child = fork();
    if (child == 0) {
        close(channel[0]);
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit size{limit, limit};
        setrlimit(RLIMIT_FSIZE, &size);
        std::string message;
        try {
            ReplaceFile(file, bytes);
        } catch (const EInOutError& e) {
            message = e.Message();
        }
        if (write(channel[1], message.data(), message.size())) {}
        _exit(0);
    }
    close(channel[1]);
    std::string message;
    char buffer[512];
    for (ssize_t count; (count = read(channel[0], buffer, sizeof buffer)) > 0;)
        message.append(buffer, static_cast<size_t>(count));
    close(channel[0]);
    waitpid(child, nullptr, 0);
    return message;
}

TEST_F(ReplaceFileTest, AWriteThatFailsHalfWayLeavesTheOldFile) {
    const std::string file = Path("picture.gif");
    ReplaceFile(file, "the old picture");
    EXPECT_EQ(ReplaceUnderSizeLimit(file, std::string(5000, 'n'), 1000),
              file + ": cannot write: File too large");
    EXPECT_EQ(Slurp(file), "the old picture");
    EXPECT_EQ(Entries(), std::vector<std::string>{"picture.gif"});
}

// A device or a pipe has no contents to keep: it is written directly, and stays what it is
// even when the write fails (run as root, a removed /dev/full would be gone for everyone).
TEST_F(ReplaceFileTest, WritesDevicesAndPipesDirectlyAndNeverRemovesThem) {
    const std::string link = Path("full");
    ASSERT_EQ(symlink("/dev/full", link.c_str()), 0);
    for (const std::string& device : {std::string("/dev/full"), link}) {
        SCOPED_TRACE(device);
        try {
            ReplaceFile(device, "bytes");
            ADD_FAILURE() << "written";
        } catch (const EInOutError& e) {
            EXPECT_EQ(e.Message(), device + ": cannot write: No space left on device");
        }
        struct stat status{};
        ASSERT_EQ(stat(device.c_str(), &status), 0);
        EXPECT_TRUE(S_ISCHR(status.st_mode));
    }
    struct stat linkStatus{};
    ASSERT_EQ(lstat(link.c_str(), &linkStatus), 0);
    EXPECT_TRUE(S_ISLNK(linkStatus.st_mode));

    const std::string fifo = Path("pipe");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::string received;
    std::thread reader([&] { received = Slurp(fifo); });
    ReplaceFile(fifo, "through the pipe");
    reader.join();
    EXPECT_EQ(received, "through the pipe");
    struct stat fifoStatus{};
    ASSERT_EQ(stat(fifo.c_str(), &fifoStatus), 0);
    EXPECT_TRUE(S_ISFIFO(fifoStatus.st_mode));
    EXPECT_EQ(Entries(), (std::vector<std::string>{"full", "pipe"}));
}

}  // namespace
}  // namespace wb
