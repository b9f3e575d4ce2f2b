/*
 * Turns the dispatcher's optional answer into a reply on the call's responder. The handler returns
 * true once it has replied and false when the call is still unanswered.
 */
#include "command_bridge.h"

#include "command_dispatch.h"

namespace velmora::core {

nimbrel::InvokeHandler command_bridge(SharedState& state) {
    return [&state](nimbrel::AppHandle& app, nimbrel::Invoke& call) {
        // The gate runs first, so a refused window's arguments are not read and it cannot tell
        // whether the command exists.
        if (auto refusal = gate_tray_window_commands(call.window.label(), call.command)) {
            call.responder->reject(*refusal);
            return true;
        }
        const CommandContext context{app, call.window, state};
        const auto answer =
            dispatch_command(context, {call.command, call.args, call.bytes_payload});
        if (!answer) return false;
        if (answer->ok) {
            call.responder->resolve(answer->value);
        } else {
            call.responder->reject(answer->value);
        }
        return true;
    };
}

}  // namespace velmora::core
