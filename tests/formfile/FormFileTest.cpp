/*
 * Tests TFormFile, which reads a form from text or from a path and then hands back its components
 * by name or by class. Most tests share kOrder, a form whose page holds two panels, and
 * IgnoringEvents, because kOrder names the event handler PageBefore. Parsed pages are compared by
 * what put() renders, and a loaded file by what Write() gives after Save and a second Load.
 * Failures are compared by the exact message of the exception. Loading is checked against a size
 * limit that the options set and against a pipe that delivers the form in two parts.
 */
#include "wbforms/formfile/FormFile.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <thread>

#include <unistd.h>

#include "support/Probe.h"
#include "wbforms/core/WbPage.h"
#include "wbforms/core/WbPanel.h"

namespace wb {
namespace {

using test::Place;

// The OnBeforePut line names a handler, so every Parse or Load of this text either ignores events
// or supplies a handler named PageBefore.
const char* const kOrder =
    "object OrderForm: TOrderForm\n"
    "  Width = 700\n"
    "  object WbPage1: TWbPage\n"
    "    Width = 600\n"
    "    Height = 400\n"
    "    BackGroundColor = clSilver\n"
    "    PageTitle = 'Order'\n"
    "    BackGroundImage = 'bg.gif'\n"
    "    Scripts.Strings = ('<SCRIPT>' 'f();' '</SCRIPT>')\n"
    "    LinkColor = clBlue\n"
    "    OnBeforePut = PageBefore\n"
    "    object Header: TWbPanel\n"
    "      Left = 10\n"
    "      Top = 10\n"
    "      Width = 580\n"
    "      Height = 60\n"
    "      BackGroundColor = clNavy\n"
    "      HTMLInside.Strings = ('<CAPTION>wbforms</CAPTION>')\n"
    "    end\n"
    "    object Body: TWbPanel\n"
    "      Left = 10\n"
    "      Top = 80\n"
    "      Width = 580\n"
    "      Height = 300\n"
    "      HTMLBefore.Strings = ('<CENTER>')\n"
    "      HTMLAfter.Strings = ('</CENTER>')\n"
    "      object Inner: TWbPanel\n"
    "        Left = 20\n"
    "        Top = 20\n"
    "        Width = 100\n"
    "        Height = 100\n"
    "        BackGroundColor = clYellow\n"
    "      end\n"
    "    end\n"
    "  end\n"
    "end\n";

// Options that skip binding event names to handlers, so a form that names handlers reads without
// code for them.
TFormReadOptions IgnoringEvents() {
    TFormReadOptions options;
    options.IgnoreEvents = true;
    return options;
}

// The page a program builds in C++ and the page of the form file render the same document.
TEST(TFormFile, PageFromTheFileRendersLikeThePageBuiltInCode) {
    TForm form;
    auto* page = Place<TWbPage>(form, form, "WbPage1", 0, 0, 600, 400);
    page->SetBackGroundColor(clSilver);
    page->SetPageTitle("Order");
    page->SetBackGroundImage("bg.gif");
    page->SetScripts(TStringList{"<SCRIPT>", "f();", "</SCRIPT>"});
    page->SetLinkColor(clBlue);
    auto* header = Place<TWbPanel>(form, *page, "Header", 10, 10, 580, 60);
    header->SetBackGroundColor(clNavy);
    header->GetHTMLInside().Add("<CAPTION>wbforms</CAPTION>");
    auto* body = Place<TWbPanel>(form, *page, "Body", 10, 80, 580, 300);
    body->GetHTMLBefore().Add("<CENTER>");
    body->GetHTMLAfter().Add("</CENTER>");
    Place<TWbPanel>(form, *body, "Inner", 20, 20, 100, 100)->SetBackGroundColor(clYellow);

    // put() renders the whole page with its children, so equal strings show that the file and the
    // C++ code produced pages that render alike.
    const TFormFile file = TFormFile::Parse(kOrder, "order.dfm", IgnoringEvents());
    EXPECT_EQ(file.Find<TWbPage>("WbPage1").put(), page->put());
    // The lowercase "body" still finds Body, so lookup by name ignores case.
    EXPECT_EQ(file.Find<TWbPanel>("body").put(), body->put());
}

TEST(TFormFile, HandlersRunWhenThePageRenders) {
    std::vector<std::string> log;
    TFormReadOptions options;
    // The handler gets the page as sender and changes its title before it renders, so the HTML
    // holds the handler's title and not the file's 'Order'.
    options.Handlers = {{"PageBefore", [&](TObject* sender) {
                             auto* page = static_cast<TWbPage*>(sender);
                             page->SetPageTitle("Changed");
                             log.push_back(page->Name());
                         }}};
    const TFormFile file = TFormFile::Parse(kOrder, "order.dfm", options);
    const std::string html = file.Find<TWbPage>("WbPage1").put();
    EXPECT_EQ(log, std::vector<std::string>{"WbPage1"});
    EXPECT_NE(html.find("<TITLE>Changed</TITLE>"), std::string::npos);
}

TEST(TFormFile, FindChecksNameAndClass) {
    const TFormFile file = TFormFile::Parse(kOrder, "order.dfm", IgnoringEvents());
    EXPECT_EQ(&file.Find<TWbVisibleComponent>("Header"), file.Form().FindComponent("Header"));
    EXPECT_EQ(&file.Find<TForm>("OrderForm"), &file.Form());
    // Header comes before Body in the file, so the first TWbPanel found is Header.
    EXPECT_EQ(file.FindFirst<TWbPanel>()->Name(), "Header");
    EXPECT_EQ(file.FindFirst<TWbPage>()->Name(), "WbPage1");
    // WbPage2 differs from WbPage1 by one letter and OrdreForm from OrderForm by two swapped
    // letters, so both draw a suggestion, while Summary is close to no name and draws none. A name
    // that exists with another class is reported with both classes.
    const struct {
        const char* name;
        std::function<void()> find;
        std::string expected;
    } cases[] = {
        {"no such component", [&] { file.Find<TWbPage>("Summary"); },
         "order.dfm: no component named 'Summary'"},
        {"a name close to one", [&] { file.Find<TWbPage>("WbPage2"); },
         "order.dfm: no component named 'WbPage2'; did you mean 'WbPage1'?"},
        {"the form's name mistyped", [&] { file.Find<TForm>("OrdreForm"); },
         "order.dfm: no component named 'OrdreForm'; did you mean 'OrderForm'?"},
        {"another class", [&] { file.Find<TWbPage>("Header"); },
         "order.dfm: Header is a TWbPanel, not a TWbPage"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            c.find();
            // Reached only when the lookup did not throw.
            ADD_FAILURE() << "found";
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), c.expected);
        }
    }
}

TEST(TFormFile, LoadAndSaveFiles) {
    const std::string path = ::testing::TempDir() + "wbforms_formfile_test.dfm";
    // The temporary stream is flushed and closed at the end of this statement, before Load opens
    // the file.
    std::ofstream(path, std::ios::binary) << kOrder;
    const TFormFile file = TFormFile::Load(path, IgnoringEvents());
    EXPECT_EQ(file.FileName(), path);
    const std::string copy = path + ".copy";
    file.Save(copy);
    // The copy is compared by what it writes back, not byte for byte with kOrder.
    EXPECT_EQ(TFormFile::Load(copy, IgnoringEvents()).Write(), file.Write());
    std::remove(path.c_str());
    std::remove(copy.c_str());

    try {
        // The file was removed above, so opening it fails with the system's reason appended.
        TFormFile::Load(path);
        ADD_FAILURE() << "loaded";
    } catch (const EInOutError& e) {
        EXPECT_EQ(e.Message(), path + ": cannot open: No such file or directory");
    }
    try {
        // Column 9 is the 1: two blanks, Width in columns 3 to 7, a blank in 8, then a digit where
        // '=' belongs.
        TFormFile::Parse("object F: TForm\n  Width 1\nend\n", "bad.dfm");
        ADD_FAILURE() << "loaded";
    } catch (const EFormFileError& e) {
        EXPECT_EQ(e.Message(), "bad.dfm:2:9: expected '='");
        EXPECT_EQ(e.FileName(), "bad.dfm");
        EXPECT_EQ(e.Line(), 2);
        EXPECT_EQ(e.Column(), 9);
        EXPECT_EQ(e.Reason(), "expected '='");
    }
}

// The caller sets how large a form file may be; a larger one is refused with its size, a file
// or an endless device alike, before it is read whole.
TEST(TFormFile, LoadRefusesFilesBeyondTheLimit) {
    const std::string form = "object F: TForm\nend\n";  // 20 bytes
    const std::string path = ::testing::TempDir() + "wbforms_formfile_limit.dfm";
    std::ofstream(path, std::ios::binary) << form;
    // The limit includes its own value: the 20-byte file loads at a limit of 20 and is refused at
    // 19. /dev/zero never ends, so it is refused once more bytes than the limit have arrived, and
    // the message says "goes on past" in place of a size.
    const struct {
        const char* name;
        std::string file;
        uint64_t limit;
        std::string error;  // empty: it loads
    } cases[] = {
        {"exactly the limit", path, 20, ""},
        {"one byte more", path, 19, path + ": the file is 20 bytes; a form file is at most 19 bytes"},
        {"an empty limit", path, 0, path + ": the file is 20 bytes; a form file is at most 0 bytes"},
        {"endless device", "/dev/zero", 100000,
         "/dev/zero: the input goes on past 100000 bytes; a form file is at most 100000 bytes"},
        {"endless device by default", "/dev/zero", kMaxFormFileSize,
         "/dev/zero: the input goes on past 67108864 bytes; a form file is at most 67108864 bytes"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TFormReadOptions options = IgnoringEvents();
        options.MaxFileSize = c.limit;
        try {
            // A load that succeeds must be a case with no error expected. One that throws
            // EInOutError is checked by its message, so a throw where success was expected fails
            // as a mismatch with the empty string.
            EXPECT_EQ(TFormFile::Load(c.file, options).Form().Name(), "F");
            EXPECT_EQ(c.error, "");
        } catch (const EInOutError& e) {
            EXPECT_EQ(e.Message(), c.error);
        }
    }
    std::remove(path.c_str());
}

// A pipe gives its bytes as they are written: a read that returns part of the form is not its
// end, as a regular file's short read is.
TEST(TFormFile, LoadReadsAPipeToItsEndAcrossPauses) {
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    const std::string form = "object F: TForm\n  Width = 321\nend\n";
    std::thread writer([&] {
        const auto put = [&](std::string_view piece) {
            EXPECT_EQ(write(ends[1], piece.data(), piece.size()),
                      static_cast<ssize_t>(piece.size()));
        };
        // The first 20 bytes end inside the Width line, and the 50 ms pause lets the reader
        // receive them alone before the rest arrives.
        put(std::string_view(form).substr(0, 20));
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        put(std::string_view(form).substr(20));
        close(ends[1]);
    });
    std::string width;
    try {
        // /dev/fd/N opens the pipe's read end by path, which is what Load takes.
        const auto file = TFormFile::Load("/dev/fd/" + std::to_string(ends[0]), IgnoringEvents());
        width = std::to_string(file.Form().Width());
    } catch (const Exception& e) {
        width = e.Message();
    }
    writer.join();  // the rest fits in the pipe even when the reader stopped early
    // The read end is closed only after the writer has finished with the pipe.
    close(ends[0]);
    EXPECT_EQ(width, "321");
}

}  // namespace
}  // namespace wb
