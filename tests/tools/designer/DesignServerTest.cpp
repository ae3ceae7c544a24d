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
          FServer(FApi, FPath),
          FPort(FServer.Bind(0)),
          FHost("Host: 127.0.0.1:" + std::to_string(FPort)),
          FToken("X-Wbforms-Token: " + FServer.Token()),
          FThread([this] { FServer.Run(); }) {}
    ~DesignServerTest() override {
        FServer.Stop();
        FThread.join();
        std::remove(FPath.c_str());
    }

    // A request as the designer's page sends it.
    wb::test::THttpAnswer Ask(const std::string& method, const std::string& path,
                              const std::string& body = "") {
        return LoopbackRequest(FPort, method, path,
                               {FHost, FToken, "Content-Type: application/json"}, body);
    }

    std::string FPath;
    TDesigner FDesigner;
    TDesignApi FApi;
    TDesignServer FServer;
    int FPort;
    std::string FHost;
    std::string FToken;
    std::thread FThread;
};

// Only the designer's own page may read or change the form: another page in the browser can
// send requests to the port, but not with the designer's host and origin, nor JSON unasked,
// and no one without the address the command printed has its token.
TEST_F(DesignServerTest, AnswersItsOwnPageOnly) {
    const std::string port = std::to_string(FPort);
    const std::string token = FServer.Token();
    const std::string view = "/api/view/" +
                             Ask("GET", "/api/session").Body.substr(19, 32) + "/";
    ASSERT_EQ(Ask("GET", "/api/session").Body, "{\"view\":\"" + view + "\"}");
    const std::string create = R"({"class":"TWbPage","parent":"Form1","left":0,"top":0})";
    const std::string json = "Content-Type: application/json";
    const struct {
        const char* name;
        std::string method;
        std::string path;
        std::vector<std::string> headers;
        std::string body;
        int status;
    } cases[] = {
        {"the page at the printed address", "GET", "/?token=" + token, {FHost}, "", 200},
        {"the page without the token", "GET", "/", {FHost}, "", 403},
        {"the page with another token", "GET", "/?token=" + std::string(32, '0'), {FHost}, "", 403},
        {"the form without the token", "GET", "/api/form", {FHost}, "", 403},
        {"the form with the token in its address", "GET", "/api/form?token=" + token, {FHost}, "",
         200},
        {"a change with the token in its address only", "POST", "/api/create?token=" + token,
         {FHost, json}, create, 403},
        {"the page's modules, which hold nothing of the form", "GET", "/main.js", {FHost}, "", 200},
        {"a palette bitmap", "GET", "/api/palette/TWBPAGE.bmp", {FHost}, "", 200},
        {"the view address, read-only, without the token", "GET", view + "live.html", {FHost}, "",
         404},
        {"a change at the view address", "POST", view + "live.html", {FHost, json}, create, 405},
        {"another view address", "GET", "/api/view/" + std::string(32, '0') + "/live.html", {FHost},
         "", 403},
        {"by the name localhost", "GET", "/api/form", {"Host: localhost:" + port, FToken}, "", 200},
        {"a foreign host name", "GET", "/api/form", {"Host: designer.example:" + port, FToken}, "",
         403},
        {"another port", "GET", "/api/form", {"Host: 127.0.0.1:1", FToken}, "", 403},
        {"no host", "GET", "/api/form", {FToken}, "", 400},
        {"a foreign origin", "POST", "/api/create",
         {FHost, FToken, "Origin: http://designer.example", json}, create, 403},
        {"the live pane's page, which has no origin, reading", "GET", "/api/form",
         {FHost, FToken, "Origin: null"}, "", 200},
        {"the same changing the form", "POST", "/api/create", {FHost, FToken, "Origin: null", json},
         create, 403},
        {"a form post", "POST", "/api/create",
         {FHost, FToken, "Content-Type: application/x-www-form-urlencoded"}, create, 415},
        {"plain text", "POST", "/api/create", {FHost, FToken, "Content-Type: text/plain"}, create,
         415},
        {"a body beyond 4 MiB", "POST", "/api/create", {FHost, FToken, json},
         std::string(4 * 1024 * 1024 + 1, ' '), 413},
        {"a chunked body", "POST", "/api/create",
         {FHost, FToken, json, "Transfer-Encoding: chunked"}, create, 411},
        {"a NUL in a picture's name", "GET", view + "form.dfm%00.png", {FHost}, "", 400},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(LoopbackRequest(FPort, c.method, c.path, c.headers, c.body).Status, c.status);
    }
    EXPECT_EQ(FDesigner.Form().ComponentCount(), 0) << "nothing was created";
    EXPECT_NE(LoopbackRequest(FPort, "GET", "/", {FHost}).Body.find(
                  "Open the address that <code>wbforms design</code> printed"),
              std::string::npos);

    const auto created = LoopbackRequest(FPort, "POST", "/api/create",
                                         {FHost, FToken, "Origin: http://127.0.0.1:" + port, json},
                                         create);
    EXPECT_EQ(created.Status, 200);
    EXPECT_NE(created.Head.find("Cache-Control: no-store"), std::string::npos);
    EXPECT_NE(created.Body.find(R"("component":"WbPage1")"), std::string::npos);
    EXPECT_EQ(FDesigner.Form().ComponentCount(), 1);
}

// A form's own scripts run sandboxed wherever its page is opened, even as a page of its own
// (any page may send the browser there): never with the designer's origin, so they can neither
// read nor change the form. No page may frame the designer's page.
TEST_F(DesignServerTest, SandboxesTheFormsPagesAndFramesNoOne) {
    ASSERT_EQ(Ask("POST", "/api/create", R"({"class":"TWbPage","parent":"Form1","left":0,"top":0})")
                  .Status,
              200);
    const std::string view = "/api/view/" + Ask("GET", "/api/session").Body.substr(19, 32) + "/";
    const std::string sandbox = "\r\nContent-Security-Policy: sandbox allow-scripts\r\n";
    const std::string unframed = "frame-ancestors 'none'\r\nX-Frame-Options: DENY";
    const struct {
        std::string path;
        const std::string& policy;
    } cases[] = {
        {view + "live.html", sandbox}, {view + "html", sandbox},
        {"/api/live.html", sandbox},   {"/api/html", sandbox},
        {"/?token=x", unframed},       {"/api/form", unframed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const auto answer = Ask("GET", c.path);
        EXPECT_EQ(answer.Status, 200);
        EXPECT_NE((answer.Head + "\r\n").find(c.policy), std::string::npos) << answer.Head;
    }
}

// A second designer on a port in use would take a share of the first one's requests: it is
// refused, naming the port; asked for the first free port from there on, it takes another.
TEST_F(DesignServerTest, OwnsItsPortAlone) {
    TDesignApi api(FDesigner, nullptr);
    TDesignServer second(api, FPath);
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
    EXPECT_NE(second.Token(), FServer.Token()) << "each run has a token of its own";

    TDesignServer third(api, FPath);
    EXPECT_THROW(third.BindFrom(next, 1), wb::Exception) << "the one port to try is taken";
}

// Connections that never finish their headers, each sending a byte now and then as a slow
// client does, do not keep the page's own request waiting.
TEST_F(DesignServerTest, AnswersWhileConnectionsStall) {
    std::vector<int> stalled;
    for (int i = 0; i < 64; ++i) {
        const int fd = wb::test::LoopbackConnect(FPort);
        ASSERT_GE(fd, 0);
        wb::test::SendAll(fd, "GET /api/form HTTP/1.1\r\n" + FHost + "\r\nX-Slow: ");
        stalled.push_back(fd);
    }
    std::atomic<bool> answered = false;
    std::thread trickle([&] {
        while (!answered) {
            for (const int fd : stalled) send(fd, "a", 1, MSG_NOSIGNAL);
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
    });
    const auto answer = Ask("GET", "/api/form");
    answered = true;
    trickle.join();
    for (const int fd : stalled) close(fd);
    EXPECT_EQ(answer.Status, 200);
}

}  // namespace
}  // namespace wbforms_designer
