#include "check/ChromiumEngine.h"

#include <unistd.h>

#include "check/EngineProcess.h"
#include "check/Interrupts.h"
#include "check/ScratchDirectory.h"

namespace wbcheck {

namespace {

// What headless chromium keeps of its window's height for a frame it does not draw (156: 143
// pixels); the viewport is the rest.
constexpr int kFrameHeight = 143;

std::string Chromium(const std::string& Path) {
    if (!Path.empty()) {
        if (!IsExecutable(Path)) throw wb::Exception(Path + ": no such browser program");
        return Path;
    }
    for (const char* name : {"chromium", "chromium-browser"})
        if (std::string found = FindOnPath(name); !found.empty()) return found;
    throw wb::Exception("chromium is not installed: install Debian's package chromium "
                        "(apt-get install chromium), or give the browser with --browser");
}

// The page reaches nothing outside its own files: every address goes to a proxy on a port
// nobody listens on (the loopback addresses too, which chromium would otherwise reach
// directly), no name is looked up, and no UDP leaves outside that proxy. The browser's sandbox
// guards the machine from the page wherever it can run: not for root, which it refuses.
TEngineCommand Command(const std::string& Browser, const TScratchDirectory& Scratch,
                       const std::string& HtmlFile) {
    TEngineCommand command;
    command.Arguments = {
        Browser,
        "--headless",
        "--proxy-server=socks5://127.0.0.1:9",
        "--proxy-bypass-list=<-loopback>",
        "--host-resolver-rules=MAP * ~NOTFOUND",
        "--force-webrtc-ip-handling-policy=disable_non_proxied_udp",
        "--disable-gpu",
        "--no-first-run",
        "--disable-background-networking",
        "--disable-component-update",
        "--disable-sync",
        "--hide-scrollbars",
        "--force-device-scale-factor=1",
        "--window-size=" + std::to_string(kViewportWidth) + "," +
            std::to_string(kViewportHeight + kFrameHeight),
        "--user-data-dir=" + Scratch / "profile",
        "--dump-dom",
        FileAddress(HtmlFile),
    };
    if (::geteuid() == 0) command.Arguments.insert(command.Arguments.begin() + 1, "--no-sandbox");
    // Its own temporary files go where the scratch directory's removal takes them.
    command.Environment = {{"TMPDIR", Scratch.Path()}};
    return command;
}

// The text of the element with the id, as the printed document holds it.
std::optional<std::string> ElementText(const std::string& Document, const std::string& Id) {
    const std::string start = "<div id=\"" + Id + "\">";
    const size_t from = Document.find(start);
    const size_t to = from == std::string::npos ? from : Document.find("</div>", from);
    if (to == std::string::npos) return std::nullopt;
    return Document.substr(from + start.size(), to - from - start.size());
}

}  // namespace

TChromiumEngine::TChromiumEngine(const std::string& Path, std::chrono::milliseconds Timeout)
    : TEngine("chromium", Chromium(Path), Timeout) {}

std::optional<std::string> TChromiumEngine::Figures(const std::string& HtmlFile,
                                                    const std::string& FiguresId) {
    ThrowIfInterrupted();
    const TScratchDirectory scratch("wbforms-chromium");
    TEngineProcess browser(Command(Path(), scratch, HtmlFile), scratch / "log", true);
    if (!browser.ReadOutputUntil(TClock::now() + Timeout()))
        throw Failure("the page did not load within " + TimeoutText());
    ThrowIfInterrupted();
    const int status = browser.Wait();
    if (status == 127) throw Failure("the browser cannot be started");
    if (status < 0)
        throw Failure("the browser crashed (signal " + std::to_string(browser.Signal()) + ")" +
                      browser.LastMessage());
    if (status != 0)
        throw Failure("the browser failed (exit status " + std::to_string(status) + ")" +
                      browser.LastMessage());
    return ElementText(browser.Output(), FiguresId);
}

}  // namespace wbcheck
