#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "nimbrel/base/app_handle.h"
#include "notification_open.h"
#include "toaster.h"

namespace velmora::notify {

inline constexpr const char* kOpenConversationEvent = "notification:open-conversation";

// Whole milliseconds since 1970 by the system clock.
using Clock = std::function<uint64_t()>;
uint64_t system_now_ms();

// The arguments of "notify" as received; the ids are trimmed only for the checks and the tag.
struct ConversationNotice {
    std::string title;
    std::string body;
    std::string conversation_id;
    std::string notification_scope;
    std::optional<uint64_t> expires_at_ms;
};

// What the toast commands use.
struct ToastContext {
    nimbrel::AppHandle& app;
    NotificationOpenState& open_state;
    Toaster& toaster;
    const Clock& now_ms;
};

// "notify": the toast of one conversation notice, unless it is stale.
nimbrel::MaybeError notify_conversation(const ToastContext& context, ConversationNotice notice);
// "clear_conversation_notifications": the conversation's toasts; a blank id does nothing.
nimbrel::MaybeError clear_conversation_toasts(nimbrel::AppHandle& app, Toaster& toaster,
                                              std::string_view conversation_id);
// "clear_message_notifications": every toast of the program.
nimbrel::MaybeError clear_all_toasts(nimbrel::AppHandle& app, Toaster& toaster);

// A click on a toast, on the thread that delivers it: accepted only for the active scope, then
// the window work goes to the main thread.
void handle_toast_activation(nimbrel::AppHandle& app, NotificationOpenState& state,
                             std::string_view conversation_id, std::string_view scope);
// Main thread, once per accepted click: brings "main" forward and tells every window.
void open_notification_conversation(nimbrel::AppHandle& app, const PendingNotificationOpen& open);

}  // namespace velmora::notify
