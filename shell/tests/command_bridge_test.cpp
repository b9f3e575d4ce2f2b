// The window gate, the dispatcher over every area's rows, and the invoke handler around them.
#include "app/command_bridge.h"

#include <gtest/gtest.h>

#include "app/command_table.h"
#include "core/diagnostics.h"
#include "fakes.h"
#include "tray/commands.h"

namespace velmora::app {
namespace {

using core::kDiagnosticsFile;
using nimbrel::Answer;
using nlohmann::json;
using nlohmann::ordered_json;

// A desktop without caption colouring, as the program's own.
class NoCaption : public core::CaptionColorizer {
  public:
    // No build number: the fallback diagnostic of the title bar carries "build": null because of
    // this.
    std::optional<uint32_t> windows_build() override { return std::nullopt; }
    nimbrel::MaybeError attach(core::TitlebarWindow& /*window*/) override {
        return std::string("no caption colouring");
    }
    int32_t set_attribute(uint32_t /*attribute*/, uint32_t /*value*/) override { return -1; }
};

// Keeps the answers in the order they arrive instead of sending them, so a test can check both
// their content and how many there were. Callback payloads are dropped.
class RecordingResponder : public nimbrel::Responder {
  public:
    void resolve(const ordered_json& value) override { answers.push_back({true, value}); }
    void reject(const ordered_json& value) override { answers.push_back({false, value}); }
    void callback(uint64_t /*callback_id*/, const ordered_json& /*payload*/) override {}
    std::vector<std::pair<bool, ordered_json>> answers;
};

// The body alone, as the dispatcher runs it after the gate: nothing for an unknown name.
std::optional<Answer> dispatch_command(const nimbrel::CommandDispatcher& dispatcher,
                                       nimbrel::AppHandle& app, nimbrel::WindowHandle& window,
                                       std::string_view command, const json& args) {
    auto responder = std::make_shared<RecordingResponder>();
    nimbrel::Invoke call{std::string(command), args, false, window, responder};
    if (!dispatcher.run(app, call)) return std::nullopt;
    // A command must answer exactly once. No answer or a second one becomes an error that names
    // the count, which matches no expected text in these tests.
    if (responder->answers.size() != 1)
        return Answer::error("<answered " + std::to_string(responder->answers.size()) + " times>");
    return Answer{responder->answers[0].first, responder->answers[0].second};
}

// Names for the gate, reaching beyond those the dispatcher knows: a wrong case, an unknown name
// and the empty one must be gated by the same rule.
const char* const kCommands[] = {"log_diagnostic",
                                 "tray_menu_action",
                                 "tray_menu_snapshot",
                                 "complete_tray_action",
                                 "set_notification_open_scope",
                                 "get_pending_notification_open",
                                 "ack_notification_open",
                                 "discard_pending_notification_open",
                                 "set_titlebar_color",
                                 "report_status",
                                 "notify",
                                 "Notify",
                                 "no_such_command",
                                 ""};

// The main window passes with every listed name, even unknown ones; the popup passes with its two
// commands alone; the other labels tried here never pass.
TEST(WindowGate, DecidesByTheLabelAlone) {
    SharedState state;
    NoCaption caption;
    const auto dispatcher = command_dispatcher(state, Platform{caption});
    const auto gate_tray_window_commands = [&](std::string_view label, std::string_view command) {
        return dispatcher.gate(label, command);
    };
    for (const char* command : kCommands) {
        EXPECT_EQ(gate_tray_window_commands("main", command), std::nullopt) << command;
        const bool popup_command = std::string_view(command) == "tray_menu_action" ||
                                   std::string_view(command) == "tray_menu_snapshot";
        EXPECT_EQ(gate_tray_window_commands("tray-menu", command),
                  popup_command ? std::nullopt : std::optional<std::string>(kWindowCommandRefused))
            << command;
        // Near misses of the two known labels, among others: the comparison is exact, so a
        // different case, a trailing space or an extra character is enough for a refusal, also for
        // the popup's own commands.
        for (const char* other : {"", "Main", "main ", "tray-menu2", "popup"}) {
            EXPECT_EQ(gate_tray_window_commands(other, command),
                      std::optional<std::string>(kWindowCommandRefused))
                << other << " " << command;
        }
    }
}

// Runs commands against fake windows and one shared state. It goes straight to the dispatcher
// without the gate, so a test can let the wrong window call and see the command's own check.
class Dispatch : public ::testing::Test {
  protected:
    Dispatch() {
        main_ = &app_.add_window("main");
        popup_ = &app_.add_window("tray-menu");
    }

    std::optional<Answer> call(testing::FakeWindow& window, std::string_view command,
                               const json& args = json::object()) {
        return dispatch_command(dispatcher_, app_, window, command, args);
    }
    // The answer's value as compact JSON, with "!" before an error.
    std::string answer(testing::FakeWindow& window, std::string_view command,
                       const json& args = json::object()) {
        const auto result = call(window, command, args);
        if (!result) return "<not found>";
        // Only error strings lose their JSON quotes: a null success reads "null", and a rejection
        // with the text "hide failed" reads "!hide failed".
        return (result->ok ? "" : "!") + (result->value.is_string() && !result->ok
                                              ? result->value.get<std::string>()
                                              : result->value.dump());
    }
    std::vector<json> diagnostics() const {
        std::vector<json> lines;
        for (const auto& line : testing::read_lines(temp_.path() / kDiagnosticsFile)) {
            lines.push_back(json::parse(line));
        }
        return lines;
    }
    // Reports an online, logged-in agent under the scope with mobile push off; before this the
    // popup's status and push requests are refused.
    void sign_in(const std::string& scope) {
        tray::apply_reported_status(app_, state_.tray, tray::AgentStatus::Online, true,
                                    {scope, false});
    }

    // The order matters: app_ is built from the path of temp_, and dispatcher_ from state_ and
    // caption_, so each must be declared after what it uses.
    testing::TempDir temp_;
    testing::FakeApp app_{temp_.path()};
    SharedState state_;
    NoCaption caption_;
    nimbrel::CommandDispatcher dispatcher_ = command_dispatcher(state_, Platform{caption_});
    testing::FakeWindow* main_ = nullptr;
    testing::FakeWindow* popup_ = nullptr;
};

// The lookup ignores neither case nor trailing spaces. The well-formed name "notify" is unknown to
// this dispatcher as well, though the gate lets it through for main.
TEST_F(Dispatch, NamesMatchExactlyAndLaterCommandsAreUnknownForNow) {
    for (const char* name : {"Notify", "notify", "Report_Status", "set_titlebar_color ",
                             "log_diagnostic ", "LOG_DIAGNOSTIC", "plugin:window|close"}) {
        EXPECT_FALSE(call(*main_, name).has_value()) << name;
    }
}

// A wrong type is caught by the argument reader and a wrong length by the command, and neither
// touches the window; a good colour then reaches both the window and its page.
TEST_F(Dispatch, TitlebarColourActsOnTheCallingWindow) {
    EXPECT_EQ(answer(*main_, "set_titlebar_color", {{"hex", 7}}),
              "!invalid args `hex` for command `set_titlebar_color`: invalid type: integer `7`, "
              "expected a string");
    EXPECT_EQ(answer(*main_, "set_titlebar_color", {{"hex", "e6f"}}),
              "!标题栏颜色必须是 6 位十六进制色值");
    EXPECT_TRUE(main_->calls.empty());

    // Without a frame there is no decoration to switch off, so neither the fallback nor its
    // diagnostic follows.
    main_->decorated = false;
    // Outer spaces and repeated # are stripped: " ##e6f0ff " becomes E6F0FF, that is 230, 240, 255
    // with alpha 255, and the page gets it in upper case.
    EXPECT_EQ(answer(*main_, "set_titlebar_color", {{"hex", " ##e6f0ff "}}), "null");
    EXPECT_EQ(main_->background, (std::array<uint8_t, 4>{0xE6, 0xF0, 0xFF, 255}));
    ASSERT_EQ(app_.evaluated.size(), 1u);
    EXPECT_EQ(app_.evaluated[0].label, "main");
    EXPECT_NE(app_.evaluated[0].script.find("'#E6F0FF');document.documentElement.dataset."
                                            "windowsTitlebar = 'custom';"),
              std::string::npos);
    EXPECT_TRUE(diagnostics().empty());
}

// The first call finds a frame, takes it off and logs that once. The second finds the window
// undecorated and only sets the colour again, while the page script runs both times.
TEST_F(Dispatch, FramedWindowFallsBackToTheCustomBarOnce) {
    EXPECT_EQ(answer(*main_, "set_titlebar_color", {{"hex", "#E6F0FF"}}), "null");
    EXPECT_EQ(answer(*main_, "set_titlebar_color", {{"hex", "#E6F0FF"}}), "null");
    EXPECT_EQ(main_->calls, (std::vector<std::string>{"set_background_color", "decorations off",
                                                      "set_background_color"}));
    EXPECT_EQ(app_.evaluated.size(), 2u);
    const auto written = diagnostics();
    ASSERT_EQ(written.size(), 1u);
    EXPECT_EQ(written[0]["event"], "titlebar.windows_custom_fallback_enabled");
    EXPECT_EQ(written[0]["detail"]["build"], nullptr);
    EXPECT_EQ(written[0]["detail"]["hex"], "#E6F0FF");
}

// A window that may not call the command still gets the argument error first; only complete
// arguments bring out the refusal. tray_menu_action is for the popup and complete_tray_action for
// main, so each is tried from the other side.
TEST_F(Dispatch, ArgumentsAreReadBeforeTheWindowCheck) {
    EXPECT_EQ(answer(*main_, "tray_menu_action"),
              "!invalid args `scope` for command `tray_menu_action`: command tray_menu_action "
              "missing required key scope");
    EXPECT_EQ(answer(*main_, "tray_menu_action", {{"scope", "S"}, {"action", "hide"}}),
              "!不允许的窗口");
    EXPECT_EQ(answer(*popup_, "complete_tray_action", {{"scope", "S"}, {"requestId", -1}}),
              "!invalid args `requestId` for command `complete_tray_action`: invalid value: "
              "integer `-1`, expected u64");
    EXPECT_EQ(answer(*popup_, "complete_tray_action", {{"scope", "S"}, {"requestId", 1}}),
              "!不允许的窗口");
    EXPECT_EQ(answer(*main_, "tray_menu_snapshot"), "!不允许的窗口");
    EXPECT_TRUE(main_->calls.empty());
    EXPECT_TRUE(popup_->calls.empty());
}

TEST_F(Dispatch, PopupActionsHideShowAndQuitWhateverTheSignIn) {
    EXPECT_EQ(answer(*popup_, "tray_menu_action", {{"scope", ""}, {"action", "hide"}}), "null");
    EXPECT_EQ(popup_->calls, std::vector<std::string>{"hide"});

    // The popup keeps failing from here on, so the later show and quit also prove that they do not
    // depend on it.
    popup_->fail_everything = true;
    EXPECT_EQ(answer(*popup_, "tray_menu_action", {{"scope", ""}, {"action", "hide"}}),
              "!hide failed");
    EXPECT_EQ(answer(*popup_, "tray_menu_action",
                     {{"scope", "x"}, {"action", "show"}, {"enabled", nullptr}}),
              "null");
    EXPECT_EQ(main_->calls, (std::vector<std::string>{"unminimize", "show", "set_focus"}));
    ASSERT_EQ(diagnostics().size(), 1u);
    EXPECT_EQ(diagnostics()[0]["event"], "nimbrel.tray_show");

    EXPECT_EQ(answer(*popup_, "tray_menu_action", {{"scope", "x"}, {"action", "quit"}}), "null");
    EXPECT_EQ(app_.exit_codes, std::vector<int>{0});
    EXPECT_EQ(diagnostics().size(), 1u);  // quitting writes nothing
}

// Three stages: refused without a sign-in, refused when mobile-notify lacks its "enabled" value,
// then sent out as an event.
TEST_F(Dispatch, OtherPopupActionsBecomeRequests) {
    EXPECT_EQ(answer(*popup_, "tray_menu_action", {{"scope", "S"}, {"action", "status-busy"}}),
              "!" + std::string(tray::kRequestRefused));
    sign_in("S");
    EXPECT_EQ(answer(*popup_, "tray_menu_action", {{"scope", "S"}, {"action", "mobile-notify"}}),
              "!" + std::string(tray::kUnsupportedAction));
    EXPECT_EQ(answer(*popup_, "tray_menu_action",
                     {{"scope", "S"}, {"action", "mobile-notify"}, {"enabled", true}}),
              "null");
    const auto requests = app_.emitted_of(tray::kStatusChangeRequestedEvent);
    // Only the accepted action was emitted, and it carries requestId 1, so the two refused ones
    // used up no id.
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].payload.dump(),
              R"({"scope":"S","requestId":1,"mobilePushWithDesktop":true})");
}

// popup_ready marks the take-over: it stays false while there is no icon and while removing the
// native menu fails, and turns true with the first removal that works. Until then each snapshot
// tries again.
TEST_F(Dispatch, FirstSnapshotTakesOverFromTheNativeMenuLaterOnesLeaveTheIcon) {
    // No tray icon yet: a snapshot all the same, and the take-over is tried again next time.
    EXPECT_EQ(answer(*popup_, "tray_menu_snapshot"),
              R"({"scope":"","status":"offline","loggedIn":false,"mobilePushWithDesktop":false,)"
              R"("pending":false,"error":""})");
    EXPECT_FALSE(state_.tray.locked([](tray::TrayFields& f) { return f.popup_ready; }));

    auto& icon = app_.add_tray_icon();
    icon.fail = true;
    EXPECT_EQ(answer(*popup_, "tray_menu_snapshot"), "!menu removal failed");
    EXPECT_FALSE(state_.tray.locked([](tray::TrayFields& f) { return f.popup_ready; }));

    icon.fail = false;
    sign_in("S");
    EXPECT_EQ(answer(*popup_, "tray_menu_snapshot"),
              R"({"scope":"S","status":"online","loggedIn":true,"mobilePushWithDesktop":false,)"
              R"("pending":false,"error":""})");
    EXPECT_FALSE(icon.has_menu);
    EXPECT_TRUE(state_.tray.locked([](tray::TrayFields& f) { return f.popup_ready; }));
    answer(*popup_, "tray_menu_snapshot");
    // The failed try and the successful one make two; the last snapshot, with popup_ready already
    // set, added none.
    EXPECT_EQ(icon.menu_removals, 2);
}

TEST_F(Dispatch, CompletionAnswersNullAndAlwaysPushes) {
    sign_in("S");
    answer(*popup_, "tray_menu_action", {{"scope", "S"}, {"action", "status-away"}});
    const size_t pushes = app_.evaluated.size();
    // Id 7 matches no pending request: the answer is null and the state is pushed to the page all
    // the same, but request 1 stays pending.
    EXPECT_EQ(answer(*main_, "complete_tray_action",
                     {{"scope", "S"}, {"requestId", 7}, {"error", nullptr}}),
              "null");
    EXPECT_EQ(app_.evaluated.size(), pushes + 1);
    EXPECT_TRUE(state_.tray.locked([](tray::TrayFields& f) { return f.pending_request; }));
    // With the matching id the error reaches the pushed script, worded "设置失败，请重试" rather than as
    // it was sent.
    EXPECT_EQ(answer(*main_, "complete_tray_action",
                     {{"scope", "S"}, {"requestId", 1}, {"error", "设置失败"}}),
              "null");
    EXPECT_NE(app_.evaluated.back().script.find(R"("error":"设置失败，请重试")"),
              std::string::npos);
}

TEST_F(Dispatch, NotificationOpenCommands) {
    EXPECT_EQ(answer(*main_, "get_pending_notification_open"), "null");
    EXPECT_EQ(answer(*main_, "set_notification_open_scope", {{"notificationScope", " \t"}}),
              "!通知会话范围不能为空");
    EXPECT_EQ(answer(*main_, "set_notification_open_scope", {{"notificationScope", nullptr}}),
              "!invalid args `notificationScope` for command `set_notification_open_scope`: "
              "invalid type: null, expected a string");
    // Stored trimmed: the click on the next line names "S" and is accepted.
    EXPECT_EQ(answer(*main_, "set_notification_open_scope", {{"notificationScope", " S "}}),
              "null");
    state_.notification_open.accept_click("c-1", "S");
    EXPECT_EQ(answer(*main_, "get_pending_notification_open"),
              R"({"conversationId":"c-1","notificationScope":"S","activationId":1})");
    EXPECT_EQ(answer(*main_, "ack_notification_open", {{"activationId", 1.5}}),
              "!invalid args `activationId` for command `ack_notification_open`: invalid type: "
              "floating point `1.5`, expected u64");
    // A wrong activation id is no error but leaves the open in place; id 1, given out by the
    // click, removes it.
    EXPECT_EQ(answer(*main_, "ack_notification_open", {{"activationId", 0}}), "null");
    EXPECT_NE(answer(*main_, "get_pending_notification_open"), "null");
    EXPECT_EQ(answer(*main_, "ack_notification_open", {{"activationId", 1}}), "null");
    EXPECT_EQ(answer(*main_, "get_pending_notification_open"), "null");
    // A scope other than the active one changes nothing; the matching one ends the active scope,
    // so no click is accepted until a new scope is set.
    EXPECT_EQ(answer(*main_, "discard_pending_notification_open", {{"notificationScope", ""}}),
              "null");
    EXPECT_EQ(state_.notification_open.active_scope(), "S");
    EXPECT_EQ(answer(*main_, "discard_pending_notification_open", {{"notificationScope", "S"}}),
              "null");
    EXPECT_EQ(state_.notification_open.active_scope(), std::nullopt);
}

// "level" is dropped, the keys are sorted at every depth, and a null detail is written as {}. The
// rejected payload writes nothing, hence two lines.
TEST_F(Dispatch, LogDiagnosticWritesTheLineSortedAndAnswersNull) {
    EXPECT_EQ(answer(*main_, "log_diagnostic",
                     json::parse(R"({"payload":{"event":"frontend.boot","level":"x",
                                    "detail":{"b":1,"a":{"d":2,"c":3}}}})")),
              "null");
    EXPECT_EQ(answer(*main_, "log_diagnostic", json::parse(R"({"payload":["k",null]})")), "null");
    EXPECT_EQ(answer(*main_, "log_diagnostic", json::parse(R"({"payload":[]})")),
              "!invalid args `payload` for command `log_diagnostic`: invalid length 0, expected "
              "struct DiagnosticPayload with 2 elements");
    const auto lines = testing::read_lines(temp_.path() / kDiagnosticsFile);
    ASSERT_EQ(lines.size(), 2u);
    // The line is cut before its timestamp, which differs from run to run; "ts" comes last because
    // the keys are sorted.
    EXPECT_EQ(lines[0].substr(0, lines[0].find(",\"ts\":")),
              R"({"detail":{"a":{"c":3,"d":2},"b":1},"event":"frontend.boot")");
    EXPECT_EQ(lines[1].substr(0, lines[1].find(",\"ts\":")), R"({"detail":{},"event":"k")");
}

// Without a folder there is nowhere to write the line, yet the page must not get an error for it.
TEST(LogDiagnosticWithoutFolder, StillAnswersNull) {
    testing::FakeApp app{std::nullopt};
    auto& main = app.add_window("main");
    SharedState state;
    NoCaption caption;
    const auto dispatcher = command_dispatcher(state, Platform{caption});
    const auto result = dispatch_command(dispatcher, app, main, "log_diagnostic",
                                         json{{"payload", {{"event", "a.b"}}}});
    ASSERT_TRUE(result);
    EXPECT_TRUE(result->ok);
    EXPECT_TRUE(result->value.is_null());
}

// The full path of a call: the gate first, then the lookup by name, and false without an answer
// when no row matches.
TEST(CommandBridge, GateThenDispatcherThenNotFoundForTheBridge) {
    testing::FakeApp app{std::nullopt};
    auto& popup = app.add_window("tray-menu");
    auto& main = app.add_window("main");
    auto& stranger = app.add_window("other");
    SharedState state;
    NoCaption caption;
    const auto dispatcher = command_dispatcher(state, Platform{caption});
    const auto handler = command_bridge(dispatcher);
    const auto invoke = [&](nimbrel::WindowHandle& window, const char* command) {
        auto responder = std::make_shared<RecordingResponder>();
        nimbrel::Invoke call{command, json::object(), false, window, responder};
        const bool handled = handler(app, call);
        return std::make_pair(handled, responder->answers);
    };

    // A known command, refused for the popup: handled is true because the refusal itself is the
    // answer, given once.
    const auto refused = invoke(popup, "get_pending_notification_open");
    EXPECT_TRUE(refused.first);
    ASSERT_EQ(refused.second.size(), 1u);
    EXPECT_FALSE(refused.second[0].first);
    EXPECT_EQ(refused.second[0].second, kWindowCommandRefused);

    // The name is unknown too, but the gate runs before the lookup, so the answer is the refusal.
    EXPECT_EQ(invoke(stranger, "no_such_command").second[0].second, kWindowCommandRefused);
    EXPECT_EQ(invoke(popup, "no_such_command").second[0].second, kWindowCommandRefused);

    const auto unknown = invoke(main, "no_such_command");
    // No answer is given here, so false is the caller's only sign of an unknown name.
    EXPECT_FALSE(unknown.first);
    EXPECT_TRUE(unknown.second.empty());

    const auto pending = invoke(main, "get_pending_notification_open");
    ASSERT_EQ(pending.second.size(), 1u);
    EXPECT_TRUE(pending.second[0].first);
    EXPECT_TRUE(pending.second[0].second.is_null());
}

}  // namespace
}  // namespace velmora::app
