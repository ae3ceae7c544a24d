#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "check/Engine.h"
#include "check/PageMeasure.h"

namespace wbforms_designer {

// The form's first page measured, or fitted, in every browser engine installed on the machine,
// by the code of `wbforms check --engine all`, in a thread of its own: starting three browsers
// takes seconds, and the designer's server keeps answering meanwhile. The work is done on a
// form of its own, read from the text the designer had when it began; what it found belongs to
// that version of the form.

// One component departing in one engine, as `wbforms check` says it.
struct TEngineDeparture {
    std::string Engine;
    std::string Name;
    std::string Text;
    wbcheck::TBox Designed;
    std::optional<wbcheck::TBox> Cell;
    std::optional<wbcheck::TBox> Content;
};

// A property a fit for every engine changed, with its value as a form file writes it.
struct TEngineFitted {
    std::string Component;
    std::string Property;
    int64_t Value = 0;
};

struct TEngineReport {
    enum class TState { Idle, Running, Done, Failed };
    TState State = TState::Idle;
    // Whether the work fits rather than measures.
    bool Fitting = false;
    // The version of the form it works on, and what it is doing ("starting firefox").
    int64_t Version = 0;
    std::string Progress;
    // The engines it measured in, and a message naming the package of each that is missing.
    std::vector<std::string> Engines;
    std::vector<std::string> Missing;
    std::vector<TEngineDeparture> Departures;
    // A fit's changes and what it says of them, as `wbforms check --fit` does.
    std::vector<TEngineFitted> Fitted;
    std::string FitReport;
    bool Agrees = false;
    // Why the work failed, naming the engine.
    std::string Error;
};

class TEngineCheck {
public:
    // Opens the engine of that name; raises wb::Exception naming its package when it is not
    // installed. By default wbcheck::OpenEngine with the browser Debian installs.
    using TOpener = std::function<std::unique_ptr<wbcheck::TEngine>(const std::string& Name)>;

    explicit TEngineCheck(TOpener Opener = {});
    // Ends the engines at once, should they still be at work, and waits for the thread.
    ~TEngineCheck();
    TEngineCheck(const TEngineCheck&) = delete;
    TEngineCheck& operator=(const TEngineCheck&) = delete;

    // Begins measuring (or, with Fit, fitting) the form of FormText (a form file's text, named
    // FileName in messages) at Version. False when work is under way already: one at a time.
    bool Start(std::string FormText, std::string FileName, int64_t Version, bool Fit);
    // What it is doing, or what it found the last time.
    TEngineReport Report() const;
    // Waits until the work under way is over; for tests and the end of the designer.
    void Wait();

private:
    void Work(const std::string& FormText, const std::string& FileName);
    void Say(const std::string& Progress);

    TOpener FOpener;
    mutable std::mutex FLock;
    TEngineReport FReport;
    std::thread FThread;
};

}  // namespace wbforms_designer
