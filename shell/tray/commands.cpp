/*
 * Builds the command table through which the popup and the main window act on one shared
 * TrayState. A popup choice is either carried out at once (hide, show, quit) or passed on as a
 * request, which the main window later settles with its completion command. A snapshot call also
 * hands the right click over from the native menu to the popup. Handlers that take arguments read
 * them before they check the calling window.
 */
#include "commands.h"

#include "core/lifecycle.h"
#include "status_report.h"

namespace velmora::tray {

namespace {

using nimbrel::Answer;
using nimbrel::CommandArgs;
using nimbrel::CommandContext;
using nimbrel::read_arg;

// An empty error means success and becomes a null answer; a set one is answered with its text.
Answer null_or_error(const nimbrel::MaybeError& error) {
    return error ? Answer::error(*error) : Answer::null();
}

bool called_from(const CommandContext& context, std::string_view label) {
    return context.window.label() == label;
}

Answer tray_menu_action(TrayState& state, const CommandContext& context, const CommandArgs& call) {
    const auto scope = read_arg<std::string>(call, "scope");
    const auto action = read_arg<std::string>(call, "action");
    const auto enabled = read_arg<std::optional<bool>>(call, "enabled");
    if (!called_from(context, kTrayPopupWindow)) return Answer::error(kWindowRefused);
    if (action == "hide") return null_or_error(context.window.hide());
    // The result of hiding is dropped, so the main window is brought up even when the popup could
    // not be hidden.
    if (action == "show") {
        (void)context.window.hide();
        core::show_main_window(context.app, "nimbrel.tray_show");
        return Answer::null();
    }
    if (action == "quit") {
        context.app.exit(0);
        return Answer::null();
    }
    // Any other action text is passed on unchecked with its scope and optional switch value; a
    // refusal comes back to the popup as the error.
    return null_or_error(request_tray_change(context.app, state, scope, action, enabled));
}

Answer tray_menu_snapshot(TrayState& state, const CommandContext& context) {
    if (!called_from(context, kTrayPopupWindow)) return Answer::error(kWindowRefused);
    const bool popup_ready = state.locked([](TrayFields& fields) { return fields.popup_ready; });
    if (!popup_ready) {
        // Without its own menu the tray icon leaves a right click to the popup.
        if (auto* icon = context.app.tray_by_id(kTrayIconId)) {
            // The flag is set only after the removal succeeded. A failure leaves it false, so the
            // next snapshot call tries again; without an icon it stays false too, yet the snapshot
            // is still answered.
            if (auto error = icon->remove_menu()) return Answer::error(*error);
            state.locked([](TrayFields& fields) { fields.popup_ready = true; });
        }
    }
    const auto snapshot =
        state.locked([&](TrayFields& fields) { return tray_snapshot(fields, state.now()); });
    return Answer::record(tray_menu_snapshot_to_json(snapshot));
}

Answer complete_tray_action(TrayState& state, const CommandContext& context,
                            const CommandArgs& call) {
    const auto scope = read_arg<std::string>(call, "scope");
    const auto request_id = read_arg<uint64_t>(call, "requestId");
    const auto error = read_arg<std::optional<std::string>>(call, "error");
    if (!called_from(context, core::kMainWindow)) return Answer::error(kWindowRefused);
    // The request is settled under the lock, and the push follows once the lock is released.
    state.locked(
        [&](TrayFields& fields) { complete_tray_request(fields, scope, request_id, error); });
    push_tray_snapshot(context.app, state);
    return Answer::null();
}

}  // namespace

// Each entry gives the command name, the windows admitted, the argument names and a handler that
// captures the state by reference.
nimbrel::CommandTable commands(TrayState& state) {
    const std::vector<std::string> popup_and_main = {kTrayPopupWindow, core::kMainWindow};
    return {
        {"report_status",
         {core::kMainWindow},
         {"status", "loggedIn", "trayState"},
         [&state](const CommandContext& context, const CommandArgs& call) {
             return report_status(state, context, call);
         }},
        {"tray_menu_action",
         popup_and_main,
         {"scope", "action", "enabled"},
         [&state](const CommandContext& context, const CommandArgs& call) {
             return tray_menu_action(state, context, call);
         }},
        {"tray_menu_snapshot",
         popup_and_main,
         {},
         [&state](const CommandContext& context, const CommandArgs& /*call*/) {
             return tray_menu_snapshot(state, context);
         }},
        {"complete_tray_action",
         {core::kMainWindow},
         {"scope", "requestId", "error"},
         [&state](const CommandContext& context, const CommandArgs& call) {
             return complete_tray_action(state, context, call);
         }},
    };
}

}  // namespace velmora::tray
