// Runs the built wbforms command and checks its output, messages and exit status.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>

#include <nlohmann/json.hpp>

#include "support/LoopbackHttp.h"
#include "wbforms/core/WbPage.h"
#include "wbforms/formfile/FormFile.h"
#include "wbforms/package/WbPackage.h"

namespace wb {
namespace {

// Status is the exit status, or -1 when the command did not exit normally.
struct TRun {
    int Status = -1;
    std::string Out;
    std::string Err;
};

std::string Quote(const std::string& arg) {
    std::string quoted = "'";
    for (char c : arg) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// Reads the whole file in binary. A file that cannot be opened yields an empty string, because
// inserting a closed buffer copies nothing.
std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// CTest runs tests in parallel processes: every file name carries the process id.
std::string TempPath(const std::string& name) {
    return ::testing::TempDir() + "wbforms_cmd_" + std::to_string(getpid()) + "_" + name;
}

// Runs the command; Shell comes first, in the same shell (a limit set with ulimit, say).
// Standard output goes to Output when it is given (a device), else it is read.
TRun Wbforms(const std::vector<std::string>& args, const std::string& Shell = "",
             const std::string& Output = "") {
    // Shell goes first in the same command line, so a ulimit or a variable set there applies to
    // the command.
    std::string command = Shell + Quote(WBFORMS_COMMAND);
    for (const auto& arg : args) command += " " + Quote(arg);
    const std::string out = Output.empty() ? TempPath("out") : Output, err = TempPath("err");
    // Standard input comes from /dev/null, so a command that reads it meets end of file at once
    // instead of waiting.
    command += " >" + Quote(out) + " 2>" + Quote(err) + " </dev/null";
    const int raw = std::system(command.c_str());
    TRun run;
    run.Status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    // When Output is a device, standard output is not read back and Out stays empty.
    run.Out = Output.empty() ? Slurp(out) : "";
    run.Err = Slurp(err);
    return run;
}

// Writes text unchanged in binary mode, under the process-specific temporary name, and returns the
// path.
std::string WriteTemp(const std::string& name, const std::string& text) {
    const std::string path = TempPath(name);
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

const std::string kExample = WBFORMS_EXAMPLES "/order.dfm";

TFormReadOptions IgnoringEvents() {
    TFormReadOptions options;
    options.IgnoreEvents = true;
    return options;
}

// A form that loads but cannot be rendered: the table writer refuses a child whose bottom edge
// wraps past the 32-bit range.
constexpr const char* kUnrenderable =
    "object F: TForm\n"
    "  object Pg: TWbPage\n"
    "    object S: TWbPanel\n"
    "      Height = 2147483647\n"
    "    end\n"
    "    object Inner: TWbPage\n"
    "    end\n"
    "  end\n"
    "end\n";

// The command's output must equal what put() of the same page returns in this process.
TEST(WbformsRender, WritesExactlyWhatPutReturns) {
    const TFormFile file = TFormFile::Load(kExample, IgnoringEvents());
    const TRun page = Wbforms({"render", kExample});
    EXPECT_EQ(page.Status, 0) << page.Err;
    {
        // The braces end the package run before the component render below.
        const TWbPackageRun package;  // as the command does: its first image map is MAP0
        EXPECT_EQ(page.Out, file.Find<TWbPage>("OrderPage").put());
    }
    EXPECT_EQ(page.Err, "");
    // The component is named in lower case ("summary") and compared against "Summary".
    const TRun panel = Wbforms({"render", kExample, "--component", "summary"});
    EXPECT_EQ(panel.Status, 0) << panel.Err;
    EXPECT_EQ(panel.Out, file.Find<TWbVisibleComponent>("Summary").put());
}

// Every byte of put reaches standard output unchanged, the NUL byte and bytes above 127
// included; the default component is the first page in file order, even when it is nested.
TEST(WbformsRender, IsBinarySafeAndRendersTheFirstPage) {
    // Pg lies inside a panel but comes before Second in file order, so it is the page rendered.
    // Its title holds a NUL, byte 255, and CR LF.
    const std::string form = WriteTemp("binary.dfm",
                                       "object F: TForm\n"
                                       "  object Outer: TWbPanel\n"
                                       "    object Pg: TWbPage\n"
                                       "      PageTitle = 'a'#0'b'#255#13#10\n"
                                       "    end\n"
                                       "  end\n"
                                       "  object Second: TWbPage\n"
                                       "  end\n"
                                       "end\n");
    const TRun run = Wbforms({"render", form});
    EXPECT_EQ(run.Status, 0) << run.Err;
    // The length 21 is given explicitly because the literal holds a NUL, where a plain char*
    // constructor would stop. The count is 7 for "<TITLE>", 6 for a, NUL, b, 255, CR and LF, and 8
    // for "</TITLE>".
    EXPECT_NE(run.Out.find(std::string("<TITLE>a\0b\xFF\r\n</TITLE>", 21)), std::string::npos);
    EXPECT_EQ(run.Out, TFormFile::Load(form).Find<TWbPage>("Pg").put());
}

TEST(WbformsFormat, WritesTheCanonicalFormStably) {
    const TRun first = Wbforms({"format", kExample});
    EXPECT_EQ(first.Status, 0) << first.Err;
    EXPECT_EQ(first.Out, TFormFile::Load(kExample, IgnoringEvents()).Write());
    // The event handler name stays in the formatted text.
    EXPECT_NE(first.Out.find("OnBeforePut = OrderPageBeforePut\n"), std::string::npos);
    // Formatting the formatted output must change nothing.
    const TRun second = Wbforms({"format", WriteTemp("formatted.dfm", first.Out)});
    EXPECT_EQ(second.Out, first.Out);
}

TEST(Wbforms, ExitStatusAndMessages) {
    const std::string bad = WriteTemp("bad.dfm", "object F: TForm\n  Width 100\nend\n");
    const std::string noPage =
        WriteTemp("nopage.dfm", "object F: TForm\n  object P: TWbPanel\n  end\nend\n");
    const std::string missing = TempPath("missing.dfm");
    const std::string notes = WriteTemp("notes.md", "# Notes\n\nSee order.dfm.\n");
    const std::string misspelt =
        WriteTemp("misspelt.dfm", "object F: TForm\n  object P: TWbPage\n    Widht = 5\n  end\nend\n");
    const std::string unrenderable = WriteTemp("wrapped.dfm", kUnrenderable);
    const std::string commented = WriteTemp("commented.dfm", "// the order form\nobject F: TForm\nend\n");
    const std::string twice = WriteTemp(
        "twice.dfm", "object F: TForm\n  object P: TWbPage\n  end\n  object P: TWbPage\n  end\nend\n");
    const std::string colour = WriteTemp(
        "colour.dfm", "object F: TForm\n  object P: TWbPage\n    object I: TWbInputForm\n"
                      "      BackGroundColor = clSilvr\n    end\n  end\nend\n");
    const std::string missingBitmap = TempPath("nosuch.bmp");
    // A file larger than a form file may be, holey: it takes no room on the disk.
    const std::string huge = TempPath("huge.dfm");
    // Grows the file to one byte over kMaxFormFileSize. The extension is a hole, and the path
    // equals huge because both come from TempPath("huge.dfm").
    ASSERT_EQ(truncate(WriteTemp("huge.dfm", "object F: TForm\n").c_str(), kMaxFormFileSize + 1), 0);
    // /dev/zero never ends, so the size must be enforced while reading. Each of the four commands
    // given it must print this same text.
    const std::string endless = "wbforms: /dev/zero: the input goes on past 67108864 bytes; a form "
                                "file is at most 67108864 bytes\n";
    const struct {
        const char* name;
        std::vector<std::string> args;
        int status;
        std::string errStart;  // what standard error starts with
    } cases[] = {
        {"syntax error", {"render", bad}, 1, "wbforms: " + bad + ":2:9: expected '='\n"},
        {"endless input", {"render", "/dev/zero"}, 1, endless},
        {"format of endless input", {"format", "/dev/zero"}, 1, endless},
        {"preview of endless input", {"preview", "/dev/zero", "-o", TempPath("zero.png")}, 1, endless},
        {"design of endless input", {"design", "/dev/zero", "--port", "0"}, 1, endless},
        {"too large a file", {"render", huge}, 1,
         "wbforms: " + huge + ": the file is 67108865 bytes; a form file is at most 67108864 bytes\n"},
        {"format of a bad file", {"format", bad}, 1, "wbforms: " + bad + ":2:9: expected '='\n"},
        {"format of a text that is no form file", {"format", notes}, 1,
         "wbforms: " + notes + ":1:1: not a form file: expected 'object', found '#'\n"},
        {"misspelt property", {"render", misspelt}, 1,
         "wbforms: " + misspelt + ":3:5: P: unknown property 'Widht'; did you mean 'Width'?\n"},
        {"misspelt command", {"rendr", kExample}, 2,
         "wbforms: unknown command 'rendr'; did you mean 'render'?\nusage: wbforms COMMAND"},
        {"help of an unknown command", {"help", "prevue"}, 2,
         "wbforms: unknown command or class 'prevue'; did you mean 'preview'?\n"
         "usage: wbforms COMMAND"},
        {"help of a mistyped class", {"help", "TWbTxt"}, 2,
         "wbforms: unknown command or class 'TWbTxt'; did you mean 'TWbText'?\n"},
        {"help of a name that is neither", {"help", "nothing"}, 2,
         "wbforms: unknown command or class 'nothing'; 'wbforms classes' lists the classes\n"},
        {"help of two commands", {"help", "render", "format"}, 2,
         "wbforms: help takes at most one command or class\nusage: wbforms COMMAND"},
        {"missing file",
         {"render", missing},
         1,
         "wbforms: " + missing + ": cannot open: No such file or directory\n"},
        {"no such component",
         {"render", kExample, "--component", "Nope"},
         1,
         "wbforms: " + kExample + ": no component named 'Nope'; did you mean 'Note'?\n"},
        {"component that renders nothing",
         {"render", kExample, "--component", "OrderForm"},
         1,
         "wbforms: " + kExample + ": OrderForm is a TForm, not a page or a part of one; name one "
         "with --component, or leave it out for the first page\n"},
        {"no page", {"render", noPage}, 1,
         "wbforms: " + noPage +
             ": the form has no TWbPage; add one, or name a component with --component NAME\n"},
        {"page that cannot be rendered", {"render", unrenderable}, 1,
         "wbforms: " + unrenderable + ": Pg: List index out of bounds (2)\n"},
        {"no form file", {"render"}, 2, "wbforms: no form file given\nusage: wbforms render"},
        // Every command words the same fault the same way, with the place first.
        {"missing bitmap", {"gif", missingBitmap, TempPath("out.gif")}, 1,
         "wbforms: " + missingBitmap + ": cannot open: No such file or directory\n"},
        {"missing form file for preview", {"preview", missing, "-o", TempPath("m.png")}, 1,
         "wbforms: " + missing + ": cannot open: No such file or directory\n"},
        {"missing form file for format", {"format", missing}, 1,
         "wbforms: " + missing + ": cannot open: No such file or directory\n"},
        {"a comment before the form", {"render", commented}, 1,
         "wbforms: " + commented + ":1:1: not a form file: expected 'object', found '//'; form "
         "files have no comments\n"},
        {"a name given twice", {"render", twice}, 1,
         "wbforms: " + twice + ":4:10: a component named 'P' already exists; give each component "
         "a name of its own\n"},
        {"misspelt colour", {"render", colour}, 1,
         "wbforms: " + colour + ":4:25: I: unknown colour 'clSilvr'; did you mean 'clSilver'?\n"},
        {"misspelt component", {"render", kExample, "--component", "Nam"}, 1,
         "wbforms: " + kExample + ": no component named 'Nam'; did you mean 'Name'?\n"},
        {"an option palette does not know", {"palette", "--all"}, 2,
         "wbforms: unknown option '--all'\nusage: wbforms palette"},
        {"serve without a directory", {"serve"}, 2,
         "wbforms: no directory given; give the one that holds the form files\n"
         "usage: wbforms serve"},
        {"serve of a missing directory", {"serve", TempPath("nodir"), "--listen", "127.0.0.1:0"}, 1,
         "wbforms: " + TempPath("nodir") + ": cannot serve it: No such file or directory; give "
         "the directory that holds the form files\n"},
        {"serve of a form file", {"serve", kExample, "--listen", "127.0.0.1:0"}, 1,
         "wbforms: " + kExample + ": not a directory; give the directory that holds the form "
         "files, and open the file from the list it shows\n"},
        {"serve on another interface",
         {"serve", ::testing::TempDir(), "--listen", "0.0.0.0:8000"},
         2,
         "wbforms: --listen: '0.0.0.0' is not a loopback address; serve answers this machine "
         "only (127.0.0.1 or localhost), lighttpd or nginx serve others (docs/deploy.md)\n"},
        {"serve on a port that is none",
         {"serve", ::testing::TempDir(), "--listen", "127.0.0.1:65536"},
         2,
         "wbforms: --listen needs HOST:PORT, a port from 0 to 65535, not '127.0.0.1:65536'\n"},
        {"serve with an unknown option", {"serve", ::testing::TempDir(), "--port", "80"}, 2,
         "wbforms: unknown option '--port'\nusage: wbforms serve"},
        {"no name after --component",
         {"render", kExample, "--component"},
         2,
         "wbforms: --component needs a component name\nusage: wbforms render"},
        {"unknown option",
         {"render", kExample, "--fast"},
         2,
         "wbforms: unknown option '--fast'\nusage: wbforms render"},
        {"two form files",
         {"format", kExample, kExample},
         2,
         "wbforms: more than one form file\nusage: wbforms format"},
        {"format without a file",
         {"format"},
         2,
         "wbforms: no form file given\nusage: wbforms format"},
        // The designer never opens (nor later writes over) a file it cannot load.
        {"design of a bad file", {"design", bad, "--port", "0"}, 1,
         "wbforms: " + bad + ":2:9: expected '='\n"},
        {"design without a file", {"design"}, 2, "wbforms: no form file given\nusage: wbforms design"},
        {"design on a port that is none",
         {"design", missing, "--port", "65536"},
         2,
         "wbforms: --port needs a port number from 0 to 65535, not '65536'\nusage: wbforms design"},
    };
    // Every case fails, and none may write anything to standard output.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TRun run = Wbforms(c.args);
        EXPECT_EQ(run.Status, c.status);
        EXPECT_EQ(run.Err.substr(0, c.errStart.size()), c.errStart);
        EXPECT_EQ(run.Out, "");
    }
}

// What a command writes to standard output counts only once it is written: a full disk fails
// the command, whatever it was asked.
TEST(Wbforms, AnOutputThatCannotBeWrittenFailsTheCommand) {
    // Each case writes something to standard output: version, help, a page, formatted text, the
    // palette or JSON.
    const std::vector<std::vector<std::string>> cases = {
        {"--version"},
        {"help"},
        {"help", "render"},
        {"check", "--help"},
        {"render", kExample},
        {"format", kExample},
        {"palette"},
        {"check", kExample, "--json"},
    };
    for (const auto& args : cases) {
        SCOPED_TRACE(args[0] + (args.size() > 1 ? " " + args[1] : ""));
        // Writing to /dev/full fails with "No space left on device".
        const TRun run = Wbforms(args, "", "/dev/full");
        EXPECT_EQ(run.Status, 1);
        EXPECT_EQ(run.Err, "wbforms: cannot write to standard output: No space left on device\n");
    }
}

// Memory runs out painting a picture of 8000 x 8000 pixels within 100 MB of address space:
// the command says so and fails, it does not abort.
TEST(Wbforms, RunningOutOfMemoryIsAnError) {
#if defined(__SANITIZE_ADDRESS__)
    // Skipped under the address sanitizer, whose reserved address space alone would break the
    // limit.
    GTEST_SKIP() << "the address sanitizer needs more address space than the limit allows";
#endif
    // 8000 x 8000 is within the 8192 limit, so only the painting itself can run out of memory.
    const std::string large = WriteTemp("large.dfm", "object F: TForm\n  Width = 8000\n  Height = 8000\nend\n");
    const TRun run = Wbforms({"preview", large, "-o", TempPath("large.png")}, "ulimit -v 100000; ");
    EXPECT_EQ(run.Status, 1);
    EXPECT_EQ(run.Err, "wbforms: preview: out of memory\n");
}

// Every command that uses one page takes the first of a form's pages and says on standard error
// that there are others, once; a page named on the command line, or pages nested in a page, are
// no cause to.
TEST(Wbforms, SaysWhenAFormHoldsSeveralPagesAndUsesTheFirst) {
    const std::string two = WriteTemp(
        "two.dfm",
        "object F: TForm\n  object Start: TWbPage\n    PageTitle = 'Start'\n  end\n"
        "  object Thanks: TWbPage\n    PageTitle = 'Thanks'\n  end\n"
        "  object Later: TWbPage\n  end\nend\n");
    // Inner is nested inside Start, so the form has one page at the top level.
    const std::string nested = WriteTemp(
        "nested.dfm", "object F: TForm\n  object Start: TWbPage\n    object Inner: TWbPage\n"
                      "    end\n  end\nend\n");
    const std::string warning = "wbforms: " + two +
                                ": warning: the form holds 3 pages, Start, Thanks and Later; only "
                                "the first is used, and --component NAME picks another\n";
    // title is the TITLE text expected in the output. Start has no PageTitle in the nested form,
    // so an empty title is expected.
    const struct {
        const char* name;
        std::vector<std::string> args;
        std::string err;
        std::string title;  // of the page written
    } cases[] = {
        {"render", {"render", two}, warning, "Start"},
        {"cgi", {"cgi", two}, warning, "Start"},
        {"a page named", {"render", two, "--component", "Thanks"}, "", "Thanks"},
        {"a page in a page", {"render", nested}, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TRun run = Wbforms(c.args);
        EXPECT_EQ(run.Status, 0);
        EXPECT_EQ(run.Err, c.err);
        // The warning goes to standard error only, so the page on standard output stays unchanged.
        EXPECT_NE(run.Out.find("<TITLE>" + c.title + "</TITLE>"), std::string::npos) << run.Out;
    }
}

TEST(Wbforms, HelpGoesToStandardOutput) {
    for (const char* command : {"render", "format", "design"}) {
        SCOPED_TRACE(command);
        const TRun run = Wbforms({command, "--help"});
        EXPECT_EQ(run.Status, 0);
        // Each command's help starts with "usage: wbforms COMMAND FORM".
        EXPECT_EQ(run.Out.rfind(std::string("usage: wbforms ") + command + " FORM", 0), 0u)
            << run.Out;
        EXPECT_EQ(run.Err, "");
    }
    // Every command's summary starts in one column, whatever the length of its name.
    const TRun overview = Wbforms({"--help"});
    // 10 is the length of "Commands:\n", so the lines read start at the first command.
    std::istringstream lines(overview.Out.substr(overview.Out.find("Commands:\n") + 10));
    std::set<size_t> columns;
    std::set<std::string> names;
    // The list ends at the first empty line.
    for (std::string line; std::getline(lines, line) && !line.empty();) {
        EXPECT_EQ(line.find('\t'), std::string::npos) << line;
        // Each command line is indented by two spaces; its name runs from there to the next space.
        names.insert(line.substr(2, line.find(' ', 2) - 2));
        // Records where the summary starts, the first non-blank after the name. Every line must
        // give the same column.
        columns.insert(line.find_first_not_of(' ', line.find(' ', 2)));
    }
    EXPECT_EQ(columns.size(), 1u) << overview.Out;
    for (const char* name : {"render", "format", "design", "classes", "serve", "help"})
        EXPECT_EQ(names.count(name), 1u) << name;
    EXPECT_NE(overview.Out.find("'wbforms --version'"), std::string::npos);
}

// "wbforms help CLASS" prints a class's properties from its registration, in columns; "wbforms
// classes" lists the classes, and with --markdown gives the whole reference.
TEST(Wbforms, HelpOnAClassAndTheListOfClasses) {
    // The class is named in lower case and the help is still found.
    const TRun field = Wbforms({"help", "twbtextinputfield"});
    EXPECT_EQ(field.Status, 0) << field.Err;
    EXPECT_EQ(field.Out.rfind("TWbTextInputField: a text field of one line", 0), 0u) << field.Out;
    const size_t size = field.Out.find("\n  Size ");
    const size_t value = field.Out.find("\n  Value ");
    ASSERT_NE(size, std::string::npos);
    ASSERT_NE(value, std::string::npos);
    // Size comes before Value, as in the form file.
    EXPECT_LT(size, value);  // in form-file order
    // Every row's columns start where the heading's do.
    const std::string heading = field.Out.substr(field.Out.find("  property"));
    const std::string sizeRow = field.Out.substr(size + 1);
    EXPECT_EQ(sizeRow.substr(heading.find("type"), 18), "integer 0 to 65535");
    EXPECT_EQ(sizeRow.substr(heading.find("default"), 2), "15");
    EXPECT_EQ(sizeRow.substr(heading.find("meaning"), 13), "visible width");

    const TRun abstract = Wbforms({"help", "TWbCustomContainer"});
    EXPECT_EQ(abstract.Status, 0);
    // A class no form file can hold still gets help; its CellWidths row carries a star.
    EXPECT_NE(abstract.Out.find("no form file holds it"), std::string::npos) << abstract.Out;
    EXPECT_NE(abstract.Out.find("CellWidths *"), std::string::npos) << abstract.Out;

    const TRun classes = Wbforms({"classes"});
    EXPECT_EQ(classes.Status, 0);
    EXPECT_NE(classes.Out.find("\n  TWbListBox         a list of options"), std::string::npos)
        << classes.Out;
    // The list leaves out the abstract class.
    EXPECT_EQ(classes.Out.find("TWbCustomContainer"), std::string::npos);
    const TRun markdown = Wbforms({"classes", "--markdown"});
    EXPECT_EQ(markdown.Out.rfind("# Form-file reference\n", 0), 0u);
    EXPECT_NE(markdown.Out.find("| `Size` | integer 0 to 65535 | `15` | visible width"),
              std::string::npos);
    const TRun wrong = Wbforms({"classes", "--html"});
    EXPECT_EQ(wrong.Status, 2);
    EXPECT_EQ(wrong.Err.rfind("wbforms: unknown option '--html'\nusage: wbforms classes", 0),
              0u);
}

// "wbforms help COMMAND" is the command's own --help, and "wbforms help" the overview.
TEST(Wbforms, HelpCommandShowsWhatHelpOptionsShow) {
    // Each pair must print the same standard output.
    const struct {
        std::vector<std::string> help;
        std::vector<std::string> option;
    } cases[] = {
        {{"help"}, {"--help"}},
        {{"help", "help"}, {"-h"}},
        {{"help", "render"}, {"render", "--help"}},
        {{"help", "preview"}, {"preview", "--help"}},
        {{"help", "cgi"}, {"cgi", "--help"}},
        {{"help", "format"}, {"format", "--help"}},
        {{"help", "gif"}, {"gif", "--help"}},
        {{"help", "palette"}, {"palette", "--help"}},
        {{"help", "design"}, {"design", "--help"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.help.back());
        const TRun help = Wbforms(c.help);
        const TRun option = Wbforms(c.option);
        EXPECT_EQ(help.Status, 0);
        EXPECT_EQ(help.Err, "");
        EXPECT_NE(help.Out.find("usage: wbforms"), std::string::npos);
        EXPECT_EQ(help.Out, option.Out);
    }
}

// The version is the project's, as CMake knows it, in the form "wbforms MAJOR.MINOR.PATCH".
TEST(Wbforms, VersionIsTheProjectVersion) {
    const TRun run = Wbforms({"--version"});
    EXPECT_EQ(run.Status, 0);
    EXPECT_EQ(run.Out, "wbforms " WBFORMS_PROJECT_VERSION "\n");
    EXPECT_EQ(run.Err, "");
}

// Interrupted with changes that were not saved, the designer ends cleanly and keeps them.
TEST(WbformsDesign, KeepsUnsavedChangesWhenInterrupted) {
    const std::string form = TempPath("interrupted.dfm");
    // The designer is expected to put unsaved changes in the form's name plus ".unsaved".
    const std::string rescue = form + ".unsaved";
    const std::string err = TempPath("interrupted.err");
    // Files left by an earlier run would spoil both the rescue check and the check that the form
    // was never saved.
    std::remove(form.c_str());
    std::remove(rescue.c_str());
    int out[2];
    ASSERT_EQ(pipe(out), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The child's standard output goes into the pipe so its first line can be read; standard
        // error goes to a file for the check at the end.
        dup2(out[1], STDOUT_FILENO);
        const int errFile = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(errFile, STDERR_FILENO);
        close(out[0]);
        execl(WBFORMS_COMMAND, WBFORMS_COMMAND, "design", form.c_str(), "--port", "0",
              static_cast<char*>(nullptr));
        _exit(127);
    }
    // The parent closes the write end, so a read sees end of file if the child ends before a full
    // line.
    close(out[1]);
    std::string line;
    char c = 0;
    while (read(out[0], &c, 1) == 1 && c != '\n') line += c;
    close(out[0]);
    // The address carries the run's access token: 128 bits as 32 hexadecimal digits.
    const std::string start = "wbforms: designing " + form + " at http://127.0.0.1:";
    const size_t slash = line.find("/?token=", start.size());
    ASSERT_TRUE(line.starts_with(start) && slash != std::string::npos) << line;
    // stoi parses the leading digits and stops at the '/' after the port.
    const int port = std::stoi(line.substr(start.size()));
    // The token starts 8 characters after the slash, the length of "/?token=".
    const std::string token = line.substr(slash + 8, 32);
    EXPECT_EQ(token.find_first_not_of("0123456789abcdef"), std::string::npos) << line;
    // The whole line must match exactly, ending in " (Ctrl+C ends)".
    EXPECT_EQ(line, start + std::to_string(port) + "/?token=" + token + " (Ctrl+C ends)");

    // Creates a page under Form1 at 8,8, with the token in the X-Wbforms-Token header. The rescue
    // file must then hold a WbPage1 object.
    const auto created = test::LoopbackRequest(
        port, "POST", "/api/create",
        {"Host: 127.0.0.1:" + std::to_string(port), "Content-Type: application/json",
         "X-Wbforms-Token: " + token},
        R"({"class":"TWbPage","parent":"Form1","left":8,"top":8})");
    EXPECT_EQ(created.Status, 200);
    // The change is never saved before SIGINT arrives, so the designer must write the rescue file
    // and exit with 0.
    kill(child, SIGINT);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(Slurp(err), "wbforms: " + form + ": the changes that were not saved are in " +
                              rescue + "\n");
    EXPECT_NE(Slurp(rescue).find("  object WbPage1: TWbPage\n"), std::string::npos);
    // The form file must not exist at all, since nothing was saved.
    EXPECT_FALSE(std::ifstream(form).good()) << "the form itself was never saved";
    std::remove(rescue.c_str());
    std::remove(err.c_str());
}

TEST(WbformsDesign, SaysWhenItsPortIsTaken) {
    // Binds a loopback socket to port 0, then listens, so the system picks a free port and holds
    // it.
    const int taken = socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(taken, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(taken, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(listen(taken, 1), 0);
    socklen_t length = sizeof address;
    // getsockname reads back the port that was picked.
    ASSERT_EQ(getsockname(taken, reinterpret_cast<sockaddr*>(&address), &length), 0);
    const std::string port = std::to_string(ntohs(address.sin_port));

    const TRun run = Wbforms({"design", TempPath("taken.dfm"), "--port", port});
    // The socket is closed only after the designer has run, so the port is in use for the whole
    // run.
    close(taken);
    EXPECT_EQ(run.Status, 1);
    EXPECT_EQ(run.Err, "wbforms: cannot listen on 127.0.0.1:" + port +
                           ": the port is in use (another designer?); --port 0 picks a free "
                           "port\n");
}

}  // namespace
}  // namespace wb

namespace wb {
namespace {

// A field far wider in the browser than its box, beside a text that fits its own.
const std::string kTooWide =
    "object F: TForm\n"
    "  object P: TWbPage\n"
    "    Width = 300\n"
    "    Height = 100\n"
    "    object Label: TWbText\n"
    "      Left = 10\n"
    "      Top = 10\n"
    "      Width = 60\n"
    "      Height = 25\n"
    "      Text.Strings = ('Name')\n"
    "    end\n"
    "    object Field: TWbTextInputField\n"
    "      Left = 80\n"
    "      Top = 10\n"
    "      Width = 100\n"
    "      Height = 25\n"
    "      Size = 40\n"
    "    end\n"
    "  end\n"
    "end\n";

TEST(WbformsCheck, ReportsWhatDepartsAndFitsItInTheBrowser) {
    const std::string form = WriteTemp("wide.dfm", kTooWide);
    // Exit status 1 means an element's content runs past its designed box.
    const TRun check = Wbforms({"check", form});
    EXPECT_EQ(check.Status, 1) << check.Err;
    EXPECT_NE(check.Out.find("Field: "), std::string::npos) << check.Out;
    EXPECT_NE(check.Out.find("px too wide"), std::string::npos) << check.Out;

    const TRun json = Wbforms({"check", form, "--json"});
    EXPECT_EQ(json.Status, 1);
    // The JSON output is an array with one entry per measured element; Field is at index 2.
    const auto all = nlohmann::json::parse(json.Out);
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[2]["name"], "Field");
    EXPECT_EQ(all[2]["designed"]["x"], 80.0);
    // Size 40 makes the field's content wider than its designed 100 pixels.
    EXPECT_GT(all[2]["content"]["w"].get<double>(), 100.0);
    EXPECT_EQ(all[1]["cell"]["y"].get<double>(), 10.0) << "measured in page coordinates";
    // A tolerance of 1000 pixels covers the overflow, so the check passes.
    EXPECT_EQ(Wbforms({"check", form, "--tolerance", "1000"}).Status, 0);

    const std::string fitted = TempPath("fitted.dfm");
    // --fit writes the adjusted form to -o. Each change is reported on standard output as "Name:
    // Property old -> new", and the written file must then pass the check.
    const TRun fit = Wbforms({"check", form, "--fit", "-o", fitted});
    EXPECT_EQ(fit.Status, 0) << fit.Out << fit.Err;
    EXPECT_EQ(fit.Out.find("Field: Size 40 -> "), 0u) << fit.Out;
    EXPECT_EQ(fit.Err, "wrote " + fitted + " (the form, fitted)\n");
    EXPECT_EQ(Wbforms({"check", fitted}).Status, 0);
}

// The same measurement in chromium, Firefox and WebKit, side by side; a fit for all of them at
// once changes only the fitted properties of the file as it was written.
TEST(WbformsCheck, MeasuresAndFitsInEveryEngineKeepingTheFilesText) {
    const std::string form = WriteTemp("wide.dfm", kTooWide);
    const TRun check = Wbforms({"check", form, "--engine", "all"});
    EXPECT_EQ(check.Status, 1) << check.Err;
    for (const char* engine : {"chromium", "firefox", "webkit"})
        EXPECT_NE(check.Out.find(std::string(engine) + ": Field: "), std::string::npos)
            << engine << "\n" << check.Out;

    // With several engines, the JSON is an object keyed by engine name, each holding that engine's
    // array.
    const TRun json = Wbforms({"check", form, "--json", "--engine", "webkit,firefox"});
    const auto byEngine = nlohmann::json::parse(json.Out);
    EXPECT_EQ(byEngine.size(), 2u);
    EXPECT_EQ(byEngine["firefox"][2]["name"], "Field");
    EXPECT_EQ(byEngine["webkit"][2]["name"], "Field");

    const std::string fitted = TempPath("fitted.dfm");
    const TRun fit = Wbforms({"check", form, "--engine", "all", "--fit", "-o", fitted});
    EXPECT_EQ(fit.Status, 0) << fit.Out << fit.Err;
    std::string expected = kTooWide;
    // Reads the fitted Size line from the written file.
    const std::string size = Slurp(fitted).substr(Slurp(fitted).find("Size = "));
    // Replaces "Size = 40" (9 characters) in the original text with that line. The written file
    // must equal the result, so nothing else may change.
    expected.replace(expected.find("Size = 40"), 9, size.substr(0, size.find('\n')));
    EXPECT_EQ(Slurp(fitted), expected) << "only the Size line changes";
    EXPECT_EQ(Wbforms({"check", fitted, "--engine", "all"}).Status, 0);
}

// A page under test reaches nothing outside its own files, neither by its pictures nor by its
// scripts, also on the machine's own addresses.
TEST(WbformsCheck, ThePageReachesNothingButItsOwnFiles) {
    // A non-blocking listener on a free loopback port. accept then returns -1 at once when no one
    // has connected, instead of waiting.
    const int listener = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(listen(listener, 16), 0);
    getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
    const std::string origin = "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port));
    // The page's script fetches from and loads an image from the listener, and its picture points
    // at it too.
    const std::string form = WriteTemp(
        "reaching.dfm",
        "object F: TForm\n"
        "  object Pg: TWbPage\n"
        "    Width = 300\n"
        "    Height = 100\n"
        "    Scripts.Strings = (\n"
        "      '<SCRIPT>fetch(\"" + origin + "/fetch\");new Image().src=\"" + origin +
            "/image\";</SCRIPT>')\n"
        "    object Picture: TWbImage\n"
        "      Width = 50\n"
        "      Height = 50\n"
        "      ImagePath = '" + origin + "/picture.gif'\n"
        "    end\n"
        "  end\n"
        "end\n");
    const TRun check = Wbforms({"check", form, "--engine", "all"});
    // Either status is accepted; the test only cares whether the listener was reached.
    EXPECT_TRUE(check.Status == 0 || check.Status == 1) << check.Err;
    EXPECT_EQ(check.Err, "");
    // Any pending connection means the page reached the listener.
    EXPECT_EQ(accept(listener, nullptr, nullptr), -1) << "the page reached " << origin;
    close(listener);
}

// The processes whose command line or environment names Text (a browser's profile or
// temporary directory).
std::vector<pid_t> ProcessesNaming(const std::string& Text) {
    // Scans /proc for numeric entries, one per process. cmdline and environ are NUL-separated, so
    // NULs become spaces before the search. A process that is gone or unreadable gives empty text
    // and is not counted.
    std::vector<pid_t> found;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string name = entry.path().filename();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        std::string line = Slurp(entry.path() / "cmdline") + Slurp(entry.path() / "environ");
        std::replace(line.begin(), line.end(), '\0', ' ');
        if (line.find(Text) != std::string::npos) found.push_back(std::stoi(name));
    }
    return found;
}

// Ctrl-C, a time limit's SIGTERM or a closed terminal end the browser the check started, with
// everything it started, and remove the temporary files; the command then ends by the signal.
TEST(WbformsCheck, ASignalEndsTheBrowserAndLeavesNoTemporaryFile) {
    // The endless loop keeps each engine busy, so the signal arrives while the pages are still
    // running.
    const std::string form = WriteTemp("endless.dfm",
                                       "object F: TForm\n"
                                       "  object Pg: TWbPage\n"
                                       "    Width = 100\n"
                                       "    Height = 100\n"
                                       "    Scripts.Strings = (\n"
                                       "      '<SCRIPT>for(;;){}</SCRIPT>')\n"
                                       "  end\n"
                                       "end\n");
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(strsignal(signal));
        // Each signal has its own TMPDIR. Every process the check starts inherits it, so
        // ProcessesNaming finds them all through their environment.
        const std::string temporary = TempPath("tmp" + std::to_string(signal));
        std::filesystem::remove_all(temporary);
        std::filesystem::create_directory(temporary);
        // Flushes buffered output before fork, so the child does not write a second copy.
        std::fflush(nullptr);
        const pid_t command = fork();
        if (command == 0) {
            setenv("TMPDIR", temporary.c_str(), 1);
            const int null = open("/dev/null", O_RDWR);
            dup2(null, STDOUT_FILENO);
            dup2(null, STDERR_FILENO);
            // The command runs directly, without a shell, so the signal reaches the command
            // itself.
            execl(WBFORMS_COMMAND, "wbforms", "check", form.c_str(), "--engine", "all", nullptr);
            _exit(127);
        }
        // Every engine's programs: chromium's several, Firefox's, Xvfb, WebKit's driver and
        // browser; then a moment for the pages' scripts to run.
        size_t programs = 0;
        // Polls every 10 ms, up to 3000 times, until at least 8 processes name the directory.
        for (int waited = 0; waited < 3000 && programs < 8; ++waited) {
            programs = ProcessesNaming(temporary).size();
            usleep(10000);
        }
        ASSERT_GE(programs, 8u) << "the engines did not start";
        // Waits 1.5 s so the pages' scripts are running when the signal comes.
        usleep(1500000);
        kill(command, signal);
        int status = 0;
        // Waits up to 1000 × 10 ms = 10 s for the command to end.
        for (int waited = 0; waited < 1000 && waitpid(command, &status, WNOHANG) == 0; ++waited)
            usleep(10000);
        // The command must end by the very signal it was sent, not exit with a status.
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << status;
        // Allows up to 100 × 10 ms = 1 s for the browser processes to vanish.
        for (int waited = 0; waited < 100 && !ProcessesNaming(temporary).empty(); ++waited)
            usleep(10000);
        EXPECT_EQ(ProcessesNaming(temporary), std::vector<pid_t>{}) << "the browser runs on";
        EXPECT_TRUE(std::filesystem::is_empty(temporary)) << "temporary files are left";
        // Kills and reaps the command in case it is still running, so a failed case does not leave
        // it behind.
        kill(command, SIGKILL);
        waitpid(command, nullptr, 0);
        std::filesystem::remove_all(temporary);
    }
}

// The page's file address holds any directory name: '#', '%' and blanks are written as %XX.
TEST(WbformsCheck, MeasuresInATemporaryDirectoryOfAnyName) {
    // The name holds '#', '%41' and blanks, each of which the page's file address must escape.
    const std::string temporary = TempPath("a #b %41 c");
    std::filesystem::create_directory(temporary);
    // TMPDIR is set by a shell prefix, quoted because of the blanks and '#'.
    const TRun check = Wbforms({"check", kExample}, "TMPDIR=" + Quote(temporary) + " ");
    EXPECT_EQ(check.Status, 0) << check.Out << check.Err;
    std::filesystem::remove_all(temporary);
}

TEST(WbformsCheck, WrongCommandLinesAndUnmeasurablePages) {
    const std::string form = WriteTemp("wide.dfm", kTooWide);
    const std::string unrenderable = WriteTemp("wrapped.dfm", kUnrenderable);
    const struct {
        const char* name;
        std::vector<std::string> args;
        int status;
        const char* message;
    } cases[] = {
        {"no form", {"check"}, 2, "no form file given"},
        {"fit without output", {"check", form, "--fit"}, 2, "--fit needs -o OUT"},
        {"output without fit", {"check", form, "-o", "x.dfm"}, 2, "-o goes with --fit"},
        {"bad tolerance", {"check", form, "--tolerance", "-1"}, 2, "--tolerance needs a number"},
        {"no such browser", {"check", form, "--browser", "/nonexistent/chromium"}, 1,
         "wbforms: /nonexistent/chromium: no such browser program"},
        {"no such engine", {"check", form, "--engine", "opera"}, 2,
         "--engine takes chromium, firefox, webkit or all, not 'opera'"},
        {"one browser for two engines", {"check", form, "--engine", "all", "--browser", "/x"}, 2,
         "--browser PATH goes with one engine; give ENGINE=PATH for several"},
        {"a browser of no engine", {"check", form, "--browser", "opera=/x"}, 2,
         "--browser ENGINE=PATH takes chromium, firefox or webkit, not 'opera'"},
        {"not a container", {"check", form, "--component", "Field"}, 1,
         "Field is a TWbTextInputField, not a page, panel or input form; name one with "
         "--component, or leave it out for the first page\n"},
        {"page cannot be rendered", {"check", unrenderable}, 1, "wrapped.dfm: Pg: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TRun run = Wbforms(c.args);
        EXPECT_EQ(run.Status, c.status);
        // The message may appear anywhere in standard error, so a case need not match the
        // "wbforms:" prefix or the usage text.
        EXPECT_NE(run.Err.find(c.message), std::string::npos) << run.Err;
    }
}

}  // namespace
}  // namespace wb
