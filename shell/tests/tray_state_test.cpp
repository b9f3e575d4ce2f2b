#include <gtest/gtest.h>

#include "fakes.h"
#include "tray/tray_menu.h"

namespace velmora::tray {
namespace {

using namespace std::chrono_literals;
using nlohmann::ordered_json;

struct StatusCase {
    const char* text;
    AgentStatus status;
};

TEST(AgentStatusText, TrimmedLowerCasedLabelsCountElseOffline) {
    const StatusCase cases[] = {
        {"online", AgentStatus::Online},
        {" ONLINE\xE3\x80\x80", AgentStatus::Online},
        {"在线", AgentStatus::Online},
        {"Busy", AgentStatus::Busy},
        {"\t忙碌\n", AgentStatus::Busy},
        {"away", AgentStatus::Away},
        {"离开", AgentStatus::Away},
        {"offline", AgentStatus::Offline},
        {"离线", AgentStatus::Offline},
        {"", AgentStatus::Offline},
        {"onlin", AgentStatus::Offline},
        {"on line", AgentStatus::Offline},
        {"\xC4\xB0online", AgentStatus::Offline},
    };
    for (const auto& c : cases) EXPECT_EQ(parse_agent_status(c.text), c.status) << c.text;
}

class Tray : public ::testing::Test {
  protected:
    Tray() {
        app_.add_window("main");
        app_.add_window(kTrayPopupWindow);
    }

    void sign_in(const std::string& scope, bool mobile = false) {
        apply_reported_status(app_, state_, AgentStatus::Busy, true, {scope, mobile});
    }
    void sign_out() { apply_reported_status(app_, state_, AgentStatus::Offline, false, {}); }

    nimbrel::MaybeError request(std::string_view action, std::optional<bool> enabled = {},
                                std::string_view scope = "S") {
        return request_tray_change(app_, state_, scope, action, enabled);
    }
    void complete(std::string_view scope, uint64_t id, std::optional<std::string> error = {}) {
        state_.locked([&](TrayFields& fields) { complete_tray_request(fields, scope, id, error); });
    }
    TrayMenuSnapshot snapshot() {
        return state_.locked([&](TrayFields& fields) { return tray_snapshot(fields, now_); });
    }
    TrayFields fields() {
        return state_.locked([](TrayFields& fields) { return fields; });
    }
    // The status change requests sent to the main window.
    std::vector<testing::Emitted> requests() const {
        return app_.emitted_of(kStatusChangeRequestedEvent);
    }
    uint64_t last_request_id() const {
        return requests().back().payload["requestId"].get<uint64_t>();
    }

    testing::FakeApp app_{std::nullopt};
    MonotonicTime now_{};
    TrayState state_{[this] { return now_; }};
};

TEST_F(Tray, RequestGoesToTheMainWindowWithItsKeysInOrder) {
    sign_in("S");
    ASSERT_EQ(request("status-away"), std::nullopt);
    ASSERT_EQ(request("mobile-notify", true), std::string(kRequestRefused));  // one at a time
    complete("S", 1);
    ASSERT_EQ(request("mobile-notify", false), std::nullopt);
    const auto sent = requests();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].label, "main");
    EXPECT_EQ(sent[0].event, "tray:status-change-requested");
    EXPECT_EQ(sent[0].payload.dump(), R"({"scope":"S","requestId":1,"status":"away"})");
    EXPECT_EQ(sent[1].payload.dump(),
              R"({"scope":"S","requestId":2,"mobilePushWithDesktop":false})");
    EXPECT_TRUE(snapshot().pending);
}

TEST_F(Tray, RefusalsInTheOrderOfTheirChecks) {
    EXPECT_EQ(request("status-online"), std::string(kRequestRefused));   // signed out
    EXPECT_EQ(request("no-such-action"), std::string(kRequestRefused));  // checks come first
    sign_in("S");
    EXPECT_EQ(request("status-online", {}, "T"), std::string(kRequestRefused));
    EXPECT_EQ(request("status-online", {}, "S "), std::string(kRequestRefused));  // untrimmed
    EXPECT_EQ(request("no-such-action"), std::string(kUnsupportedAction));
    EXPECT_EQ(request("Status-online"), std::string(kUnsupportedAction));
    EXPECT_EQ(request("mobile-notify"), std::string(kUnsupportedAction));
    EXPECT_TRUE(requests().empty());
    EXPECT_EQ(fields().request_counter, 0u);
}

TEST_F(Tray, TheCurrentStatusMayBeAskedForAgain) {
    sign_in("S");
    EXPECT_EQ(request("status-busy"), std::nullopt);
}

TEST_F(Tray, ExpiresOnlyAfterMoreThanTwentySecondsToTheNanosecond) {
    sign_in("S");
    request("status-away");
    now_ += 20s;
    EXPECT_TRUE(snapshot().pending);
    EXPECT_EQ(snapshot().error, "");
    now_ += 1ns;
    const auto expired = snapshot();
    EXPECT_FALSE(expired.pending);
    EXPECT_EQ(expired.error, kRequestExpired);
    // A late completion leaves the expiry text in place.
    complete("S", 1);
    EXPECT_EQ(snapshot().error, kRequestExpired);
}

TEST_F(Tray, AStalePendingRequestDoesNotBlockANewOne) {
    sign_in("S");
    request("status-away");
    now_ += 21s;
    ASSERT_EQ(request("status-online"), std::nullopt);
    EXPECT_EQ(last_request_id(), 2u);
    EXPECT_EQ(snapshot().error, "");
}

TEST_F(Tray, ARefusedRequestPushesNothingEvenWhenItsExpiryCheckChangedTheState) {
    sign_in("S");
    request("status-away");
    now_ += 30s;
    const size_t pushes = app_.evaluated.size();
    EXPECT_EQ(request("bogus"), std::string(kUnsupportedAction));
    EXPECT_EQ(app_.evaluated.size(), pushes);
    EXPECT_FALSE(fields().pending_request.has_value());
    EXPECT_EQ(fields().error, kRequestExpired);
}

TEST_F(Tray, CompletionNeedsScopeAndIdAndIgnoresTheClock) {
    sign_in("S");
    request("status-away");
    complete("T", 1);
    complete("S", 2);
    EXPECT_TRUE(fields().pending_request.has_value());
    now_ += 25s;  // nothing read the state meanwhile
    complete("S", 1);
    EXPECT_FALSE(fields().pending_request.has_value());
    EXPECT_EQ(fields().error, "");
}

TEST_F(Tray, AnyCompletionErrorShowsTheFailureText) {
    for (const std::string error : {"", "network down"}) {
        sign_in("S");
        request("status-online");
        complete("S", last_request_id(), error);
        EXPECT_EQ(snapshot().error, kSettingFailed) << error;
    }
}

TEST_F(Tray, SigningOutEndsAPendingRequestSilently) {
    sign_in("S", true);
    EXPECT_TRUE(snapshot().mobile_push_with_desktop);
    request("status-away");
    const size_t sent = requests().size();
    sign_out();
    EXPECT_EQ(requests().size(), sent);
    const auto out = snapshot();
    EXPECT_FALSE(out.pending);
    EXPECT_EQ(out.error, "");
    EXPECT_EQ(out.status, "offline");
    EXPECT_FALSE(out.logged_in);
    EXPECT_FALSE(out.mobile_push_with_desktop);
    EXPECT_EQ(out.scope, "");
}

TEST_F(Tray, AReportOfTheSameScopeKeepsErrorAndRequest) {
    sign_in("S");
    request("status-away");
    complete("S", 1, "x");
    request("status-online");
    sign_in("S");
    EXPECT_TRUE(fields().pending_request.has_value());
    EXPECT_EQ(fields().error, "");
    complete("S", 2, "x");
    sign_in("S");
    EXPECT_EQ(fields().error, kSettingFailed);
}

TEST_F(Tray, IdsKeepGrowingAcrossSignOutsAndScopes) {
    sign_in("S");
    request("status-away");
    sign_out();
    sign_in("T");
    request("status-online", {}, "T");
    EXPECT_EQ(last_request_id(), 2u);
    EXPECT_EQ(fields().request_counter, 2u);
}

TEST_F(Tray, ASignedInReportWithoutScopeIsSignedOut) {
    apply_reported_status(app_, state_, AgentStatus::Away, true, {"", true});
    const auto out = snapshot();
    EXPECT_FALSE(out.logged_in);
    EXPECT_EQ(out.status, "offline");
    EXPECT_EQ(fields().status, "away");
    EXPECT_FALSE(out.mobile_push_with_desktop);
}

TEST(TrayWithoutMainWindow, AFailedEmitEndsTheRequestWithTheFailureText) {
    testing::FakeApp app{std::nullopt};
    app.add_window(kTrayPopupWindow);
    TrayState state;
    apply_reported_status(app, state, AgentStatus::Online, true, {"S", false});
    EXPECT_EQ(request_tray_change(app, state, "S", "status-away", std::nullopt),
              std::string(kMainWindowUnavailable));
    const auto fields = state.locked([](TrayFields& f) { return f; });
    EXPECT_FALSE(fields.pending_request.has_value());
    EXPECT_EQ(fields.error, kSettingFailed);
    EXPECT_EQ(fields.request_counter, 1u);
    ASSERT_FALSE(app.evaluated.empty());
    EXPECT_NE(app.evaluated.back().script.find(R"("pending":false,"error":"设置失败，请重试")"),
              std::string::npos);
}

TEST_F(Tray, PushRendersTheSnapshotInThePopupOnly) {
    sign_in("m:a:f", true);
    ASSERT_EQ(app_.evaluated.size(), 1u);
    EXPECT_EQ(app_.evaluated[0].label, kTrayPopupWindow);
    EXPECT_EQ(app_.evaluated[0].script,
              "window.renderTrayState && window.renderTrayState("
              R"({"scope":"m:a:f","status":"busy","loggedIn":true,"mobilePushWithDesktop":true,)"
              R"("pending":false,"error":""});)");
    // The snapshot is a script run in the page, not an event.
    EXPECT_TRUE(app_.emitted.empty());

    testing::FakeApp no_popup{std::nullopt};
    TrayState state;
    push_tray_snapshot(no_popup, state);
    EXPECT_TRUE(no_popup.evaluated.empty());
}

TEST(TrayMenuSnapshotJson, KeepsItsKeyOrderAndWritesUtf8) {
    const TrayMenuSnapshot snapshot{"s", "offline", false, false, true, kRequestExpired};
    EXPECT_EQ(tray_menu_snapshot_to_json(snapshot).dump(),
              R"({"scope":"s","status":"offline","loggedIn":false,"mobilePushWithDesktop":false,)"
              R"("pending":true,"error":"请求暂未完成，请回主窗口确认后重试"})");
}

}  // namespace
}  // namespace velmora::tray
