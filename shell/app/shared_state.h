#pragma once

#include "notify/notification_open.h"
#include "tray/tray_menu.h"

namespace velmora::app {

// The two shared state objects: created at start, before any window, and handed to the areas'
// command tables (and to the tray's set-up), so commands have them before the tray exists.
struct SharedState {
    tray::TrayState tray;
    notify::NotificationOpenState notification_open;
};

}  // namespace velmora::app
