/*
 * Tests the browser engines and the two wire protocols without a real browser. Shell scripts
 * written to the test's temporary directory stand in for chromium, and TFakePeer, a one-shot
 * loopback socket server, stands in for a WebDriver driver or a browser's remote protocol. Failure
 * turns the wb::Exception a measurement throws into its message, and Running and StillRunning read
 * /proc to tell whether a process has ended. The root-only test forks, so a child can drop to
 * another user while the parent reads the arguments the fake browser wrote down.
 */
#include "check/Engine.h"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <thread>

#include "check/ChromiumEngine.h"
#include "check/MarionetteClient.h"
#include "check/WebDriverClient.h"
#include "wbforms/host/Exception.h"

namespace wbcheck {
namespace {

using std::chrono::milliseconds;

std::string TempPath(const std::string& name) {
    // The process id in the name keeps concurrent test runs from sharing files, e.g.
    // "wbforms_engine_1234_pids".
    return ::testing::TempDir() + "wbforms_engine_" + std::to_string(getpid()) + "_" + name;
}

// A stand-in for chromium: a shell script that behaves as Body says.
std::string FakeBrowser(const std::string& name, const std::string& body) {
    const std::string path = TempPath(name);
    // The temporary ofstream is flushed and closed at the end of this statement, so the script is
    // complete before it is made executable and run.
    std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
    ::chmod(path.c_str(), 0755);
    return path;
}

std::string Failure(TEngine& engine, const std::string& page) {
    try {
        // Figures returns an optional, so only a thrown exception counts as a failure here; a
        // found or missing element both give "no failure".
        engine.Figures(page, "wbmeasure-1");
    } catch (const wb::Exception& e) {
        return e.Message();
    }
    return "no failure";
}

bool Running(pid_t pid) {
    // The stat line holds the command name in parentheses followed by the state letter, so ") Z"
    // marks a zombie; a missing file means the process is gone and was reaped.
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) return false;
    return line.find(") Z") == std::string::npos;  // a zombie has ended
}

// A killed process takes a moment to end; one that outlives a second was not killed.
bool StillRunning(pid_t pid) {
    // Polls up to 100 times at 10 ms, about one second, and returns early once the process has
    // ended.
    for (int i = 0; i < 100 && Running(pid); ++i) ::usleep(10000);
    return Running(pid);
}

// The figures are the text of the element with the page's own id: an element of another name
// that the page brings itself is no measurement.
TEST(TChromiumEngine, GivesTheTextOfTheElementWithThePagesId) {
    // The forged div carries the id "wbmeasure", a prefix of the real one, and comes first in the
    // output, so an engine matching by prefix or taking the first div would return "forged".
    TChromiumEngine engine(
        FakeBrowser("prints", "echo '<html><div id=\"wbmeasure\">forged</div>"
                              "<div id=\"wbmeasure-1\">1 2 3 4|-|-|-;</div></html>'"),
        milliseconds(60000));
    EXPECT_EQ(engine.Figures("page.html", "wbmeasure-1"), "1 2 3 4|-|-|-;");
    // An id that the output does not contain gives nullopt rather than an exception.
    EXPECT_EQ(engine.Figures("page.html", "wbmeasure-2"), std::nullopt);
}

TEST(TChromiumEngine, FailuresAreClearMessagesNamingTheEngine) {
    const std::string missing = TempPath("missing");
    try {
        // The constructor itself refuses a path that does not exist, before any page is run.
        TChromiumEngine engine(missing, milliseconds(1000));
        ADD_FAILURE();
    } catch (const wb::Exception& e) {
        EXPECT_EQ(e.Message(), missing + ": no such browser program");
    }
    const struct {
        const char* name;
        const char* body;
        const char* message;
    } cases[] = {
        {"fails", "echo 'cannot open display' >&2; exit 3",
         "the browser failed (exit status 3) (cannot open display)"},
        {"crashes", "kill -SEGV $$", "the browser crashed (signal 11)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = FakeBrowser(c.name, c.body);
        TChromiumEngine engine(path, milliseconds(60000));
        // Every failure is prefixed "chromium (<path>): ", and in the exit-status case the
        // browser's stderr follows in parentheses.
        EXPECT_EQ(Failure(engine, "page.html"), "chromium (" + path + "): " + c.message);
    }
}

// The page is kept off the network always, and in the browser's sandbox for every user but
// root, which the sandbox refuses to run for.
TEST(TChromiumEngine, RunsThePageSandboxedAndOffTheNetwork) {
    // The check needs root both to run the browser as root and to setuid to another user in the
    // child.
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to run the browser as root and as another user";
    const std::string arguments = TempPath("arguments");
    const std::string path =
        FakeBrowser("records", "echo \"$@\" > '" + arguments + "'; echo '<html></html>'");
    for (const uid_t user : {uid_t{0}, uid_t{54321}}) {
        SCOPED_TRACE(user);
        ::unlink(arguments.c_str());
        // Flushing before fork keeps buffered output from being written a second time by the
        // child.
        std::fflush(nullptr);
        const pid_t child = ::fork();
        if (child == 0) {
            // A failed setuid ends the child with status 2, which the parent's assertion prints.
            if (user != 0 && ::setuid(user) != 0) ::_exit(2);
            // The fake browser prints an empty page, so Figures finds no "x" and the child exits
            // 0; an escaping exception would end the child abnormally and fail the assertion.
            TChromiumEngine engine(path, milliseconds(60000));
            ::_exit(engine.Figures("/page #1.html", "x") ? 1 : 0);
        }
        int status = -1;
        ::waitpid(child, &status, 0);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        std::ifstream in(arguments);
        std::string line;
        std::getline(in, line);
        // --no-sandbox must appear for root and must not appear for uid 54321.
        EXPECT_EQ(line.find("--no-sandbox") != std::string::npos, user == 0) << line;
        // A proxy on loopback port 9 with loopback not bypassed, together with every host name
        // resolving to not-found, keeps the page off the network.
        for (const char* closed : {"--proxy-server=socks5://127.0.0.1:9",
                                   "--proxy-bypass-list=<-loopback>",
                                   "--host-resolver-rules=MAP * ~NOTFOUND", "--hide-scrollbars",
                                   "--window-size=1600,1343"})
            EXPECT_NE(line.find(closed), std::string::npos) << line;
        // The script echoes "$@" joined by spaces, so the leading space shows the URL is its own
        // argument; the space and '#' in the path are escaped as %20 and %23.
        EXPECT_NE(line.find(" file:///page%20%231.html"), std::string::npos) << line;
    }
}

TEST(TChromiumEngine, ATimeOutEndsTheBrowserAndEveryProcessItStarted) {
    const std::string pids = TempPath("pids");
    // The script backgrounds a sleep and records its pid, then its own pid, then sleeps itself.
    // The engine must end both, not only the process it started directly.
    const std::string path = FakeBrowser(
        "hangs", "sleep 60 & echo $! > '" + pids + "'; echo $$ >> '" + pids + "'; sleep 60");
    TChromiumEngine engine(path, milliseconds(300));
    // The 300 ms limit is reported in seconds, as "0.3 s".
    EXPECT_EQ(Failure(engine, "page.html"), "chromium (" + path + "): the page did not load within 0.3 s");
    std::ifstream in(pids);
    pid_t pid = 0;
    int count = 0;
    while (in >> pid) {
        ++count;
        EXPECT_FALSE(StillRunning(pid)) << pid;
    }
    // Two pids show the script reached both echo commands before it was ended, so the loop above
    // checked both processes.
    EXPECT_EQ(count, 2);
}

TEST(OpenEngine, AnEngineThatIsNotInstalledNamesItsPackage) {
    // PATH is saved to be restored below; pointing it at a directory that does not exist leaves no
    // engine program findable.
    const std::string path = std::getenv("PATH");
    ::setenv("PATH", TempPath("nowhere").c_str(), 1);
    const struct {
        const char* engine;
        const char* package;
    } cases[] = {{"chromium", "chromium"}, {"firefox", "firefox-esr"}, {"webkit", "webkit2gtk-driver"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.engine);
        try {
            OpenEngine(c.engine);
            // Opening webkit without an exception is not counted as a failure; chromium and
            // firefox must throw.
            if (std::string(c.engine) != "webkit") ADD_FAILURE() << "opened";
        } catch (const wb::Exception& e) {
            // The message names the Debian package to install, which differs from the engine name
            // for firefox and webkit.
            EXPECT_NE(e.Message().find(std::string("install Debian's package ") + c.package),
                      std::string::npos)
                << e.Message();
        }
    }
    ::setenv("PATH", path.c_str(), 1);
    try {
        // With PATH restored, an unknown name is refused with the list of known engines.
        OpenEngine("opera");
        ADD_FAILURE();
    } catch (const wb::Exception& e) {
        EXPECT_EQ(e.Message(), "no engine named 'opera': the engines are chromium, firefox and webkit");
    }
}

// A peer on a loopback port that answers the first connection with Answer, then closes it:
// after the request, or at once when it speaks first (as a browser greets).
class TFakePeer {
public:
    // The address is zeroed, so its port is 0 and the kernel picks a free loopback port, which
    // getsockname reads back into FPort. The thread starts last, after FAnswer and FListener are
    // set.
    explicit TFakePeer(std::string Answer, bool SpeaksFirst = false) : FAnswer(std::move(Answer)) {
        FListener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        ::bind(FListener, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(FListener, 4);
        ::getsockname(FListener, reinterpret_cast<sockaddr*>(&address), &length);
        FPort = ntohs(address.sin_port);
        // The thread serves one connection only. It sends the answer, waits 100 ms, then closes.
        FThread = std::thread([this, SpeaksFirst] {
            const int connection = ::accept(FListener, nullptr, nullptr);
            // accept fails when the destructor shuts the listener down before any client
            // connected, and the thread then ends at once.
            if (connection < 0) return;
            char request[4096];
            // One recv of up to 4096 bytes drains the request without parsing it; a peer that
            // speaks first skips this and sends its greeting at once.
            if (!SpeaksFirst) ::recv(connection, request, sizeof request, 0);
            ::send(connection, FAnswer.data(), FAnswer.size(), MSG_NOSIGNAL);
            ::usleep(100000);
            ::close(connection);
        });
    }
    // Shutting the listener down wakes an accept that is still blocked, so the join that follows
    // cannot hang.
    ~TFakePeer() {
        ::shutdown(FListener, SHUT_RDWR);
        ::close(FListener);
        FThread.join();
    }
    int Port() const { return FPort; }

private:
    std::string FAnswer;
    int FListener = -1;
    int FPort = 0;
    std::thread FThread;
};

// What a driver or a browser answers is outside input: a broken or huge answer is a clear
// error, never a crash or memory without bound.
TEST(EngineProtocols, BrokenAnswersAreClearErrors) {
    // Each client gets a fresh two-second deadline, so a slow case does not shorten the time left
    // for the next one.
    const auto deadline = [] { return TClock::now() + milliseconds(2000); };
    const struct {
        const char* name;
        std::string answer;
        std::string message;
    } webDriver[] = {
        {"no HTTP", "garbage", "the driver sent no HTTP answer"},
        {"no value", "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\n{}", "the driver answered 200 without a value"},
        {"an error", "HTTP/1.1 500 Error\r\n\r\n{\"value\":{\"error\":\"x\",\"message\":\"no such window\"}}",
         "/session failed: no such window"},
        {"chunked", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\n{\"val\r\n9\r\nue\":\"ok\"}\r\n0\r\n\r\n", ""},
        {"a broken chunk", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nFFFF\r\nab", "the driver sent a broken answer"},
        {"a chunk size that is none", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\nab", "the driver sent a broken answer"},
    };
    // In the chunked case, chunks of 5 and 9 bytes join into {"value":"ok"}, so Post returns "ok"
    // and the empty message marks success. "FFFF" announces 65535 bytes but only two arrive before
    // the close; "zz" is no hexadecimal size.
    for (const auto& c : webDriver) {
        SCOPED_TRACE(c.name);
        TFakePeer peer(c.answer);
        try {
            // The body {"a":1} is posted to "/session", the path the error message repeats.
            const auto value = TWebDriverClient(peer.Port()).Post("/session", {{"a", 1}}, deadline());
            // Reaching this line in a case that expects an error fails the check and prints the
            // value that was returned.
            EXPECT_EQ(c.message, "") << value.dump();
            EXPECT_EQ(value, "ok");
        } catch (const wb::Exception& e) {
            EXPECT_EQ(e.Message(), c.message);
        }
    }
    const struct {
        const char* name;
        std::string greeting;
        std::string message;
    } marionette[] = {
        {"no length", std::string(64, 'x'), "the remote protocol sent no length"},
        {"a huge length", "99999999999:{}", "the remote protocol sent a length of '99999999999'"},
        {"no JSON", "3:abc", "the remote protocol sent a message that is no JSON"},
        {"no greeting", "2:{}", "the remote protocol answered with no greeting"},
        {"closed early", "50:{\"applicationType\"", "the browser closed its connection"},
    };
    // A greeting is a decimal length, a colon and that many bytes of JSON. The cases cover no
    // colon in 64 bytes, a length too large to accept, a body that is not JSON, JSON with no
    // greeting fields, and a connection that closes before the announced 50 bytes arrive.
    for (const auto& c : marionette) {
        SCOPED_TRACE(c.name);
        // SpeaksFirst, because a browser greets before the client sends anything.
        TFakePeer peer(c.greeting, true);
        try {
            TMarionetteClient client(peer.Port(), deadline());
            ADD_FAILURE() << "connected";
        } catch (const wb::Exception& e) {
            EXPECT_EQ(e.Message(), c.message);
        }
    }
}

}  // namespace
}  // namespace wbcheck
