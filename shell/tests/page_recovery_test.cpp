/*
 * Reports page process ends to PageRecovery against a fake application and checks two traces: the
 * "reload" calls recorded by the fake window and the JSON lines in the diagnostics file. The
 * recovery object reads its time from a fixture field, so a test moves the clock by assigning that
 * field before it reports the next end.
 */
#include "core/page_recovery.h"

#include <gtest/gtest.h>

#include "core/diagnostics.h"
#include "fakes.h"

namespace velmora::core {
namespace {

using nlohmann::json;

class Recovery : public ::testing::Test {
  protected:
    // A missing file counts as no lines, so a test may ask before anything was written. Each line
    // has to be a complete JSON text, since json::parse throws otherwise.
    std::vector<json> lines() const {
        std::vector<json> parsed;
        const auto file = temp_.path() / kDiagnosticsFile;
        if (!std::filesystem::exists(file)) return parsed;
        for (const auto& line : testing::read_lines(file)) parsed.push_back(json::parse(line));
        return parsed;
    }
    size_t reloads(const testing::FakeWindow& window) const {
        return static_cast<size_t>(std::count(window.calls.begin(), window.calls.end(), "reload"));
    }

    // The order of these members matters: app_ is built from the path of temp_, so temp_ has to
    // come first.
    testing::TempDir temp_;
    testing::FakeApp app_{temp_.path()};
    // Milliseconds. The start lies more than a minute above zero, so looking back 60'000 from it
    // cannot wrap in this unsigned type.
    uint64_t now_ = 5'000'000;
    PageRecovery recovery_{[this] { return now_; }};
};

TEST_F(Recovery, EachEndIsLoggedWithReasonAndExitCodeAndReloads) {
    auto& main = app_.add_window("main");
    recovery_.on_page_process_end(app_, main, {"crashed", 11});
    EXPECT_EQ(reloads(main), 1u);
    const auto written = lines();
    ASSERT_EQ(written.size(), 1u);
    EXPECT_EQ(written[0]["event"], "nimbrel.page_process_ended");
    EXPECT_EQ(written[0]["detail"],
              json({{"label", "main"}, {"reason", "crashed"}, {"exitCode", 11}, {"reload", true}}));
    EXPECT_TRUE(app_.restart_offers.empty());
}

// Three reloads a minute per window; the fourth end within it is given up once, with a message.
TEST_F(Recovery, BacksOffAfterThreeReloadsInAMinute) {
    auto& main = app_.add_window("main");
    auto& popup = app_.add_window("tray-menu");
    // At 60'000 the reload from 0 no longer counts, leaving those from 20'000 and 59'999, so a
    // fourth is allowed. At 65'000 the reloads from 20'000, 59'999 and 60'000 fill the limit. The
    // popup's end at 30'000 does not count against the main window.
    const struct {
        uint64_t at_ms;
        testing::FakeWindow* window;
        size_t main_reloads;
        size_t offers;
    } steps[] = {
        {0, &main, 1, 0},      {20'000, &main, 2, 0}, {30'000, &popup, 2, 0},
        {59'999, &main, 3, 0}, {60'000, &main, 4, 0},  // the first reload left the minute
        {65'000, &main, 4, 1}, {70'000, &main, 4, 1},  // given up: offered once
    };
    const uint64_t start = now_;
    for (const auto& step : steps) {
        now_ = start + step.at_ms;
        recovery_.on_page_process_end(app_, *step.window, {"killed", 9});
        EXPECT_EQ(reloads(main), step.main_reloads) << step.at_ms;
        EXPECT_EQ(app_.restart_offers.size(), step.offers) << step.at_ms;
    }
    EXPECT_EQ(reloads(popup), 1u);
    ASSERT_EQ(app_.restart_offers.size(), 1u);
    EXPECT_EQ(app_.restart_offers[0], page_given_up_text("main"));
    EXPECT_NE(app_.restart_offers[0].find("主窗口"), std::string::npos);
    std::vector<std::string> events;
    for (const auto& line : lines()) events.push_back(line["event"].get<std::string>());
    // Six ends are logged before the give-up line, so index 5 is the refused end at 65'000 and
    // index 6 the give-up. The end at 70'000 adds its own line but no second give-up.
    const std::vector<std::string> expected = {
        "nimbrel.page_process_ended",   "nimbrel.page_process_ended", "nimbrel.page_process_ended",
        "nimbrel.page_process_ended",   "nimbrel.page_process_ended", "nimbrel.page_process_ended",
        "nimbrel.page_reload_given_up", "nimbrel.page_process_ended"};
    EXPECT_EQ(events, expected);
    EXPECT_EQ(lines()[6]["detail"], json({{"label", "main"}, {"reloads", 3}}));
    EXPECT_EQ(lines()[5]["detail"]["reload"], false);
}

TEST_F(Recovery, AFailedReloadIsLogged) {
    auto& main = app_.add_window("main");
    // Makes the reload return an error. The end of the process is logged first, so the failure is
    // the second line.
    main.fail_everything = true;
    recovery_.on_page_process_end(app_, main, {"abnormal", 1});
    const auto written = lines();
    ASSERT_EQ(written.size(), 2u);
    EXPECT_EQ(written[1]["event"], "nimbrel.page_reload_failed");
    EXPECT_EQ(written[1]["detail"], json({{"label", "main"}, {"error", "reload failed"}}));
}

}  // namespace
}  // namespace velmora::core
