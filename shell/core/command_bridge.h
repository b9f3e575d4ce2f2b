#pragma once

#include "nimbrel/base/invoke.h"
#include "shared_state.h"

namespace velmora::core {

// The shell's invoke handler: the window gate, then the dispatcher. A command the dispatcher
// does not know is left to the bridge, which answers "Command NAME not found".
nimbrel::InvokeHandler command_bridge(SharedState& state);

}  // namespace velmora::core
