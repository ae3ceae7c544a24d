#include "check/FirefoxEngine.h"

#include <filesystem>
#include <fstream>
#include <thread>

#include "check/EngineProcess.h"
#include "check/Interrupts.h"
#include "check/MarionetteClient.h"
#include "check/ProfileCache.h"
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
// beside it, one device pixel per CSS pixel; and nothing that reaches out or slows the start:
// no add-ons, history or disk cache, one content process and no spare ones, no new-tab page
// made ahead.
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
user_pref("extensions.autoDisableScopes", 15);
user_pref("extensions.enabledScopes", 0);
user_pref("extensions.startupScanScopes", 0);
user_pref("extensions.systemAddon.update.enabled", false);
user_pref("extensions.pocket.enabled", false);
user_pref("browser.search.update", false);
user_pref("browser.places.importBookmarksHTML", false);
user_pref("places.history.enabled", false);
user_pref("browser.cache.disk.enable", false);
user_pref("toolkit.cosmeticAnimations.enabled", false);
user_pref("dom.ipc.processPrelaunch.enabled", false);
user_pref("dom.ipc.processCount", 1);
user_pref("browser.newtab.preload", false);
user_pref("fission.autostart", false);
user_pref("network.process.enabled", false);
user_pref("media.rdd-process.enabled", false);
)";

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

// Firefox's headless window keeps 86 pixels of its height for its toolbars.
TFirefoxEngine::TFirefoxEngine(const std::string& Path, std::chrono::milliseconds Timeout)
    : TDrivenEngine("firefox", Firefox(Path), Timeout, 0, 86), FProfiles(this->Path(), kPreferences) {}

TFirefoxEngine::~TFirefoxEngine() { End(false); }

bool TFirefoxEngine::Start(int WindowWidth, int WindowHeight, const std::string& Address,
                           TClock::time_point Deadline) {
    FScratch = std::make_unique<TScratchDirectory>("wbforms-firefox");
    const std::string profile = *FScratch / "profile";
    std::filesystem::create_directory(profile);
    FProfileKept = FProfiles.CopyTo(profile);
    std::ofstream(profile + "/user.js") << kPreferences;
    std::ofstream(profile + "/xulstore.json")
        << R"({"chrome://browser/content/browser.xhtml":{"main-window":{"screenX":"0","screenY":"0","width":")"
        << WindowWidth << R"(","height":")" << WindowHeight << R"(","sizemode":"normal"}}})";
    TEngineCommand command;
    // The first page opens in the first tab as the browser starts: no blank page first, and no
    // second content process that a file page would otherwise take over from it.
    command.Arguments = {Path(), "--headless", "--marionette", "--no-remote", "--new-instance",
                         "--profile", profile, Address};
    // Everything it writes stays in the scratch directory. The headless window takes its size
    // from the environment at start, which spares resizing it through the protocol afterwards.
    command.Environment = {{"HOME", FScratch->Path()}, {"TMPDIR", FScratch->Path()},
                           {"XDG_CACHE_HOME", *FScratch / "cache"},
                           {"XDG_CONFIG_HOME", *FScratch / "config"},
                           {"MOZ_CRASHREPORTER_DISABLE", "1"},
                           {"MOZ_HEADLESS_WIDTH", std::to_string(WindowWidth)},
                           {"MOZ_HEADLESS_HEIGHT", std::to_string(WindowHeight)}};
    FBrowser = std::make_unique<TEngineProcess>(command, *FScratch / "log");
    FClient = std::make_unique<TMarionetteClient>(ActivePort(profile, *FBrowser, Deadline), Deadline);
    const int timeout = static_cast<int>(Timeout().count());
    FClient->Command("WebDriver:NewSession",
                     {{"capabilities",
                       {{"alwaysMatch",
                         {{"pageLoadStrategy", "normal"},
                          {"timeouts", {{"pageLoad", timeout}, {"script", timeout}}}}}}}},
                     Deadline);
    return true;
}

// A browser that built a new profile is asked to quit, so that the profile is whole when it is
// kept for the next runs; one that failed, or started from a kept profile, is ended at once.
void TFirefoxEngine::End(bool Failed) {
    if (FClient && !FProfileKept && !Failed) {
        try {
            FClient->Command("Marionette:Quit", json::object(), TClock::now() + std::chrono::seconds(5));
            FBrowser->Stop(std::chrono::seconds(5));
            FProfiles.Keep(*FScratch / "profile");
        } catch (const std::exception&) {
        }
    }
    FClient.reset();
    FBrowser.reset();
    FScratch.reset();
}

void TFirefoxEngine::SetWindow(int Width, int Height, TClock::time_point Deadline) {
    FClient->Command("WebDriver:SetWindowRect", {{"width", Width}, {"height", Height}}, Deadline);
}

void TFirefoxEngine::Navigate(const std::string& Address, TClock::time_point Deadline) {
    FClient->Command("WebDriver:Navigate", {{"url", Address}}, Deadline);
}

json TFirefoxEngine::Execute(const std::string& Script, const json& Arguments,
                             TClock::time_point Deadline) {
    return FClient->Command("WebDriver:ExecuteScript", {{"script", Script}, {"args", Arguments}},
                            Deadline)["value"];
}

std::string TFirefoxEngine::LastMessage() const { return FBrowser ? FBrowser->LastMessage() : ""; }

}  // namespace wbcheck
