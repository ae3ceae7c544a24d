/*
 * Declares the WebKit engine of the checker: a TDrivenEngine that, for one session, owns a scratch
 * directory, a virtual display, the driver process and a WebDriver client. Start creates them in
 * that order and End drops them, and Started reports true once Start has stored the session path.
 */
#pragma once

#include <memory>

#include "check/DrivenEngine.h"

namespace wbcheck {

class TScratchDirectory;
class TVirtualDisplay;
class TWebDriverClient;

// WebKitGTK's MiniBrowser driven through WebKitWebDriver (Debian's package webkit2gtk-driver),
// on a display of its own (Xvfb): WebKitGTK has no headless mode.
class TWebKitEngine : public TDrivenEngine {
public:
    TWebKitEngine(const std::string& Path, std::chrono::milliseconds Timeout);
    ~TWebKitEngine() override;

private:
    bool Start(int WindowWidth, int WindowHeight, const std::string& Address,
               TClock::time_point Deadline) override;
    void WaitForDriver(int Port, TClock::time_point Deadline);
    void End(bool Failed) override;
    bool Started() const override { return !FSession.empty(); }
    void SetWindow(int Width, int Height, TClock::time_point Deadline) override;
    void Navigate(const std::string& Address, TClock::time_point Deadline) override;
    nlohmann::json Execute(const std::string& Script, const nlohmann::json& Arguments,
                           TClock::time_point Deadline) override;
    std::string LastMessage() const override;

    // Found when the engine is built, so a missing driver fails before any Start.
    std::string FDriverPath;
    std::unique_ptr<TScratchDirectory> FScratch;
    std::unique_ptr<TVirtualDisplay> FDisplay;
    std::unique_ptr<TEngineProcess> FDriver;
    std::unique_ptr<TWebDriverClient> FClient;
    std::string FSession;  // "/session/ID"
};

}  // namespace wbcheck
