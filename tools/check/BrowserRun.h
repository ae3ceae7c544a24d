#pragma once

#include <string>

namespace wbcheck {

// Headless chromium, run once per page: it loads a file and gives back the document as the page's
// scripts left it.
class TBrowser {
public:
    // The browser at Path, or when Path is empty the first chromium on PATH. Raises
    // wb::Exception when there is none.
    explicit TBrowser(const std::string& Path = "", int TimeoutMs = 60000);

    const std::string& Path() const { return FPath; }

    // The document of the page in the file HtmlFile after its load event. Raises wb::Exception
    // when the browser cannot start, fails, or does not finish within the time limit; the
    // browser and every process it started are gone when this returns.
    std::string DumpDom(const std::string& HtmlFile) const;

private:
    std::string FPath;
    int FTimeoutMs;
};

}  // namespace wbcheck
