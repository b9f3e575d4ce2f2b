/*
 * Drives the logging and window functions of the lifecycle code against a fake application whose
 * diagnostics go to a temporary folder. A fixture test adds windows by label, calls one function,
 * and then checks two records: the calls the fake window noted and the JSON lines read back from
 * the diagnostics file. The redaction of login tickets is a plain text function and is tested
 * without the fixture.
 */
#include "core/lifecycle.h"

#include <gtest/gtest.h>

#include "core/diagnostics.h"
#include "fakes.h"

namespace velmora::core {
namespace {

using nimbrel::WindowEvent;
using nlohmann::json;

class Lifecycle : public ::testing::Test {
  protected:
    // Reads the file afresh at each call, so it shows what has been written up to that moment. A
    // line that is not valid JSON makes the parse throw and fails the test.
    std::vector<json> lines() const {
        std::vector<json> parsed;
        for (const auto& line : testing::read_lines(temp_.path() / kDiagnosticsFile)) {
            parsed.push_back(json::parse(line));
        }
        return parsed;
    }

    // Must stay above app_, which is built from its path. Members are destroyed in reverse order,
    // so the folder also outlives the application.
    testing::TempDir temp_;
    testing::FakeApp app_{temp_.path()};
};

TEST_F(Lifecycle, PageLoadWritesLabelUrlAndPhase) {
    auto& tray = app_.add_window("tray-menu");
    log_page_load(app_, tray,
                  {"nimbrel://localhost/tray-menu.html", nimbrel::PageLoadPhase::Started});
    log_page_load(app_, tray,
                  {"nimbrel://localhost/tray-menu.html", nimbrel::PageLoadPhase::Finished});
    const auto written = lines();
    ASSERT_EQ(written.size(), 2u);
    EXPECT_EQ(written[0]["event"], "nimbrel.page_load");
    EXPECT_EQ(written[0]["detail"], json({{"label", "tray-menu"},
                                          {"url", "nimbrel://localhost/tray-menu.html"},
                                          {"event", "Started"}}));
    EXPECT_EQ(written[1]["detail"]["event"], "Finished");
}

TEST(LoginTicketRedaction, OnlyTheTicketValueIsReplaced) {
    // The name matches whole, in any letter case and after percent-decoding: login%54icket counts
    // because %54 is T, myloginTicket does not. The value ends at & or #, and the name keeps its
    // spelling.
    const std::pair<const char*, const char*> cases[] = {
        {"nimbrel://localhost/index.html#/login?loginTicket=s3cret&x=1",
         "nimbrel://localhost/index.html#/login?loginTicket=[redacted]&x=1"},
        {"nimbrel://localhost/index.html#/login?a=1&LOGINTICKET=s3cret",
         "nimbrel://localhost/index.html#/login?a=1&LOGINTICKET=[redacted]"},
        {"nimbrel://localhost/index.html#/login?login%54icket=s3cret#x",
         "nimbrel://localhost/index.html#/login?login%54icket=[redacted]#x"},
        {"nimbrel://localhost/index.html#/workbench?ticket=1&myloginTicket=2",
         "nimbrel://localhost/index.html#/workbench?ticket=1&myloginTicket=2"},
        {"nimbrel://localhost/index.html", "nimbrel://localhost/index.html"},
    };
    for (const auto& [url, expected] : cases) EXPECT_EQ(redact_login_ticket(url), expected) << url;
}

TEST_F(Lifecycle, CloseRequestOfMainIsPreventedLoggedAndHides) {
    auto& main = app_.add_window("main");
    main.fail_everything = true;  // a failed hide is ignored
    WindowEvent event(WindowEvent::Kind::CloseRequested);
    hide_main_on_close(app_, main, event);
    EXPECT_TRUE(event.close_prevented());
    // Exactly one call: the window is hidden and nothing else is done to it.
    EXPECT_EQ(main.calls, std::vector<std::string>{"hide"});
    ASSERT_EQ(lines().size(), 1u);
    EXPECT_EQ(lines()[0]["event"], "nimbrel.close_requested");
    EXPECT_EQ(lines()[0]["detail"], json::object());
}

TEST_F(Lifecycle, CloseRequestOfAnotherWindowIsLeftAlone) {
    // The label must equal "main" exactly, so a different case or a longer name does not count.
    for (const char* label : {"tray-menu", "Main", "main2"}) {
        auto& window = app_.add_window(label);
        WindowEvent event(WindowEvent::Kind::CloseRequested);
        hide_main_on_close(app_, window, event);
        EXPECT_FALSE(event.close_prevented()) << label;
        EXPECT_TRUE(window.calls.empty()) << label;
    }
    EXPECT_TRUE(lines().empty());
}

TEST_F(Lifecycle, ShowMainWindowRunsEveryStepDespiteFailures) {
    auto& main = app_.add_window("main");
    main.fail_everything = true;
    show_main_window(app_, "nimbrel.tray_show");
    // The order is checked too, and each step runs although the one before it failed.
    EXPECT_EQ(main.calls, (std::vector<std::string>{"unminimize", "show", "set_focus"}));
    ASSERT_EQ(lines().size(), 1u);
    EXPECT_EQ(lines()[0]["event"], "nimbrel.tray_show");
}

TEST_F(Lifecycle, ShowMainWindowWritesItsKeyEvenWithoutAWindow) {
    app_.add_window("tray-menu");
    show_main_window(app_, "notification.open_restore");
    ASSERT_EQ(lines().size(), 1u);
    EXPECT_EQ(lines()[0]["event"], "notification.open_restore");
}

TEST_F(Lifecycle, SecondStartBringsMainBackAndIgnoresItsCommandLine) {
    auto& main = app_.add_window("main");
    // Neither the arguments nor the folder may show up in the log, hence the empty detail below.
    on_single_instance(app_, {"velmora-desk", "--anything"}, "/somewhere");
    EXPECT_EQ(main.calls, (std::vector<std::string>{"unminimize", "show", "set_focus"}));
    ASSERT_EQ(lines().size(), 1u);
    EXPECT_EQ(lines()[0]["event"], "nimbrel.single_instance");
    EXPECT_EQ(lines()[0]["detail"], json::object());
}

}  // namespace
}  // namespace velmora::core
