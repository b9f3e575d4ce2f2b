#pragma once

#include <cstdint>
#include <string_view>

#include "nimbrel/base/app_handle.h"
#include "nimbrel/base/events.h"
#include "tray_menu.h"

namespace velmora::tray {

inline constexpr const char* kTrayPopupPage = "tray-menu.html";
inline constexpr double kPopupWidth = 250;
inline constexpr double kPopupHeight = 294;
inline constexpr double kPopupGap = 4;

// Where the popup goes and how large it is, in physical pixels.
struct PopupPlacement {
    int32_t left = 0;
    int32_t top = 0;
    uint32_t width = 0;
    uint32_t height = 0;
};

// Above the click point (below it when there is no room), centred on it, inside the monitor's
// work area and sized for its scale; every step saturates instead of wrapping.
PopupPlacement place_tray_popup(const nimbrel::Monitor& monitor, double x, double y);

// Places the popup beside the click point on the monitor under it (else the primary one),
// refreshes its page, shows and focuses it. The first failure; nothing is undone.
nimbrel::MaybeError show_tray_popup(nimbrel::AppHandle& app, TrayState& state, double x, double y);

// The popup only ever shows its own page: the embedded origin's "/tray-menu.html" with no query
// and no fragment.
bool tray_popup_navigation_filter(std::string_view url);

// Like a menu: losing the focus hides the popup, and a close request hides it instead.
void tray_popup_window_event_handler(nimbrel::WindowHandle& popup, nimbrel::WindowEvent& event);

// The hidden, frameless, always-on-top popup window without a taskbar entry.
nimbrel::WindowConfig tray_popup_window_config();

}  // namespace velmora::tray
