#pragma once

#include <memory>

#include "check/Engine.h"

namespace wbcheck {

class TEngineProcess;
class TMarionetteClient;
class TScratchDirectory;

// Firefox (Debian's package firefox-esr), headless, driven through its remote protocol: started
// once with a profile of its own and kept for every page this engine measures.
class TFirefoxEngine : public TEngine {
public:
    TFirefoxEngine(const std::string& Path, std::chrono::milliseconds Timeout);
    ~TFirefoxEngine() override;
    std::optional<std::string> Figures(const std::string& HtmlFile,
                                       const std::string& FiguresId) override;

private:
    void Start();

    std::unique_ptr<TScratchDirectory> FScratch;
    std::unique_ptr<TEngineProcess> FBrowser;
    std::unique_ptr<TMarionetteClient> FClient;
};

}  // namespace wbcheck
