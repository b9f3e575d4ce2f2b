#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace velmora::notify {

inline constexpr const char* kBlankScope = "通知会话范围不能为空";

// The last accepted toast click that waits for the page to open its conversation.
struct PendingNotificationOpen {
    std::string conversation_id;
    std::string notification_scope;
    uint64_t activation_id = 0;

    bool operator==(const PendingNotificationOpen&) const = default;
};

// {"conversationId", "notificationScope", "activationId"}, in that order.
nlohmann::ordered_json to_json(const PendingNotificationOpen& open);

// What became of one toast click.
struct ToastClick {
    enum class Outcome {
        Blank,          // no conversation id or no scope: dropped without a trace
        InactiveScope,  // not the active scope: refused
        Accepted,       // stored as the pending open with a new activation id
    };
    Outcome outcome = Outcome::Blank;
    PendingNotificationOpen open;  // the trimmed texts; the activation id only when accepted
};

// The hand-over from a toast click to the page: the scope the page declared current and at
// most one pending open. Scopes and conversation ids are trimmed of white space and compared
// byte for byte. Every operation takes the one lock only for its few comparisons and copies.
class NotificationOpenState {
  public:
    // "set_notification_open_scope": the error text for a blank scope, else nothing.
    std::optional<std::string> set_scope(std::string_view scope);
    // "get_pending_notification_open": reading does not consume it.
    std::optional<PendingNotificationOpen> pending() const;
    // "ack_notification_open": ends the pending open with exactly this id.
    void acknowledge(uint64_t activation_id);
    // "discard_pending_notification_open": ends this scope and its pending open.
    void discard(std::string_view scope);
    // A toast click, on whatever thread delivers it: accepted only for the active scope.
    ToastClick accept_click(std::string_view conversation_id, std::string_view scope);

    std::optional<std::string> active_scope() const;

  private:
    mutable std::mutex mutex_;
    // Advanced only under the lock, so ids rise in the order pending opens are stored.
    std::atomic<uint64_t> activation_counter_{0};
    std::optional<std::string> active_scope_;
    std::optional<PendingNotificationOpen> pending_;
};

}  // namespace velmora::notify
