#include "designer/EngineCheck.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <thread>

#include "designer/DesignApi.h"
#include "designer/Palette.h"
#include "support/DesignApiCalls.h"
#include "wbforms/forms/WbTextInputField.h"
#include "wbforms/host/Exception.h"

namespace wbforms_designer {
namespace {

using nlohmann::json;

// A text field of Size 25 in a 200 pixel box: chromium makes it wider, and Size 21 fits.
constexpr const char* kForm =
    "object Form1: TForm\n"
    "  Width = 640\n"
    "  Height = 480\n"
    "  object Page: TWbPage\n"
    "    Left = 8\n"
    "    Top = 8\n"
    "    Width = 400\n"
    "    Height = 300\n"
    "    object Field: TWbTextInputField\n"
    "      Left = 20\n"
    "      Top = 30\n"
    "      Width = 200\n"
    "      Height = 25\n"
    "      Size = 25\n"
    "    end\n"
    "  end\n"
    "end\n";

std::string TempPath(const std::string& name) {
    return ::testing::TempDir() + "wbforms_enginecheck_" + std::to_string(getpid()) + "_" + name;
}

// Chromium as Debian installs it, and the other engines missing, as on a machine that has only
// chromium: what the check must say of them.
TEngineCheck::TOpener ChromiumOnly(const std::string& chromium = "") {
    return [chromium](const std::string& name) -> std::unique_ptr<wbcheck::TEngine> {
        if (name == "chromium") return wbcheck::OpenEngine(name, chromium);
        throw wb::Exception(name + " is not installed: install its Debian package");
    };
}

TEngineReport Finished(TEngineCheck& check) {
    check.Wait();
    return check.Report();
}

class EngineCheckTest : public ::testing::Test {
protected:
    EngineCheckTest() : FPath(TempPath(::testing::UnitTest::GetInstance()->current_test_info()->name())) {
        RegisterPackage();
        std::ofstream(FPath, std::ios::binary) << kForm;
    }
    ~EngineCheckTest() override { std::remove(FPath.c_str()); }

    std::string FPath;
};

// Each departure comes with its engine; a missing engine is named, not a failure; a fit gives
// the values that fit in every engine measured.
TEST_F(EngineCheckTest, MeasuresAndFitsInTheEnginesThereAre) {
    if (wbcheck::FindOnPath("chromium").empty()) GTEST_SKIP() << "chromium is not installed";
    TEngineCheck check(ChromiumOnly());
    ASSERT_TRUE(check.Start(kForm, FPath, 7, false));
    TEngineReport report = Finished(check);
    ASSERT_EQ(report.State, TEngineReport::TState::Done) << report.Error;
    EXPECT_EQ(report.Version, 7);
    EXPECT_EQ(report.Engines, std::vector<std::string>{"chromium"});
    ASSERT_EQ(report.Missing.size(), 2u);
    EXPECT_EQ(report.Missing[0], "firefox is not installed: install its Debian package");
    ASSERT_EQ(report.Departures.size(), 1u);
    EXPECT_EQ(report.Departures[0].Engine, "chromium");
    EXPECT_EQ(report.Departures[0].Name, "Field");
    EXPECT_NE(report.Departures[0].Text.find("in a 200 x 25 box, 25 px too wide"), std::string::npos)
        << report.Departures[0].Text;

    ASSERT_TRUE(check.Start(kForm, FPath, 8, true));
    report = Finished(check);
    ASSERT_EQ(report.State, TEngineReport::TState::Done) << report.Error;
    EXPECT_TRUE(report.Agrees) << report.FitReport;
    ASSERT_EQ(report.Fitted.size(), 1u);
    EXPECT_EQ(report.Fitted[0].Component, "Field");
    EXPECT_EQ(report.Fitted[0].Property, "Size");
    EXPECT_EQ(report.Fitted[0].Value, 21);
    EXPECT_NE(report.FitReport.find("Size 25 -> 21"), std::string::npos) << report.FitReport;
}

// An engine that fails is the failure of the check, with the engine's name; one that is not
// there at all, and a form without a page, too.
TEST_F(EngineCheckTest, FailuresAreMessages) {
    const std::string broken = TempPath("broken-chromium");
    std::ofstream(broken) << "#!/bin/sh\necho 'no display' >&2\nexit 3\n";
    ::chmod(broken.c_str(), 0755);
    struct Case {
        const char* name;
        std::string form;
        TEngineCheck::TOpener opener;
        const char* message;
    };
    const Case cases[] = {
        {"a browser that fails", kForm, ChromiumOnly(broken), "chromium"},
        {"no engine", kForm,
         [](const std::string& name) -> std::unique_ptr<wbcheck::TEngine> {
             throw wb::Exception(name + " is not installed");
         },
         "no browser engine is installed: install chromium, firefox-esr or webkit2gtk-driver"},
        {"no page", "object Form1: TForm\nend\n", ChromiumOnly(broken),
         "the form has no page to check: drop a TWbPage on it"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TEngineCheck check(c.opener);
        ASSERT_TRUE(check.Start(c.form, FPath, 1, false));
        const TEngineReport report = Finished(check);
        EXPECT_EQ(report.State, TEngineReport::TState::Failed);
        EXPECT_NE(report.Error.find(c.message), std::string::npos) << report.Error;
    }
    std::remove(broken.c_str());
}

// The designer answers while the engines work; one check at a time; a fit the engines made is
// one step of undo, and one made on an older form is refused.
TEST_F(EngineCheckTest, TheDesignerAnswersMeanwhileAndTakesTheFitAsOneStep) {
    const std::string slow = TempPath("slow-chromium");
    std::ofstream(slow) << "#!/bin/sh\nsleep 1\nexit 3\n";
    ::chmod(slow.c_str(), 0755);
    {
        TDesigner designer(FPath);
        TDesignApi api(designer, {}, ChromiumOnly(slow));
        EXPECT_EQ(test::PostOk(api, "/api/engines", json::object())["state"], "running");
        const auto asked = std::chrono::steady_clock::now();
        EXPECT_EQ(api.Handle("GET", "/api/form", "").Status, 200);
        EXPECT_LT(std::chrono::steady_clock::now() - asked, std::chrono::milliseconds(500));
        EXPECT_EQ(test::Post(api, "/api/engines", json::object()).Status, 409);
        for (int i = 0; i < 300 && json::parse(api.Handle("GET", "/api/engines", "").Body)["state"] ==
                                       "running";
             ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        const json report = json::parse(api.Handle("GET", "/api/engines", "").Body);
        EXPECT_EQ(report["state"], "failed");
        EXPECT_NE(report["error"].get<std::string>().find("chromium"), std::string::npos) << report;
    }
    std::remove(slow.c_str());

    if (wbcheck::FindOnPath("chromium").empty()) GTEST_SKIP() << "chromium is not installed";
    TDesigner designer(FPath);
    TDesignApi api(designer, {}, ChromiumOnly());
    // The check and its fit as the page asks for them, waited for; what ended otherwise shows.
    const auto fitted = [&] {
        test::PostOk(api, "/api/engines", {{"fit", true}});
        json report;
        for (int i = 0; i < 3000; ++i) {
            report = json::parse(api.Handle("GET", "/api/engines", "").Body);
            if (report["state"] != "running") break;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return report["state"] == "done" ? ::testing::AssertionSuccess()
                                          : ::testing::AssertionFailure() << report.dump();
    };
    ASSERT_TRUE(fitted());
    test::PostOk(api, "/api/bounds",
                 {{"name", "Field"}, {"left", 21}, {"top", 30}, {"width", 200}, {"height", 25}});
    const THttpResponse stale = test::Post(api, "/api/engines/apply", json::object());
    EXPECT_EQ(stale.Status, 409);
    EXPECT_EQ(json::parse(stale.Body)["stale"], true);

    ASSERT_TRUE(fitted());
    const json answer = test::PostOk(api, "/api/engines/apply", json::object());
    EXPECT_EQ(answer.value("agrees", false), true) << answer;
    ASSERT_TRUE(answer.contains("state")) << answer;
    EXPECT_EQ(answer["state"].value("undo", ""), "Fit all in every engine");
    EXPECT_NE(designer.Text().find("Size = 21"), std::string::npos);
    test::PostOk(api, "/api/undo", json::object());
    EXPECT_NE(designer.Text().find("Size = 25"), std::string::npos);
}

// The controls of the palette are measured once; a drop is then fitted for every engine measured
// from those figures, in the drop's own step, without a browser started for it.
TEST_F(EngineCheckTest, ADropIsFittedForTheEnginesMeasuredOnce) {
    if (wbcheck::FindOnPath("chromium").empty()) GTEST_SKIP() << "chromium is not installed";
    TDesigner designer(FPath);
    TDesignApi api(designer, {}, ChromiumOnly());
    test::PostOk(api, "/api/create", {{"class", "TWbInputForm"}, {"parent", "Page"}, {"left", 20}, {"top", 80}});
    const auto create = [&] {
        return test::PostOk(api, "/api/create", {{"class", "TWbTextInputField"},
                                                {"parent", "WbInputForm1"}, {"left", 10}, {"top", 10}});
    };
    const auto size = [&](const std::string& name) {
        return dynamic_cast<wb::TWbTextInputField&>(FindDesigned(designer.Form(), name)).Size();
    };
    create();
    EXPECT_EQ(size("WbTextInputField1"), 15) << "before the figures are there: as the palette makes it";

    api.MeasureForDrops();
    api.Handle("GET", "/api/events?since=0", "");
    for (int i = 0; i < 3000 && json::parse(api.Handle("GET", "/api/engines", "").Body)["dropsFitFor"].empty(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(json::parse(api.Handle("GET", "/api/engines", "").Body)["dropsFitFor"], json({"chromium"}));
    const auto asked = std::chrono::steady_clock::now();
    const json answer = create();
    EXPECT_LT(std::chrono::steady_clock::now() - asked, std::chrono::seconds(1)) << "no browser starts";
    // The palette's field is Size 15 in a 120-pixel box, which chromium draws 145 pixels wide.
    EXPECT_LT(size("WbTextInputField2"), 15);
    EXPECT_GT(size("WbTextInputField2"), 0);
    EXPECT_EQ(answer["state"]["undo"], "Drop WbTextInputField2");
    test::PostOk(api, "/api/undo", json::object());
    EXPECT_EQ(designer.Form().FindComponent("WbTextInputField2"), nullptr) << "one step";
}

}  // namespace
}  // namespace wbforms_designer
