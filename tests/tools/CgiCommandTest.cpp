// Runs the built command as a web server would: wbforms cgi, as a CGI program and as a FastCGI
// application.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "support/FastCGIClient.h"
#include "wbforms/cgi/WbCGI.h"
#include "wbforms/cgi/WbFormRefill.h"
#include "wbforms/core/WbPage.h"
#include "wbforms/formfile/FormFile.h"
#include "wbforms/util/WbMiscTools.h"

extern char** environ;

namespace wb {
namespace {

using TVariables = std::map<std::string, std::string>;

struct TRun {
    int Status = -1;
    std::string Out;
    std::string Err;
};

std::string TempPath(const std::string& name) {
    return ::testing::TempDir() + "wbforms_cgi_" + std::to_string(getpid()) + "_" + name;
}

std::string WriteTemp(const std::string& name, const std::string& text) {
    const std::string path = TempPath(name);
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

std::string ReadAll(int Handle) {
    std::string text;
    char buffer[4096];
    for (ssize_t got; (got = read(Handle, buffer, sizeof buffer)) > 0;)
        text.append(buffer, static_cast<size_t>(got));
    close(Handle);
    return text;
}

std::string ReadFile(const std::string& Path) {
    return ReadAll(open(Path.c_str(), O_RDONLY));
}

// The environment of the test without request variables, with Variables added.
std::vector<std::string> Environment(const TVariables& Variables) {
    std::vector<std::string> environment;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string line = *entry;
        const std::string name = line.substr(0, line.find('='));
        if (name != "QUERY_STRING" && name != "REQUEST_METHOD" && !name.starts_with("CONTENT_") &&
            name != "SCRIPT_FILENAME")
            environment.push_back(line);
    }
    for (const auto& [name, value] : Variables) environment.push_back(name + "=" + value);
    return environment;
}

// Runs the command under the name Name with these arguments and request variables, the body
// on standard input.
TRun RunCgi(const std::vector<std::string>& Args, const TVariables& Variables,
            const std::string& Body = "", const std::string& Name = "wbforms") {
    const std::string bodyFile = WriteTemp("body", Body);
    int out[2], err[2];
    EXPECT_EQ(pipe(out), 0);
    EXPECT_EQ(pipe(err), 0);
    std::vector<std::string> environment = Environment(Variables);
    std::vector<std::string> argv{Name};
    argv.insert(argv.end(), Args.begin(), Args.end());
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        dup2(open(bodyFile.c_str(), O_RDONLY), STDIN_FILENO);
        dup2(out[1], STDOUT_FILENO);
        dup2(err[1], STDERR_FILENO);
        std::vector<char*> args, env;
        for (auto& arg : argv) args.push_back(arg.data());
        for (auto& line : environment) env.push_back(line.data());
        args.push_back(nullptr);
        env.push_back(nullptr);
        execve(WBFORMS_COMMAND, args.data(), env.data());
        _exit(127);
    }
    close(out[1]);
    close(err[1]);
    TRun run;
    run.Out = ReadAll(out[0]);
    run.Err = ReadAll(err[0]);
    int status = 0;
    waitpid(child, &status, 0);
    run.Status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

const std::string kExample = WBFORMS_EXAMPLES "/order.dfm";
const std::string kPageStart = "Content-Type: text/html\r\n\r\n";
const std::string kServerError =
    "Status: 500 Internal Server Error\r\nContent-Type: text/plain\r\n\r\n"
    "The page could not be made. The server's error log says why.\r\n";

// What the command answers: the page's put after the refill from the same request, as Send
// writes it.
std::string ExpectedAnswer(const std::string& FormFile, const std::string& Query,
                           const std::string& Component = "") {
    TFormReadOptions options;
    options.IgnoreEvents = true;
    const TFormFile file = TFormFile::Load(FormFile, options);
    TWbCGI cgi(nullptr);
    TWbCGIRequest request;
    request.Variable = [Query](const std::string& Name) -> std::optional<std::string> {
        if (Name == "QUERY_STRING") return Query;
        return std::nullopt;
    };
    cgi.SetRequest(request);
    WbRefillForm(file.Form(), cgi);
    WbMiscToolsStart();  // the command starts the package: its first image map is MAP0
    const std::string html = Component.empty() ? file.FindFirst<TWbPage>()->put()
                                               : file.Find<TWbVisibleComponent>(Component).put();
    return kPageStart + html + "\r\n";
}

const std::string kOrderQuery =
    "step=2&name=%3Cscript%3Ex%3C%2Fscript%3E+%26+Zo%EB&voucher=pw&quantity=3&size=l"
    "&colours=blue&gift=yes&shipping=express&note=a%22b%0D%0Ac";

TEST(CgiCommand, AnswersWithTheFormRefilledFromTheRequest) {
    const TRun get = RunCgi({"cgi", kExample}, {{"QUERY_STRING", kOrderQuery}});
    EXPECT_EQ(get.Status, 0) << get.Err;
    EXPECT_EQ(get.Err, "");
    EXPECT_EQ(get.Out, ExpectedAnswer(kExample, kOrderQuery));
    EXPECT_NE(get.Out.find("VALUE=\"&lt;script&gt;x&lt;/script&gt; &amp; Zo\xEB\""),
              std::string::npos);
    EXPECT_EQ(get.Out.find("<script>"), std::string::npos);
    // The same fields sent as a POST body give the same page.
    const TRun post = RunCgi({"cgi", kExample},
                             {{"REQUEST_METHOD", "POST"},
                              {"CONTENT_TYPE", "application/x-www-form-urlencoded"},
                              {"CONTENT_LENGTH", std::to_string(kOrderQuery.size())}},
                             kOrderQuery);
    EXPECT_EQ(post.Status, 0) << post.Err;
    EXPECT_EQ(post.Out, get.Out);
    // And as a multipart body, with a file the form does not ask for.
    std::string multipart;
    for (const auto& [name, value] : std::vector<std::pair<std::string, std::string>>{
             {"step", "2"}, {"name", "<script>x</script> & Zo\xEB"}, {"voucher", "pw"},
             {"quantity", "3"}, {"size", "l"}, {"colours", "blue"}, {"gift", "yes"},
             {"shipping", "express"}, {"note", "a\"b\r\nc"}})
        multipart += "--B\r\nContent-Disposition: form-data; name=\"" + name + "\"\r\n\r\n" +
                     value + "\r\n";
    multipart += "--B\r\nContent-Disposition: form-data; name=\"f\"; filename=\"f.txt\"\r\n\r\n"
                 "text\r\n--B--\r\n";
    const TRun multipartPost = RunCgi({"cgi", kExample},
                                      {{"REQUEST_METHOD", "POST"},
                                       {"CONTENT_TYPE", "multipart/form-data; boundary=B"},
                                       {"CONTENT_LENGTH", std::to_string(multipart.size())}},
                                      multipart);
    EXPECT_EQ(multipartPost.Status, 0) << multipartPost.Err;
    EXPECT_EQ(multipartPost.Out, get.Out);
    // The handler name of a web server, with the file as its only argument; a component.
    const TRun handler = RunCgi({kExample}, {{"QUERY_STRING", kOrderQuery}}, "", "/x/wbforms-cgi");
    EXPECT_EQ(handler.Out, get.Out);
    const TRun panel =
        RunCgi({"cgi", kExample, "--component", "Body"}, {{"QUERY_STRING", kOrderQuery}});
    EXPECT_EQ(panel.Out, ExpectedAnswer(kExample, kOrderQuery, "Body"));
    // Without a form file on the command line, the one the server maps the request to.
    const TRun mapped = RunCgi({"cgi"}, {{"QUERY_STRING", ""}, {"SCRIPT_FILENAME", kExample}});
    EXPECT_EQ(mapped.Out, ExpectedAnswer(kExample, ""));
}

// The example's list of interests allows several: every interest sent comes back chosen.
TEST(CgiCommand, AListThatAllowsSeveralComesBackWithEveryChoice) {
    const std::string feedback = WBFORMS_EXAMPLES "/feedback.dfm";
    const TRun run =
        RunCgi({"cgi", feedback}, {{"QUERY_STRING", "your+interests=cocoa&your+interests=tea"}});
    EXPECT_EQ(run.Status, 0) << run.Err;
    EXPECT_NE(run.Out.find("<SELECT NAME=\"your interests\" MULTIPLE SIZE=3>"
                           "<OPTION SELECTED VALUE=\"tea\">Tea</OPTION>"
                           "<OPTION  VALUE=\"coffee\">Coffee</OPTION>"
                           "<OPTION SELECTED VALUE=\"cocoa\">Cocoa</OPTION></SELECT>"),
              std::string::npos)
        << run.Out;
}

// A page's character set goes out with the answer, and the values a browser sent come back as
// the letters that were typed: UTF-8 as UTF-8 on a UTF-8 page; the windows-1252 euro sign of a
// Latin-1 page as its reference, never a control character. A form file that looks UTF-8 on a
// page that does not say so is served as before, with a warning in the server's log.
TEST(CgiCommand, AnswersInThePagesCharacterSet) {
    const auto form = [](const std::string& charset, const std::string& title) {
        return "object F: TForm\n  object P: TWbPage\n    Width = 300\n    Height = 60\n" +
               charset + "    PageTitle = '" + title +
               "'\n    object Name: TWbTextInputField\n      Width = 200\n      Height = 25\n"
               "      FieldName = 'name'\n    end\n  end\nend\n";
    };
    const std::string utf8 = WriteTemp("utf8.dfm", form("    Charset = 'UTF-8'\n", "Wy\xC5\x9Blij"));
    const std::string latin1 = WriteTemp("latin1.dfm", form("", "Caf\xE9"));
    const std::string looksUtf8 = WriteTemp("looks.dfm", form("", "Wy\xC5\x9Blij"));
    const struct {
        const char* name;
        std::string file;
        std::string query;
        std::string head;    // what the answer starts with
        std::string value;   // the refilled field
        std::string warning;
    } cases[] = {
        {"UTF-8", utf8, "name=%C5%81ukasz+%E6%9D%B1%E4%BA%AC+%E2%82%AC",
         "Content-Type: text/html; charset=UTF-8\r\n\r\n",
         "VALUE=\"\xC5\x81ukasz \xE6\x9D\xB1\xE4\xBA\xAC \xE2\x82\xAC\"", ""},
        {"UTF-8, a byte that is none", utf8, "name=a%E9b", "Content-Type: text/html; charset=UTF-8",
         "VALUE=\"a\xEF\xBF\xBD" "b\"", ""},
        {"Latin-1", latin1, "name=%80+%26%23321%3Bukasz", "Content-Type: text/html\r\n\r\n",
         "VALUE=\"&#8364; &#321;ukasz\"", ""},
        {"UTF-8 undeclared", looksUtf8, "name=x", "Content-Type: text/html\r\n\r\n", "VALUE=\"x\"",
         "wbforms: " + looksUtf8 + ":5:17: warning: text looks like UTF-8, which a page without "
         "Charset shows as other letters; set Charset = 'UTF-8' on the page\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TRun run = RunCgi({"cgi", c.file}, {{"QUERY_STRING", c.query}});
        EXPECT_EQ(run.Status, 0) << run.Err;
        EXPECT_EQ(run.Out.rfind(c.head, 0), 0u) << run.Out;
        EXPECT_NE(run.Out.find(c.value), std::string::npos) << run.Out;
        EXPECT_EQ(run.Err, c.warning);
    }
}

TEST(CgiCommand, AnswersAFailureWithAnErrorStatus) {
    const std::string bad = WriteTemp("bad.dfm", "object F: TForm\n  Width 100\nend\n");
    const std::string post = "name=x";
    const struct {
        const char* Name;
        std::vector<std::string> Args;
        TVariables Variables;
        std::string Out;
        std::string Err;
    } cases[] = {
        {"a bad form file", {"cgi", bad}, {}, kServerError,
         "wbforms: " + bad + ":2:9: expected '='\n"},
        {"no form file at all", {"cgi"}, {}, kServerError,
         "wbforms: no form file: give FORM, or let the server set SCRIPT_FILENAME\n"},
        {"a body over the limit",
         {"cgi", kExample},
         {{"REQUEST_METHOD", "POST"},
          {"CONTENT_TYPE", "application/x-www-form-urlencoded"},
          {"CONTENT_LENGTH", "2000000"}},
         "Status: 400 Bad Request\r\nContent-Type: text/plain\r\n\r\n"
         "Request body not used: its 2000000 bytes are over the limit of 1048576 bytes\r\n",
         "wbforms: Request body not used: its 2000000 bytes are over the limit of 1048576 "
         "bytes\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const TRun run = RunCgi(c.Args, c.Variables);
        EXPECT_EQ(run.Status, 1);
        EXPECT_EQ(run.Out, c.Out);
        EXPECT_EQ(run.Err, c.Err);
    }
    const TRun usage = RunCgi({"cgi", kExample, "--fast"}, {});
    EXPECT_EQ(usage.Status, 2);
    EXPECT_EQ(usage.Out, "");
    EXPECT_EQ(usage.Err.rfind("wbforms: unknown option '--fast'\nusage: wbforms cgi", 0), 0u);
}

// One process answers request after request, each from its own variables and its own form
// file, and goes on after a request it could not answer.
TEST(CgiCommand, ServesFastCGIRequestsOneAfterTheOther) {
    const std::string bad = WriteTemp("fbad.dfm", "object F: TForm\n  Width 100\nend\n");
    test::TFastCGIApplication application([] {
        execl(WBFORMS_COMMAND, "wbforms", "cgi", static_cast<char*>(nullptr));
        return 127;
    });
    const auto request = [&application](const std::string& Form, const std::string& Query) {
        return application.Request({{"REQUEST_METHOD", "GET"},
                                    {"QUERY_STRING", Query},
                                    {"SCRIPT_FILENAME", Form}});
    };
    const test::TFastCGIAnswer first = request(kExample, kOrderQuery);
    EXPECT_TRUE(first.Ended);
    EXPECT_EQ(first.Out, ExpectedAnswer(kExample, kOrderQuery));
    const test::TFastCGIAnswer failed = request(bad, "");
    EXPECT_EQ(failed.Out, kServerError);
    EXPECT_EQ(failed.Err, "wbforms: " + bad + ":2:9: expected '='\n");
    // Nothing of the first request shows in this one; the image map counter goes on counting.
    const test::TFastCGIAnswer fresh = request(kExample, "");
    std::string expected = ExpectedAnswer(kExample, "");
    const size_t map = expected.find("<MAP NAME=\"MAP0\"");
    ASSERT_NE(map, std::string::npos);
    expected.replace(map, 16, "<MAP NAME=\"MAP1\"");
    expected.replace(expected.find("USEMAP=\"#MAP0\""), 14, "USEMAP=\"#MAP1\"");
    EXPECT_EQ(fresh.Out, expected);
    EXPECT_EQ(fresh.Err, "");
}

// A request answered before is answered with the very same bytes, from what the process kept,
// until the form file changes; a request that differs in any variable gets its own page.
TEST(CgiCommand, AnswersARequestAgainWithTheSameBytes) {
    const std::string form = WriteTemp("again.dfm", ReadFile(kExample));
    test::TFastCGIApplication application([&form] {
        execl(WBFORMS_COMMAND, "wbforms", "cgi", form.c_str(), static_cast<char*>(nullptr));
        return 127;
    });
    const auto request = [&application](const std::string& Query) {
        return application.Request({{"REQUEST_METHOD", "GET"}, {"QUERY_STRING", Query}}).Out;
    };
    const std::string first = request(kOrderQuery);
    EXPECT_NE(request(""), first);
    EXPECT_EQ(request(kOrderQuery), first);
    EXPECT_NE(request(kOrderQuery + "&Quantity=9"), first);
    std::string changed = ReadFile(kExample);
    changed.replace(changed.find("PageTitle = '"), 13, "PageTitle = 'Changed ");
    WriteTemp("again.dfm", changed);
    EXPECT_NE(request(kOrderQuery).find("<TITLE>Changed "), std::string::npos);
}

// As a FastCGI server of its own: request after request on its TCP address, the form file read
// again once it changed, and SIGTERM ends it with 0.
TEST(CgiCommand, ListensOnATCPAddress) {
    const auto form = [](const std::string& Title) {
        return "object F: TForm\n  object P: TWbPage\n    Width = 100\n    Height = 50\n"
               "    PageTitle = '" + Title + "'\n  end\nend\n";
    };
    const std::string file = WriteTemp("listen.dfm", form("First"));
    const int port = test::TFastCGIApplication::FreePort();
    std::fflush(nullptr);
    const pid_t server = fork();
    if (server == 0) {
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, STDERR_FILENO);
        const std::string address = "127.0.0.1:" + std::to_string(port);
        execl(WBFORMS_COMMAND, "wbforms", "cgi", file.c_str(), "--listen", address.c_str(),
              static_cast<char*>(nullptr));
        _exit(127);
    }
    ASSERT_TRUE(test::TFastCGIApplication::WaitListening(port));
    const auto title = [port] {
        const int connection = test::TFastCGIApplication::ConnectTCP(port);
        const std::string page =
            test::TFastCGIApplication::RequestOn(connection, {{"REQUEST_METHOD", "GET"}}).Out;
        const size_t start = page.find("<TITLE>"), end = page.find("</TITLE>");
        return start == std::string::npos ? page : page.substr(start + 7, end - start - 7);
    };
    EXPECT_EQ(title(), "First");
    EXPECT_EQ(title(), "First");
    WriteTemp("listen.dfm", form("Changed"));
    EXPECT_EQ(title(), "Changed");
    kill(server, SIGTERM);
    int status = -1;
    waitpid(server, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

TEST(CgiCommand, ServingOptionsAreChecked) {
    const struct {
        const char* name;
        std::vector<std::string> args;
        int status;
        std::string error;  // the first line on standard error
        TVariables variables = {};
    } cases[] = {
        {"no address", {"cgi", kExample, "--listen"}, 2, "wbforms: --listen needs an address HOST:PORT"},
        {"no workers", {"cgi", kExample, "--listen", ":9", "--workers"}, 2,
         "wbforms: --workers needs a number"},
        {"no worker", {"cgi", kExample, "--workers", "0"}, 2,
         "wbforms: --workers needs a number from 1 to 16, not '0'"},
        {"too many workers", {"cgi", kExample, "--workers", "17"}, 2,
         "wbforms: --workers needs a number from 1 to 16, not '17'"},
        {"no time-out", {"cgi", kExample, "--read-timeout", "0"}, 2,
         "wbforms: --read-timeout needs a number from 1 to 86400, not '0'"},
        {"a time-out that is no number", {"cgi", kExample, "--write-timeout", "1.5"}, 2,
         "wbforms: --write-timeout needs a number from 1 to 86400, not '1.5'"},
        {"a time-out from the environment", {"cgi", kExample, "--listen", "127.0.0.1:1"}, 1,
         "wbforms: WBFORMS_READ_TIMEOUT must be a number from 1 to 86400, not 'soon'",
         {{"WBFORMS_READ_TIMEOUT", "soon"}}},
        {"an address that cannot be listened on", {"cgi", kExample, "--listen", "127.0.0.1:0"}, 1,
         "wbforms: cannot listen on '127.0.0.1:0': the port must be a number from 1 to 65535"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TRun run = RunCgi(c.args, c.variables);
        EXPECT_EQ(run.Status, c.status);
        EXPECT_EQ(run.Out, "");
        EXPECT_EQ(run.Err.substr(0, run.Err.find('\n')), c.error);
    }
}

TEST(CgiCommand, HelpGoesToStandardOutput) {
    const TRun run = RunCgi({"cgi", "--help"}, {});
    EXPECT_EQ(run.Status, 0);
    EXPECT_EQ(run.Out.rfind("usage: wbforms cgi [FORM] [--component NAME] [--reload] "
                            "[--listen HOST:PORT [--workers N]]\n",
                            0),
              0u);
}

}  // namespace
}  // namespace wb
