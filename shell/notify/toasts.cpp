/*
 * Shows and clears conversation toasts and reacts to clicks on them. A notice is checked, tagged
 * by its conversation id and given to the Toaster. A later click comes back through the stored
 * callback, is judged by NotificationOpenState, and only when accepted is posted to the main
 * thread, where the window is shown and the open event is sent. Clearing derives the tag from the
 * id again, so both sides must trim and hash alike.
 */
#include "toasts.h"

#include <chrono>

#include "core/diagnostics.h"
#include "core/lifecycle.h"
#include "core/white_space.h"
#include "toast_rules.h"

namespace velmora::notify {

using core::trim_white_space;
using core::write_diagnostic;

uint64_t system_now_ms() {
    return core::timestamp_ms(std::chrono::system_clock::now());
}

nimbrel::MaybeError notify_conversation(const ToastContext& context, ConversationNotice notice) {
    const std::string_view conversation = trim_white_space(notice.conversation_id);
    if (conversation.empty() || trim_white_space(notice.notification_scope).empty()) {
        return kToastIdsMissing;
    }
    // An expiry equal to now already counts as stale. Skipping is no failure, so the caller gets
    // no error.
    if (notice.expires_at_ms && *notice.expires_at_ms <= context.now_ms()) {
        write_diagnostic(context.app, "notification.windows_stale_skipped",
                         nlohmann::json{{"conversationId", notice.conversation_id}});
        return std::nullopt;
    }
    // The clock may pass the page's expiry between the two readings.
    const auto expiry = toast_expiry(context.now_ms(), notice.expires_at_ms);
    if (!expiry) return std::nullopt;
    ToastRequest request;
    request.tag = conversation_toast_tag(conversation);
    request.group = kToastGroup;
    request.title = notice.title;
    request.body = notice.body;
    request.expires_at_ms = *expiry;
    // app and open_state are captured by reference and must outlive the toast, as a click can come
    // long after this call; the ids are copied, untrimmed as received.
    request.on_activated = [&app = context.app, &state = context.open_state,
                            conversation_id = notice.conversation_id,
                            scope = notice.notification_scope] {
        handle_toast_activation(app, state, conversation_id, scope);
    };
    // Copied first because the request is moved into show() while the diagnostic below still needs
    // the tag.
    const std::string tag = request.tag;
    if (auto error = context.toaster.show(std::move(request))) {
        write_diagnostic(
            context.app, "notification.windows_native_failed",
            nlohmann::json{{"conversationId", notice.conversation_id}, {"error", *error}});
        return error;
    }
    write_diagnostic(
        context.app, "notification.windows_native_submitted",
        nlohmann::json{
            {"conversationId", notice.conversation_id}, {"expiresAtMs", *expiry}, {"tag", tag}});
    return std::nullopt;
}

nimbrel::MaybeError clear_conversation_toasts(nimbrel::AppHandle& app, Toaster& toaster,
                                              std::string_view conversation_id) {
    const std::string_view trimmed = trim_white_space(conversation_id);
    if (trimmed.empty()) return std::nullopt;
    // Same trimming and hash as in notify_conversation, so " c-1 " clears the toast shown for
    // "c-1".
    const std::string tag = conversation_toast_tag(trimmed);
    if (auto error = toaster.remove(tag, kToastGroup)) return error;
    write_diagnostic(app, "notification.windows_conversation_cleared",
                     nlohmann::json{{"conversationId", conversation_id}, {"tag", tag}});
    return std::nullopt;
}

nimbrel::MaybeError clear_all_toasts(nimbrel::AppHandle& app, Toaster& toaster) {
    if (auto error = toaster.clear()) return error;
    write_diagnostic(app, "notification.windows_all_cleared");
    return std::nullopt;
}

void handle_toast_activation(nimbrel::AppHandle& app, NotificationOpenState& state,
                             std::string_view conversation_id, std::string_view scope) {
    // Judges the click and records the pending open in one call, before any main-thread work is
    // queued.
    const ToastClick click = state.accept_click(conversation_id, scope);
    switch (click.outcome) {
        case ToastClick::Outcome::Blank:
            return;
        case ToastClick::Outcome::InactiveScope:
            write_diagnostic(app, "notification.open_ignored_inactive_session",
                             nlohmann::json{{"conversationId", click.open.conversation_id},
                                            {"notificationScope", click.open.notification_scope}});
            return;
        case ToastClick::Outcome::Accepted:
            break;
    }
    // open is copied because the task may run after this function has returned; app is held by
    // reference and must still exist then.
    const bool handed_over = nimbrel::run_on_main(app.main_thread(), [&app, open = click.open] {
        open_notification_conversation(app, open);
    });
    if (!handed_over) {
        // The pending open stays: the page fetches it when it listens again.
        write_diagnostic(app, "notification.open_schedule_failed",
                         nlohmann::json{{"conversationId", click.open.conversation_id},
                                        {"error", "the event loop takes no more tasks"}});
    }
}

void open_notification_conversation(nimbrel::AppHandle& app, const PendingNotificationOpen& open) {
    // The window is brought up before the event goes out, so a failed emit comes after the attempt
    // to show it.
    core::show_main_window(app, "notification.open_restore");
    const auto error = nimbrel::emit_to_every(app, kOpenConversationEvent, to_json(open));
    // Shared by both outcomes; a failure only adds "error".
    nlohmann::json detail{{"activationId", open.activation_id},
                          {"conversationId", open.conversation_id},
                          {"notificationScope", open.notification_scope}};
    if (error) {
        detail["error"] = *error;
        write_diagnostic(app, "notification.open_emit_failed", detail);
        return;
    }
    write_diagnostic(app, "notification.open_emitted", detail);
}

}  // namespace velmora::notify
