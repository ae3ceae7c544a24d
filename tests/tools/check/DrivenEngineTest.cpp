#include "check/DrivenEngine.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "check/Interrupts.h"

#include <string>
#include <vector>

namespace wbcheck {
namespace {

using nlohmann::json;

// An engine whose browser is a script: the page it shows, and what its figures script answers.
class TScriptedEngine : public TDrivenEngine {
public:
    // AtStart: what the page reads as when the engine has started with an address: that address
    // ("opened"), a page still loading ("loading"), or the engine's own blank page ("blank").
    // AtStart "gone": the engine's programs end as it starts; "signalled": a signal comes as it
    // starts and ends them (for good: only in a process of its own).
    explicit TScriptedEngine(std::string AtStart)
        : TDrivenEngine("scripted", "/bin/true", std::chrono::seconds(5), 0, 0),
          FAtStart(std::move(AtStart)) {}

    std::vector<std::string> Navigations;

private:
    bool Start(int, int, const std::string& Address, TClock::time_point) override {
        if (FAtStart == "signalled") InterruptEngines();
        if (FAtStart == "gone" || FAtStart == "signalled")
            throw wb::Exception("the browser closed its connection");
        FStarted = true;
        FAddress = FAtStart == "opened" ? json(Address) : FAtStart == "loading" ? json() : json("about:blank");
        return FAtStart != "blank";
    }
    void End(bool) override { FStarted = false; }
    bool Started() const override { return FStarted; }
    void SetWindow(int, int, TClock::time_point) override {}
    void Navigate(const std::string& Address, TClock::time_point) override {
        Navigations.push_back(Address);
        FAddress = Address;
    }
    json Execute(const std::string&, const json&, TClock::time_point) override {
        return json::array({kViewportWidth, kViewportHeight, "figures", FAddress});
    }
    std::string LastMessage() const override { return ""; }

    std::string FAtStart;
    bool FStarted = false;
    json FAddress;
};

// The first page is read where the engine opened it as it started; a page it did not open, or
// has not finished loading, is loaded anew, and so is every later page.
TEST(TDrivenEngine, TheFirstPageIsReadWhereTheEngineOpenedIt) {
    const struct {
        const char* atStart;
        size_t navigations;
    } cases[] = {{"opened", 0}, {"loading", 1}, {"blank", 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.atStart);
        TScriptedEngine engine(c.atStart);
        EXPECT_EQ(engine.Figures("/tmp/first page.html", "x"), "figures");
        ASSERT_EQ(engine.Navigations.size(), c.navigations);
        if (c.navigations == 1) {
            EXPECT_EQ(engine.Navigations[0], "file:///tmp/first%20page.html");
        }
        EXPECT_EQ(engine.Figures("/tmp/second.html", "x"), "figures");
        EXPECT_EQ(engine.Navigations.back(), "file:///tmp/second.html");
    }
}

// An engine whose programs a signal ended fails for that signal, not with what its protocol
// found (the command then ends by the signal); without a signal the failure names the engine.
TEST(TDrivenEngine, AFailureAfterASignalIsTheSignals) {
    TScriptedEngine engine("gone");
    try {
        engine.Figures("/tmp/page.html", "x");
        ADD_FAILURE() << "no failure";
    } catch (const EInterrupted&) {
        ADD_FAILURE() << "an interruption without a signal";
    } catch (const wb::Exception& e) {
        EXPECT_EQ(e.Message(), "scripted (/bin/true): the browser closed its connection");
    }
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child == 0) {
        TScriptedEngine signalled("signalled");
        try {
            signalled.Figures("/tmp/page.html", "x");
        } catch (const EInterrupted&) {
            ::_exit(0);
        } catch (...) {
        }
        ::_exit(1);
    }
    int status = -1;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

}  // namespace
}  // namespace wbcheck
