#include "wbforms/cgi/WbServe.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "support/FastCGIClient.h"
#include "support/FilesIn.h"
#include "support/Pictures.h"

namespace wb {
namespace {

using test::TFastCGIApplication;

// Answers with what the request carries, so that a test sees which request it read.
void Echo(TWbCGI& CGI, const TWbCGIRequest& Request) {
    if (CGI.FormVar("fail", "") == "bad") throw EWbBadRequest("no such thing as 'bad'");
    if (CGI.FormVar("fail", "") == "yes") throw Exception("/secret/path.dfm:1:1: broken");
    if (CGI.FormVar("x", "") == "big") return CGI.Send(std::string(9 << 20, 'b'));
    CGI.Send("x=" + CGI.FormVar("x", "none") + " y=" + CGI.FormVar("y", "none") +
             " script=" + Request.Variable("SCRIPT_NAME").value_or("unset"));
}

int ServeEcho() { return WbServeRequests("echo", Echo); }

std::vector<std::pair<std::string, std::string>> Get(const std::string& Query) {
    return {{"REQUEST_METHOD", "GET"}, {"QUERY_STRING", Query}, {"SCRIPT_NAME", "/fcgi/echo"}};
}

TEST(WbServeRequests, FastCGIAnswersEveryRequestWithItsOwnVariablesAndBody) {
    TFastCGIApplication application(ServeEcho);
    const test::TFastCGIAnswer first = application.Request(Get("x=1&y=%3Cb%3E"));
    EXPECT_TRUE(first.Ended);
    EXPECT_EQ(first.Out, "Content-Type: text/html\r\n\r\nx=1 y=<b> script=/fcgi/echo\r\n");
    // Nothing of the first request is seen in the second.
    const test::TFastCGIAnswer second = application.Request({{"REQUEST_METHOD", "GET"}});
    EXPECT_EQ(second.Out, "Content-Type: text/html\r\n\r\nx=none y=none script=unset\r\n");
    const std::string body = "x=" + std::string(70000, 'a') + "&y=2";
    const test::TFastCGIAnswer post = application.Request(
        {{"REQUEST_METHOD", "POST"},
         {"CONTENT_TYPE", "application/x-www-form-urlencoded"},
         {"CONTENT_LENGTH", std::to_string(body.size())},
         {"QUERY_STRING", "y=1"}},
        body);
    EXPECT_EQ(post.Out, "Content-Type: text/html\r\n\r\nx=" + std::string(70000, 'a') +
                            " y=1 script=unset\r\n");
}

std::string EchoOf(const std::string& X) {
    return "Content-Type: text/html\r\n\r\nx=" + X + " y=none script=/fcgi/echo\r\n";
}

// Web servers that reuse connections ask the application to keep each one open. Every request
// on a kept connection is answered, also one sent at the moment a new connection comes: an
// idle kept connection neither holds the process from a new one nor is closed under a request.
TEST(WbServeRequests, FastCGIAnswersRequestsOnAKeptConnectionAndNewOnesBeside) {
    TFastCGIApplication application(ServeEcho);
    const int kept = application.Connect();
    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE(round);
        const std::string x = std::to_string(round);
        const int beside = application.Connect();
        TFastCGIApplication::SendOn(beside, Get("x=new" + x));
        const test::TFastCGIAnswer onKept = TFastCGIApplication::RequestKeeping(kept, Get("x=" + x));
        EXPECT_TRUE(onKept.Ended);
        EXPECT_EQ(onKept.Out, EchoOf(x));
        const test::TFastCGIAnswer onNew = TFastCGIApplication::ReadAnswerOn(beside);
        close(beside);
        EXPECT_TRUE(onNew.Ended);
        EXPECT_EQ(onNew.Out, EchoOf("new" + x));
    }
    close(kept);
}

// A web server that closes the connection while a large page is on its way: the request fails,
// the process goes on.
TEST(WbServeRequests, FastCGIGoesOnWhenTheWebServerLeavesDuringAnAnswer) {
    TFastCGIApplication application(ServeEcho);
    const std::string body = "x=" + std::string(4 << 20, 'a');
    const int leaving = application.Connect();
    TFastCGIApplication::SendOn(leaving,
                                {{"REQUEST_METHOD", "POST"},
                                 {"CONTENT_TYPE", "application/x-www-form-urlencoded"},
                                 {"CONTENT_LENGTH", std::to_string(body.size())}},
                                body);
    close(leaving);
    const test::TFastCGIAnswer next = application.Request(Get("x=2"));
    EXPECT_TRUE(next.Ended);
    EXPECT_EQ(next.Out, "Content-Type: text/html\r\n\r\nx=2 y=none script=/fcgi/echo\r\n");
}

TEST(WbServeRequests, FastCGIAnswersAFailedRequestAndGoesOn) {
    TFastCGIApplication application(ServeEcho);
    const test::TFastCGIAnswer failed = application.Request(Get("fail=yes"));
    EXPECT_TRUE(failed.Ended);
    EXPECT_EQ(failed.Out,
              "Status: 500 Internal Server Error\r\nContent-Type: text/plain\r\n\r\n"
              "The page could not be made. The server's error log says why.\r\n");
    EXPECT_EQ(failed.Err, "echo: /secret/path.dfm:1:1: broken\n");
    const test::TFastCGIAnswer bad = application.Request(Get("fail=bad"));
    EXPECT_EQ(bad.Out,
              "Status: 400 Bad Request\r\nContent-Type: text/plain\r\n\r\n"
              "no such thing as 'bad'\r\n");
    const test::TFastCGIAnswer next = application.Request(Get("x=2"));
    EXPECT_EQ(next.Out, "Content-Type: text/html\r\n\r\nx=2 y=none script=/fcgi/echo\r\n");
    EXPECT_EQ(next.Err, "");
}

// Answers with the fields and files of a multipart body, files of more than 16 bytes kept on
// disk in Directory; a body that cannot be used is answered with its status and reason.
TWbRequestHandler Uploads(const std::string& Directory) {
    return [Directory](TWbCGI& CGI, const TWbCGIRequest&) {
        CGI.SetUploadMemoryLimit(16);
        CGI.SetMaxFileSize(1000);
        CGI.SetUploadDirectory(Directory);
        if (!CGI.BodyError().empty()) {
            CGI.SetStatus(CGI.BodyErrorStatus());
            CGI.SetContentType("text/plain");
            return CGI.Send(CGI.BodyError());
        }
        std::string text = "name=" + CGI.FormVar("name", "none");
        for (const TWbUploadedFile& file : CGI.Files())
            text += " " + file.FieldName() + ":" + file.FileName() + ":" +
                    std::to_string(file.Size()) + ":" + (file.InMemory() ? "memory" : "disk") +
                    ":" + file.Content().substr(0, 5);
        CGI.SetCookie({.Name = "seen", .Value = CGI.Cookie("seen").value_or("0") + "1"});
        CGI.Send(text);
    };
}

std::vector<std::pair<std::string, std::string>> MultipartPost(const std::string& Body) {
    return {{"REQUEST_METHOD", "POST"},
            {"CONTENT_TYPE", "multipart/form-data; boundary=B"},
            {"CONTENT_LENGTH", std::to_string(Body.size())},
            {"HTTP_COOKIE", "seen=1"}};
}

// Each request's files are its own: on disk while it is answered, gone with its answer.
TEST(WbServeRequests, FastCGIReadsEachRequestsUploadsAndRemovesThem) {
    test::TempDir directory;
    const std::string path = directory.Path();
    TFastCGIApplication application([path] { return WbServeRequests("upload", Uploads(path)); });
    const std::string part = "--B\r\nContent-Disposition: form-data; ";
    const std::string body = part + "name=\"name\"\r\n\r\nAnn\r\n" + part +
                             "name=\"a\"; filename=\"a.txt\"\r\n\r\n" + std::string(900, 'a') +
                             "\r\n" + part + "name=\"b\"; filename=\"b.txt\"\r\n\r\nhello\r\n--B--\r\n";
    const test::TFastCGIAnswer uploaded = application.Request(MultipartPost(body), body);
    EXPECT_EQ(uploaded.Out, "Content-Type: text/html\r\nSet-Cookie: seen=11\r\n\r\n"
                            "name=Ann a:a.txt:900:disk:aaaaa b:b.txt:5:memory:hello\r\n");
    EXPECT_TRUE(test::FilesIn(directory.Path()).empty());

    const test::TFastCGIAnswer next = application.Request(Get(""));
    EXPECT_EQ(next.Out, "Content-Type: text/html\r\nSet-Cookie: seen=01\r\n\r\nname=none\r\n");

    const std::string tooLarge = part + "name=\"a\"; filename=\"a.txt\"\r\n\r\n" +
                                 std::string(1001, 'a') + "\r\n--B--\r\n";
    const test::TFastCGIAnswer refused = application.Request(MultipartPost(tooLarge), tooLarge);
    EXPECT_EQ(refused.Out, "Status: 413 Content Too Large\r\nContent-Type: text/plain\r\n\r\n"
                           "Request body not used: the file 'a.txt' of the field 'a' is over the "
                           "limit of 1000 bytes a file\r\n");
    const std::string truncated = body.substr(0, body.size() - 8);
    const test::TFastCGIAnswer broken = application.Request(MultipartPost(truncated), truncated);
    EXPECT_EQ(broken.Out, "Status: 400 Bad Request\r\nContent-Type: text/plain\r\n\r\n"
                          "Request body not used: part 3: the body ends before its final "
                          "boundary\r\n");
    EXPECT_TRUE(test::FilesIn(directory.Path()).empty());
}

struct TCGIRun {
    int Status = -1;
    std::string Out;
    std::string Err;
};

// Waits for the child to end: its exit status, -1 when a signal ended it.
int ExitStatus(pid_t Child) {
    int status = 0;
    waitpid(Child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string ReadAll(int Handle) {
    std::string text;
    char buffer[4096];
    for (ssize_t got; (got = read(Handle, buffer, sizeof buffer)) > 0;)
        text.append(buffer, static_cast<size_t>(got));
    close(Handle);
    return text;
}

// Runs ServeEcho as a CGI program would run: in a process of its own, with QUERY_STRING set,
// standard input /dev/null and standard output and error read by the test.
TCGIRun RunAsCGI(const std::string& Query) {
    int out[2], err[2];
    EXPECT_EQ(pipe(out), 0);
    EXPECT_EQ(pipe(err), 0);
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        const int null = open("/dev/null", O_RDONLY);
        dup2(null, STDIN_FILENO);
        dup2(out[1], STDOUT_FILENO);
        dup2(err[1], STDERR_FILENO);
        close(out[0]);
        close(err[0]);
        setenv("QUERY_STRING", Query.c_str(), 1);
        unsetenv("SCRIPT_NAME");
        unsetenv("REQUEST_METHOD");
        _exit(ServeEcho());
    }
    close(out[1]);
    close(err[1]);
    TCGIRun run;
    run.Out = ReadAll(out[0]);
    run.Err = ReadAll(err[0]);
    run.Status = ExitStatus(child);
    return run;
}

TEST(WbServeRequests, CGIAnswersItsOneRequest) {
    const TCGIRun ok = RunAsCGI("x=a+b");
    EXPECT_EQ(ok.Status, 0);
    EXPECT_EQ(ok.Out, "Content-Type: text/html\r\n\r\nx=a b y=none script=unset\r\n");
    EXPECT_EQ(ok.Err, "");
    const TCGIRun failed = RunAsCGI("fail=yes");
    EXPECT_EQ(failed.Status, 1);
    EXPECT_EQ(failed.Out,
              "Status: 500 Internal Server Error\r\nContent-Type: text/plain\r\n\r\n"
              "The page could not be made. The server's error log says why.\r\n");
    EXPECT_EQ(failed.Err, "echo: /secret/path.dfm:1:1: broken\n");
}

// Standard input as the server leaves it decides the way: only a listening socket is FastCGI.
TEST(WbIsFastCGI, OnlyAListeningSocketOnStandardInput) {
    const int saved = dup(STDIN_FILENO);
    const auto withInput = [](int Handle) {
        dup2(Handle, STDIN_FILENO);
        close(Handle);
        return WbIsFastCGI();
    };
    EXPECT_FALSE(withInput(open("/dev/null", O_RDONLY)));
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    close(ends[1]);
    EXPECT_FALSE(withInput(ends[0]));
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, ends), 0);
    close(ends[1]);
    EXPECT_FALSE(withInput(ends[0])) << "a connected socket";
    const int listener = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string path = "/tmp/wbforms_isfcgi_" + std::to_string(getpid()) + ".sock";
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
    unlink(path.c_str());
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(listen(listener, 1), 0);
    EXPECT_TRUE(withInput(listener));
    unlink(path.c_str());
    dup2(saved, STDIN_FILENO);
    close(saved);
}

// ---- Serving on an address of its own ----

// Waits at most Seconds for the child to end: its exit status, -1 when a signal ended it, -2
// when it did not end (it is then killed).
int ExitStatusWithin(pid_t Child, int Seconds) {
    for (int waited = 0; waited < Seconds * 100; ++waited) {
        int status = 0;
        if (waitpid(Child, &status, WNOHANG) == Child)
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        usleep(10000);
    }
    kill(Child, SIGKILL);
    waitpid(Child, nullptr, 0);
    return -2;
}

// A program listening on 127.0.0.1 in a process of its own. A request with x=hold reports the
// process that took it on Entered and waits for a byte on Release before it answers, so that a
// test can act while requests are in flight. InChild runs in the program's process before it
// serves; what the program writes to standard error is kept for Log.
class TListeningServer {
public:
    explicit TListeningServer(int Workers, TWbServeOptions Options = {},
                              const std::function<void()>& InChild = {})
        : FPort(test::TFastCGIApplication::FreePort()) {
        std::signal(SIGPIPE, SIG_IGN);  // a server that is gone fails the write instead
        EXPECT_EQ(pipe(FEntered), 0);
        EXPECT_EQ(pipe(FRelease), 0);
        EXPECT_EQ(pipe2(FErr, O_CLOEXEC), 0);
        Options.Listen = "127.0.0.1:" + std::to_string(FPort);
        Options.Workers = Workers;
        std::fflush(nullptr);
        FPid = fork();
        if (FPid == 0) {
            dup2(FErr[1], STDERR_FILENO);
            if (InChild) InChild();
            const int entered = FEntered[1], release = FRelease[0];
            const auto hold = [entered, release](TWbCGI& CGI, const TWbCGIRequest& Request) {
                if (CGI.FormVar("x", "") != "hold") return Echo(CGI, Request);
                const int32_t pid = getpid();
                char byte = 0;
                if (write(entered, &pid, sizeof pid) != sizeof pid || read(release, &byte, 1) != 1)
                    throw Exception("the test went away");
                CGI.Send("held by " + std::to_string(pid));
            };
            _exit(WbServeRequests("echo", hold, Options));
        }
        // Only the server's processes write to Entered and Err and read Release: a server that
        // is gone ends the test's reads and writes instead of leaving them waiting.
        close(FEntered[1]);
        close(FRelease[0]);
        close(FErr[1]);
        FEntered[1] = FRelease[0] = FErr[1] = -1;
        fcntl(FErr[0], F_SETFL, O_NONBLOCK);
    }
    ~TListeningServer() {
        if (FPid > 0) {
            kill(FPid, SIGKILL);
            waitpid(FPid, nullptr, 0);
        }
        for (const int end : {FEntered[0], FEntered[1], FRelease[0], FRelease[1], FErr[0]})
            if (end >= 0) close(end);
    }

    bool Listening() const { return test::TFastCGIApplication::WaitListening(FPort); }
    // A new connection to the server, which gives up reading after 10 s.
    int Connect() const {
        const int connection = test::TFastCGIApplication::ConnectTCP(FPort);
        const timeval limit{.tv_sec = 10, .tv_usec = 0};
        if (connection >= 0) setsockopt(connection, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
        return connection;
    }
    test::TFastCGIAnswer Request(const std::string& Query) const {
        const int connection = Connect();
        if (connection < 0) return {};
        return test::TFastCGIApplication::RequestOn(connection, Get(Query));
    }
    // The process that took a held request.
    pid_t Entered() const {
        int32_t pid = 0;
        EXPECT_EQ(read(FEntered[0], &pid, sizeof pid), static_cast<ssize_t>(sizeof pid));
        return pid;
    }
    void Release(int Count) const {
        EXPECT_EQ(write(FRelease[1], std::string(Count, 'r').data(), Count), Count);
    }
    // What the server wrote to standard error so far, waiting up to 10 s for Text to show.
    std::string LogShowing(const std::string& Text) {
        for (int attempt = 0; attempt < 1000 && FLog.find(Text) == std::string::npos; ++attempt) {
            char buffer[4096];
            const ssize_t got = read(FErr[0], buffer, sizeof buffer);
            if (got > 0) FLog.append(buffer, static_cast<size_t>(got));
            if (got == 0) break;
            if (got < 0) usleep(10000);
        }
        return FLog;
    }
    // The exit status after SIGTERM; -2 when the program did not end within 10 s.
    int Stop() {
        kill(FPid, SIGTERM);
        return Wait();
    }
    int Wait() {
        const int status = ExitStatusWithin(FPid, 10);
        FPid = -1;
        return status;
    }
    pid_t Pid() const { return FPid; }
    int Port() const { return FPort; }

private:
    int FPort;
    pid_t FPid = -1;
    int FEntered[2] = {-1, -1};
    int FRelease[2] = {-1, -1};
    int FErr[2] = {-1, -1};
    std::string FLog;
};

// True once Process has SIGTERM waiting to be handled.
bool TermPending(pid_t Process) {
    for (int attempt = 0; attempt < 500; ++attempt) {
        std::ifstream status("/proc/" + std::to_string(Process) + "/status");
        for (std::string line; std::getline(status, line);) {
            if (!line.starts_with("ShdPnd:") && !line.starts_with("SigPnd:")) continue;
            if (std::stoull(line.substr(7), nullptr, 16) & (1ull << (SIGTERM - 1))) return true;
        }
        usleep(10000);
    }
    return false;
}

TEST(WbServeRequests, ListensOnATCPAddressForAnyNumberOfRequests) {
    TListeningServer server(1);
    ASSERT_TRUE(server.Listening());
    for (const char* x : {"1", "2", "3"}) {
        SCOPED_TRACE(x);
        const test::TFastCGIAnswer answer = server.Request(std::string("x=") + x);
        EXPECT_TRUE(answer.Ended);
        EXPECT_EQ(answer.Out, "Content-Type: text/html\r\n\r\nx=" + std::string(x) +
                                  " y=none script=/fcgi/echo\r\n");
    }
    EXPECT_EQ(server.Request("fail=bad").Out,
              "Status: 400 Bad Request\r\nContent-Type: text/plain\r\n\r\n"
              "no such thing as 'bad'\r\n");
    EXPECT_EQ(server.Stop(), 0);
    EXPECT_EQ(test::TFastCGIApplication::ConnectTCP(server.Port()), -1);
}

// SIGTERM lets every request in flight finish, then the program ends with 0; with workers,
// the first process passes the signal on to each.
TEST(WbServeRequests, StopFinishesTheRequestsInFlight) {
    for (const int workers : {1, 3}) {
        SCOPED_TRACE(std::to_string(workers) + " workers");
        TListeningServer server(workers);
        ASSERT_TRUE(server.Listening());
        std::vector<std::thread> clients;
        std::vector<test::TFastCGIAnswer> answers(workers);
        for (int i = 0; i < workers; ++i)
            clients.emplace_back([&server, &answers, i] { answers[i] = server.Request("x=hold"); });
        std::set<pid_t> serving;
        for (int i = 0; i < workers; ++i) serving.insert(server.Entered());
        EXPECT_EQ(serving.size(), static_cast<size_t>(workers)) << "one request per process";
        kill(server.Pid(), SIGTERM);
        for (const pid_t process : serving) EXPECT_TRUE(TermPending(process));
        server.Release(workers);
        for (auto& client : clients) client.join();
        for (const auto& answer : answers) {
            EXPECT_TRUE(answer.Ended);
            EXPECT_EQ(answer.Out.rfind("Content-Type: text/html\r\n\r\nheld by ", 0), 0u)
                << answer.Out;
        }
        EXPECT_EQ(server.Wait(), 0);
    }
}

TEST(WbServeRequests, AWorkerThatEndsIsReplaced) {
    TListeningServer server(2);
    ASSERT_TRUE(server.Listening());
    std::thread first([&server] { server.Request("x=hold"); });
    const pid_t lost = server.Entered();
    kill(lost, SIGKILL);
    first.join();
    std::vector<std::thread> clients;
    for (int i = 0; i < 2; ++i) clients.emplace_back([&server] { server.Request("x=hold"); });
    const std::set<pid_t> serving{server.Entered(), server.Entered()};
    server.Release(2);
    for (auto& client : clients) client.join();
    EXPECT_EQ(serving.size(), 2u);
    EXPECT_EQ(serving.count(lost), 0u);
    EXPECT_EQ(server.Stop(), 0);
}

// A web server that stalls, or a client on the address that is no web server, holds nothing:
// requests on other connections are answered, a request that does not arrive whole in time and
// an answer nobody takes in time are given up, and SIGTERM ends the program at once.
TEST(WbServeRequests, SlowOrIdleConnectionsHoldNothing) {
    TWbServeOptions quick;
    quick.ReadTimeout = quick.WriteTimeout = std::chrono::seconds(1);
    TListeningServer server(1, quick);
    ASSERT_TRUE(server.Listening());
    const int idle = server.Connect();
    const int half = server.Connect();
    ASSERT_EQ(write(half, "\x01\x01\x00\x01\x00", 5), 5);  // half a record
    const int unread = server.Connect();
    TFastCGIApplication::SendOn(unread, Get("x=big"));  // 9 MB that nobody reads
    for (const char* x : {"1", "2"}) {
        SCOPED_TRACE(x);
        const test::TFastCGIAnswer answer = server.Request(std::string("x=") + x);
        EXPECT_TRUE(answer.Ended);
        EXPECT_EQ(answer.Out, EchoOf(x));
    }
    EXPECT_NE(server.LogShowing("within 1 s").find(
                  "echo: a request did not arrive whole within 1 s; its connection is closed\n"),
              std::string::npos);
    char byte;
    EXPECT_EQ(read(half, &byte, 1), 0) << "the half request's connection is closed";
    const int again = server.Connect();
    ASSERT_EQ(write(again, "\x01\x01", 2), 2);
    EXPECT_EQ(server.Stop(), 0) << "SIGTERM ends the program while a request is on its way";
    for (const int connection : {idle, half, unread, again}) close(connection);
}

// A process limit (or a full process table) refuses a worker: the server says so and ends with
// 1, or, for a worker started again after one ended, tries again later. Never is a failed
// start's -1 taken for a process: kill(-1, ...) would signal every process of the user. The
// limit binds only a user without privileges, so the server runs as one (root starts it).
constexpr uid_t kUnprivileged = 54321;

// LeakSanitizer's check at exit needs a thread of its own, which the process limit refuses:
// the limited processes leave it out.
bool gProcessesLimited = false;

}  // namespace
}  // namespace wb

extern "C" int __lsan_is_turned_off() { return wb::gProcessesLimited ? 1 : 0; }

namespace wb {
namespace {

void LimitProcesses(rlim_t Processes) {
    gProcessesLimited = true;
    const rlimit limit{Processes, Processes};
    if (setrlimit(RLIMIT_NPROC, &limit) != 0 || setgid(kUnprivileged) != 0 ||
        setuid(kUnprivileged) != 0)
        _exit(99);
}

TEST(WbServeRequests, AWorkerThatCannotBeStartedIsNoProcess) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to run the server as another user";
    {
        SCOPED_TRACE("at the start: the server ends with 1");
        TListeningServer server(3, {}, [] { LimitProcesses(2); });  // itself and one worker
        EXPECT_EQ(server.Wait(), 1);
        EXPECT_EQ(server.LogShowing("cannot start"),
                  "echo: cannot start worker 2 of 3: Resource temporarily unavailable\n");
        EXPECT_EQ(test::TFastCGIApplication::ConnectTCP(server.Port()), -1)
            << "the worker started first is stopped";
    }
    SCOPED_TRACE("started again: the server tries later and stops cleanly");
    TListeningServer server(2, {}, [] { LimitProcesses(3); });  // itself and two workers
    ASSERT_TRUE(server.Listening());
    std::thread held([&server] { server.Request("x=hold"); });
    const pid_t worker = server.Entered();
    // Another process of the server's user takes the place the worker leaves.
    const pid_t bystander = fork();
    if (bystander == 0) {
        if (setuid(kUnprivileged) != 0) _exit(99);
        pause();
        _exit(0);
    }
    kill(worker, SIGKILL);
    held.join();
    EXPECT_NE(server.LogShowing("cannot start a worker").find(
                  "echo: cannot start a worker: Resource temporarily unavailable; trying again "
                  "in 2 s\n"),
              std::string::npos);
    EXPECT_EQ(server.Request("x=1").Out, EchoOf("1")) << "the other worker answers";
    EXPECT_EQ(server.Stop(), 0);
    EXPECT_EQ(kill(bystander, 0), 0) << "the stop signalled a process that is no worker";
    kill(bystander, SIGKILL);
    waitpid(bystander, nullptr, 0);
}

struct TListenFailure {
    const char* name;
    std::string listen;       // the option
    std::string environment;  // WBFORMS_LISTEN
    std::string workers;      // WBFORMS_WORKERS
    std::string expected;     // on standard error
};

// Runs WbServeRequests with the failure's options in a process of its own: its exit status
// and standard error.
TCGIRun RunListening(const TListenFailure& Failure) {
    int err[2];
    EXPECT_EQ(pipe(err), 0);
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        dup2(err[1], STDERR_FILENO);
        close(err[0]);
        setenv("WBFORMS_LISTEN", Failure.environment.c_str(), 1);
        setenv("WBFORMS_WORKERS", Failure.workers.c_str(), 1);
        _exit(WbServeRequests("echo", Echo, {Failure.listen, 0}));
    }
    close(err[1]);
    TCGIRun run;
    run.Err = ReadAll(err[0]);
    run.Status = ExitStatus(child);
    return run;
}

TEST(WbServeRequests, AnAddressThatCannotBeListenedOnIsAClearError) {
    const int taken = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ASSERT_EQ(bind(taken, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(listen(taken, 1), 0);
    getsockname(taken, reinterpret_cast<sockaddr*>(&address), &length);
    const std::string inUse = "127.0.0.1:" + std::to_string(ntohs(address.sin_port));
    const TListenFailure cases[] = {
        {"in use", inUse, "", "", "echo: cannot listen on '" + inUse + "': Address already in use\n"},
        {"in use, from the environment", "", inUse, "",
         "echo: cannot listen on '" + inUse + "': Address already in use\n"},
        {"not an address of this machine", "192.0.2.1:9000", "", "",
         "echo: cannot listen on '192.0.2.1:9000': Cannot assign requested address\n"},
        {"a name, which is not looked up", "backend.example:9000", "", "",
         "echo: cannot listen on 'backend.example:9000': 'backend.example' is not an IPv4 "
         "address; give an address, 'localhost' or '*' (names are not looked up)\n"},
        {"not an IPv6 address", "[::g]:9000", "", "",
         "echo: cannot listen on '[::g]:9000': '::g' is not an IPv6 address\n"},
        {"no port", "127.0.0.1", "", "", "echo: cannot listen on '127.0.0.1': expected HOST:PORT\n"},
        {"port 0", "127.0.0.1:0", "", "",
         "echo: cannot listen on '127.0.0.1:0': the port must be a number from 1 to 65535\n"},
        {"port past 65535", ":65536", "", "",
         "echo: cannot listen on ':65536': the port must be a number from 1 to 65535\n"},
        {"IPv6 without brackets", "::1:9000", "", "",
         "echo: cannot listen on '::1:9000': write an IPv6 address in brackets: "
         "[ADDRESS]:PORT\n"},
        {"too many workers", "", "127.0.0.1:1", "17",
         "echo: WBFORMS_WORKERS must be a number from 1 to 16, not '17'\n"},
        {"workers not a number", "", "127.0.0.1:1", "two",
         "echo: WBFORMS_WORKERS must be a number from 1 to 16, not 'two'\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TCGIRun run = RunListening(c);
        EXPECT_EQ(run.Status, 1);
        EXPECT_EQ(run.Err, c.expected);
    }
    close(taken);
}

}  // namespace
}  // namespace wb
