/*
 * Builds the engine named on the command line and holds the helpers every engine shares: failure
 * text that names the engine and its program, the time-out written in seconds, a page's file
 * address, and the search of PATH for a browser program. OpenEngine accepts the same three names
 * that EngineNames lists, and CloseEngines ends all engines in parallel.
 */
#include "check/Engine.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <thread>

#include "check/ChromiumEngine.h"
#include "check/FirefoxEngine.h"
#include "check/WebKitEngine.h"
#include "http/PathAddress.h"

namespace wbcheck {

TEngine::TEngine(std::string Name, std::string Path, std::chrono::milliseconds Timeout)
    : FName(std::move(Name)), FPath(std::move(Path)), FTimeout(Timeout) {}

wb::Exception TEngine::Failure(const std::string& What) const {
    return wb::Exception(FName + " (" + FPath + "): " + What);
}

std::string TEngine::TimeoutText() const {
    char text[32];
    // %g drops trailing zeros, so 60000 ms gives "60 s" and 1500 ms gives "1.5 s".
    std::snprintf(text, sizeof text, "%g s", static_cast<double>(FTimeout.count()) / 1000);
    return text;
}

const std::vector<std::string>& EngineNames() {
    static const std::vector<std::string> names{"chromium", "firefox", "webkit"};
    return names;
}

std::unique_ptr<TEngine> OpenEngine(const std::string& Name, const std::string& Path,
                                    std::chrono::milliseconds Timeout) {
    if (Name == "chromium") return std::make_unique<TChromiumEngine>(Path, Timeout);
    if (Name == "firefox") return std::make_unique<TFirefoxEngine>(Path, Timeout);
    if (Name == "webkit") return std::make_unique<TWebKitEngine>(Path, Timeout);
    throw wb::Exception("no engine named '" + Name + "': the engines are chromium, firefox and webkit");
}

void CloseEngines(std::vector<std::unique_ptr<TEngine>>& Engines) {
    std::vector<std::jthread> closing;
    // Each jthread joins when closing goes out of scope, so this returns only after every reset
    // has finished; Engines is left holding null pointers.
    for (auto& engine : Engines) closing.emplace_back([&engine] { engine.reset(); });
}

std::string FileAddress(const std::string& Path) {
    return "file://" + wbhttp::PathAddress(std::filesystem::absolute(Path).string());
}

bool IsExecutable(const std::string& Path) {
    // stat follows links, and S_ISREG rules out directories, which access(X_OK) alone would
    // accept.
    struct stat info {};
    return ::stat(Path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
           ::access(Path.c_str(), X_OK) == 0;
}

std::string FindOnPath(const std::string& Name) {
    const char* path = std::getenv("PATH");
    std::istringstream directories(path != nullptr ? path : "");
    for (std::string directory; std::getline(directories, directory, ':');) {
        // An empty entry, as between two colons or before the first, means the current directory:
        // "/usr/bin::/bin" tries /usr/bin/NAME, ./NAME, then /bin/NAME.
        const std::string candidate = (directory.empty() ? std::string(".") : directory) + "/" + Name;
        if (IsExecutable(candidate)) return candidate;
    }
    return {};
}

}  // namespace wbcheck
