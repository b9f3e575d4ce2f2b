#pragma once

#include "nimbrel/base/app_handle.h"
#include "nimbrel/base/events.h"
#include "tray_menu.h"

namespace velmora::tray {

inline constexpr const char* kOfflineTooltip = "Velmora客服 · 离线";

// The tray at start: the signed-out native menu, the offline icon "main" with its handlers, and
// the hidden popup window. Building the menu, decoding the base image and creating the icon must
// succeed; the dot and the popup are best effort (logged). A desktop without a tray host gets
// no icon: the main window then minimises instead of hiding (see `keep_main_reachable`).
nimbrel::MaybeError setup_tray(nimbrel::AppHandle& app, TrayState& state);

// Window-event hook part: with no tray icon to come back through, closing "main" minimises it.
// True when it took the event.
bool keep_main_reachable(nimbrel::AppHandle& app, nimbrel::WindowHandle& window,
                         nimbrel::WindowEvent& event);

}  // namespace velmora::tray
