#include "designer/DesignServer.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

#include "designer/Palette.h"
#include "wbforms/host/Exception.h"
#include "support/LoopbackHttp.h"

namespace wbforms_designer {
namespace {

using wb::test::LoopbackRequest;

// A designer served on a free loopback port for the length of a test.
class DesignServerTest : public ::testing::Test {
protected:
    DesignServerTest()
        : FPath((RegisterPackage(), ::testing::TempDir() + "wbforms_designserver_" +
                                        std::to_string(getpid()) + ".dfm")),
          FDesigner((std::remove(FPath.c_str()), FPath)),
          FApi(FDesigner, nullptr),
          FServer(FApi),
          FPort(FServer.Bind(0)),
          FHost("Host: 127.0.0.1:" + std::to_string(FPort)),
          FThread([this] { FServer.Run(); }) {}
    ~DesignServerTest() override {
        FServer.Stop();
        FThread.join();
        std::remove(FPath.c_str());
    }

    std::string FPath;
    TDesigner FDesigner;
    TDesignApi FApi;
    TDesignServer FServer;
    int FPort;
    std::string FHost;
    std::thread FThread;
};

// Only the designer's own page may read or change the form: another page in the browser can
// send requests to the port, but not with the designer's host and origin, nor JSON unasked.
TEST_F(DesignServerTest, AnswersItsOwnPageOnly) {
    const std::string port = std::to_string(FPort);
    const std::string create =
        R"({"class":"TWbPage","parent":"Form1","left":0,"top":0})";
    const struct {
        const char* name;
        std::string method;
        std::string path;
        std::vector<std::string> headers;
        std::string body;
        int status;
    } cases[] = {
        {"the page", "GET", "/", {FHost}, "", 200},
        {"by the name localhost", "GET", "/api/form", {"Host: localhost:" + port}, "", 200},
        {"a foreign host name", "GET", "/api/form", {"Host: designer.example:" + port}, "", 403},
        {"another port", "GET", "/api/form", {"Host: 127.0.0.1:1"}, "", 403},
        {"no host", "GET", "/api/form", {}, "", 403},
        {"a foreign origin", "POST", "/api/create",
         {FHost, "Origin: http://designer.example", "Content-Type: application/json"}, create, 403},
        {"the live pane's page, which has no origin, reading", "GET", "/api/form",
         {FHost, "Origin: null"}, "", 200},
        {"the same changing the form", "POST", "/api/create",
         {FHost, "Origin: null", "Content-Type: application/json"}, create, 403},
        {"a form post", "POST", "/api/create",
         {FHost, "Content-Type: application/x-www-form-urlencoded"}, create, 415},
        {"plain text", "POST", "/api/create", {FHost, "Content-Type: text/plain"}, create, 415},
        {"a body beyond 4 MiB", "POST", "/api/create",
         {FHost, "Content-Type: application/json"}, std::string(4 * 1024 * 1024 + 1, ' '), 413},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(LoopbackRequest(FPort, c.method, c.path, c.headers, c.body).Status, c.status);
    }
    EXPECT_EQ(FDesigner.Form().ComponentCount(), 0) << "nothing was created";

    const auto created = LoopbackRequest(
        FPort, "POST", "/api/create",
        {FHost, "Origin: http://127.0.0.1:" + port, "Content-Type: application/json"}, create);
    EXPECT_EQ(created.Status, 200);
    EXPECT_NE(created.Head.find("Cache-Control: no-store"), std::string::npos);
    EXPECT_NE(created.Body.find(R"("component":"WbPage1")"), std::string::npos);
    EXPECT_EQ(FDesigner.Form().ComponentCount(), 1);
}

// A second designer on a port in use would take a share of the first one's requests: it is
// refused, naming the port; asked for the first free port from there on, it takes another.
TEST_F(DesignServerTest, OwnsItsPortAlone) {
    TDesignApi api(FDesigner, nullptr);
    TDesignServer second(api);
    try {
        second.Bind(FPort);
        FAIL() << "a second server listens on the port";
    } catch (const wb::Exception& e) {
        EXPECT_NE(e.Message().find("127.0.0.1:" + std::to_string(FPort) + ": the port is in use"),
                  std::string::npos)
            << e.Message();
    }
    const int next = second.BindFrom(FPort, 50);
    EXPECT_GT(next, FPort);
    EXPECT_LT(next, FPort + 50);

    TDesignServer third(api);
    EXPECT_THROW(third.BindFrom(next, 1), wb::Exception) << "the one port to try is taken";
}

// Connections that never finish their headers, each sending a byte now and then as a slow
// client does, hold a thread each; the page's own request is answered all the same.
TEST_F(DesignServerTest, AnswersWhileConnectionsStall) {
    std::vector<int> stalled;
    for (int i = 0; i < 40; ++i) {
        const int fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<uint16_t>(FPort));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ASSERT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        const std::string start = "GET /api/form HTTP/1.1\r\n" + FHost + "\r\nX-Slow: ";
        send(fd, start.data(), start.size(), MSG_NOSIGNAL);
        stalled.push_back(fd);
    }
    std::atomic<bool> answered = false;
    std::thread trickle([&] {
        while (!answered) {
            for (const int fd : stalled) send(fd, "a", 1, MSG_NOSIGNAL);
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
    });
    const auto answer = LoopbackRequest(FPort, "GET", "/api/form", {FHost});
    answered = true;
    trickle.join();
    for (const int fd : stalled) close(fd);
    EXPECT_EQ(answer.Status, 200);
}

}  // namespace
}  // namespace wbforms_designer
