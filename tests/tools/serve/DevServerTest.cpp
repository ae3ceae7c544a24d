/*
 * Tests TDevServer, which serves one directory over loopback HTTP. It renders .dfm form files as
 * HTML pages, sends other files as they are, and answers a directory with its index page or a
 * listing. The fixture builds a temporary site and starts the server on a free port on its own
 * thread. Each request goes through LoopbackRequest with a Host line naming that port, and
 * teardown stops the server before joining its thread. The cases cover refilling forms from
 * queries and bodies, serving files and directories, refusals by status for paths out of reach,
 * wrong methods, foreign Host names and oversized bodies, and the constructor and Listen checks.
 */
#include "serve/DevServer.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "support/LoopbackHttp.h"
#include "support/Pictures.h"
#include "wbforms/host/Exception.h"

namespace wbforms_serve {
namespace {

using wb::test::LoopbackRequest;

// A contact form that posts to itself, a UTF-8 page, a form with a fault, a picture, a
// directory with an index page, one without, and what a hostile request aims at.
const char* const kContact =
    "object F: TForm\n"
    "  object ContactPage: TWbPage\n"
    "    PageTitle = 'Contact'\n"
    "    object Form: TWbInputForm\n"
    "      Action = ''\n"
    "      Method = Post\n"
    "      object Name: TWbTextInputField\n"
    "        Top = 10\n"
    "        FieldName = 'name'\n"
    "      end\n"
    "      object Topics: TWbListBox\n"
    "        Top = 40\n"
    "        FieldName = 'topic'\n"
    "        OptionValues.Strings = ('cups=Cups' 'shop=Shop' 'other=Other')\n"
    "        SelectMultiple = True\n"
    "      end\n"
    "    end\n"
    "  end\n"
    "end\n";

// Each test gets a fresh site and server, so no state carries over between tests.
class DevServerTest : public ::testing::Test {
protected:
    // The site is filled before Run starts, so no request can see a half-written file.
    DevServerTest() {
        std::filesystem::create_directories(FSite.File("sub"));
        std::filesystem::create_directories(FSite.File("empty"));
        Write("contact.dfm", kContact);
        Write("welcome.dfm",
              "object F: TForm\n  object P: TWbPage\n    Charset = 'UTF-8'\n"
              "    PageTitle = 'Witamy'\n  end\nend\n");
        // "Widht" is not a property the page knows, so making the page fails; that is what the 500
        // case and the listing's "cannot be read" expect.
        Write("broken.dfm", "object F: TForm\n  object P: TWbPage\n    Widht = 5\n  end\nend\n");
        // Nine bytes with a NUL inside, to show a file is served byte for byte.
        Write("logo.gif", std::string("GIF87a\0\x01\x02", 9));
        Write("sub/index.html", "<P>the sub-site</P>");
        Write(".env", "SECRET=1");
        // A link inside the site that points out of it; "/etc/passwd" reaches through it.
        std::filesystem::create_directory_symlink("/etc", FSite.File("etc"));
        // Opening a FIFO for reading waits for a writer, so the file must be refused by its type;
        // the picture name alone would let it through.
        mkfifo(FSite.File("pipe.gif").c_str(), 0600);
        FServer = std::make_unique<TDevServer>(FSite.Path());
        // Port 0 has the system pick a free port, which Port reports afterwards. Listen returns 0
        // on success.
        EXPECT_EQ(FServer->Listen("127.0.0.1", 0), 0);
        FThread = std::thread([this] { FServer->Run(); });
    }
    // Stop comes before join, because Run returns only once the server is stopped.
    ~DevServerTest() override {
        FServer->Stop();
        FThread.join();
    }

    void Write(const std::string& name, const std::string& text) {
        // Binary mode writes the picture's bytes unchanged.
        std::ofstream(FSite.File(name), std::ios::binary) << text;
    }

    wb::test::THttpAnswer Get(const std::string& Path, std::vector<std::string> Headers = {}) {
        return Request("GET", Path, "", std::move(Headers));
    }
    wb::test::THttpAnswer Request(const std::string& Method, const std::string& Path,
                                  const std::string& Body, std::vector<std::string> Headers = {}) {
        // The server's own Host line goes first unless the caller put a Host line first, which is
        // how the foreign-name case replaces it.
        if (Headers.empty() || !Headers[0].starts_with("Host:")) Headers.insert(Headers.begin(), Host());
        return LoopbackRequest(FServer->Port(), Method, Path, Headers, Body);
    }
    std::string Host() const { return "Host: 127.0.0.1:" + std::to_string(FServer->Port()); }

    wb::test::TempDir FSite;
    std::unique_ptr<TDevServer> FServer;
    std::thread FThread;
};

// A form answers as wbforms cgi answers: refilled from the query or the POST body, urlencoded
// or multipart, every chosen option of a list that allows several, in its page's charset.
TEST_F(DevServerTest, AnswersAFormAsCgiDoes) {
    // Boundary "B". The value "Cy <3" must come back escaped as "&lt;3".
    const std::string multipart =
        "--B\r\nContent-Disposition: form-data; name=\"name\"\r\n\r\nCy <3\r\n"
        "--B\r\nContent-Disposition: form-data; name=\"topic\"\r\n\r\nother\r\n--B--\r\n";
    const struct {
        const char* name;
        std::string method, path, body;
        std::vector<std::string> headers;
        std::string value;
    } cases[] = {
        {"a first visit", "GET", "/contact.dfm", "", {}, "VALUE=\"\""},
        {"the query", "GET", "/contact.dfm?name=Ann&topic=cups&topic=other", "", {},
         "VALUE=\"Ann\""},
        {"an urlencoded body", "POST", "/contact.dfm", "name=Bo+%26+Al&topic=cups",
         {"Content-Type: application/x-www-form-urlencoded"}, "VALUE=\"Bo &amp; Al\""},
        {"a multipart body", "POST", "/contact.dfm", multipart,
         {"Content-Type: multipart/form-data; boundary=B"}, "VALUE=\"Cy &lt;3\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto answer = Request(c.method, c.path, c.body, c.headers);
        EXPECT_EQ(answer.Status, 200);
        EXPECT_NE(answer.Head.find("\r\nContent-Type: text/html\r\n"), std::string::npos)
            << answer.Head;
        EXPECT_NE(answer.Head.find("\r\nCache-Control: no-store"), std::string::npos);
        EXPECT_NE(answer.Body.find("<TITLE>Contact</TITLE>"), std::string::npos);
        // "Bo+%26+Al" decodes to "Bo & Al", which the page escapes to "Bo &amp; Al" inside VALUE.
        EXPECT_NE(answer.Body.find("NAME=\"name\" " + c.value), std::string::npos) << answer.Body;
    }
    const auto both = Get("/contact.dfm?topic=cups&topic=other");
    // Both chosen options get SELECTED. The unchosen one keeps an empty slot, hence the two blanks
    // before VALUE.
    EXPECT_NE(both.Body.find("<OPTION SELECTED VALUE=\"cups\">Cups</OPTION><OPTION  VALUE=\"shop\">"
                             "Shop</OPTION><OPTION SELECTED VALUE=\"other\">"),
              std::string::npos);
    const auto utf8 = Get("/welcome.dfm");
    // The charset is named only when the page sets Charset; contact.dfm does not, and gets plain
    // text/html.
    EXPECT_NE(utf8.Head.find("\r\nContent-Type: text/html; charset=UTF-8\r\n"), std::string::npos);
    const auto broken = Get("/broken.dfm");
    EXPECT_EQ(broken.Status, 500);
    // The answer says only where to look, not what failed.
    EXPECT_EQ(broken.Body, "The page could not be made. The server's error log says why.\r\n");
}

TEST_F(DevServerTest, ServesFilesAndListsDirectories) {
    const auto picture = Get("/logo.gif");
    EXPECT_EQ(picture.Status, 200);
    EXPECT_NE(picture.Head.find("\r\nContent-Type: image/gif\r\n"), std::string::npos);
    EXPECT_EQ(picture.Body, std::string("GIF87a\0\x01\x02", 9));
    const auto index = Get("/");
    EXPECT_EQ(index.Status, 200);
    // The listing shows each form with its PageTitle, or the reason it could not be read.
    // Directories get a trailing slash, and hidden files such as .env are left out.
    EXPECT_NE(index.Body.find("<A HREF=\"contact.dfm\">contact.dfm</A>: Contact"), std::string::npos)
        << index.Body;
    EXPECT_NE(index.Body.find("<A HREF=\"broken.dfm\">broken.dfm</A>: cannot be read: "),
              std::string::npos);
    EXPECT_NE(index.Body.find("<A HREF=\"sub/\">sub/</A>"), std::string::npos);
    EXPECT_EQ(index.Body.find(".env"), std::string::npos);
    EXPECT_EQ(Get("/sub/").Body, "<P>the sub-site</P>");
    // A directory without index.html and without forms gets a listing that says so.
    EXPECT_NE(Get("/empty/").Body.find("No form file (.dfm) here."), std::string::npos);
    const auto unslashed = Get("/sub?x=1");
    // A directory asked for without its slash is redirected to it, with the query kept.
    EXPECT_EQ(unslashed.Status, 301);
    EXPECT_NE(unslashed.Head.find("\r\nLocation: /sub/?x=1"), std::string::npos);
    // HEAD gets the head of the GET answer and no body.
    EXPECT_EQ(Request("HEAD", "/logo.gif", "").Body, "");
}

// Nothing outside the directory, nothing hidden, no FIFO that would hang the server; the
// limits of tools/http's server hold.
TEST_F(DevServerTest, RefusesHostileRequests) {
    const struct {
        const char* name;
        std::string method, path;
        std::vector<std::string> headers;
        std::string body;
        int status;
    } cases[] = {
        {"dot segments", "GET", "/../../etc/passwd", {}, "", 403},
        {"encoded dot segments", "GET", "/%2e%2e/%2E%2E/etc/passwd", {}, "", 403},
        {"an encoded slash", "GET", "/sub%2f..%2f..%2fx", {}, "", 403},
        {"a hidden file", "GET", "/.env", {}, "", 403},
        {"a link out of the directory", "GET", "/etc/passwd", {}, "", 403},
        {"a FIFO", "GET", "/pipe.gif", {}, "", 403},
        {"a missing file", "GET", "/favicon.ico", {}, "", 404},
        {"another method", "PUT", "/contact.dfm", {}, "x", 405},
        {"a POST to a picture", "POST", "/logo.gif", {}, "x", 405},
        {"another site's name", "GET", "/", {"Host: attacker.example:80"}, "", 400},
        {"a chunked body", "POST", "/contact.dfm", {"Transfer-Encoding: chunked"}, "", 411},
        {"a body over 4 MiB", "POST", "/contact.dfm", {}, std::string(4 * 1024 * 1024 + 1, 'x'), 413},
    };
    // Besides the status, no body may hold text from /etc/passwd, whatever the status.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto answer = Request(c.method, c.path, c.body, c.headers);
        EXPECT_EQ(answer.Status, c.status) << answer.Head << answer.Body;
        EXPECT_EQ(answer.Body.find("root:"), std::string::npos);
    }
    // "localhost" with the server's port is accepted as a Host as well as 127.0.0.1.
    EXPECT_EQ(Get("/contact.dfm", {"Host: localhost:" + std::to_string(FServer->Port())}).Status,
              200);
}

TEST(DevServer, ServesOnlyADirectoryOnLoopback) {
    EXPECT_THROW(TDevServer("/nonexistent/site"), wb::Exception);
    wb::test::TempDir site;
    TDevServer server(site.Path());
    EXPECT_EQ(server.Listen("0.0.0.0", 0), EADDRNOTAVAIL);
    EXPECT_EQ(server.Listen("localhost", 0), 0);
    EXPECT_EQ(server.Url(), "http://127.0.0.1:" + std::to_string(server.Port()) + "/");
}

}  // namespace
}  // namespace wbforms_serve
