// Runs the built command: wbforms serve DIR [--listen HOST:PORT].
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "support/LoopbackHttp.h"
#include "support/Pictures.h"

namespace wb {
namespace {

// The command started with Args, its standard output and error read through pipes.
class TServeProcess {
public:
    // Makes one pipe for standard output and one for standard error, then forks. The child sends
    // its output into the write ends and execs the command with "serve" and Args. Args is taken by
    // value so its strings give the non-const char* that execv needs.
    explicit TServeProcess(std::vector<std::string> Args) {
        int out[2], err[2];
        if (pipe(out) != 0 || pipe(err) != 0) return;
        FPid = fork();
        if (FPid == 0) {
            dup2(out[1], STDOUT_FILENO);
            dup2(err[1], STDERR_FILENO);
            // The first argv entry is the command's path, as the program's own name.
            std::vector<char*> argv{const_cast<char*>(WBFORMS_COMMAND), const_cast<char*>("serve")};
            for (std::string& arg : Args) argv.push_back(arg.data());
            argv.push_back(nullptr);
            execv(WBFORMS_COMMAND, argv.data());
            // _exit rather than exit, so a child whose exec failed does not run the test process's
            // exit handlers or flush its copied buffers. 127 marks the failed exec.
            _exit(127);
        }
        // The parent must close its write ends; otherwise a read would never see end of file after
        // the child ends, and Errors would block.
        close(out[1]);
        close(err[1]);
        // Standard output gets a FILE* for line reads with fgets. Standard error stays a
        // descriptor that is read to end of file.
        FOut = fdopen(out[0], "r");
        FErr = err[0];
    }
    ~TServeProcess() {
        // A process that was never waited for (Status still -1) is killed. This happens, for
        // instance, when an ASSERT returns early, and it keeps a server from running on after the
        // test.
        if (FPid > 0 && Status < 0) Stop(SIGKILL);
        if (FOut) fclose(FOut);
        close(FErr);
    }

    // The next line of standard output, without its end.
    std::string Line() {
        char buffer[1024];
        // Blocks until a line or end of file arrives; end of file gives an empty string. A line
        // longer than 1023 bytes arrives in pieces.
        if (fgets(buffer, sizeof buffer, FOut) == nullptr) return {};
        std::string line = buffer;
        if (line.ends_with('\n')) line.pop_back();
        return line;
    }
    // Sends Signal and waits for the end: the exit status.
    int Stop(int Signal) {
        kill(FPid, Signal);
        return Wait();
    }
    int Wait() {
        int status = 0;
        waitpid(FPid, &status, 0);
        // A process ended by a signal is reported as 128 plus its number, as shells do; for
        // example, SIGKILL (9) gives 137.
        Status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        return Status;
    }
    std::string Errors() {
        std::string text;
        char buffer[4096];
        // Reads until end of file, so it returns only after the process has ended or closed
        // standard error; call it after Wait or Stop.
        for (ssize_t count; (count = read(FErr, buffer, sizeof buffer)) > 0;)
            text.append(buffer, static_cast<size_t>(count));
        return text;
    }

    // Stays -1 until Wait has reaped the process.
    int Status = -1;

private:
    pid_t FPid = -1;
    FILE* FOut = nullptr;
    int FErr = -1;
};

// What the first line says: "Serving the forms in DIR on http://127.0.0.1:PORT/ (...)".
struct TServed {
    std::string Directory;
    std::string Port;
};

TServed Served(const std::string& Line) {
    const std::string in = "Serving the forms in ", on = " on http://127.0.0.1:";
    const size_t at = Line.find(on);
    const size_t end = Line.find("/ ", at == std::string::npos ? 0 : at);
    if (!Line.starts_with(in) || at == std::string::npos || end == std::string::npos) return {};
    return {Line.substr(in.size(), at - in.size()), Line.substr(at + on.size(), end - at - on.size())};
}

// It prints where it serves and that it is for development, answers a form and its picture,
// says on standard error that a form of two pages is served by its first, and ends with 0 on
// SIGTERM.
TEST(ServeCommand, ServesADirectoryUntilStopped) {
    test::TempDir site;
    std::ofstream(site.File("contact.dfm"))
        << "object F: TForm\n  object P: TWbPage\n    PageTitle = 'Contact'\n  end\nend\n";
    std::ofstream(site.File("logo.gif")) << "GIF87a";
    std::ofstream(site.File("two.dfm")) << "object F: TForm\n  object Start: TWbPage\n  end\n"
                                           "  object Thanks: TWbPage\n  end\nend\n";
    // Port 0 lets the server take any free port; the first line tells which.
    TServeProcess serve({site.Path(), "--listen", "127.0.0.1:0"});
    const std::string first = serve.Line();
    const TServed served = Served(first);
    // ASSERT ends the test here, so stoi never sees an empty port.
    ASSERT_FALSE(served.Port.empty()) << first;
    EXPECT_NE(serve.Line().find("development server"), std::string::npos);
    const int number = std::stoi(served.Port);
    // Every request carries a Host header naming the same address and port.
    const std::string host = "Host: 127.0.0.1:" + std::to_string(number);
    EXPECT_NE(test::LoopbackRequest(number, "GET", "/contact.dfm", {host}).Body.find("<TITLE>Contact"),
              std::string::npos);
    EXPECT_EQ(test::LoopbackRequest(number, "GET", "/logo.gif", {host}).Body, "GIF87a");
    EXPECT_EQ(test::LoopbackRequest(number, "GET", "/two.dfm", {host}).Status, 200);
    // SIGTERM must end the server with status 0. Errors is read only afterwards, when the pipe has
    // reached end of file.
    EXPECT_EQ(serve.Stop(SIGTERM), 0);
    // The path comes from the directory as the server printed it.
    EXPECT_EQ(serve.Errors(), "wbforms: " + served.Directory + "/two.dfm: warning: the form holds 2 pages, "
                              "Start and Thanks; only the first is used, and a form file of its "
                              "own serves another\n");
}

TEST(ServeCommand, RefusesWhatItCannotServe) {
    test::TempDir site;
    const struct {
        const char* name;
        std::vector<std::string> args;
        int status;
        std::string err;  // what standard error starts with
    } cases[] = {
        {"no port", {site.Path(), "--listen", "127.0.0.1"}, 2,
         "wbforms: --listen needs HOST:PORT, a port from 0 to 65535, not '127.0.0.1'\n"},
        {"two directories", {site.Path(), site.Path()}, 2,
         "wbforms: more than one directory; serve one, with its subdirectories\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both cases end by themselves, so Wait comes before Errors, and Errors cannot block.
        TServeProcess serve(c.args);
        EXPECT_EQ(serve.Wait(), c.status);
        const std::string errors = serve.Errors();
        EXPECT_EQ(errors.substr(0, c.err.size()), c.err) << errors;
    }
    // A port that another server holds.
    TServeProcess first({site.Path(), "--listen", "127.0.0.1:0"});
    // The second server is given the exact port the first one took.
    const std::string line = first.Line();
    const std::string port = Served(line).Port;
    ASSERT_FALSE(port.empty()) << line;
    TServeProcess second({site.Path(), "--listen", "127.0.0.1:" + port});
    EXPECT_EQ(second.Wait(), 1);
    EXPECT_EQ(second.Errors(), "wbforms: cannot listen on 127.0.0.1:" + port +
                                   ": the port is in use; give another, or port 0 for any free "
                                   "one\n");
    // SIGINT, like SIGTERM, ends the server with status 0.
    EXPECT_EQ(first.Stop(SIGINT), 0);
}

}  // namespace
}  // namespace wb
