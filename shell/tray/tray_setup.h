#pragma once

#include "nimbrel/base/app_handle.h"
#include "nimbrel/base/events.h"
#include "tray_menu.h"

namespace velmora::tray {

// The tray at start: the signed-out native menu and the offline icon "main" with its handlers,
// then the hidden popup window, whose page loads at once. Building the menu, decoding the base
// image and creating the icon must succeed; the dot and the popup are best effort (logged). A
// desktop without a tray host gets no icon: the main window then minimises instead of hiding (see
// `keep_main_reachable`). The tray host is followed from then on (`follow_tray_host`).
nimbrel::MaybeError setup_tray(nimbrel::AppHandle& app, TrayState& state);

// A tray host appeared ("nimbrel.tray_available"; the icon is made as the tray's state stands
// when there was none, a failure logged as "nimbrel.tray_icon_failed") or went away
// ("nimbrel.tray_unavailable": closing the main window minimises it until one is back).
void follow_tray_host(nimbrel::AppHandle& app, TrayState& state, bool available);

// Window-event hook part: with no tray icon to come back through (none made, or no tray host to
// show it), closing "main" minimises it.
// True when it took the event.
bool keep_main_reachable(nimbrel::AppHandle& app, nimbrel::WindowHandle& window,
                         nimbrel::WindowEvent& event);

}  // namespace velmora::tray
