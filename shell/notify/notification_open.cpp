/*
 * Keeps the state between a toast click and the page that opens its conversation. A click is
 * stored only while its scope is the active one, and changing or discarding that scope drops the
 * stored open, so a pending open belongs to the active scope at all times. The page reads it as
 * often as it likes, then acknowledges it by id.
 */
#include "notification_open.h"

#include "core/white_space.h"

namespace velmora::notify {

using core::trim_white_space;

nlohmann::ordered_json to_json(const PendingNotificationOpen& open) {
    nlohmann::ordered_json value = nlohmann::ordered_json::object();
    value["conversationId"] = open.conversation_id;
    value["notificationScope"] = open.notification_scope;
    value["activationId"] = open.activation_id;
    return value;
}

std::optional<std::string> NotificationOpenState::set_scope(std::string_view scope) {
    const std::string_view trimmed = trim_white_space(scope);
    if (trimmed.empty()) return kBlankScope;
    std::lock_guard lock(mutex_);
    // Declaring the same scope again changes nothing, so an open that still waits survives it.
    if (active_scope_ == trimmed) return std::nullopt;
    active_scope_ = std::string(trimmed);
    // After a switch from A to B and back to A, an old click for A does not come back.
    if (pending_ && pending_->notification_scope != trimmed) pending_.reset();
    return std::nullopt;
}

std::optional<PendingNotificationOpen> NotificationOpenState::pending() const {
    std::lock_guard lock(mutex_);
    if (pending_ && active_scope_ == pending_->notification_scope) return pending_;
    return std::nullopt;
}

void NotificationOpenState::acknowledge(uint64_t activation_id) {
    std::lock_guard lock(mutex_);
    // If click 2 replaced click 1, a late acknowledgement of 1 leaves 2 pending.
    if (pending_ && pending_->activation_id == activation_id) pending_.reset();
}

void NotificationOpenState::discard(std::string_view scope) {
    const std::string_view trimmed = trim_white_space(scope);
    if (trimmed.empty()) return;
    std::lock_guard lock(mutex_);
    if (active_scope_ == trimmed) active_scope_.reset();
    if (pending_ && pending_->notification_scope == trimmed) pending_.reset();
}

ToastClick NotificationOpenState::accept_click(std::string_view conversation_id,
                                               std::string_view scope) {
    ToastClick click;
    click.open.conversation_id = std::string(trim_white_space(conversation_id));
    click.open.notification_scope = std::string(trim_white_space(scope));
    if (click.open.conversation_id.empty() || click.open.notification_scope.empty()) return click;
    std::lock_guard lock(mutex_);
    // With no active scope the optional is empty and differs from any text, so the click is
    // refused.
    if (active_scope_ != click.open.notification_scope) {
        click.outcome = ToastClick::Outcome::InactiveScope;
        return click;
    }
    // Ids start at 1, which leaves 0 for clicks that were not accepted.
    click.open.activation_id = activation_counter_.fetch_add(1) + 1;
    click.outcome = ToastClick::Outcome::Accepted;
    pending_ = click.open;
    return click;
}

std::optional<std::string> NotificationOpenState::active_scope() const {
    std::lock_guard lock(mutex_);
    return active_scope_;
}

}  // namespace velmora::notify
