#include "tray/tray_popup.h"

#include <gtest/gtest.h>

#include <limits>

#include "fakes.h"

namespace velmora::tray {
namespace {

using nimbrel::Monitor;

constexpr Monitor kFullHd{1.0, 0, 0, 1920, 1040};

Monitor scaled(double scale) {
    Monitor monitor = kFullHd;
    monitor.scale = scale;
    return monitor;
}

TEST(TrayPopupPlacement, BesideTheClickInsideTheWorkArea) {
    struct Case {
        double x, y;
        Monitor monitor;
        PopupPlacement expected;
    };
    const Case cases[] = {
        // Above the click, pushed left and up into the work area.
        {1800, 1060, kFullHd, {1670, 746, 250, 294}},
        {1800, 1060, scaled(1.5), {1545, 599, 375, 441}},
        // 312.5 and 367.5 round up.
        {1910, 1075, scaled(1.25), {1607, 672, 313, 368}},
        // No room above: below the click.
        {500, 500, scaled(1.75), {281, 507, 438, 515}},
        // Taskbar at the top: below the click, clamped into the work area.
        {100, 10, {1.0, 0, 40, 1920, 1040}, {0, 40, 250, 294}},
        // A work area smaller than the popup: the popup shrinks to it.
        {700, 400, {1.0, 0, 0, 200, 200}, {0, 0, 200, 200}},
        // The gap is truncated: 4.4 and 7.6 give 4 and 7.
        {1000, 800, scaled(1.1), {863, 473, 275, 323}},
        {1000, 900, scaled(1.9), {763, 334, 475, 559}},
        // Fractions of the click point are cut off, not rounded.
        {1000.9, 800.9, kFullHd, {875, 502, 250, 294}},
        // A monitor left of and above the primary one.
        {-100, -50, {1.0, -1920, -1080, 1920, 1080}, {-250, -348, 250, 294}},
        // Far outside every range: saturation, never wrap-around.
        {1e12, -1e12, kFullHd, {1670, 0, 250, 294}},
        {std::numeric_limits<double>::quiet_NaN(), 0, kFullHd, {0, 4, 250, 294}},
    };
    for (const auto& c : cases) {
        const PopupPlacement placed = place_tray_popup(c.monitor, c.x, c.y);
        EXPECT_EQ((std::array<int64_t, 4>{placed.left, placed.top, placed.width, placed.height}),
                  (std::array<int64_t, 4>{c.expected.left, c.expected.top, c.expected.width,
                                          c.expected.height}))
            << c.x << "," << c.y << " at scale " << c.monitor.scale;
    }
}

class TrayPopupShow : public ::testing::Test {
  protected:
    TrayPopupShow() : popup_(app_.add_window(kTrayPopupWindow)) {}

    testing::FakeApp app_{std::nullopt};
    testing::FakeWindow& popup_;
    TrayState state_;
};

TEST_F(TrayPopupShow, PlacesPushesShowsAndFocusesInThatOrder) {
    app_.monitor_at_point = std::optional<Monitor>(scaled(1.5));
    app_.primary = std::optional<Monitor>(kFullHd);
    EXPECT_EQ(show_tray_popup(app_, state_, 1800.7, 1060.2), std::nullopt);
    EXPECT_EQ(app_.monitor_queries, (std::vector<std::pair<int32_t, int32_t>>{{1800, 1060}}));
    EXPECT_EQ(popup_.calls,
              (std::vector<std::string>{"position 1545,599", "size 375x441", "show", "set_focus"}));
    ASSERT_EQ(app_.evaluated.size(), 1u);
    EXPECT_EQ(app_.evaluated[0].label, kTrayPopupWindow);
}

TEST_F(TrayPopupShow, FallsBackToThePrimaryMonitorAndWithoutAnyKeepsThePlace) {
    app_.primary = std::optional<Monitor>(kFullHd);
    EXPECT_EQ(show_tray_popup(app_, state_, 1800, 1060), std::nullopt);
    EXPECT_EQ(popup_.calls,
              (std::vector<std::string>{"position 1670,746", "size 250x294", "show", "set_focus"}));
    popup_.calls.clear();
    app_.primary = std::optional<Monitor>();
    EXPECT_EQ(show_tray_popup(app_, state_, 1800, 1060), std::nullopt);
    EXPECT_EQ(popup_.calls, (std::vector<std::string>{"show", "set_focus"}));
}

TEST_F(TrayPopupShow, AFailedQueryOrWindowEndsTheShow) {
    app_.monitor_at_point = std::optional<Monitor>(kFullHd);
    app_.primary = std::string("no primary screen");
    EXPECT_EQ(show_tray_popup(app_, state_, 10, 10),
              std::optional<std::string>("no primary screen"));
    app_.monitor_at_point = std::string("screens unknown");
    EXPECT_EQ(show_tray_popup(app_, state_, 10, 10), std::optional<std::string>("screens unknown"));
    EXPECT_TRUE(popup_.calls.empty());

    app_.monitor_at_point = std::optional<Monitor>(kFullHd);
    app_.primary = std::optional<Monitor>(kFullHd);
    popup_.fail_everything = true;
    EXPECT_EQ(show_tray_popup(app_, state_, 10, 10),
              std::optional<std::string>("position 0,14 failed"));
    EXPECT_EQ(popup_.calls.size(), 1u);

    testing::FakeApp without_popup{std::nullopt};
    EXPECT_EQ(show_tray_popup(without_popup, state_, 10, 10),
              std::optional<std::string>("window not found"));
}

TEST(TrayPopupNavigation, OnlyItsOwnPageWithoutQueryOrFragment) {
    struct Case {
        const char* url;
        bool allowed;
    };
    const Case cases[] = {
        {"nimbrel://localhost/tray-menu.html", true},
        {"NIMBREL://LocalHost/tray-menu.html", true},
        {"nimbrel://localhost:8080/tray-menu.html", true},
        {"http://nimbrel.localhost/tray-menu.html", true},
        {"http://user:secret@nimbrel.localhost:1/tray-menu.html", true},
        {"nimbrel://localhost/tray-menu.html?", false},
        {"nimbrel://localhost/tray-menu.html?x=1", false},
        {"nimbrel://localhost/tray-menu.html#", false},
        {"nimbrel://localhost/tray-menu.html#top", false},
        {"nimbrel://localhost/Tray-Menu.html", false},
        {"nimbrel://localhost/index.html", false},
        {"nimbrel://localhost", false},
        {"https://nimbrel.localhost/tray-menu.html", false},
        {"http://localhost/tray-menu.html", false},
        {"https://example.com/tray-menu.html", false},
        {"about:blank", false},
        {"data:text/html,<p>x</p>", false},
    };
    for (const auto& c : cases) EXPECT_EQ(tray_popup_navigation_filter(c.url), c.allowed) << c.url;
}

TEST(TrayPopupWindowEvents, LosingTheFocusOrACloseRequestHidesThePopup) {
    testing::FakeWindow popup(kTrayPopupWindow);
    nimbrel::WindowEvent focus_lost(nimbrel::WindowEvent::Kind::FocusLost);
    tray_popup_window_event_handler(popup, focus_lost);
    nimbrel::WindowEvent close(nimbrel::WindowEvent::Kind::CloseRequested);
    tray_popup_window_event_handler(popup, close);
    EXPECT_TRUE(close.close_prevented());
    EXPECT_EQ(popup.calls, (std::vector<std::string>{"hide", "hide"}));

    testing::FakeWindow main("main");
    nimbrel::WindowEvent main_close(nimbrel::WindowEvent::Kind::CloseRequested);
    tray_popup_window_event_handler(main, main_close);
    EXPECT_FALSE(main_close.close_prevented());
    EXPECT_TRUE(main.calls.empty());
}

TEST(TrayPopupWindow, HiddenFramelessOnTopWithoutTaskbarEntryAndOnlyItsPage) {
    const nimbrel::WindowConfig config = tray_popup_window_config();
    EXPECT_EQ(config.label, "tray-menu");
    EXPECT_EQ(config.url, "tray-menu.html");
    EXPECT_EQ(config.title, "Velmora客服状态");
    EXPECT_EQ(std::pair(config.width, config.height), std::pair(250, 294));
    EXPECT_FALSE(config.visible || config.focus || config.resizable || config.decorations);
    EXPECT_TRUE(config.always_on_top && config.skip_taskbar && config.incognito);
    ASSERT_TRUE(config.navigation_filter);
    EXPECT_TRUE(config.navigation_filter("nimbrel://localhost/tray-menu.html"));
    EXPECT_FALSE(config.navigation_filter("nimbrel://localhost/index.html"));
}

}  // namespace
}  // namespace velmora::tray
