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

}  // namespace

// MiniBrowser's window keeps 38 pixels of its height for its tool bar.
TWebKitEngine::TWebKitEngine(const std::string& Path, std::chrono::milliseconds Timeout)
    : TDrivenEngine("webkit", MiniBrowser(Path), Timeout, 0, 38), FDriverPath(Driver()) {}

TWebKitEngine::~TWebKitEngine() { End(false); }

// The session goes with the driver; asking the driver to close it first lets MiniBrowser end
// by itself, and the groups end whatever is left.
void TWebKitEngine::End(bool) {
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

bool TWebKitEngine::Start(int WindowWidth, int WindowHeight, const std::string&,
                          TClock::time_point Deadline) {
    FScratch = std::make_unique<TScratchDirectory>("wbforms-webkit");
    FDisplay = std::make_unique<TVirtualDisplay>(*FScratch, Deadline);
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
                           {"NO_AT_BRIDGE", "1"},
                           // The page is measured, never looked at: no compositing (it costs
                           // a tenth of the engine's processor time on a display without GPU).
                           {"WEBKIT_DISABLE_COMPOSITING_MODE", "1"}};
    FDriver = std::make_unique<TEngineProcess>(command, *FScratch / "log");
    WaitForDriver(port, Deadline);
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
        Deadline);
    FSession = "/session/" + session.at("sessionId").get<std::string>();
    SetWindow(WindowWidth, WindowHeight, Deadline);
    return false;
}

void TWebKitEngine::SetWindow(int Width, int Height, TClock::time_point Deadline) {
    FClient->Post(FSession + "/window/rect", {{"width", Width}, {"height", Height}}, Deadline);
}

void TWebKitEngine::Navigate(const std::string& Address, TClock::time_point Deadline) {
    FClient->Post(FSession + "/url", {{"url", Address}}, Deadline);
}

json TWebKitEngine::Execute(const std::string& Script, const json& Arguments,
                            TClock::time_point Deadline) {
    return FClient->Post(FSession + "/execute/sync", {{"script", Script}, {"args", Arguments}},
                         Deadline);
}

std::string TWebKitEngine::LastMessage() const { return FDriver ? FDriver->LastMessage() : ""; }

}  // namespace wbcheck
