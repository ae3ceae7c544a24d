#pragma once

#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "check/PageMeasure.h"
#include "designer/EngineCheck.h"

namespace wbforms_designer {

// What each control of the palette needs, as it is dropped, in every browser engine installed:
// measured once per designer run, in a thread of its own, on a page that holds one of each
// class as the class makes it. A control just dropped is the class's own defaults, so its needs
// are those whatever page it lands on, and a drop is fitted for every engine at once from the
// figures kept, without starting a browser.
class TDropMeasures {
public:
    explicit TDropMeasures(TEngineCheck::TOpener Opener = {});
    // Ends the engines at once, should they still be at work, and waits for the thread.
    ~TDropMeasures();
    TDropMeasures(const TDropMeasures&) = delete;
    TDropMeasures& operator=(const TDropMeasures&) = delete;

    // Begins measuring; once.
    void Start();
    // Waits until the measuring is over; for tests.
    void Wait();
    // The engines measured in, once the measuring is over; nothing before, or when it failed.
    std::vector<std::string> Engines() const;

    // Whether there are figures of the class ClassName in every engine measured.
    bool Knows(const std::string& ClassName) const;
    // Fits Control, just dropped into its page, for every engine measured at once, by the
    // check's rules (the largest Size that fits in all of them, the largest box any needs), and
    // says what changed; "" when the figures are not there yet or hold nothing of its class.
    // Calls Grows first when the box grows, which may move other components.
    std::string Fit(wb::TControl& Control, const std::function<void()>& Grows = {}) const;

private:
    void Work();

    TEngineCheck::TOpener FOpener;
    mutable std::mutex FLock;
    bool FDone = false;
    std::vector<std::string> FEngines;
    // By class name: each engine's needs, in FEngines' order, without a component.
    std::map<std::string, std::vector<wbcheck::TMeasure>> FByClass;
    std::thread FThread;
};

}  // namespace wbforms_designer
