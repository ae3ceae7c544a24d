// Runs the built wbforms command: wbforms preview FORM -o OUT.png [--component NAME].
#include <png.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "support/FailedWrite.h"
#include "support/Pictures.h"
#include "wbforms/formfile/FormFile.h"
#include "wbforms/graphics/DesignSurface.h"

namespace wb {
namespace {

// The exit status (or -1 when the command did not exit normally), with everything it wrote to
// standard output and standard error.
struct Outcome {
    int status;
    std::string out;
    std::string errors;
};

// Wraps arg in single quotes for the shell. Each single quote inside becomes '\'' (close the
// quote, an escaped quote, reopen), so "it's" becomes 'it'\''s'.
std::string Quote(const std::string& arg) {
    std::string quoted = "'";
    for (char c : arg) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// Builds one shell line: the quoted command, the word preview, each argument quoted, then standard
// output and standard error sent to stdout.txt and stderr.txt in dir. Both files are written over
// on every call, so cases can share one dir. std::system returns a wait status, which is decoded
// below.
Outcome Preview(const std::vector<std::string>& args, const test::TempDir& dir) {
    std::string command = Quote(WBFORMS_COMMAND) + " preview";
    for (const auto& arg : args) command += " " + Quote(arg);
    command += " >" + Quote(dir.File("stdout.txt")) + " 2>" + Quote(dir.File("stderr.txt"));
    const int status = std::system(command.c_str());
    const auto out = test::ReadFileBytes(dir.File("stdout.txt"));
    const auto errors = test::ReadFileBytes(dir.File("stderr.txt"));
    // A command ended by a signal gives -1, which can never equal an expected exit status of 0 to
    // 255.
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, std::string(out.begin(), out.end()),
            std::string(errors.begin(), errors.end())};
}

// The colours of a PNG file, read by libpng; an empty list when it cannot be read.
struct PngPicture {
    // Both stay 0 when the file cannot be read, alongside the empty colour list.
    int32_t width = 0;
    int32_t height = 0;
    std::vector<TColor> colors;
};

// Uses libpng's simplified API. It reads the header first, then asks for packed RGB, so each pixel
// takes three bytes. For example, an 80 x 50 picture fills 12000 bytes and gives 4000 colours.
PngPicture ReadPng(const std::string& path) {
    png_image image;
    // The simplified API needs the structure zeroed and its version set before the first call.
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    PngPicture picture;
    if (png_image_begin_read_from_file(&image, path.c_str()) == 0) return picture;
    // The format must be set before PNG_IMAGE_SIZE, because the buffer size depends on the channel
    // count it picks.
    image.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
    // A row stride of 0 lets libpng use the packed stride. There is no colour map and no
    // background colour.
    if (png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr) == 0) return picture;
    picture.width = static_cast<int32_t>(image.width);
    picture.height = static_cast<int32_t>(image.height);
    // Colours are stored row by row, so the pixel at (x, y) is at index y * width + x.
    for (size_t i = 0; i < pixels.size(); i += 3) picture.colors.push_back(RGB(pixels[i], pixels[i + 1], pixels[i + 2]));
    return picture;
}

// Built by joining string literals, so WBFORMS_EXAMPLES must expand to a string literal.
const std::string kExample = WBFORMS_EXAMPLES "/order.dfm";

// Loads the shared example with IgnoreEvents set. The returned file owns the controls that the
// cases point into, so it must outlive them.
TFormFile LoadExample() {
    TFormReadOptions options;
    options.IgnoreEvents = true;
    return TFormFile::Load(kExample, options);
}

// Compares the command's PNG, its size and its message with PaintDesignSurface run in this process
// on the same control.
TEST(PreviewCommand, PaintsTheFormAsTheDesignSurfaceDoes) {
    test::TempDir dir;
    const TFormFile file = LoadExample();
    // The command is given "summary" while the expected control is found as "Summary", so that
    // case relies on the command matching the name in another letter case.
    const struct {
        const char* name;
        std::vector<std::string> extra;
        TControl* control;
    } cases[] = {
        {"the whole form", {}, &file.Form()},
        {"one panel and what is inside it", {"--component", "summary"}, &file.Find<TControl>("Summary")},
        {"an image map", {"--component", "HomeArea"}, &file.Find<TControl>("HomeArea")},
    };
    // Every case writes to the same out.png, and each run writes over the last.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> args = {kExample, "-o", dir.File("out.png")};
        args.insert(args.end(), c.extra.begin(), c.extra.end());
        const Outcome outcome = Preview(args, dir);
        EXPECT_EQ(outcome.status, 0) << outcome.errors;
        // The size in the message comes from the control itself, e.g. "wrote …/out.png (W x H
        // pixels)", and nothing may go to standard output.
        EXPECT_EQ(outcome.errors, "wrote " + dir.File("out.png") + " (" + std::to_string(c.control->Width()) +
                                      " x " + std::to_string(c.control->Height()) + " pixels)\n");
        EXPECT_EQ(outcome.out, "");
        const PngPicture picture = ReadPng(dir.File("out.png"));
        EXPECT_EQ(picture.width, c.control->Width());
        EXPECT_EQ(picture.height, c.control->Height());
        // Pixel-for-pixel equality with the in-process design surface, not just equal size.
        EXPECT_EQ(picture.colors, test::ColorsOf(PaintDesignSurface(*c.control)));
    }
}

// A form that leaves out its own Width or Height is painted as large as its components reach,
// exactly as the same form with that size written out.
TEST(PreviewCommand, SizesAFormWithoutItsOwnSizeByItsComponents) {
    // The components reach farthest right at P2 (200 + 30 = 230) and farthest down at P1 (20 + 50
    // = 70). C, a TWbCGI far out at 900, must not count.
    test::TempDir dir;
    const std::string components =
        "  object P1: TWbPage\n    Left = 10\n    Top = 20\n    Width = 100\n    Height = 50\n"
        "    BackGroundColor = clYellow\n  end\n"
        "  object P2: TWbPanel\n    Left = 200\n    Top = 5\n    Width = 30\n    Height = 30\n  end\n"
        "  object C: TWbCGI\n    Left = 900\n    Top = 900\n  end\n";  // not a control: no extent
    // size is inserted into the form under test, explicitSize into a twin that states both
    // dimensions; width and height are what the picture must measure.
    const struct {
        const char* name;
        std::string size;      // what the form file says of the form's size
        std::string explicitSize;
        int32_t width;
        int32_t height;
    } cases[] = {
        {"neither", "", "  Width = 230\n  Height = 70\n", 230, 70},
        {"no height", "  Width = 300\n", "  Width = 300\n  Height = 70\n", 300, 70},
        {"no width", "  Height = 40\n", "  Width = 230\n  Height = 40\n", 230, 40},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Writes form F with the given size lines ahead of the shared components and returns the
        // file's path.
        const auto write = [&](const std::string& name, const std::string& size) {
            const std::string text = "object F: TForm\n" + size + components + "end\n";
            test::WriteFileBytes(dir.File(name), std::vector<uint8_t>(text.begin(), text.end()));
            return dir.File(name);
        };
        const Outcome sized = Preview({write("sized.dfm", c.size), "-o", dir.File("sized.png")}, dir);
        EXPECT_EQ(sized.status, 0) << sized.errors;
        // The twin's exit status is not checked; only its picture serves as the reference.
        Preview({write("explicit.dfm", c.explicitSize), "-o", dir.File("explicit.png")}, dir);
        const PngPicture picture = ReadPng(dir.File("sized.png"));
        EXPECT_EQ(picture.width, c.width);
        EXPECT_EQ(picture.height, c.height);
        // A size that is written out is kept (300 wide, or 40 high) and only the missing one comes
        // from the components, so both pictures must match.
        EXPECT_EQ(picture.colors, ReadPng(dir.File("explicit.png")).colors);
    }
}

// Of a form with two pages the preview paints the first, which render writes, and says so; the
// second, which lies over it, shows only when it is named.
TEST(PreviewCommand, PaintsTheFirstOfSeveralPages) {
    test::TempDir dir;
    // Start is yellow, 60 x 40, and holds a panel at 5,5. Thanks is blue and the same size.
    const std::string first =
        "  object Start: TWbPage\n    Width = 60\n    Height = 40\n    BackGroundColor = clYellow\n"
        "    object Panel: TWbPanel\n      Left = 5\n      Top = 5\n    end\n  end\n";
    const std::string second =
        "  object Thanks: TWbPage\n    Width = 60\n    Height = 40\n    BackGroundColor = clBlue\n"
        "  end\n";
    const auto write = [&](const std::string& name, const std::string& pages) {
        // The form itself is 80 x 50, larger than either page, so a preview of the whole form is
        // 80 x 50.
        const std::string text = "object F: TForm\n  Width = 80\n  Height = 50\n" + pages + "end\n";
        test::WriteFileBytes(dir.File(name), std::vector<uint8_t>(text.begin(), text.end()));
        return dir.File(name);
    };
    const std::string two = write("two.dfm", first + second);
    const Outcome both = Preview({two, "-o", dir.File("two.png")}, dir);
    EXPECT_EQ(both.status, 0);
    // The warning names both pages and comes before the "wrote" line on standard error.
    EXPECT_EQ(both.errors, "wbforms: " + two +
                               ": warning: the form holds 2 pages, Start and Thanks; only the first "
                               "is used, and --component NAME picks another\n"
                               "wrote " + dir.File("two.png") + " (80 x 50 pixels)\n");
    const Outcome one = Preview({write("one.dfm", first), "-o", dir.File("one.png")}, dir);
    EXPECT_EQ(one.errors, "wrote " + dir.File("one.png") + " (80 x 50 pixels)\n");
    // The two-page picture equals the one-page picture, so Thanks is not painted at all, even
    // though it lies over Start.
    EXPECT_EQ(ReadPng(dir.File("two.png")).colors, ReadPng(dir.File("one.png")).colors);
    // Naming the second page paints only it, at its own size of 60 x 40.
    const Outcome named = Preview({two, "--component", "Thanks", "-o", dir.File("thanks.png")}, dir);
    EXPECT_EQ(named.errors, "wrote " + dir.File("thanks.png") + " (60 x 40 pixels)\n");
    const PngPicture thanks = ReadPng(dir.File("thanks.png"));
    // 30 * 60 + 30 = 1830 is the pixel at (30, 30).
    EXPECT_EQ(thanks.colors[thanks.width * 30 + 30], clBlue);  // below its name, inside its frame
}

TEST(PreviewCommand, ReportsBadInputAndBadCommandLines) {
    test::TempDir dir;
    const std::string out = dir.File("out.png");
    auto form = [&](const std::string& name, const std::string& text) {
        test::WriteFileBytes(dir.File(name), std::vector<uint8_t>(text.begin(), text.end()));
        return dir.File(name);
    };
    // Height 0 has no area; 8193 is one pixel past the stated 8192 limit; Width without '=' is a
    // syntax error; notes.md starts with '#' rather than 'object'.
    const std::string flat = form("flat.dfm", "object F: TForm\n  Width = 100\n  Height = 0\nend\n");
    const std::string huge = form("huge.dfm", "object F: TForm\n  Width = 8193\n  Height = 10\nend\n");
    const std::string bad = form("bad.dfm", "object F: TForm\n  Width 100\nend\n");
    const std::string notForm = form("notes.md", "# Notes\n\nobject F: TForm\n");
    const struct {
        const char* name;
        std::vector<std::string> args;
        int status;
        std::string errStart;
    } cases[] = {
        {"syntax error", {bad, "-o", out}, 1, "wbforms: " + bad + ":2:9: expected '='\n"},
        {"not a form file", {notForm, "-o", out}, 1, "wbforms: " + notForm + ":1:1: not a form file: expected 'object', found '#'\n"},
        {"missing form file", {dir.File("none.dfm"), "-o", out}, 1,
         "wbforms: " + dir.File("none.dfm") + ": cannot open: No such file or directory\n"},
        {"no such component", {kExample, "-o", out, "--component", "Nope"}, 1,
         "wbforms: " + kExample + ": no component named 'Nope'; did you mean 'Note'?\n"},
        {"form without area", {flat, "-o", out}, 1,
         "wbforms: " + flat + ": the form is 100 x 0 pixels: nothing to paint; give it a Width and a "
         "Height\n"},
        {"form too large", {huge, "-o", out}, 1,
         "wbforms: " + huge + ": the form is 8193 x 10 pixels: a preview is at most 8192 pixels across and down; make it smaller, or preview a part with --component\n"},
        {"output cannot be created", {kExample, "-o", dir.File("no/out.png")}, 1,
         "wbforms: " + dir.File("no/out.png") + ": cannot create a file in its directory: No such file or directory\n"},
        {"no output", {kExample}, 2, "wbforms: no output file given (-o OUT.png)\nusage: wbforms preview"},
        {"no file after -o", {kExample, "-o"}, 2, "wbforms: -o needs a file name\nusage: wbforms preview"},
        {"two outputs", {kExample, "-o", out, "-o", out}, 2, "wbforms: -o given twice\nusage: wbforms preview"},
        {"no form file", {"-o", out}, 2, "wbforms: no form file given\nusage: wbforms preview"},
        {"unknown option", {kExample, "-o", out, "--fast"}, 2, "wbforms: unknown option '--fast'\nusage: wbforms preview"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome outcome = Preview(c.args, dir);
        EXPECT_EQ(outcome.status, c.status);
        EXPECT_EQ(outcome.errors.substr(0, c.errStart.size()), c.errStart) << outcome.errors;
        // dir belongs to this test alone, so any non-empty out.png would have come from one of
        // these failing runs.
        EXPECT_FALSE(test::ReadFileBytes(out).size() > 0) << "no picture is written";
    }
}

// A picture the command wrote before survives a write that fails, and a device stays a device.
TEST(PreviewCommand, AFailedWriteLeavesWhatWasThere) {
    test::TempDir dir;
    const std::vector<uint8_t> old = {'o', 'l', 'd'};
    // Each failure from the support helpers supplies its own trace name, shell prefix, output
    // argument and expected message.
    for (const test::TFailedWrite& failure : test::FailedWrites(dir.File("out.png"))) {
        SCOPED_TRACE(failure.Name);
        // Restores the earlier content before each run, so every failure is judged against the
        // same three bytes.
        test::WriteFileBytes(dir.File("out.png"), old);
        const auto run = test::RunWbforms(failure.Shell, "preview " + kExample + " -o " + failure.Output,
                                          dir.File("stderr.txt"));
        EXPECT_EQ(run.Status, 1);
        EXPECT_EQ(run.Errors, failure.Message);
        EXPECT_EQ(test::ReadFileBytes(dir.File("out.png")), old);
        // Checked after every run, so a run that swapped the device for a regular file fails here.
        EXPECT_TRUE(test::IsCharacterDevice("/dev/full"));
        // Exactly 2 entries may remain, so any temporary file the command created while writing
        // must be gone.
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()),
                                std::filesystem::directory_iterator()),
                  2)
            << "nothing left beside out.png and stderr.txt";
    }
}

TEST(PreviewCommand, HelpGoesToStandardOutput) {
    test::TempDir dir;
    const Outcome outcome = Preview({"--help"}, dir);
    EXPECT_EQ(outcome.status, 0);
    // rfind with position 0 tests only whether the text starts with the usage line.
    EXPECT_EQ(outcome.out.rfind("usage: wbforms preview FORM -o OUT.png [--component NAME]\n", 0), 0u) << outcome.out;
}

}  // namespace
}  // namespace wb
