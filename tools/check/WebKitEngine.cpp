#include "check/WebKitEngine.h"

#include <glob.h>
#include <unistd.h>

#include <filesystem>

#include "check/EngineProcess.h"
#include "check/Interrupts.h"
#include "check/LoopbackConnection.h"
#include "check/ScratchDirectory.h"
#include "check/VirtualDisplay.h"
#include "check/WebDriverClient.h"

namespace wbcheck {

using nlohmann::json;

namespace {

// Where WebKitGTK's packages put its browser, for either API version.
std::string MiniBrowser(const std::string& Path) {
    if (!Path.empty()) {
        if (!IsExecutable(Path)) throw wb::Exception(Path + ": no such browser program");
        return Path;
    }
    for (const char* pattern : {"/usr/lib/*/webkit2gtk-4.1/MiniBrowser",
                                "/usr/lib/*/webkitgtk-6.0/MiniBrowser",
                                "/usr/libexec/webkit2gtk-4.1/MiniBrowser"}) {
        glob_t found{};
        const bool any = ::glob(pattern, 0, nullptr, &found) == 0 && found.gl_pathc > 0;
        const std::string first = any ? found.gl_pathv[0] : "";
        ::globfree(&found);
        if (any && IsExecutable(first)) return first;
    }
    throw wb::Exception("WebKit is not installed: install Debian's package webkit2gtk-driver "
                        "(apt-get install webkit2gtk-driver), or give its MiniBrowser with "
                        "--browser webkit=PATH");
}

std::string Driver() {
    std::string found = FindOnPath("WebKitWebDriver");
    if (found.empty())
        throw wb::Exception("WebKitWebDriver is not installed: install Debian's package "
                            "webkit2gtk-driver (apt-get install webkit2gtk-driver)");
    return found;
}

constexpr const char* kFiguresScript =
    "var d=document.getElementById(arguments[0]);return d===null?null:d.textContent;";

}  // namespace

TWebKitEngine::TWebKitEngine(const std::string& Path, std::chrono::milliseconds Timeout)
    : TEngine("webkit", MiniBrowser(Path), Timeout), FDriverPath(Driver()) {}

TWebKitEngine::~TWebKitEngine() { End(); }

// The session goes with the driver; asking the driver to close it first lets MiniBrowser end
// by itself, and the groups end whatever is left.
void TWebKitEngine::End() {
    if (FClient && !FSession.empty()) {
        try {
            FClient->Delete(FSession, TClock::now() + std::chrono::seconds(2));
        } catch (const std::exception&) {
        }
    }
    FSession.clear();
    FClient.reset();
    FDriver.reset();
    FDisplay.reset();
    FScratch.reset();
}

// Until the driver takes connections; a driver that ended (its port taken, say) is a failure
// at once.
void TWebKitEngine::WaitForDriver(int Port, TClock::time_point Deadline) {
    for (;;) {
        try {
            TLoopbackConnection(Port, std::min(Deadline, TClock::now() + std::chrono::milliseconds(200)));
            return;
        } catch (const EInterrupted&) {
            throw;
        } catch (const wb::Exception&) {
            if (!FDriver->Running()) throw wb::Exception("the driver ended" + FDriver->LastMessage());
            if (TClock::now() >= Deadline) throw;
        }
    }
}

void TWebKitEngine::Start() {
    const TClock::time_point deadline = TClock::now() + Timeout();
    FScratch = std::make_unique<TScratchDirectory>("wbforms-webkit");
    FDisplay = std::make_unique<TVirtualDisplay>(*FScratch, deadline);
    const int port = FreeLoopbackPort();
    TEngineCommand command;
    command.Arguments = {FDriverPath, "--port=" + std::to_string(port), "--host=local"};
    command.Environment = {{"DISPLAY", FDisplay->Name()},
                           {"XAUTHORITY", FDisplay->AuthorityFile()},
                           {"HOME", FScratch->Path()},
                           {"TMPDIR", FScratch->Path()},
                           {"XDG_CACHE_HOME", *FScratch / "cache"},
                           {"XDG_CONFIG_HOME", *FScratch / "config"},
                           {"XDG_DATA_HOME", *FScratch / "data"},
                           {"XDG_RUNTIME_DIR", FScratch->Path()},
                           {"GTK_A11Y", "none"},
                           {"NO_AT_BRIDGE", "1"}};
    FDriver = std::make_unique<TEngineProcess>(command, *FScratch / "log");
    WaitForDriver(port, deadline);
    FClient = std::make_unique<TWebDriverClient>(port);
    // Every address goes to a proxy on a port nobody listens on, the machine's own included.
    json arguments{"--automation", "--proxy=socks5://127.0.0.1:9"};
    const int timeout = static_cast<int>(Timeout().count());
    const json session = FClient->Post(
        "/session",
        {{"capabilities",
          {{"alwaysMatch",
            {{"webkitgtk:browserOptions", {{"binary", Path()}, {"args", arguments}}},
             {"pageLoadStrategy", "normal"},
             {"timeouts", {{"pageLoad", timeout}, {"script", timeout}}}}}}}},
        deadline);
    FSession = "/session/" + session.at("sessionId").get<std::string>();
    // The window is as much larger than the viewport as its frame takes.
    json rect{{"width", kViewportWidth}, {"height", kViewportHeight}};
    FClient->Post(FSession + "/window/rect", rect, deadline);
    const json inner = FClient->Post(
        FSession + "/execute/sync", {{"script", "return [innerWidth, innerHeight];"}, {"args", json::array()}},
        deadline);
    rect["width"] = 2 * kViewportWidth - inner[0].get<int>();
    rect["height"] = 2 * kViewportHeight - inner[1].get<int>();
    FClient->Post(FSession + "/window/rect", rect, deadline);
}

std::optional<std::string> TWebKitEngine::Figures(const std::string& HtmlFile,
                                                  const std::string& FiguresId) {
    ThrowIfInterrupted();
    const TClock::time_point deadline = TClock::now() + Timeout();
    try {
        if (FSession.empty()) Start();
        FClient->Post(FSession + "/url", {{"url", FileAddress(HtmlFile)}}, deadline);
        const json figures = FClient->Post(
            FSession + "/execute/sync", {{"script", kFiguresScript}, {"args", {FiguresId}}}, deadline);
        if (figures.is_null()) return std::nullopt;
        return figures.get<std::string>();
    } catch (const EInterrupted&) {
        throw;
    } catch (const std::exception& e) {
        // An engine that failed is not used again: the next page starts another.
        const std::string log = FDriver ? FDriver->LastMessage() : "";
        FSession.clear();
        End();
        if (TClock::now() >= deadline) throw Failure("the page did not load within " + TimeoutText());
        throw Failure(std::string(e.what()) + log);
    }
}

}  // namespace wbcheck
