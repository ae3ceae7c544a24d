#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "wbforms/host/Exception.h"

namespace wbcheck {

// Every engine lays the page out in a viewport of this many CSS pixels, one device pixel each,
// without scroll bars that take room: what a desktop browser window shows.
inline constexpr int kViewportWidth = 1600;
inline constexpr int kViewportHeight = 1200;

// A browser engine that measures pages, driven through what it speaks itself: chromium run once
// per page (it prints the document), Firefox through its remote protocol (Marionette), WebKit
// through its WebDriver. Its programs run in a directory of their own, off the network, and
// are ended, with that directory removed, when the object goes or the command is interrupted.
class TEngine {
public:
    virtual ~TEngine() = default;

    // "chromium", "firefox" or "webkit".
    const std::string& Name() const { return FName; }
    // The browser program.
    const std::string& Path() const { return FPath; }

    // The text that the measuring script left in the element FiguresId once the page in HtmlFile
    // had loaded; nullopt when the page holds no such element. Raises wb::Exception, which
    // names the engine, when the engine cannot start, fails, crashes or does not load the page
    // within the time-out, and EInterrupted when a signal came. Not for two threads at once.
    virtual std::optional<std::string> Figures(const std::string& HtmlFile,
                                               const std::string& FiguresId) = 0;

protected:
    TEngine(std::string Name, std::string Path, std::chrono::milliseconds Timeout);
    // "NAME (PATH): What".
    wb::Exception Failure(const std::string& What) const;
    std::chrono::milliseconds Timeout() const { return FTimeout; }
    // "60 s".
    std::string TimeoutText() const;

private:
    std::string FName;
    std::string FPath;
    std::chrono::milliseconds FTimeout;
};

// The engines `check` knows, in the order "all" takes them.
const std::vector<std::string>& EngineNames();

// The engine Name with its browser program at Path, or, when Path is empty, the one its Debian
// package installs (found on PATH). Raises wb::Exception naming the package when none is
// installed, and for an engine it does not know.
std::unique_ptr<TEngine> OpenEngine(const std::string& Name, const std::string& Path = "",
                                    std::chrono::milliseconds Timeout = std::chrono::seconds(60));

// Ends every engine at once, each in a thread of its own: ending one (its programs, its files)
// takes a moment that need not add up.
void CloseEngines(std::vector<std::unique_ptr<TEngine>>& Engines);

// The file address of Path: every byte of the absolute path that is not a letter, a digit, '-',
// '.', '_', '~' or '/' written as %XX, so that '#', '%', '?' and blanks stay part of the path.
std::string FileAddress(const std::string& Path);

// The executable Name in a directory of PATH, or "".
std::string FindOnPath(const std::string& Name);

// Whether Path names a file this process may run.
bool IsExecutable(const std::string& Path);

}  // namespace wbcheck
