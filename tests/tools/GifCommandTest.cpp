// Runs the built wbforms command: wbforms gif IN.bmp OUT.gif.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>

#include "support/FailedWrite.h"
#include "support/Pictures.h"

namespace wb {
namespace {

// Exit code and standard error text of one run; status is -1 when the command did not end by
// exiting.
struct Outcome {
    int status;
    std::string errors;
};

// Runs the command through the shell with standard output thrown away and standard error sent to
// stderr.txt in dir. Arguments are pasted into the command line as they are, so they must need no
// shell quoting.
Outcome RunCommand(const std::string& arguments, const test::TempDir& dir) {
    const std::string errors = dir.File("stderr.txt");
    const std::string command = std::string(WBFORMS_COMMAND) + " " + arguments + " >/dev/null 2>" + errors;
    const int status = std::system(command.c_str());
    // The 2> redirection truncates stderr.txt first, so errors holds only this run's messages.
    const auto bytes = test::ReadFileBytes(errors);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, std::string(bytes.begin(), bytes.end())};
}

TEST(GifCommand, EncodesABitmapFile) {
    test::TempDir dir;
    const TBitmap bitmap = test::NoiseBitmap(37, 11, 3, 20);
    bitmap.SaveToFile(dir.File("in.bmp"));
    // The command reports on standard error with the size of the file it wrote, so the expected
    // message is built from the bytes read back afterwards.
    const Outcome outcome = RunCommand("gif " + dir.File("in.bmp") + " " + dir.File("out.gif"), dir);
    EXPECT_EQ(outcome.status, 0);
    const auto bytes = test::ReadFileBytes(dir.File("out.gif"));
    EXPECT_EQ(outcome.errors, "wrote " + dir.File("out.gif") + " (37 x 11 pixels, " +
                                  std::to_string(bytes.size()) + " bytes)\n");
    // Decoding the written GIF and comparing its colours with the bitmap's checks the picture
    // content, not only that a file appeared.
    const auto decoded = test::DecodeGif(bytes);
    ASSERT_EQ(decoded.Error, 0);
    EXPECT_EQ(test::ColorsOf(decoded), test::ColorsOf(bitmap));
}

TEST(GifCommand, ReportsBadInputAndBadCommandLines) {
    test::TempDir dir;
    test::WriteFileBytes(dir.File("text.bmp"), {'h', 'e', 'l', 'l', 'o', '\n'});
    // 65536 is one more than the 65535 limit the error message names, so this otherwise valid
    // bitmap must be refused.
    TBitmap(65536, 1, pf8bit).SaveToFile(dir.File("wide.bmp"));
    // A valid 1 x 1 input, so in its case only the missing output directory can fail.
    TBitmap(1, 1, pf8bit).SaveToFile(dir.File("ok.bmp"));
    const std::string in = dir.File("text.bmp");
    const struct {
        const char* name;
        std::string arguments;
        int status;
        std::string firstLine;
    } cases[] = {
        {"missing input", dir.File("none.bmp") + " x.gif", 1, "wbforms: " + dir.File("none.bmp") + ": cannot open: No such file or directory"},
        {"not a bitmap", in + " x.gif", 1, "wbforms: " + in + ": not a BMP file: too short"},
        {"too wide", dir.File("wide.bmp") + " " + dir.File("wide.gif"), 1,
         "wbforms: " + dir.File("wide.bmp") + ": Cannot write a GIF image of 65536 x 1 pixels: a GIF image is at most 65535 pixels wide and high"},
        {"output cannot be created", dir.File("ok.bmp") + " " + dir.File("no/out.gif"), 1,
         "wbforms: " + dir.File("no/out.gif") + ": cannot create a file in its directory: No such file or directory"},
        {"no arguments", "gif", 2, "wbforms: gif takes an input bitmap and an output file"},
        {"one argument", in, 2, "wbforms: gif takes an input bitmap and an output file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The "no arguments" row runs plain "gif"; every other row gets "gif " in front, so "one
        // argument" runs "gif text.bmp".
        const std::string arguments = std::string(c.name) == "no arguments" ? "gif" : "gif " + c.arguments;
        const Outcome outcome = RunCommand(arguments, dir);
        EXPECT_EQ(outcome.status, c.status);
        // Only the first line of standard error is compared.
        EXPECT_EQ(outcome.errors.substr(0, outcome.errors.find('\n')), c.firstLine);
    }
    // The refused wide bitmap must leave no partial output file behind.
    EXPECT_FALSE(std::filesystem::exists(dir.File("wide.gif")));
}

// A picture the command wrote before survives a write that fails, and a device stays a device.
TEST(GifCommand, AFailedWriteLeavesWhatWasThere) {
    test::TempDir dir;
    test::NoiseBitmap(200, 200, 7, 200).SaveToFile(dir.File("in.bmp"));
    const std::vector<uint8_t> old = {'o', 'l', 'd'};
    // Each failure case supplies its own shell, output path and expected message; out.gif is reset
    // to "old" before every case so each one starts from the same file.
    for (const test::TFailedWrite& failure : test::FailedWrites(dir.File("out.gif"))) {
        SCOPED_TRACE(failure.Name);
        test::WriteFileBytes(dir.File("out.gif"), old);
        const auto run = test::RunWbforms(failure.Shell, "gif " + dir.File("in.bmp") + " " + failure.Output,
                                          dir.File("stderr.txt"));
        EXPECT_EQ(run.Status, 1);
        EXPECT_EQ(run.Errors, failure.Message);
        // The earlier out.gif keeps its bytes even though the write to it failed.
        EXPECT_EQ(test::ReadFileBytes(dir.File("out.gif")), old);
        EXPECT_TRUE(test::IsCharacterDevice("/dev/full"));
        // Exactly three entries means the failed run left no temporary file in the directory.
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()),
                                std::filesystem::directory_iterator()),
                  3)
            << "nothing left beside in.bmp, out.gif and stderr.txt";
    }
}

// /dev/stdout is the stream the command was given, a pipe or a file opened for appending alike.
TEST(GifCommand, WritesToStandardOutputAsGiven) {
    test::TempDir dir;
    test::NoiseBitmap(37, 11, 3, 20).SaveToFile(dir.File("in.bmp"));
    // A regular-file run gives the reference bytes that the pipe and append runs must match.
    ASSERT_EQ(RunCommand("gif " + dir.File("in.bmp") + " " + dir.File("file.gif"), dir).status, 0);
    const std::vector<uint8_t> gif = test::ReadFileBytes(dir.File("file.gif"));
    const std::string gifToStdout = std::string(WBFORMS_COMMAND) + " gif " + dir.File("in.bmp") + " /dev/stdout";

    // Through a pipe, where seeking is impossible, cat must receive the same bytes.
    ASSERT_EQ(std::system((gifToStdout + " | cat >" + dir.File("piped.gif")).c_str()), 0);
    EXPECT_EQ(test::ReadFileBytes(dir.File("piped.gif")), gif);

    test::WriteFileBytes(dir.File("log"), {'l', 'o', 'g'});
    ASSERT_EQ(std::system((gifToStdout + " >>" + dir.File("log")).c_str()), 0);
    std::vector<uint8_t> appended = {'l', 'o', 'g'};
    appended.insert(appended.end(), gif.begin(), gif.end());
    // The existing "log" bytes stay in front of the GIF, so writing to /dev/stdout neither
    // truncates the appended file nor writes from its start.
    EXPECT_EQ(test::ReadFileBytes(dir.File("log")), appended);
}

}  // namespace
}  // namespace wb
