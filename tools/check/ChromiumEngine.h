#pragma once

#include "check/Engine.h"

namespace wbcheck {

// Headless chromium, run once per page: it loads the file and prints the document as the
// page's scripts left it. Found as chromium (Debian's package chromium) on PATH.
class TChromiumEngine : public TEngine {
public:
    TChromiumEngine(const std::string& Path, std::chrono::milliseconds Timeout);
    std::optional<std::string> Figures(const std::string& HtmlFile,
                                       const std::string& FiguresId) override;
};

}  // namespace wbcheck
