#include "http/HttpServer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "support/LoopbackHttp.h"

namespace wbhttp {
namespace {

using namespace std::chrono_literals;
using wb::test::LoopbackConnect;
using wb::test::ReadUntilClosed;
using wb::test::SendAll;

// A server on a free loopback port that answers with what it was asked, and refuses the paths
// under /refused once their header section is read.
class HttpServerTest : public ::testing::Test {
protected:
    ~HttpServerTest() override {
        if (!FServer) return;
        FServer->Stop();
        FThread.join();
    }

    void Start(const THttpServerLimits& limits = {}) {
        FServer = std::make_unique<THttpServer>(
            [](const THttpRequest& head) -> std::optional<THttpAnswer> {
                if (head.Path.starts_with("/refused")) return THttpAnswer(403, "text/plain", "no");
                return std::nullopt;
            },
            [this](const THttpRequest& request) {
                ++FHandled;
                return THttpAnswer(200, "text/plain",
                                   request.Method + " " + request.Path + " " + request.Body);
            },
            limits);
        ASSERT_EQ(FServer->Listen("127.0.0.1", 0), 0);
        FThread = std::thread([this] { FServer->Run(); });
    }

    int Port() const { return FServer->Port(); }

    std::atomic<int> FHandled = 0;
    std::unique_ptr<THttpServer> FServer;
    std::thread FThread;
};

TEST_F(HttpServerTest, AnswersRequestsInOrderOnAKeptConnection) {
    Start();
    const int fd = LoopbackConnect(Port());
    ASSERT_GE(fd, 0);
    SendAll(fd,
            "POST /a HTTP/1.1\r\nHost: h\r\nContent-Length: 3\r\n\r\nabc"
            "HEAD /b HTTP/1.1\r\nHost: h\r\n\r\n"
            "GET /c HTTP/1.1\r\nHost: h\r\nConnection: close\r\n\r\n");
    const std::string answers = ReadUntilClosed(fd);
    close(fd);
    EXPECT_EQ(answers,
              "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 11\r\n"
              "Connection: keep-alive\r\n\r\nPOST /a abc"
              "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 8\r\n"
              "Connection: keep-alive\r\n\r\n"
              "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 7\r\n"
              "Connection: close\r\n\r\nGET /c ");
}

// The deadline runs from a request's first byte: a client that sends a byte now and then, each
// well within the idle limit, is still given up.
TEST_F(HttpServerTest, GivesEachRequestADeadlineForTheWholeExchange) {
    THttpServerLimits limits;
    limits.RequestDeadline = 300ms;
    Start(limits);
    const int slow = LoopbackConnect(Port());
    ASSERT_GE(slow, 0);
    // Far beyond the deadline, far within the idle limit of 5 s that each byte renews.
    const timeval patience{.tv_sec = 3, .tv_usec = 0};
    setsockopt(slow, SOL_SOCKET, SO_RCVTIMEO, &patience, sizeof patience);
    std::atomic<bool> stop = false;
    std::thread trickle([&] {
        SendAll(slow, "GET /slow HTTP/1.1\r\nHost: h\r\nX-Slow: ");
        while (!stop) {
            send(slow, "a", 1, MSG_NOSIGNAL);
            std::this_thread::sleep_for(50ms);
        }
    });
    const std::string answer = ReadUntilClosed(slow);
    stop = true;
    trickle.join();
    close(slow);
    EXPECT_TRUE(answer.starts_with("HTTP/1.1 408 Request Timeout\r\n")) << answer;
    EXPECT_EQ(FHandled, 0);
}

// Connections beyond the limit close the one that waited longest, so a new request is answered
// however many connections sit there unfinished.
TEST_F(HttpServerTest, MakesRoomForNewConnections) {
    THttpServerLimits limits;
    limits.MaxConnections = 4;
    Start(limits);
    std::vector<int> waiting;
    for (int i = 0; i < 4; ++i) {
        waiting.push_back(LoopbackConnect(Port()));
        SendAll(waiting.back(), "GET /waiting HTTP/1.1\r\n");
        std::this_thread::sleep_for(20ms);
    }
    const auto answer = wb::test::LoopbackRequest(Port(), "GET", "/new", {"Host: h"});
    EXPECT_EQ(answer.Status, 200);
    EXPECT_EQ(answer.Body, "GET /new ");
    EXPECT_EQ(ReadUntilClosed(waiting.front()), "") << "the oldest was closed unanswered";
    for (const int fd : waiting) close(fd);
}

// A request is refused on its header section, before its body is read: a client that asks
// first (Expect: 100-continue) is told to send it only when it is admitted.
TEST_F(HttpServerTest, AdmitsTheHeaderSectionBeforeTheBody) {
    Start();
    const int refused = LoopbackConnect(Port());
    SendAll(refused,
            "POST /refused HTTP/1.1\r\nHost: h\r\nExpect: 100-continue\r\nContent-Length: 1000000"
            "\r\n\r\n");
    const std::string no = ReadUntilClosed(refused);
    close(refused);
    EXPECT_TRUE(no.starts_with("HTTP/1.1 403 Forbidden\r\n")) << no;
    EXPECT_TRUE(no.find("Connection: close\r\n") != std::string::npos) << no;

    const int admitted = LoopbackConnect(Port());
    SendAll(admitted,
            "POST /admitted HTTP/1.1\r\nHost: h\r\nExpect: 100-continue\r\nContent-Length: 2\r\n"
            "Connection: close\r\n\r\n");
    char interim[64] = {};
    ASSERT_GT(recv(admitted, interim, sizeof interim - 1, 0), 0);
    EXPECT_STREQ(interim, "HTTP/1.1 100 Continue\r\n\r\n");
    SendAll(admitted, "ok");
    const std::string yes = ReadUntilClosed(admitted);
    close(admitted);
    EXPECT_TRUE(yes.ends_with("POST /admitted ok")) << yes;
    EXPECT_EQ(FHandled, 1);
}

// What the reader refuses is answered at once with its status and message, without waiting
// for a body that will not be read.
TEST_F(HttpServerTest, AnswersWhatTheReaderRefuses) {
    Start();
    const struct {
        const char* name;
        const char* head;
        const char* answer;
    } cases[] = {
        {"a chunked body", "POST / HTTP/1.1\r\nHost: h\r\nTransfer-Encoding: chunked\r\n\r\n",
         "HTTP/1.1 411 Length Required\r\n"},
        {"a body beyond the limit",
         "POST / HTTP/1.1\r\nHost: h\r\nContent-Length: 209715200\r\n\r\n",
         "HTTP/1.1 413 Content Too Large\r\n"},
        {"a NUL in the path", "GET /form.dfm%00.png HTTP/1.1\r\nHost: h\r\n\r\n",
         "HTTP/1.1 400 Bad Request\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int fd = LoopbackConnect(Port());
        SendAll(fd, c.head);
        const std::string answer = ReadUntilClosed(fd);
        close(fd);
        EXPECT_TRUE(answer.starts_with(c.answer)) << answer;
    }
    EXPECT_EQ(FHandled, 0);
}

// A held answer costs the loop nothing: other requests are answered meanwhile. It goes out when
// the program wakes the server with news (here a request to /news), or, with what it was held
// with, when its hold runs out; the tick runs all along.
TEST(HttpServerHold, AnswersHeldRequestsWhenWokenOrWhenTheirHoldRunsOut) {
    std::atomic<int> ticks = 0;
    bool news = false;
    THttpServer* running = nullptr;
    THttpServer server(
        [](const THttpRequest&) { return std::optional<THttpAnswer>(); },
        [&](const THttpRequest& request) {
            if (request.Path == "/news") {
                news = true;
                running->Wake();
                return THttpAnswer(200, "text/plain", "told");
            }
            if (request.Path == "/wait" && !news) {
                THttpAnswer nothing(200, "text/plain", "nothing yet");
                nothing.Hold = request.Query == "long" ? 5000ms : 300ms;
                return nothing;
            }
            return THttpAnswer(200, "text/plain", news ? "news" : "other");
        });
    running = &server;
    server.SetTick(20ms, [&] { ++ticks; });
    ASSERT_EQ(server.Listen("127.0.0.1", 0), 0);
    std::thread loop([&] { server.Run(); });

    const auto start = std::chrono::steady_clock::now();
    const auto elapsed = [&] { return std::chrono::steady_clock::now() - start; };
    EXPECT_EQ(wb::test::LoopbackRequest(server.Port(), "GET", "/wait", {"Host: h"}).Body,
              "nothing yet");
    EXPECT_GE(elapsed(), 300ms) << "held until its hold ran out";

    std::string woken;
    std::thread waiter([&] {
        woken = wb::test::LoopbackRequest(server.Port(), "GET", "/wait?long", {"Host: h"}).Body;
    });
    std::this_thread::sleep_for(100ms);
    const auto asked = std::chrono::steady_clock::now();
    EXPECT_EQ(wb::test::LoopbackRequest(server.Port(), "GET", "/other", {"Host: h"}).Body, "other");
    EXPECT_EQ(wb::test::LoopbackRequest(server.Port(), "POST", "/news", {"Host: h"}).Body, "told");
    waiter.join();
    EXPECT_EQ(woken, "news");
    EXPECT_LT(std::chrono::steady_clock::now() - asked, 1000ms) << "not held to the end";
    EXPECT_GE(ticks, 5);

    server.Stop();
    loop.join();
}

}  // namespace
}  // namespace wbhttp
