#pragma once

#include <memory>

#include "check/Engine.h"
#include "check/EngineProcess.h"

namespace wbcheck {

class TEngineProcess;
class TScratchDirectory;
class TVirtualDisplay;
class TWebDriverClient;

// WebKitGTK's MiniBrowser driven through WebKitWebDriver (Debian's package webkit2gtk-driver),
// on a display of its own (Xvfb): WebKitGTK has no headless mode. Started once and kept for
// every page this engine measures.
class TWebKitEngine : public TEngine {
public:
    TWebKitEngine(const std::string& Path, std::chrono::milliseconds Timeout);
    ~TWebKitEngine() override;
    std::optional<std::string> Figures(const std::string& HtmlFile,
                                       const std::string& FiguresId) override;

private:
    void Start();
    void WaitForDriver(int Port, TClock::time_point Deadline);
    void End();

    std::string FDriverPath;
    std::unique_ptr<TScratchDirectory> FScratch;
    std::unique_ptr<TVirtualDisplay> FDisplay;
    std::unique_ptr<TEngineProcess> FDriver;
    std::unique_ptr<TWebDriverClient> FClient;
    std::string FSession;  // "/session/ID"
};

}  // namespace wbcheck
