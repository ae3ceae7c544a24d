#pragma once

#include <memory>

#include "check/DrivenEngine.h"
#include "check/ProfileCache.h"

namespace wbcheck {

class TMarionetteClient;
class TScratchDirectory;

// Firefox (Debian's package firefox-esr), headless, driven through its remote protocol
// (Marionette) with a profile of its own.
class TFirefoxEngine : public TDrivenEngine {
public:
    TFirefoxEngine(const std::string& Path, std::chrono::milliseconds Timeout);
    ~TFirefoxEngine() override;

private:
    bool Start(int WindowWidth, int WindowHeight, const std::string& Address,
               TClock::time_point Deadline) override;
    void End(bool Failed) override;
    bool Started() const override { return FClient != nullptr; }
    void SetWindow(int Width, int Height, TClock::time_point Deadline) override;
    void Navigate(const std::string& Address, TClock::time_point Deadline) override;
    nlohmann::json Execute(const std::string& Script, const nlohmann::json& Arguments,
                           TClock::time_point Deadline) override;
    std::string LastMessage() const override;

    TProfileCache FProfiles;
    bool FProfileKept = false;  // it started from a kept profile
    std::unique_ptr<TScratchDirectory> FScratch;
    std::unique_ptr<TEngineProcess> FBrowser;
    std::unique_ptr<TMarionetteClient> FClient;
};

}  // namespace wbcheck
