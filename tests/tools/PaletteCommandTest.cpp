// Runs the built wbforms command: wbforms palette [--export DIR].
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <set>

#include "package/WbPaletteBitmaps.h"
#include "support/FailedWrite.h"
#include "support/PackageTables.h"
#include "support/Pictures.h"
#include "wbforms/graphics/Bitmaps.h"

namespace wb {
namespace {

// Exit code and both output streams of one run; Status stays -1 unless the command exited
// normally.
struct TOutcome {
    int Status = -1;
    std::string Out;
    std::string Err;
};

// Runs "wbforms palette" followed by Arguments, with standard output and standard error captured
// in files in Dir. Each run overwrites both files, and an empty Arguments gives the plain listing.
TOutcome Palette(const std::string& Arguments, const test::TempDir& Dir) {
    const std::string out = Dir.File("stdout.txt"), err = Dir.File("stderr.txt");
    const std::string command =
        std::string(WBFORMS_COMMAND) + " palette " + Arguments + " >" + out + " 2>" + err;
    const int status = std::system(command.c_str());
    const auto outBytes = test::ReadFileBytes(out), errBytes = test::ReadFileBytes(err);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1,
            std::string(outBytes.begin(), outBytes.end()),
            std::string(errBytes.begin(), errBytes.end())};
}

TEST(PaletteCommand, ListsPageClassAndBitmapOfEveryRegisteredClass) {
    test::TempDir dir;
    const TOutcome outcome = Palette("", dir);
    EXPECT_EQ(outcome.Status, 0);
    EXPECT_EQ(outcome.Err, "");
    // The listing must match exactly, row order and column padding included.
    EXPECT_EQ(outcome.Out,
              "WebSlate  TWbPage            TWBPAGE\n"
              "WebSlate  TWbImageMap        TWBIMAGEMAP\n"
              "WebSlate  TWbPanel           TWBPANEL\n"
              "WebSlate  TWbText            TWBTEXT\n"
              "WebSlate  TWbInputForm       TWBINPUTFORM\n"
              "WebSlate  TWbCheckBox        TWBCHECKBOX\n"
              "WebSlate  TWbTextInputField  TWBTEXTINPUTFIELD\n"
              "WebSlate  TWbTextArea        TWBTEXTAREA\n"
              "WebSlate  TWbSubmitButton    TWBSUBMITBUTTON\n"
              "WebSlate  TWbRadioButton     TWBRADIOBUTTON\n"
              "WebSlate  TWbListBox         TWBLISTBOX\n"
              "WebSlate  TWbJavaApplet      TWBJAVAAPPLET\n"
              "WebSlate  TWbImage           TWBIMAGE\n"
              "WebSlate  TWbDropDownlist    TWBDROPDOWNLIST\n"
              "Webslate  TWbCGI             TWBCGI\n"
              "WebSlate  TWbFileInputField  TWBFILEINPUTFIELD\n");
}

// Each bitmap becomes a .bmp file: the file header, then the resource byte for byte; the
// directory is made when it is missing.
TEST(PaletteCommand, ExportsEveryBitmapAsABmpFile) {
    test::TempDir dir;
    // bitmaps/palette does not exist beforehand, so this run also checks that the export directory
    // is created, parents included.
    const TOutcome outcome = Palette("--export " + dir.File("bitmaps/palette"), dir);
    ASSERT_EQ(outcome.Status, 0) << outcome.Err;
    // The message names the first bitmap and counts the rest: the size of kExpectedPalette minus
    // one.
    EXPECT_EQ(outcome.Err, "wrote " + dir.File("bitmaps/palette") + "/TWBPAGE.bmp and " +
                               std::to_string(std::size(test::kExpectedPalette) - 1) +
                               " more palette bitmaps (32 x 32 pixels each)\n");
    for (const auto& row : test::kExpectedPalette) {
        SCOPED_TRACE(row.BitmapName);
        const std::string file = dir.File("bitmaps/palette/" + row.BitmapName + ".bmp");
        const auto bytes = test::ReadFileBytes(file);
        // "BM", then the little-endian file size 118 + 2 * 256 = 630, four reserved zero bytes,
        // then the pixel data offset 118.
        const std::vector<uint8_t> header = {'B', 'M', 118, 2, 0, 0, 0, 0, 0, 0, 118, 0, 0, 0};
        ASSERT_EQ(bytes.size(), 630u);
        EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 14), header);
        const auto resource = WbFindPaletteBitmap(row.BitmapName);
        // After the 14 header bytes, the remaining 616 bytes must equal the palette resource byte
        // for byte.
        EXPECT_TRUE(std::equal(bytes.begin() + 14, bytes.end(), resource.begin()));
        TBitmap bitmap;
        // Reading the file back through TBitmap shows the header and resource together form a
        // loadable 32 x 32 picture.
        bitmap.LoadFromFile(file);
        EXPECT_EQ(bitmap.Width(), 32);
        EXPECT_EQ(bitmap.Height(), 32);
    }
}

// Bitmaps exported before survive an export that fails half-way, as on a full disk.
TEST(PaletteCommand, AFailedExportLeavesTheBitmapsThatWereThere) {
    test::TempDir dir;
    // A first successful export gives the files whose bytes must survive the failing run.
    ASSERT_EQ(Palette("--export " + dir.File("bitmaps"), dir).Status, 0);
    std::vector<std::vector<uint8_t>> before;
    for (const auto& row : test::kExpectedPalette)
        before.push_back(test::ReadFileBytes(dir.File("bitmaps/" + row.BitmapName + ".bmp")));
    // The first failure case from FailedWrites, aimed at TWBPAGE.bmp, the bitmap the listing
    // writes first.
    const test::TFailedWrite fullDisk = test::FailedWrites(dir.File("bitmaps/TWBPAGE.bmp"))[0];
    const auto run = test::RunWbforms(fullDisk.Shell, "palette --export " + dir.File("bitmaps"),
                                      dir.File("stderr.txt"));
    EXPECT_EQ(run.Status, 1);
    // Since TWBPAGE.bmp fails first, the failure message is the whole of standard error.
    EXPECT_EQ(run.Errors, fullDisk.Message) << "the first bitmap fails";
    // Every bitmap, not only the one that failed, keeps its earlier bytes.
    for (size_t i = 0; i < before.size(); ++i) {
        SCOPED_TRACE(test::kExpectedPalette[i].BitmapName);
        EXPECT_EQ(test::ReadFileBytes(dir.File("bitmaps/" + test::kExpectedPalette[i].BitmapName + ".bmp")),
                  before[i]);
    }
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir.File("bitmaps")))
        names.insert(entry.path().filename().string());
    // Whatever name remains after removing every expected bitmap is something the failed run left
    // in the directory.
    for (const auto& row : test::kExpectedPalette) names.erase(row.BitmapName + ".bmp");
    // The streamed message is only evaluated when the check fails, so names.begin() is
    // dereferenced only when names is not empty.
    EXPECT_TRUE(names.empty()) << "a temporary file is left: " << *names.begin();
}

TEST(PaletteCommand, ReportsBadCommandLinesAndUnwritableDirectories) {
    test::TempDir dir;
    // A regular file named "file" makes "file/sub" impossible to create as a directory.
    test::WriteFileBytes(dir.File("file"), {'x'});
    const struct {
        const char* name;
        std::string arguments;
        int status;
        std::string err;  // what standard error starts with
    } cases[] = {
        {"no directory", "--export", 2, "wbforms: --export needs a directory\n"},
        {"a stray argument", "list", 2, "wbforms: unexpected argument 'list'\n"},
        {"a file in the way", "--export " + dir.File("file/sub"), 1,
         "wbforms: " + dir.File("file/sub") + ": cannot make the directory: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TOutcome outcome = Palette(c.arguments, dir);
        EXPECT_EQ(outcome.Status, c.status);
        // Only a prefix is compared, because the system's reason follows the colon in the "file in
        // the way" case.
        EXPECT_EQ(outcome.Err.substr(0, c.err.size()), c.err);
        // Errors go only to standard error; standard output stays empty in every case.
        EXPECT_EQ(outcome.Out, "");
    }
}

}  // namespace
}  // namespace wb
