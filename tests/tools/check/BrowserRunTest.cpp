/*
 * Checks that TBrowser runs a browser program on a page and returns the document it prints, and
 * that each failure becomes one message naming the program. Shell scripts written to the test's
 * temporary directory play the browser, so each test controls the output, exit status, signal or
 * hang. One test runs only as root and forks so it can switch user, then reads the arguments the
 * script recorded. Another reads the process ids the script recorded and checks in /proc that all
 * of them ended after the time-out.
 */
#include "check/BrowserRun.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "wbforms/host/Exception.h"

namespace wbcheck {
namespace {

std::string TempPath(const std::string& name) {
    // The process id in the name keeps concurrent test runs from overwriting each other's scripts
    // and record files.
    return ::testing::TempDir() + "wbforms_browser_" + std::to_string(getpid()) + "_" + name;
}

// A stand-in for chromium: a shell script that behaves as Body says.
std::string FakeBrowser(const std::string& name, const std::string& body) {
    const std::string path = TempPath(name);
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // chmod makes the script executable.
    std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
    ::chmod(path.c_str(), 0755);
    return path;
}

// Returning the message, or "no failure", lets EXPECT_EQ print what went wrong instead of an
// uncaught exception.
std::string Failure(const TBrowser& browser, const std::string& page) {
    try {
        browser.DumpDom(page);
    } catch (const wb::Exception& e) {
        return e.Message();
    }
    return "no failure";
}

bool Running(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) return false;
    // A stat line reads "pid (name) state", so ") Z" marks a zombie; an unreadable file means the
    // process is gone entirely.
    return line.find(") Z") == std::string::npos;  // a zombie has ended
}

// A killed process takes a moment to end; one that outlives a second was not killed.
bool StillRunning(pid_t pid) {
    // Polls at most 100 times, 10 ms apart, so it gives up after about one second.
    for (int i = 0; i < 100 && Running(pid); ++i) ::usleep(10000);
    return Running(pid);
}

TEST(TBrowser, GivesTheDocumentTheBrowserWrites) {
    // The script prints its own name, so a match shows the document came from the program's
    // output.
    const TBrowser browser(FakeBrowser("echo", "echo \"<html>$(basename \"$0\") ok</html>\""));
    EXPECT_NE(browser.DumpDom("page.html").find(" ok</html>"), std::string::npos);
}

TEST(TBrowser, FailuresAreClearMessages) {
    const std::string missing = TempPath("missing");
    try {
        TBrowser browser(missing);
        // Reached only if the constructor accepted a missing program.
        ADD_FAILURE();
    } catch (const wb::Exception& e) {
        EXPECT_EQ(e.Message(), missing + ": no such browser program");
    }
    const struct {
        const char* name;
        const char* body;
        const char* message;
    } cases[] = {
        {"fails", "echo 'cannot open display' >&2; exit 3", "the browser failed (exit status 3) (cannot open display)"},
        {"crashes", "kill -SEGV $$", "the browser crashed (signal 11)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = FakeBrowser(c.name, c.body);
        EXPECT_EQ(Failure(TBrowser(path), "page.html"), path + ": " + c.message);
    }
}

// The page is kept off the network always, and in the browser's sandbox for every user but
// root, which the sandbox refuses to run for.
TEST(TBrowser, RunsThePageSandboxedAndOffTheNetwork) {
    // Switching to another user and back is impossible without root.
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to run the browser as root and as another user";
    const std::string arguments = TempPath("arguments");
    const std::string path =
        FakeBrowser("records", "echo \"$@\" > '" + arguments + "'; echo '<html></html>'");
    for (const uid_t user : {uid_t{0}, uid_t{54321}}) {
        SCOPED_TRACE(user);
        ::unlink(arguments.c_str());
        // The user is switched in a child, because setuid cannot be undone in the test process;
        // exit 2 means setuid failed and exit 1 an empty document.
        const pid_t child = ::fork();
        if (child == 0) {
            if (user != 0 && ::setuid(user) != 0) ::_exit(2);
            ::_exit(TBrowser(path).DumpDom("/page.html").empty() ? 1 : 0);
        }
        int status = -1;
        ::waitpid(child, &status, 0);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        std::ifstream in(arguments);
        std::string line;
        std::getline(in, line);
        // --no-sandbox is expected exactly when the user is root.
        EXPECT_EQ(line.find("--no-sandbox") != std::string::npos, user == 0) << line;
        for (const char* closed : {"--proxy-server=socks5://127.0.0.1:9",
                                   "--proxy-bypass-list=<-loopback>",
                                   "--host-resolver-rules=MAP * ~NOTFOUND"})
            EXPECT_NE(line.find(closed), std::string::npos) << line;
        // The page path must reach the browser as a file address.
        EXPECT_NE(line.find(" file:///page.html"), std::string::npos) << line;
    }
}

TEST(TBrowser, ATimeOutEndsTheBrowserAndEveryProcessItStarted) {
    const std::string pids = TempPath("pids");
    const std::string path = FakeBrowser(
        "hangs", "sleep 60 & echo $! > '" + pids + "'; echo $$ >> '" + pids + "'; sleep 60");
    // A 300 ms limit is reported as 0.3 s.
    EXPECT_EQ(Failure(TBrowser(path, 300), "page.html"),
              path + ": the page did not load within 0.3 s");
    std::ifstream in(pids);
    pid_t pid = 0;
    int count = 0;
    while (in >> pid) {
        ++count;
        EXPECT_FALSE(StillRunning(pid)) << pid;
    }
    // Two ids show that both were recorded before the browser was ended.
    EXPECT_EQ(count, 2);
}

}  // namespace
}  // namespace wbcheck
