/*
 * Joins the command rows of the core, tray, notify and images areas into one table and builds the
 * window-gated dispatcher from it.
 */
#include "command_table.h"

#include "core/commands.h"
#include "core/lifecycle.h"
#include "images/commands.h"
#include "notify/commands.h"
#include "tray/commands.h"

namespace velmora::app {

nimbrel::CommandTable command_table(SharedState& state, const Platform& platform) {
    // The two optional layers are treated differently when null: the notify pointer is passed on
    // as it is, while the images pointer has to be tested here because the call dereferences it.
    return nimbrel::join_tables({core::commands(platform.caption), tray::commands(state.tray),
                                 notify::commands(state.notification_open, platform.notify),
                                 platform.images != nullptr ? images::commands(*platform.images)
                                                            : nimbrel::CommandTable{}});
}

nimbrel::CommandDispatcher command_dispatcher(SharedState& state, const Platform& platform) {
    return {command_table(state, platform), core::kMainWindow, kWindowCommandRefused};
}

}  // namespace velmora::app
