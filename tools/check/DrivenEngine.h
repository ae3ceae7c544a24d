#pragma once

#include <nlohmann/json.hpp>

#include "check/Engine.h"
#include "check/EngineProcess.h"

namespace wbcheck {

// An engine driven through a remote protocol (Firefox's, WebKit's WebDriver): started on the
// first page and kept for every page after, its window sized so that the viewport is
// kViewportWidth x kViewportHeight. A page it failed on ends it; the next page starts it anew.
class TDrivenEngine : public TEngine {
public:
    std::optional<std::string> Figures(const std::string& HtmlFile,
                                       const std::string& FiguresId) final;

protected:
    // FrameWidth and FrameHeight: how much larger than its viewport the engine's window is, as
    // far as is known; a wrong guess costs a second load of the first page.
    TDrivenEngine(std::string Name, std::string Path, std::chrono::milliseconds Timeout,
                  int FrameWidth, int FrameHeight);

    // Starts the engine and a session with a window of its own, of that size; an engine that
    // can opens Address in it as it starts, and says so.
    virtual bool Start(int WindowWidth, int WindowHeight, const std::string& Address,
                       TClock::time_point Deadline) = 0;
    // Ends the session and the engine's programs and removes their files; Failed after a failure,
    // when the engine is ended at once.
    virtual void End(bool Failed) = 0;
    virtual bool Started() const = 0;
    virtual void SetWindow(int Width, int Height, TClock::time_point Deadline) = 0;
    virtual void Navigate(const std::string& Address, TClock::time_point Deadline) = 0;
    // The value the script returns.
    virtual nlohmann::json Execute(const std::string& Script, const nlohmann::json& Arguments,
                                   TClock::time_point Deadline) = 0;
    // " (the last line of the engine's log)", or "".
    virtual std::string LastMessage() const = 0;

private:
    nlohmann::json Load(const std::string& Address, const std::string& FiguresId,
                        TClock::time_point Deadline);
    nlohmann::json Read(const std::string& FiguresId, TClock::time_point Deadline);

    int FWindowWidth;
    int FWindowHeight;
};

}  // namespace wbcheck
