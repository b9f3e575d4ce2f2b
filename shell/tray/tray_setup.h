#pragma once

#include "nimbrel/base/app_handle.h"
#include "nimbrel/base/events.h"
#include "tray_menu.h"

namespace velmora::tray {

// The tray at start: the signed-out native menu and the offline icon "main" with its handlers.
// Building the menu, decoding the base image and creating the icon must succeed; the dot is best
// effort (logged). A desktop without a tray host gets no icon: the main window then minimises
// instead of hiding (see `keep_main_reachable`). The tray host is followed from then on
// (`follow_tray_host`).
nimbrel::MaybeError setup_tray(nimbrel::AppHandle& app, TrayState& state);

// A tray host appeared ("nimbrel.tray_available"; the icon is made as the tray's state stands
// when there was none, a failure logged as "nimbrel.tray_icon_failed") or went away
// ("nimbrel.tray_unavailable": closing the main window minimises it until one is back).
void follow_tray_host(nimbrel::AppHandle& app, TrayState& state, bool available);

// Page-load hook part: the hidden popup window is made once the main page has finished loading,
// so that the popup's page and its web process do not compete with the main page's start (a
// tenth of the start-up time on two cores). Until the popup's page reports, a right click opens
// the native menu. A popup that cannot be made is logged, and tried again at the next load.
void open_popup_after_main_load(nimbrel::AppHandle& app, nimbrel::WindowHandle& window,
                                const nimbrel::PageLoadEvent& event);

// Window-event hook part: with no tray icon to come back through (none made, or no tray host to
// show it), closing "main" minimises it.
// True when it took the event.
bool keep_main_reachable(nimbrel::AppHandle& app, nimbrel::WindowHandle& window,
                         nimbrel::WindowEvent& event);

}  // namespace velmora::tray
