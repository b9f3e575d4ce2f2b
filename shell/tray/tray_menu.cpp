/*
 * Carries one change of status or notification setting at a time from the tray to the main window,
 * and mirrors the result in the popup. request_tray_change records a pending request under the
 * lock, then emits it; complete_tray_request or a report with another scope ends it, and
 * tray_snapshot expires it. A request leaves the mirrored status and setting as they are:
 * apply_reported_status writes those. push_tray_snapshot sends the page a copy taken under the
 * lock.
 */
#include "tray_menu.h"

#include <variant>

#include "core/lifecycle.h"
#include "nimbrel/base/json_text.h"

namespace velmora::tray {

namespace {

// A status name or a new mobile-notify value.
using TrayChange = std::variant<std::string_view, bool>;

// The value in enabled matters for "mobile-notify" alone; that action without a value counts as
// unsupported, like an unknown name.
std::optional<TrayChange> change_for(std::string_view action, std::optional<bool> enabled) {
    if (action == "status-online") return status_name(AgentStatus::Online);
    if (action == "status-busy") return status_name(AgentStatus::Busy);
    if (action == "status-away") return status_name(AgentStatus::Away);
    if (action == "status-offline") return status_name(AgentStatus::Offline);
    if (action == "mobile-notify" && enabled) return *enabled;
    return std::nullopt;
}

// Holds either "status" or "mobilePushWithDesktop", so the receiver can tell from the key which
// setting is to change.
nlohmann::ordered_json change_request(const std::string& scope, uint64_t request_id,
                                      const TrayChange& change) {
    nlohmann::ordered_json request = nlohmann::ordered_json::object();
    request["scope"] = scope;
    request["requestId"] = request_id;
    if (const auto* status = std::get_if<std::string_view>(&change)) {
        request["status"] = std::string(*status);
    } else {
        request["mobilePushWithDesktop"] = std::get<bool>(change);
    }
    return request;
}

}  // namespace

TrayMenuSnapshot tray_snapshot(TrayFields& fields, MonotonicTime now) {
    if (fields.pending_request) {
        const auto elapsed = now - fields.pending_request->since;
        // Strictly greater: a request made at 100 s is still pending at 120 s and goes at the
        // first read after that.
        if (elapsed > kRequestTimeout) {
            fields.pending_request.reset();
            fields.error = kRequestExpired;
        }
    }
    // Filled by position, so the order must follow the members of TrayMenuSnapshot; swapping two
    // of the bools would still compile.
    return {
        fields.scope,
        fields.logged_in ? fields.status : std::string(status_name(AgentStatus::Offline)),
        fields.logged_in,
        fields.logged_in && fields.mobile_push_with_desktop,
        fields.pending_request.has_value(),
        fields.error,
    };
}

nlohmann::ordered_json tray_menu_snapshot_to_json(const TrayMenuSnapshot& snapshot) {
    nlohmann::ordered_json value = nlohmann::ordered_json::object();
    value["scope"] = snapshot.scope;
    value["status"] = snapshot.status;
    value["loggedIn"] = snapshot.logged_in;
    value["mobilePushWithDesktop"] = snapshot.mobile_push_with_desktop;
    value["pending"] = snapshot.pending;
    value["error"] = snapshot.error;
    return value;
}

void complete_tray_request(TrayFields& fields, std::string_view scope, uint64_t request_id,
                           const std::optional<std::string>& error) {
    // The id keeps out late answers: when request 3 has expired and 4 is pending, an answer to 3
    // must not end 4.
    if (scope != fields.scope || !fields.pending_request ||
        fields.pending_request->request_id != request_id) {
        return;
    }
    fields.pending_request.reset();
    fields.error = error ? kSettingFailed : "";
}

nimbrel::MaybeError request_tray_change(nimbrel::AppHandle& app, TrayState& state,
                                        std::string_view scope, std::string_view action,
                                        std::optional<bool> enabled) {
    nimbrel::MaybeError refusal;
    uint64_t request_id = 0;
    nlohmann::ordered_json request;
    // Checking and recording share one locked section, so two clicks at the same moment cannot
    // both be accepted.
    state.locked([&](TrayFields& fields) {
        const MonotonicTime now = state.now();
        // Called for its side effect: a request pending for 25 s is dropped here and so does not
        // refuse the new one.
        tray_snapshot(fields, now);
        if (!fields.logged_in || scope != fields.scope || fields.pending_request) {
            refusal = kRequestRefused;
            return;
        }
        // Resolved before the counter moves, so an unsupported action uses up no id and leaves
        // nothing pending.
        const auto change = change_for(action, enabled);
        if (!change) {
            refusal = kUnsupportedAction;
            return;
        }
        request_id = ++fields.request_counter;
        fields.pending_request = PendingTrayRequest{request_id, now};
        fields.error.clear();
        request = change_request(fields.scope, request_id, *change);
    });
    if (refusal) return refusal;

    // Emitted after the lock is released, since the mutex is not recursive and a handler that
    // needs the fields would block. The request is already recorded, so even an immediate answer
    // finds its id.
    if (app.emit_to(core::kMainWindow, kStatusChangeRequestedEvent, request)) {
        // The emit's own error goes nowhere: the popup shows the failure instead.
        state.locked([&](TrayFields& fields) {
            complete_tray_request(fields, scope, request_id, std::string(kSettingFailed));
        });
        push_tray_snapshot(app, state);
        return kMainWindowUnavailable;
    }
    push_tray_snapshot(app, state);
    return std::nullopt;
}

void apply_reported_status(nimbrel::AppHandle& app, TrayState& state, AgentStatus status,
                           bool logged_in, const ReportState& report) {
    state.locked([&](TrayFields& fields) {
        // A sign-out empties the scope whatever the report carries, so it counts as a change of
        // scope below. A report for the same scope leaves the pending request and the error text
        // alone.
        const std::string scope = logged_in ? report.scope : std::string();
        if (scope != fields.scope) {
            fields.pending_request.reset();
            fields.error.clear();
        }
        fields.scope = scope;
        // Signed in with an empty scope is treated as signed out; tray_snapshot then gives
        // "offline" even though the reported status is stored.
        fields.logged_in = logged_in && !report.scope.empty();
        fields.status = std::string(status_name(status));
        fields.mobile_push_with_desktop = fields.logged_in && report.mobile_push_with_desktop;
    });
    push_tray_snapshot(app, state);
}

void push_tray_snapshot(nimbrel::AppHandle& app, TrayState& state) {
    if (app.get_window(kTrayPopupWindow) == nullptr) return;
    const TrayMenuSnapshot snapshot =
        state.locked([&](TrayFields& fields) { return tray_snapshot(fields, state.now()); });
    const std::string json = nimbrel::to_json_text(tray_menu_snapshot_to_json(snapshot));
    // The guard makes the script do nothing while the page has not yet defined the function. The
    // JSON goes in unquoted, as the object literal passed to it.
    const std::string render = std::string("window.") + kRenderTrayStateFunction;
    (void)app.eval(kTrayPopupWindow, render + " && " + render + "(" + json + ");");
}

}  // namespace velmora::tray
