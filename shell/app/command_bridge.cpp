/*
 * Adapts the dispatcher to the framework's invoke-handler signature; its result goes back to the
 * framework unchanged.
 */
#include "command_bridge.h"

namespace velmora::app {

nimbrel::InvokeHandler command_bridge(const nimbrel::CommandDispatcher& dispatcher) {
    return [&dispatcher](nimbrel::AppHandle& app, nimbrel::Invoke& call) {
        return dispatcher.handle(app, call);
    };
}

}  // namespace velmora::app
