/*
 * Builds the table of commands with which the page of "main" drives notifications. Four rows work
 * on the shared NotificationOpenState: the page sets its scope, asks for a pending toast click,
 * then acknowledges or discards it. With a platform, further rows show and clear toasts and handle
 * sounds and speech through the platform's layers. Each closure reads its arguments by name, calls
 * one function and turns the result into an answer. Quick work is answered at once; clearing all
 * toasts and playing a sound run as tasks that send their answer later.
 */
#include "commands.h"

#include "core/lifecycle.h"
#include "sound_files.h"
#include "sound_playback.h"
#include "speech.h"
#include "toasts.h"

namespace velmora::notify {

namespace {

using nimbrel::Answer;
using nimbrel::AnswerHandle;
using nimbrel::CommandArgs;
using nimbrel::CommandCall;
using nimbrel::CommandContext;
using nimbrel::read_arg;

// No error means success, which the page sees as null; a set error is passed on as the answer's
// error.
Answer answer_of(const nimbrel::MaybeError& error) {
    return error ? Answer::error(*error) : Answer::null();
}

// A row for "main" whose body needs only the state.
nimbrel::CommandRow row(std::string name, std::vector<std::string> arguments,
                        NotificationOpenState& state,
                        Answer (*body)(NotificationOpenState&, const CommandArgs&)) {
    // The body is a plain function pointer copied into the closure, while the state is held by
    // reference.
    return {std::move(name),
            {core::kMainWindow},
            std::move(arguments),
            [&state, body](const CommandContext& /*context*/, const CommandArgs& call) {
                return body(state, call);
            }};
}

Answer set_scope(NotificationOpenState& state, const CommandArgs& call) {
    const auto scope = read_arg<std::string>(call, "notificationScope");
    // The state may refuse a scope, and its error then reaches the page.
    const auto error = state.set_scope(scope);
    return error ? Answer::error(*error) : Answer::null();
}

Answer get_pending(NotificationOpenState& state, const CommandArgs& /*call*/) {
    const auto pending = state.pending();
    // Nothing pending is a normal result, answered with null and not with an error.
    return pending ? Answer::record(to_json(*pending)) : Answer::null();
}

Answer acknowledge(NotificationOpenState& state, const CommandArgs& call) {
    const auto activation_id = read_arg<uint64_t>(call, "activationId");
    // The state reports nothing back here, so the page gets null whatever the id matched.
    state.acknowledge(activation_id);
    return Answer::null();
}

Answer discard(NotificationOpenState& state, const CommandArgs& call) {
    const auto scope = read_arg<std::string>(call, "notificationScope");
    state.discard(scope);
    return Answer::null();
}

// The toasts, sounds and speech: rows for "main" over the platform's layers.
nimbrel::CommandTable notice_rows(NotificationOpenState& state, const Platform& platform) {
    const std::vector<std::string> main{core::kMainWindow};
    nimbrel::AnswerNow notify = [&state, &platform](const CommandContext& context,
                                                    const CommandArgs& call) {
        // The values follow the field order of ConversationNotice. Absent optional texts become
        // "", so later code cannot tell a missing body from an empty one; an absent expiresAtMs
        // stays an empty optional and is not turned into 0.
        ConversationNotice notice{
            read_arg<std::string>(call, "title"),
            read_arg<std::optional<std::string>>(call, "body").value_or(""),
            read_arg<std::optional<std::string>>(call, "conversationId").value_or(""),
            read_arg<std::optional<std::string>>(call, "notificationScope").value_or(""),
            read_arg<std::optional<uint64_t>>(call, "expiresAtMs")};
        // Put together for each call, because the app arrives with the context while the state and
        // the platform are captured.
        const ToastContext toasts{context.app, state, platform.toaster, platform.now_ms};
        return answer_of(notify_conversation(toasts, std::move(notice)));
    };
    nimbrel::AnswerNow clear_conversation = [&platform](const CommandContext& context,
                                                        const CommandArgs& call) {
        const auto conversation = read_arg<std::string>(call, "conversationId");
        return answer_of(clear_conversation_toasts(context.app, platform.toaster, conversation));
    };
    nimbrel::AnswerLater clear_all = [&platform](const CommandContext& context,
                                                 const CommandCall& call) {
        // The task can run after this closure has returned. It therefore holds its own copy of the
        // answer handle and a reference to the app itself, not to the context.
        context.app.spawn([&app = context.app, &platform, answer = call.answer] {
            answer.send(answer_of(clear_all_toasts(app, platform.toaster)));
        });
    };
    nimbrel::AnswerLater play = [&platform](const CommandContext& context,
                                            const CommandCall& call) {
        // The arguments are read before the task starts and moved into it as owned strings, so the
        // task needs nothing from the call's view.
        const auto args = call.view();
        auto kind = read_arg<std::optional<std::string>>(args, "kind");
        auto preset = read_arg<std::optional<std::string>>(args, "preset");
        // Playing can wait until the sound has ended, so it is handed to the blocking tasks and
        // does not hold up the caller.
        context.app.spawn_blocking([&app = context.app, &platform, answer = call.answer,
                                    kind = std::move(kind), preset = std::move(preset)] {
            answer.send(answer_of(
                play_notice_sound(app, platform.player, platform.locations, kind, preset)));
        });
    };
    // Saving and resetting work on the app's stored sounds alone, so these closures capture
    // neither state nor platform.
    nimbrel::AnswerNow save = [](const CommandContext& context, const CommandArgs& call) {
        const auto kind = read_arg<std::string>(call, "kind");
        const auto data = read_arg<nimbrel::ByteList>(call, "data");
        return answer_of(save_notice_sound(context.app, kind, data));
    };
    nimbrel::AnswerNow reset = [](const CommandContext& context, const CommandArgs& call) {
        return answer_of(reset_notice_sound(context.app, read_arg<std::string>(call, "kind")));
    };
    nimbrel::AnswerNow speak = [&platform](const CommandContext& /*context*/,
                                           const CommandArgs& call) {
        return answer_of(speak_notice(platform.speaker, read_arg<std::string>(call, "text")));
    };
    // Each row lists the arguments that its closure reads above. The names are plain text on both
    // sides, so a rename has to be made in both places.
    return {
        {"notify",
         main,
         {"title", "body", "conversationId", "notificationScope", "expiresAtMs"},
         notify},
        {"clear_conversation_notifications", main, {"conversationId"}, clear_conversation},
        {"clear_message_notifications", main, {}, clear_all},
        {"play_notice_sound", main, {"kind", "preset"}, play},
        {"save_notice_sound", main, {"kind", "data"}, save},
        {"reset_notice_sound", main, {"kind"}, reset},
        {"speak_notice", main, {"text"}, speak},
    };
}

}  // namespace

nimbrel::CommandTable commands(NotificationOpenState& state, const Platform* platform) {
    nimbrel::CommandTable table{
        row("set_notification_open_scope", {"notificationScope"}, state, set_scope),
        row("get_pending_notification_open", {}, state, get_pending),
        row("ack_notification_open", {"activationId"}, state, acknowledge),
        row("discard_pending_notification_open", {"notificationScope"}, state, discard),
    };
    // Without a platform the table ends at the four rows above; with one, seven more follow,
    // eleven in all. Their closures keep a reference to *platform, not a copy.
    if (platform != nullptr) {
        for (auto& notice : notice_rows(state, *platform)) table.push_back(std::move(notice));
    }
    return table;
}

}  // namespace velmora::notify
