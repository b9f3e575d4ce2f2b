/*
 * Holds the shell's command bodies and the table that maps names to them. The bridge first asks
 * gate_tray_window_commands whether the window may make the call, then dispatch_command finds the
 * body by name and runs it with the context. Bodies read their arguments by name, work on the
 * shared tray and notification state, and return an Answer. A rejected argument travels as an
 * exception and becomes an error answer in dispatch_command.
 */
#include "command_dispatch.h"

#include <array>
#include <utility>

#include "diagnostic_payload.h"
#include "lifecycle.h"
#include "titlebar_color.h"

namespace velmora::core {

namespace {

using nimbrel::ArgumentRejected;
using nimbrel::CommandArgs;
using nimbrel::read_arg;
using Body = Answer (*)(const CommandContext&, const CommandArgs&);

// A set value means failure here, so the test reads the other way round from a success flag.
Answer null_or_error(const nimbrel::MaybeError& error) {
    return error ? Answer::error(*error) : Answer::null();
}

bool called_from(const CommandContext& context, std::string_view label) {
    return context.window.label() == label;
}

Answer log_diagnostic_command(const CommandContext& context, const CommandArgs& call) {
    const auto payload = read_arg<DiagnosticPayload>(call, "payload");
    log_diagnostic(context.app, payload);
    return Answer::null();
}

// The arguments are read before the window is checked, so a malformed call gets the argument error
// whichever window sent it. "hide", "show" and "quit" make no use of scope, yet it is still read
// for them.
Answer tray_menu_action(const CommandContext& context, const CommandArgs& call) {
    const auto scope = read_arg<std::string>(call, "scope");
    const auto action = read_arg<std::string>(call, "action");
    const auto enabled = read_arg<std::optional<bool>>(call, "enabled");
    // The gate lets the main window call every command, so this check is what keeps it from acting
    // as the popup.
    if (!called_from(context, tray::kTrayPopupWindow)) return Answer::error(kWindowRefused);
    if (action == "hide") return null_or_error(context.window.hide());
    if (action == "show") {
        (void)context.window.hide();
        // The result of hiding the popup is dropped, so the main window is shown even if that
        // failed.
        show_main_window(context.app, "nimbrel.tray_show");
        return Answer::null();
    }
    if (action == "quit") {
        context.app.exit(0);
        return Answer::null();
    }
    // Other action names, including unknown ones, are passed on as tray requests, and an error
    // from there becomes the answer.
    return null_or_error(
        tray::request_tray_change(context.app, context.state.tray, scope, action, enabled));
}

Answer tray_menu_snapshot(const CommandContext& context, const CommandArgs& /*call*/) {
    if (!called_from(context, tray::kTrayPopupWindow)) return Answer::error(kWindowRefused);
    auto& tray = context.state.tray;
    // The state is locked for each short step and not across the menu removal, which is a call
    // into the framework.
    const bool popup_ready =
        tray.locked([](tray::TrayFields& fields) { return fields.popup_ready; });
    if (!popup_ready) {
        // Without its own menu the tray icon leaves a right click to the popup.
        if (auto* icon = context.app.tray_by_id(tray::kTrayIconId)) {
            // A failure returns before the flag is set, so the next snapshot request tries again.
            // Once the flag is set, later requests skip this step. With no tray icon the flag
            // stays false and the snapshot is still returned.
            if (auto error = icon->remove_menu()) return Answer::error(*error);
            tray.locked([](tray::TrayFields& fields) { fields.popup_ready = true; });
        }
    }
    // The snapshot is taken under the lock and converted to JSON after the lock is released.
    const auto snapshot = tray.locked(
        [&](tray::TrayFields& fields) { return tray::tray_snapshot(fields, tray.now()); });
    return Answer::record(tray::tray_menu_snapshot_to_json(snapshot));
}

Answer complete_tray_action(const CommandContext& context, const CommandArgs& call) {
    const auto scope = read_arg<std::string>(call, "scope");
    const auto request_id = read_arg<uint64_t>(call, "requestId");
    const auto error = read_arg<std::optional<std::string>>(call, "error");
    if (!called_from(context, kMainWindow)) return Answer::error(kWindowRefused);
    context.state.tray.locked([&](tray::TrayFields& fields) {
        tray::complete_tray_request(fields, scope, request_id, error);
    });
    // Comes after the locked block, so the pushed snapshot already reflects the completed request.
    tray::push_tray_snapshot(context.app, context.state.tray);
    return Answer::null();
}

// Like the notification commands below, this one has no window check of its own; the gate is what
// limits it to the main window.
Answer set_notification_open_scope(const CommandContext& context, const CommandArgs& call) {
    const auto scope = read_arg<std::string>(call, "notificationScope");
    return null_or_error(context.state.notification_open.set_scope(scope));
}

// Having nothing pending is a normal result, answered with null and not with an error.
Answer get_pending_notification_open(const CommandContext& context, const CommandArgs& /*call*/) {
    const auto pending = context.state.notification_open.pending();
    return pending ? Answer::record(notify::to_json(*pending)) : Answer::null();
}

Answer ack_notification_open(const CommandContext& context, const CommandArgs& call) {
    const auto activation_id = read_arg<uint64_t>(call, "activationId");
    context.state.notification_open.acknowledge(activation_id);
    return Answer::null();
}

Answer discard_pending_notification_open(const CommandContext& context, const CommandArgs& call) {
    const auto scope = read_arg<std::string>(call, "notificationScope");
    context.state.notification_open.discard(scope);
    return Answer::null();
}

Answer set_titlebar_color_command(const CommandContext& context, const CommandArgs& call) {
    const auto hex = read_arg<std::string>(call, "hex");
    // The window wrapper and the colorizer are made afresh for this call and dropped at its end.
    FrameworkTitlebarWindow window(context.app, context.window);
    const auto caption = make_linux_caption_colorizer();
    return null_or_error(set_titlebar_color(context.app, window, *caption, hex));
}

// The shell's commands so far; the others join with their bodies.
constexpr std::array<std::pair<std::string_view, Body>, 9> kCommands = {{
    {"log_diagnostic", log_diagnostic_command},
    {"tray_menu_action", tray_menu_action},
    {"tray_menu_snapshot", tray_menu_snapshot},
    {"complete_tray_action", complete_tray_action},
    {"set_notification_open_scope", set_notification_open_scope},
    {"get_pending_notification_open", get_pending_notification_open},
    {"ack_notification_open", ack_notification_open},
    {"discard_pending_notification_open", discard_pending_notification_open},
    {"set_titlebar_color", set_titlebar_color_command},
}};

}  // namespace

// Returns the refusal text, so nullopt means the call may go on. The popup gets through for its
// two commands; if it asks for "log_diagnostic", or for a name that does not exist, it hears the
// same refusal.
std::optional<std::string> gate_tray_window_commands(std::string_view label,
                                                     std::string_view command) {
    if (label == kMainWindow) return std::nullopt;
    if (label == tray::kTrayPopupWindow &&
        (command == "tray_menu_action" || command == "tray_menu_snapshot")) {
        return std::nullopt;
    }
    return kWindowCommandRefused;
}

// Keeps an unknown name apart from a failed command: nullopt means that no row matched, while a
// body that ran and failed gives an error answer.
std::optional<Answer> dispatch_command(const CommandContext& context, const CommandArgs& call) {
    for (const auto& [name, body] : kCommands) {
        if (name != call.command) continue;
        // Just rejected arguments are turned into answers here; other exceptions pass through to
        // the caller.
        try {
            return body(context, call);
        } catch (const ArgumentRejected& rejected) {
            return Answer::error(rejected.what());
        }
    }
    return std::nullopt;
}

}  // namespace velmora::core
