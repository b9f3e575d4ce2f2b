#include "commands.h"

#include "core/lifecycle.h"

namespace velmora::notify {

namespace {

using nimbrel::Answer;
using nimbrel::CommandArgs;
using nimbrel::CommandContext;
using nimbrel::read_arg;

// A row for "main" whose body needs only the state.
nimbrel::CommandRow row(std::string name, std::vector<std::string> arguments,
                        NotificationOpenState& state,
                        Answer (*body)(NotificationOpenState&, const CommandArgs&)) {
    return {std::move(name),
            {core::kMainWindow},
            std::move(arguments),
            [&state, body](const CommandContext& /*context*/, const CommandArgs& call) {
                return body(state, call);
            }};
}

Answer set_scope(NotificationOpenState& state, const CommandArgs& call) {
    const auto scope = read_arg<std::string>(call, "notificationScope");
    const auto error = state.set_scope(scope);
    return error ? Answer::error(*error) : Answer::null();
}

Answer get_pending(NotificationOpenState& state, const CommandArgs& /*call*/) {
    const auto pending = state.pending();
    return pending ? Answer::record(to_json(*pending)) : Answer::null();
}

Answer acknowledge(NotificationOpenState& state, const CommandArgs& call) {
    const auto activation_id = read_arg<uint64_t>(call, "activationId");
    state.acknowledge(activation_id);
    return Answer::null();
}

Answer discard(NotificationOpenState& state, const CommandArgs& call) {
    const auto scope = read_arg<std::string>(call, "notificationScope");
    state.discard(scope);
    return Answer::null();
}

}  // namespace

nimbrel::CommandTable commands(NotificationOpenState& state) {
    return {
        row("set_notification_open_scope", {"notificationScope"}, state, set_scope),
        row("get_pending_notification_open", {}, state, get_pending),
        row("ack_notification_open", {"activationId"}, state, acknowledge),
        row("discard_pending_notification_open", {"notificationScope"}, state, discard),
    };
}

}  // namespace velmora::notify
