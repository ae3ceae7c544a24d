#include "check/DrivenEngine.h"

#include "check/Interrupts.h"

namespace wbcheck {

using nlohmann::json;

namespace {

// The viewport's size, the figures, and the address of the page if it has loaded, in one call.
constexpr const char* kFiguresScript =
    "var d=document.getElementById(arguments[0]);"
    "return [innerWidth,innerHeight,d===null?null:d.textContent,"
    "document.readyState==='complete'?location.href:null];";

bool RightViewport(const json& Loaded) {
    return Loaded[0] == kViewportWidth && Loaded[1] == kViewportHeight;
}

}  // namespace

TDrivenEngine::TDrivenEngine(std::string Name, std::string Path, std::chrono::milliseconds Timeout,
                             int FrameWidth, int FrameHeight)
    : TEngine(std::move(Name), std::move(Path), Timeout),
      FWindowWidth(kViewportWidth + FrameWidth),
      FWindowHeight(kViewportHeight + FrameHeight) {}

json TDrivenEngine::Load(const std::string& Address, const std::string& FiguresId,
                         TClock::time_point Deadline) {
    Navigate(Address, Deadline);
    return Read(FiguresId, Deadline);
}

json TDrivenEngine::Read(const std::string& FiguresId, TClock::time_point Deadline) {
    const json loaded = Execute(kFiguresScript, {FiguresId}, Deadline);
    if (!loaded.is_array() || loaded.size() != 4 || !loaded[0].is_number() || !loaded[1].is_number())
        throw wb::Exception("the engine gave no viewport and figures");
    return loaded;
}

std::optional<std::string> TDrivenEngine::Figures(const std::string& HtmlFile,
                                                  const std::string& FiguresId) {
    ThrowIfInterrupted();
    const TClock::time_point deadline = TClock::now() + Timeout();
    try {
        const std::string address = FileAddress(HtmlFile);
        json loaded;
        if (!Started() && Start(FWindowWidth, FWindowHeight, address, deadline))
            loaded = Read(FiguresId, deadline);
        // A page the engine did not open as it started, or has not finished, is loaded anew.
        if (loaded.is_null() || loaded[3] != address) loaded = Load(address, FiguresId, deadline);
        if (!RightViewport(loaded)) {
            // The window's frame is another size than known: the window grows by the difference.
            FWindowWidth += kViewportWidth - loaded[0].get<int>();
            FWindowHeight += kViewportHeight - loaded[1].get<int>();
            SetWindow(FWindowWidth, FWindowHeight, deadline);
            loaded = Load(FileAddress(HtmlFile), FiguresId, deadline);
            if (!RightViewport(loaded))
                throw wb::Exception("cannot make the viewport " + std::to_string(kViewportWidth) +
                                    " x " + std::to_string(kViewportHeight) + ": it stays " +
                                    loaded[0].dump() + " x " + loaded[1].dump());
        }
        if (loaded[2].is_null()) return std::nullopt;
        return loaded[2].get<std::string>();
    } catch (const EInterrupted&) {
        throw;
    } catch (const std::exception& e) {
        const std::string log = LastMessage();
        End(true);
        // A signal ends the engine's programs, which the protocol then finds gone: the failure
        // is the signal's.
        ThrowIfInterrupted();
        if (TClock::now() >= deadline) throw Failure("the page did not load within " + TimeoutText());
        throw Failure(std::string(e.what()) + log);
    }
}

}  // namespace wbcheck
