#pragma once

#include <memory>
#include <string>

#include "check/EngineProcess.h"
#include "check/ScratchDirectory.h"

namespace wbcheck {

// An X display of its own (Xvfb, Debian's package xvfb) for an engine that needs one: a screen
// larger than the viewport, reached only over the local socket and only with the random cookie
// its authority file holds, so that no other program of the machine can look at the page.
class TVirtualDisplay {
public:
    // Starts the display, its files in Scratch; raises wb::Exception when it cannot.
    TVirtualDisplay(const TScratchDirectory& Scratch, TClock::time_point Deadline);

    // ":N", for DISPLAY.
    const std::string& Name() const { return FName; }
    // For XAUTHORITY.
    const std::string& AuthorityFile() const { return FAuthority; }

private:
    std::string FAuthority;
    std::unique_ptr<TEngineProcess> FServer;
    std::string FName;
};

}  // namespace wbcheck
