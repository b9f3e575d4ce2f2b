#pragma once

#include "nimbrel/base/commands.h"
#include "nimbrel/base/invoke.h"

namespace velmora::app {

// The shell's invoke handler: the window gate, then the dispatcher. A command the dispatcher
// does not know is left to the bridge, which answers "Command NAME not found". The dispatcher
// outlives the handler.
nimbrel::InvokeHandler command_bridge(const nimbrel::CommandDispatcher& dispatcher);

}  // namespace velmora::app
