#include "check/FirefoxEngine.h"

#include <filesystem>
#include <fstream>
#include <thread>

#include "check/EngineProcess.h"
#include "check/Interrupts.h"
#include "check/MarionetteClient.h"
#include "check/ScratchDirectory.h"

namespace wbcheck {

using nlohmann::json;

namespace {

std::string Firefox(const std::string& Path) {
    if (!Path.empty()) {
        if (!IsExecutable(Path)) throw wb::Exception(Path + ": no such browser program");
        return Path;
    }
    for (const char* name : {"firefox-esr", "firefox"})
        if (std::string found = FindOnPath(name); !found.empty()) return found;
    throw wb::Exception("Firefox is not installed: install Debian's package firefox-esr "
                        "(apt-get install firefox-esr), or give the browser with --browser "
                        "firefox=PATH");
}

// The profile's settings: the remote protocol on a free port (written to MarionetteActivePort);
// every address through a proxy on a port nobody listens on, the machine's own included, with
// names resolved there and no real-time connections; scroll bars over the page rather than
// beside it, one device pixel per CSS pixel; and nothing that reaches out or slows the start.
constexpr const char* kPreferences = R"(user_pref("marionette.port", 0);
user_pref("network.proxy.type", 1);
user_pref("network.proxy.socks", "127.0.0.1");
user_pref("network.proxy.socks_port", 9);
user_pref("network.proxy.socks_version", 5);
user_pref("network.proxy.socks_remote_dns", true);
user_pref("network.proxy.allow_hijacking_localhost", true);
user_pref("network.proxy.no_proxies_on", "");
user_pref("network.dns.disablePrefetch", true);
user_pref("network.prefetch-next", false);
user_pref("network.http.speculative-parallel-limit", 0);
user_pref("network.captive-portal-service.enabled", false);
user_pref("network.connectivity-service.enabled", false);
user_pref("media.peerconnection.enabled", false);
user_pref("ui.useOverlayScrollbars", 1);
user_pref("widget.gtk.overlay-scrollbars.enabled", true);
user_pref("layout.css.devPixelsPerPx", "1.0");
user_pref("browser.shell.checkDefaultBrowser", false);
user_pref("browser.startup.homepage_override.mstone", "ignore");
user_pref("browser.startup.page", 0);
user_pref("browser.aboutwelcome.enabled", false);
user_pref("browser.newtabpage.enabled", false);
user_pref("browser.sessionstore.resume_from_crash", false);
user_pref("browser.safebrowsing.malware.enabled", false);
user_pref("browser.safebrowsing.phishing.enabled", false);
user_pref("browser.safebrowsing.downloads.enabled", false);
user_pref("browser.region.update.enabled", false);
user_pref("app.normandy.enabled", false);
user_pref("app.update.auto", false);
user_pref("extensions.update.enabled", false);
user_pref("extensions.getAddons.cache.enabled", false);
user_pref("datareporting.policy.dataSubmissionEnabled", false);
user_pref("datareporting.healthreport.uploadEnabled", false);
user_pref("toolkit.telemetry.enabled", false);
user_pref("toolkit.startup.max_resumed_crashes", -1);
user_pref("services.settings.server", "");
)";

constexpr const char* kFiguresScript =
    "var d=document.getElementById(arguments[0]);return d===null?null:d.textContent;";

// The port the browser listens on, once it has written it into its profile.
int ActivePort(const std::string& Profile, TEngineProcess& Browser, TClock::time_point Deadline) {
    for (;;) {
        ThrowIfInterrupted();
        std::ifstream file(Profile + "/MarionetteActivePort");
        int port = 0;
        if (file >> port && port > 0) return port;
        if (!Browser.Running())
            throw wb::Exception("the browser ended before it could be driven" + Browser.LastMessage());
        if (TClock::now() >= Deadline) throw wb::Exception("the browser did not start in time");
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

}  // namespace

TFirefoxEngine::TFirefoxEngine(const std::string& Path, std::chrono::milliseconds Timeout)
    : TEngine("firefox", Firefox(Path), Timeout) {}

TFirefoxEngine::~TFirefoxEngine() = default;

void TFirefoxEngine::Start() {
    const TClock::time_point deadline = TClock::now() + Timeout();
    FScratch = std::make_unique<TScratchDirectory>("wbforms-firefox");
    const std::string profile = *FScratch / "profile";
    std::filesystem::create_directory(profile);
    std::ofstream(profile + "/user.js") << kPreferences;
    TEngineCommand command;
    command.Arguments = {Path(), "--headless", "--marionette", "--no-remote", "--new-instance",
                         "--profile", profile};
    // Everything it writes stays in the scratch directory.
    command.Environment = {{"HOME", FScratch->Path()}, {"TMPDIR", FScratch->Path()},
                           {"XDG_CACHE_HOME", *FScratch / "cache"},
                           {"XDG_CONFIG_HOME", *FScratch / "config"},
                           {"MOZ_CRASHREPORTER_DISABLE", "1"}};
    FBrowser = std::make_unique<TEngineProcess>(command, *FScratch / "log");
    FClient = std::make_unique<TMarionetteClient>(ActivePort(profile, *FBrowser, deadline), deadline);
    const int timeout = static_cast<int>(Timeout().count());
    FClient->Command("WebDriver:NewSession",
                     {{"capabilities",
                       {{"alwaysMatch",
                         {{"pageLoadStrategy", "normal"},
                          {"timeouts", {{"pageLoad", timeout}, {"script", timeout}}}}}}}},
                     deadline);
    // The window is as much larger than the viewport as its frame takes.
    json rect{{"width", kViewportWidth}, {"height", kViewportHeight}};
    FClient->Command("WebDriver:SetWindowRect", rect, deadline);
    const json inner = FClient->Command(
        "WebDriver:ExecuteScript", {{"script", "return [innerWidth, innerHeight];"}, {"args", json::array()}},
        deadline)["value"];
    rect["width"] = 2 * kViewportWidth - inner[0].get<int>();
    rect["height"] = 2 * kViewportHeight - inner[1].get<int>();
    FClient->Command("WebDriver:SetWindowRect", rect, deadline);
}

std::optional<std::string> TFirefoxEngine::Figures(const std::string& HtmlFile,
                                                   const std::string& FiguresId) {
    ThrowIfInterrupted();
    const TClock::time_point deadline = TClock::now() + Timeout();
    try {
        if (!FClient) Start();
        FClient->Command("WebDriver:Navigate", {{"url", FileAddress(HtmlFile)}}, deadline);
        const json figures = FClient->Command(
            "WebDriver:ExecuteScript", {{"script", kFiguresScript}, {"args", {FiguresId}}},
            deadline)["value"];
        if (figures.is_null()) return std::nullopt;
        return figures.get<std::string>();
    } catch (const EInterrupted&) {
        throw;
    } catch (const std::exception& e) {
        // A browser that failed is not used again: the next page starts another.
        const std::string log = FBrowser ? FBrowser->LastMessage() : "";
        FClient.reset();
        FBrowser.reset();
        FScratch.reset();
        if (TClock::now() >= deadline) throw Failure("the page did not load within " + TimeoutText());
        throw Failure(std::string(e.what()) + log);
    }
}

}  // namespace wbcheck
