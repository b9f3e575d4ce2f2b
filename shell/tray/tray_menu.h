#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "agent_status.h"
#include "nimbrel/base/app_handle.h"

namespace velmora::tray {

inline constexpr const char* kTrayPopupWindow = "tray-menu";
inline constexpr const char* kTrayIconId = "main";
// The popup page's global function that renders a snapshot the shell pushes.
inline constexpr const char* kRenderTrayStateFunction = "renderTrayState";
inline constexpr const char* kStatusChangeRequestedEvent = "tray:status-change-requested";
// A pending request older than this is dropped the next time the state is read.
inline constexpr std::chrono::seconds kRequestTimeout{20};

inline constexpr const char* kRequestRefused = "登录状态已变化或设置正在保存，请稍候重试";
inline constexpr const char* kUnsupportedAction = "不支持的托盘操作";
inline constexpr const char* kMainWindowUnavailable = "主窗口暂不可用，请重新打开主窗口";
inline constexpr const char* kSettingFailed = "设置失败，请重试";
inline constexpr const char* kRequestExpired = "请求暂未完成，请回主窗口确认后重试";

using MonotonicTime = std::chrono::steady_clock::time_point;
using MonotonicClock = std::function<MonotonicTime()>;

struct PendingTrayRequest {
    uint64_t request_id = 0;
    MonotonicTime since;
};

// The tray's mirror of what the main window last reported, and the one request in flight.
// Invariants: at most one request pending; ids start at 1 and only grow; signed out means an
// empty scope and no mobile notification.
struct TrayFields {
    std::string scope;
    std::string status;
    std::string error;
    std::optional<PendingTrayRequest> pending_request;
    uint64_t request_counter = 0;
    bool logged_in = false;
    bool mobile_push_with_desktop = false;
    bool popup_ready = false;
};

// TrayFields behind their one lock. The lock is held only while fields are read or written:
// never while an event is emitted, a script runs or a window or the tray icon is asked anything.
class TrayState {
  public:
    explicit TrayState(MonotonicClock clock = std::chrono::steady_clock::now)
        : clock_(std::move(clock)) {}

    template <typename Body>
    decltype(auto) locked(Body&& body) {
        std::lock_guard lock(mutex_);
        return body(fields_);
    }

    MonotonicTime now() const { return clock_(); }

  private:
    MonotonicClock clock_;
    std::mutex mutex_;
    TrayFields fields_;
};

// What the popup page renders.
struct TrayMenuSnapshot {
    std::string scope;
    std::string status;
    bool logged_in = false;
    bool mobile_push_with_desktop = false;
    bool pending = false;
    std::string error;
};

// The tray part of the main window's status report.
struct ReportState {
    std::string scope;
    bool mobile_push_with_desktop = false;
};

// Under the caller's lock: first drops a request pending for more than 20 s (with its error
// text), then copies the fields; signed out reads as "offline" without mobile notification.
TrayMenuSnapshot tray_snapshot(TrayFields& fields, MonotonicTime now);

// {scope, status, loggedIn, mobilePushWithDesktop, pending, error}, in that order.
nlohmann::ordered_json tray_menu_snapshot_to_json(const TrayMenuSnapshot& snapshot);

// Under the caller's lock: ends the pending request when scope and id match it; any error text
// (the empty one too) leaves the popup's failure text. Otherwise nothing changes.
void complete_tray_request(TrayFields& fields, std::string_view scope, uint64_t request_id,
                           const std::optional<std::string>& error);

// A tray action that asks the main window for a change: accepted only while signed in, for
// the current scope and with no request pending. The error text, or nothing when accepted.
nimbrel::MaybeError request_tray_change(nimbrel::AppHandle& app, TrayState& state,
                                        std::string_view scope, std::string_view action,
                                        std::optional<bool> enabled);

// Takes the main window's report; a change of scope (sign-out included) ends a pending request.
void apply_reported_status(nimbrel::AppHandle& app, TrayState& state, AgentStatus status,
                           bool logged_in, const ReportState& report);

// Renders a fresh snapshot in the popup page, when the popup exists; failures are ignored.
void push_tray_snapshot(nimbrel::AppHandle& app, TrayState& state);

}  // namespace velmora::tray
