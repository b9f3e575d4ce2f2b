/*
 * Follows the tray from a click or menu choice to its effect on the fake windows, the icon, the
 * emitted requests and the diagnostics file. The popup_ready flag in the locked tray state decides
 * who answers a right click: the popup window while it is set, the native menu otherwise. A popup
 * that fails or loses its page clears the flag, and the native menu is rebuilt from the reported
 * status.
 */
#include <gtest/gtest.h>

#include "core/diagnostics.h"
#include "fakes.h"
#include "tray/native_menu.h"
#include "tray_fixture.h"

namespace velmora::tray {
namespace {

using nimbrel::TrayButton;
using nimbrel::TrayButtonState;
using nimbrel::TrayIconEvent;
using nimbrel::TrayMenuItem;

// Writes a menu as one line: id and text, then "+" for enabled or "-" for disabled, with "|" after
// each entry. An entry without an id is a separator.
std::string menu_text(const std::vector<TrayMenuItem>& items) {
    std::string text;
    for (const auto& item : items) {
        text += item.id.empty() ? "---" : item.id + ":" + item.text + (item.enabled ? "+" : "-");
        text += "|";
    }
    return text;
}

// The current status carries the tick and is disabled, as choosing it again would change nothing.
// Signed out, everything but quit is disabled, while the mobile entry keeps its tick.
TEST(NativeTrayMenu, EntriesFollowStatusSignInAndMobileFlag) {
    struct Case {
        AgentStatus current;
        bool logged_in, mobile;
        const char* menu;
    };
    const Case cases[] = {
        {AgentStatus::Offline, false, false,
         "status-online:在线-|status-busy:忙碌-|status-away:离开-|status-offline:✓ 离线-|"
         "mobile-notify:手机通知-|---|quit:退出程序+|"},
        {AgentStatus::Busy, true, true,
         "status-online:在线+|status-busy:✓ 忙碌-|status-away:离开+|status-offline:离线+|"
         "mobile-notify:✓ 手机通知+|---|quit:退出程序+|"},
        {AgentStatus::Online, false, true,
         "status-online:✓ 在线-|status-busy:忙碌-|status-away:离开-|status-offline:离线-|"
         "mobile-notify:✓ 手机通知-|---|quit:退出程序+|"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(menu_text(build_tray_menu(c.current, c.logged_in, c.mobile)), c.menu);
    }
}

class TrayEvents : public TrayFixture {
  protected:
    TrayEvents() {
        // The popup is placed within this monitor, so the positions expected below depend on its
        // 1920 x 1080 size.
        app_.primary = std::optional<nimbrel::Monitor>(nimbrel::Monitor{1.0, 0, 0, 1920, 1080});
    }

    // Reports a busy status under the scope "S", then drops the scripts evaluated on the way, so
    // that a test starts with an empty list.
    void sign_in(bool mobile) {
        apply_reported_status(app_, state_, AgentStatus::Busy, true, {"S", mobile});
        app_.evaluated.clear();
    }
    // The fields are reached through locked() here too, as the test shares the state with the tray
    // code.
    void set_popup_ready(bool ready) {
        state_.locked([&](TrayFields& fields) { fields.popup_ready = ready; });
    }
    bool popup_ready() {
        return state_.locked([](TrayFields& fields) { return fields.popup_ready; });
    }
    // Gives just the event names, in the order in which they were written.
    std::vector<std::string> diagnostics() {
        std::vector<std::string> events;
        for (const auto& line : testing::read_lines(temp_.path() / core::kDiagnosticsFile)) {
            events.push_back(nlohmann::json::parse(line)["event"].get<std::string>());
        }
        return events;
    }
};

TEST_F(TrayEvents, OnlyReleasedLeftAndRightClicksAct) {
    using Kind = TrayIconEvent::Kind;
    struct Case {
        TrayIconEvent event;
        bool popup_ready;
        std::vector<std::string> main_calls, popup_calls;
    };
    const std::vector<std::string> restored = {"unminimize", "show", "set_focus"};
    // 1670 + 250 = 1920, so the popup ends at the monitor's right edge. 762 + 294 = 1056, which is
    // 4 above the click at 1060.
    const std::vector<std::string> shown = {"position 1670,762", "size 250x294", "show",
                                            "set_focus"};
    const Case cases[] = {
        {{Kind::Click, 1800, 1060, TrayButton::Left, TrayButtonState::Up}, false, restored, {}},
        {{Kind::Click, 1800, 1060, TrayButton::Left, TrayButtonState::Up}, true, restored, {}},
        {{Kind::Click, 1800, 1060, TrayButton::Right, TrayButtonState::Up}, true, {}, shown},
        // Without the popup page the attached native menu opens by itself.
        {{Kind::Click, 1800, 1060, TrayButton::Right, TrayButtonState::Up}, false, {}, {}},
        {{Kind::Click, 1800, 1060, TrayButton::Right, TrayButtonState::Down}, true, {}, {}},
        {{Kind::Click, 1800, 1060, TrayButton::Left, TrayButtonState::Down}, true, {}, {}},
        {{Kind::Click, 1800, 1060, TrayButton::Middle, TrayButtonState::Up}, true, {}, {}},
        {{Kind::DoubleClick, 1800, 1060, TrayButton::Left, TrayButtonState::Up}, true, {}, {}},
        {{Kind::Enter, 1800, 1060, TrayButton::Left, TrayButtonState::Up}, true, {}, {}},
    };
    // The state is shared by the cases, so the recorded calls are cleared and the flag is set anew
    // before each event.
    for (const auto& c : cases) {
        main_.calls.clear();
        popup_.calls.clear();
        set_popup_ready(c.popup_ready);
        on_tray_icon_event(app_, state_, c.event);
        EXPECT_EQ(main_.calls, c.main_calls);
        EXPECT_EQ(popup_.calls, c.popup_calls);
    }
    // One line for each of the first two cases; the other events, right clicks included, write
    // nothing.
    EXPECT_EQ(diagnostics(),
              (std::vector<std::string>{"nimbrel.tray_left_click", "nimbrel.tray_left_click"}));
}

// The popup fails at its first step, the positioning. The flag is cleared, so later right clicks
// go to the native menu, and this click is still answered because the menu is opened at once.
TEST_F(TrayEvents, AFailedPopupFallsBackToTheNativeMenuAtThePointer) {
    sign_in(true);
    set_popup_ready(true);
    popup_.fail_everything = true;
    on_tray_icon_event(app_, state_,
                       {TrayIconEvent::Kind::Click, 5, 5, TrayButton::Right, TrayButtonState::Up});
    EXPECT_FALSE(popup_ready());
    EXPECT_EQ(diagnostics(), std::vector<std::string>{"nimbrel.tray_popup_failed"});
    const auto line = testing::read_lines(temp_.path() / core::kDiagnosticsFile).at(0);
    // So near the top left corner the popup cannot go above the click: x stops at 0, and y is 5 +
    // 4 = 9, below the pointer.
    EXPECT_EQ(nlohmann::json::parse(line)["detail"].dump(), R"({"error":"position 0,9 failed"})");
    EXPECT_EQ(menu_text(icon_.spec.menu),
              "status-online:在线+|status-busy:✓ 忙碌-|status-away:离开+|status-offline:离线+|"
              "mobile-notify:✓ 手机通知+|---|quit:退出程序+|");
    EXPECT_EQ(icon_.menu_popups, 1);
}

TEST_F(TrayEvents, TheFallbackMenuIsOnlyAttachedWithoutAMainWindow) {
    // This application has no windows at all, so the menu can be set on the icon but is not
    // opened.
    testing::FakeApp app{std::nullopt};
    auto& icon = app.add_tray_icon();
    show_native_tray_menu(app, state_);
    EXPECT_EQ(icon.menus_set, 1);
    EXPECT_EQ(icon.menu_popups, 0);
}

// After the popup's page process ended, right clicks are the native menu's until the page is back.
TEST_F(TrayEvents, TheEndOfThePopupsPageGivesRightClicksToTheNativeMenu) {
    sign_in(false);
    set_popup_ready(true);
    // Takes the menu away first, so that finding one later proves that the handler attached it.
    ASSERT_EQ(icon_.remove_menu(), std::nullopt);
    // The end of the main window's page must change neither the flag nor the menu.
    on_popup_page_process_end(app_, state_, main_);
    EXPECT_TRUE(popup_ready());
    EXPECT_FALSE(icon_.has_menu);

    on_popup_page_process_end(app_, state_, popup_);
    EXPECT_FALSE(popup_ready());
    EXPECT_TRUE(icon_.has_menu);
    EXPECT_EQ(menu_text(icon_.spec.menu),
              "status-online:在线+|status-busy:✓ 忙碌-|status-away:离开+|status-offline:离线+|"
              "mobile-notify:手机通知+|---|quit:退出程序+|");
    // The dead popup is hidden and the menu attached, but not opened, since nobody has clicked.
    EXPECT_EQ(popup_.calls, std::vector<std::string>{"hide"});
    EXPECT_EQ(icon_.menu_popups, 0);

    popup_.calls.clear();
    // With the flag cleared the popup is left alone; the attached menu answers the click by
    // itself.
    on_tray_icon_event(app_, state_,
                       {TrayIconEvent::Kind::Click, 5, 5, TrayButton::Right, TrayButtonState::Up});
    EXPECT_TRUE(popup_.calls.empty());
}

TEST_F(TrayEvents, MenuItemsBecomeRequestsAndQuitIsLogged) {
    sign_in(true);
    // Signing in reported the mobile flag as true, so choosing the entry asks for false. The
    // choice goes out as a request with its own id.
    on_tray_menu_event(app_, state_, "mobile-notify");
    const auto requests = [this] { return app_.emitted_of(kStatusChangeRequestedEvent); };
    ASSERT_EQ(requests().size(), 1u);
    EXPECT_EQ(requests()[0].payload.dump(),
              R"({"scope":"S","requestId":1,"mobilePushWithDesktop":false})");
    // Refused while that request is pending: nothing shown, nothing logged.
    on_tray_menu_event(app_, state_, "status-away");
    // Neither "show" nor "Quit" is an id of this menu; ids are compared with their case, so "Quit"
    // does not end the program.
    on_tray_menu_event(app_, state_, "show");
    on_tray_menu_event(app_, state_, "Quit");
    EXPECT_EQ(requests().size(), 1u);
    EXPECT_TRUE(diagnostics().empty());
    EXPECT_TRUE(app_.exit_codes.empty());

    // Quitting does not wait for the pending request: the event is logged and the application is
    // asked to exit with code 0.
    on_tray_menu_event(app_, state_, "quit");
    EXPECT_EQ(diagnostics(), std::vector<std::string>{"nimbrel.tray_quit"});
    EXPECT_EQ(app_.exit_codes, std::vector<int>{0});
}

}  // namespace
}  // namespace velmora::tray
