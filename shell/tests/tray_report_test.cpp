#include <gtest/gtest.h>

#include "core/diagnostics.h"
#include "fakes.h"
#include "tray/status_report.h"
#include "tray/tray_setup.h"
#include "tray_fixture.h"

namespace velmora::tray {
namespace {

using nimbrel::Icon;
using nlohmann::json;

Icon opaque_base() {
    Icon icon{32, 32, {}};
    for (int i = 0; i < 32 * 32; ++i) icon.rgba.insert(icon.rgba.end(), {10, 20, 30, 255});
    return icon;
}

std::array<uint8_t, 4> dot_of(const Icon& icon) {
    const auto* at = icon.rgba.data() + (23 * 32 + 23) * 4;
    return {at[0], at[1], at[2], at[3]};
}

class StatusReport : public TrayFixture {
  protected:
    StatusReport() { app_.tray_.decoded = opaque_base(); }

    nimbrel::Answer report(const json& args, nimbrel::WindowHandle* caller = nullptr) {
        const nimbrel::CommandContext context{app_, caller != nullptr ? *caller : main_};
        return report_status(state_, context, {"report_status", args});
    }
    std::string rejection(const json& args) {
        try {
            report(args);
        } catch (const nimbrel::ArgumentRejected& rejected) {
            return rejected.what();
        }
        return "accepted";
    }
    TrayFields fields() {
        return state_.locked([](TrayFields& f) { return f; });
    }
    std::vector<std::string> announced() {
        std::vector<std::string> events;
        for (const auto& e : app_.emitted_of(kAgentStatusEvent)) {
            events.push_back(e.label + " " + e.payload.dump());
        }
        return events;
    }
};

TEST_F(StatusReport, DrawsStoresAndAnnouncesTheReport) {
    struct Case {
        json args;
        std::array<uint8_t, 4> dot;
        const char* tooltip;
        const char* stored_status;
        bool stored_logged_in;
        const char* first_status_item;
    };
    const Case cases[] = {
        // Signed out: the grey dot whatever the text, which the event still carries.
        {{{"status", "busy"}, {"loggedIn", false}, {"trayState", nullptr}},
         {0x9C, 0xA3, 0xAF, 255},
         "Velmora客服 · 离线",
         "offline",
         false,
         "在线"},
        {{{"status", " BUSY "},
          {"loggedIn", true},
          {"trayState", {{"scope", "S"}, {"mobilePushWithDesktop", true}}}},
         {0xFF, 0x95, 0x00, 255},
         "Velmora客服 · 忙碌",
         "busy",
         true,
         "在线"},
        // Signed in without a tray part: icon and menu signed in, the tray state signed out.
        {{{"status", "online"}, {"loggedIn", true}},
         {0x31, 0xD0, 0xAA, 255},
         "Velmora客服 · 在线",
         "online",
         false,
         "✓ 在线"},
    };
    for (const auto& c : cases) {
        app_.emitted.clear();
        const auto answer = report(c.args);
        EXPECT_TRUE(answer.ok) << c.args.dump();
        EXPECT_EQ(dot_of(icon_.spec.icon), c.dot) << c.args.dump();
        EXPECT_EQ(icon_.spec.tooltip, c.tooltip);
        EXPECT_EQ(fields().status, c.stored_status);
        EXPECT_EQ(fields().logged_in, c.stored_logged_in);
        EXPECT_EQ(icon_.spec.menu.at(0).text, c.first_status_item);
        EXPECT_EQ(icon_.spec.menu.at(0).enabled,
                  c.args["loggedIn"].get<bool>() && c.first_status_item != std::string("✓ 在线"));
        const std::string event = json{{"status", c.args["status"]}}.dump();
        EXPECT_EQ(announced(), (std::vector<std::string>{"main " + event, "tray-menu " + event}));
    }
    EXPECT_TRUE(icon_.spec.menu.at(4).text == "手机通知");  // the stored flag, signed out
    EXPECT_EQ(icon_.icons_set, 3);
    EXPECT_EQ(icon_.menus_set, 3);
}

TEST_F(StatusReport, WhileThePopupIsReadyTheMenuIsLeftAlone) {
    state_.locked([](TrayFields& f) { f.popup_ready = true; });
    ASSERT_TRUE(report({{"status", "away"}, {"loggedIn", true}}).ok);
    ASSERT_TRUE(report({{"status", "away"}, {"loggedIn", true}}).ok);
    EXPECT_EQ(icon_.icons_set, 2);
    EXPECT_EQ(icon_.menus_set, 0);
    EXPECT_EQ(app_.emitted_of(kAgentStatusEvent).size(), 4u);
}

TEST_F(StatusReport, FailuresAnswerTheirTextAfterTheStateIsStored) {
    struct Case {
        std::function<void(testing::FakeApp&, testing::FakeTrayIcon&)> arrange;
        const char* error;
        int icons_set;
    };
    const Case cases[] = {
        {[](testing::FakeApp& app, testing::FakeTrayIcon&) { app.tray_.decode_error = "bad IDAT"; },
         "读取 Windows 托盘图标失败：bad IDAT", 0},
        {[](testing::FakeApp& app, testing::FakeTrayIcon&) {
             app.tray_.decoded = Icon{0, 32, {}};
         },
         "托盘图标尺寸无效", 0},
        {[](testing::FakeApp&, testing::FakeTrayIcon& icon) { icon.fail_icon = true; },
         "更新 Windows 托盘状态图标失败：icon refused", 0},
        {[](testing::FakeApp&, testing::FakeTrayIcon& icon) { icon.fail_menu = true; },
         "应用 Windows 托盘状态菜单失败：menu refused", 1},
    };
    for (const auto& c : cases) {
        testing::FakeApp& app = app_;
        app.tray_.decoded = opaque_base();
        app.tray_.decode_error.reset();
        icon_ = testing::FakeTrayIcon({"main", "before", {}, {}, nullptr, nullptr});
        app.emitted.clear();
        app.evaluated.clear();
        c.arrange(app, icon_);
        const auto answer =
            report({{"status", "away"},
                    {"loggedIn", true},
                    {"trayState", {{"scope", "S"}, {"mobilePushWithDesktop", false}}}});
        EXPECT_FALSE(answer.ok);
        EXPECT_EQ(answer.value, c.error);
        EXPECT_EQ(fields().status, "away");
        EXPECT_EQ(app.evaluated.size(), 1u);  // the popup already shows the new state
        EXPECT_TRUE(app.emitted.empty());
        EXPECT_EQ(icon_.icons_set, c.icons_set);
        EXPECT_EQ(icon_.spec.tooltip, "before");
    }
}

TEST_F(StatusReport, OnlyMainMayReportAndWithoutAnIconTheReportStillCounts) {
    const auto refused = report({{"status", "away"}, {"loggedIn", true}}, &popup_);
    EXPECT_EQ(refused.value, "不允许的窗口");
    EXPECT_EQ(fields().status, "");

    testing::FakeApp app{std::nullopt};
    app.add_window("main");
    const nimbrel::CommandContext context{app, *app.get_window("main")};
    const json args = {{"status", "away"}, {"loggedIn", true}};
    EXPECT_TRUE(report_status(state_, context, {"report_status", args}).ok);
    EXPECT_EQ(fields().status, "away");
    EXPECT_EQ(app.emitted_of(kAgentStatusEvent).size(), 1u);
}

TEST_F(StatusReport, ReadsTheTrayPartAsRecordOrPair) {
    const std::string prefix = "invalid args `trayState` for command `report_status`: ";
    struct Case {
        json tray_state;
        std::string outcome;
    };
    const Case cases[] = {
        {json::array({" S ", true}), "accepted"},
        {{{"scope", "S"}, {"mobilePushWithDesktop", true}, {"extra", 1}}, "accepted"},
        {{{"scope", "S"}}, prefix + "missing field `mobilePushWithDesktop`"},
        {{{"mobilePushWithDesktop", true}}, prefix + "missing field `scope`"},
        {json::object(), prefix + "missing field `scope`"},
        {{{"scope", nullptr}, {"mobilePushWithDesktop", true}},
         prefix + "invalid type: null, expected a string"},
        {{{"scope", "S"}, {"mobilePushWithDesktop", "yes"}},
         prefix + "invalid type: string \"yes\", expected a boolean"},
        {"S", prefix + "invalid type: string \"S\", expected struct ReportState"},
        {7, prefix + "invalid type: integer `7`, expected struct ReportState"},
        {json::array(), prefix + "invalid length 0, expected struct ReportState with 2 elements"},
        {json::array({"S"}),
         prefix + "invalid length 1, expected struct ReportState with 2 elements"},
        {json::array({"S", true, 1}),
         prefix + "invalid length 3, expected fewer elements in array"},
        {json::array({1, true}), prefix + "invalid type: integer `1`, expected a string"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(
            rejection({{"status", "online"}, {"loggedIn", true}, {"trayState", c.tray_state}}),
            c.outcome)
            << c.tray_state.dump();
    }
    report({{"status", "online"}, {"loggedIn", true}, {"trayState", json::array({" S ", true})}});
    EXPECT_EQ(fields().scope, " S ");
    EXPECT_TRUE(fields().mobile_push_with_desktop);
}

class TraySetup : public ::testing::Test {
  protected:
    TraySetup() {
        app_.add_window("main");
        app_.tray_.decoded = opaque_base();
    }
    std::vector<std::string> diagnostics() {
        std::vector<std::string> lines;
        for (const auto& line : testing::read_lines(temp_.path() / core::kDiagnosticsFile)) {
            const auto record = json::parse(line);
            lines.push_back(record["event"].get<std::string>() + " " + record["detail"].dump());
        }
        return lines;
    }

    testing::TempDir temp_;
    testing::FakeApp app_{temp_.path()};
    TrayState state_;
};

TEST_F(TraySetup, CreatesTheOfflineIconWithTheSignedOutMenu) {
    ASSERT_EQ(setup_tray(app_, state_), std::nullopt);
    const auto& icon = *app_.tray_.icons.at("main");
    EXPECT_EQ(icon.spec.tooltip, "Velmora客服 · 离线");
    EXPECT_EQ(dot_of(icon.spec.icon), (std::array<uint8_t, 4>{0x9C, 0xA3, 0xAF, 255}));
    EXPECT_EQ(icon.spec.menu.size(), 7u);
    EXPECT_EQ(icon.spec.menu.at(3).text, "✓ 离线");
    EXPECT_FALSE(icon.spec.menu_on_left_click);
    EXPECT_EQ(app_.created_windows, std::vector<std::string>{"tray-menu"});
    EXPECT_TRUE(diagnostics().empty());

    // The handlers reach the tray: a left click restores the main window.
    icon.spec.on_event({nimbrel::TrayIconEvent::Kind::Click, 1, 1, nimbrel::TrayButton::Left,
                        nimbrel::TrayButtonState::Up});
    icon.spec.on_menu("quit");
    EXPECT_EQ(app_.exit_codes, std::vector<int>{0});
    EXPECT_EQ(diagnostics(),
              (std::vector<std::string>{"nimbrel.tray_left_click {}", "nimbrel.tray_quit {}"}));
}

TEST_F(TraySetup, OnlyTheFirstStepsAreFatal) {
    app_.tray_.decode_error = "crc mismatch";
    EXPECT_EQ(setup_tray(app_, state_),
              std::optional<std::string>("读取 Windows 托盘图标失败：crc mismatch"));

    app_.tray_.decode_error.reset();
    app_.tray_.decoded = Icon{0, 0, {}};
    EXPECT_EQ(setup_tray(app_, state_), std::nullopt);
    EXPECT_EQ(app_.tray_.icons.at("main")->spec.icon.width, 0u);  // the plain base image
    EXPECT_EQ(diagnostics(),
              (std::vector<std::string>{
                  R"(nimbrel.windows_tray_icon_failed {"error":"托盘图标尺寸无效"})"}));
    app_.tray_.decoded = opaque_base();
    EXPECT_EQ(setup_tray(app_, state_), std::optional<std::string>("tray icon main exists"));
}

TEST_F(TraySetup, WithoutATrayHostClosingTheMainWindowMinimisesIt) {
    app_.tray_.has_tray = false;
    ASSERT_EQ(setup_tray(app_, state_), std::nullopt);
    EXPECT_TRUE(app_.tray_.icons.empty());

    auto& main = *static_cast<testing::FakeWindow*>(app_.get_window("main"));
    nimbrel::WindowEvent close(nimbrel::WindowEvent::Kind::CloseRequested);
    EXPECT_TRUE(keep_main_reachable(app_, main, close));
    EXPECT_TRUE(close.close_prevented());
    EXPECT_EQ(main.calls, std::vector<std::string>{"minimize"});

    app_.tray_.has_tray = true;
    app_.add_tray_icon();
    nimbrel::WindowEvent with_tray(nimbrel::WindowEvent::Kind::CloseRequested);
    EXPECT_FALSE(keep_main_reachable(app_, main, with_tray));
    EXPECT_FALSE(with_tray.close_prevented());
}

// A tray host that starts after the program gets the icon as the tray's state stands then.
TEST_F(TraySetup, AHostThatAppearsLaterGetsTheIconOfTheCurrentState) {
    app_.tray_.has_tray = false;
    ASSERT_EQ(setup_tray(app_, state_), std::nullopt);
    apply_reported_status(app_, state_, AgentStatus::Busy, true, {"S", true});
    state_.locked([](TrayFields& fields) { fields.popup_ready = true; });

    app_.tray_.set_available(true);
    ASSERT_EQ(app_.tray_.icons.count("main"), 1u);
    const auto& icon = *app_.tray_.icons.at("main");
    EXPECT_EQ(icon.spec.tooltip, "Velmora客服 · 忙碌");
    EXPECT_EQ(icon.spec.menu.at(1).text, "✓ 忙碌");
    EXPECT_EQ(icon.spec.menu.at(4).text, "✓ 手机通知");
    EXPECT_FALSE(icon.has_menu);  // the popup serves right clicks
    EXPECT_EQ(diagnostics(), (std::vector<std::string>{"nimbrel.tray_unavailable {}",
                                                       "nimbrel.tray_available {}"}));
}

// While the host is gone closing the main window minimises it; back, it hides again, and the
// icon made before is the one that shows (Qt docks it again).
TEST_F(TraySetup, WhileTheHostIsGoneClosingMinimises) {
    ASSERT_EQ(setup_tray(app_, state_), std::nullopt);
    auto& main = *static_cast<testing::FakeWindow*>(app_.get_window("main"));
    const auto close = [&] {
        nimbrel::WindowEvent event(nimbrel::WindowEvent::Kind::CloseRequested);
        return keep_main_reachable(app_, main, event) && event.close_prevented();
    };
    EXPECT_FALSE(close());
    app_.tray_.set_available(false);
    EXPECT_TRUE(close());
    EXPECT_EQ(main.calls, std::vector<std::string>{"minimize"});
    app_.tray_.set_available(true);
    EXPECT_FALSE(close());
    EXPECT_EQ(app_.tray_.icons.size(), 1u);
    EXPECT_EQ(diagnostics(),
              (std::vector<std::string>{"nimbrel.tray_unavailable {}", "nimbrel.close_requested {}",
                                        "nimbrel.tray_available {}"}));
}

TEST_F(TraySetup, AnIconThatCannotBeMadeForANewHostIsLogged) {
    app_.tray_.has_tray = false;
    ASSERT_EQ(setup_tray(app_, state_), std::nullopt);
    app_.tray_.decode_error = "crc mismatch";
    app_.tray_.set_available(true);
    EXPECT_TRUE(app_.tray_.icons.empty());
    EXPECT_EQ(diagnostics().back(),
              R"(nimbrel.tray_icon_failed {"error":"读取 Windows 托盘图标失败：crc mismatch"})");
}

// The popup comes last and is best effort: set-up goes on without it, and nothing is retried.
TEST_F(TraySetup, APopupThatCannotBeMadeIsLoggedAndStartUpGoesOn) {
    app_.refuse_windows = true;
    ASSERT_EQ(setup_tray(app_, state_), std::nullopt);
    EXPECT_EQ(app_.tray_.icons.count("main"), 1u);
    EXPECT_TRUE(app_.tray_.icons.at("main")->has_menu);
    EXPECT_TRUE(app_.created_windows.empty());
    EXPECT_EQ(diagnostics(),
              (std::vector<std::string>{
                  R"(nimbrel.tray_popup_setup_failed {"error":"no window can be created"})"}));
}

}  // namespace
}  // namespace velmora::tray
