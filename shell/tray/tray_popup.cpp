/*
 * Places, shows and hides the tray popup and limits which page it may load. show_tray_popup picks
 * a monitor, applies the rectangle from place_tray_popup, refreshes the page and only then shows
 * the window. Losing focus or a close request merely hides it, so the same window serves the next
 * click. Positions are worked out in 64 bits and narrowed by saturation.
 */
#include "tray_popup.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace velmora::tray {

namespace {

// Kept as 64-bit values so that std::clamp in saturate compares before anything is narrowed.
constexpr int64_t kI32Min = std::numeric_limits<int32_t>::min();
constexpr int64_t kI32Max = std::numeric_limits<int32_t>::max();

int32_t saturate(int64_t value) {
    return static_cast<int32_t>(std::clamp(value, kI32Min, kI32Max));
}

// Truncated toward zero; not-a-number gives 0.
int32_t truncate_to_i32(double value) {
    // These checks must come before the cast, which is undefined for not-a-number and for values
    // out of range. In range, -3.9 becomes -3.
    if (std::isnan(value)) return 0;
    if (value <= static_cast<double>(kI32Min)) return std::numeric_limits<int32_t>::min();
    if (value >= static_cast<double>(kI32Max)) return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(value);
}

// Rounded, halves away from zero; negative and not-a-number give 0.
uint32_t round_to_u32(double value) {
    if (std::isnan(value) || value <= 0) return 0;
    const double rounded = std::round(value);
    if (rounded >= 4294967295.0) return std::numeric_limits<uint32_t>::max();
    return static_cast<uint32_t>(rounded);
}

// Compares exactly, so the caller passes both parts in lower case.
bool is_embedded_form(std::string_view scheme, std::string_view host) {
    return (scheme == "nimbrel" && host == "localhost") ||
           (scheme == "http" && host == "nimbrel.localhost");
}

// Changes ASCII letters only, so the result does not depend on the locale.
std::string lower(std::string_view text) {
    std::string lowered(text);
    for (char& c : lowered) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return lowered;
}

}  // namespace

// With a 1920x1080 monitor at 0,0, scale 1.5 and a click at 1900,1060, the popup is 375x441 and
// the gap 6. Left would be 1900 - 187 = 1713 but is held at 1920 - 375 = 1545; top is 1060 - 441 -
// 6 = 613, within its limit of 639.
PopupPlacement place_tray_popup(const nimbrel::Monitor& monitor, double x, double y) {
    const double scale = monitor.scale;
    // Capped at the monitor's size, so on a very small monitor the popup shrinks rather than
    // sticking out.
    const uint32_t height = std::min(monitor.height, round_to_u32(kPopupHeight * scale));
    const uint32_t width = std::min(monitor.width, round_to_u32(kPopupWidth * scale));
    const int64_t gap = truncate_to_i32(kPopupGap * scale);
    const int64_t cx = truncate_to_i32(x);
    const int64_t cy = truncate_to_i32(y);
    const int64_t work_x = monitor.x;
    const int64_t work_y = monitor.y;

    const int32_t left = saturate(cx - width / 2);
    // std::clamp needs a lower bound no greater than the upper one. Saturation near the end of the
    // 32-bit range could push this limit below monitor.x, so std::max holds it there; the bottom
    // limit does the same.
    const int32_t right_limit =
        std::max(monitor.x, saturate(int64_t{saturate(work_x + monitor.width)} - int64_t{width}));
    int32_t top = saturate(int64_t{saturate(cy - int64_t{height})} - gap);
    // A click at y = 10 at scale 1 gives 10 - 294 - 4 = -288, above a monitor that starts at 0, so
    // the popup goes to 10 + 4 = 14. The final clamp may still move it up.
    if (top < monitor.y) top = saturate(cy + gap);
    const int32_t bottom_limit =
        std::max(monitor.y, saturate(int64_t{saturate(work_y + monitor.height)} - int64_t{height}));
    return {std::clamp(left, monitor.x, right_limit), std::clamp(top, monitor.y, bottom_limit),
            width, height};
}

nimbrel::MaybeError show_tray_popup(nimbrel::AppHandle& app, TrayState& state, double x, double y) {
    nimbrel::WindowHandle* popup = app.get_window(kTrayPopupWindow);
    if (popup == nullptr) return std::string("window not found");
    const auto under_pointer = app.monitor_from_point(truncate_to_i32(x), truncate_to_i32(y));
    if (const auto* error = std::get_if<std::string>(&under_pointer)) return *error;
    // Asked every time: its failure ends the show even when the pointer's monitor was found.
    const auto primary = app.primary_monitor();
    if (const auto* error = std::get_if<std::string>(&primary)) return *error;
    std::optional<nimbrel::Monitor> monitor =
        std::get<std::optional<nimbrel::Monitor>>(under_pointer);
    // The primary monitor is used only when no monitor lies under the pointer. With neither, the
    // popup is shown with the position and size it already has.
    if (!monitor) monitor = std::get<std::optional<nimbrel::Monitor>>(primary);
    if (monitor) {
        const PopupPlacement placement = place_tray_popup(*monitor, x, y);
        if (auto error = popup->set_position(placement.left, placement.top)) return error;
        if (auto error = popup->set_size(placement.width, placement.height)) return error;
    }
    // The page shows the current state before it becomes visible.
    push_tray_snapshot(app, state);
    if (auto error = popup->show()) return error;
    return popup->set_focus();
}

bool tray_popup_navigation_filter(std::string_view url) {
    const size_t colon = url.find(':');
    if (colon == std::string_view::npos || url.substr(colon + 1, 2) != "//") return false;
    const std::string scheme = lower(url.substr(0, colon));
    const std::string_view rest = url.substr(colon + 3);
    const size_t path_at = rest.find_first_of("/?#");
    std::string_view authority = rest.substr(0, path_at);
    // User information ends at the last "@", so the host compared is what follows it.
    if (const size_t at = authority.rfind('@'); at != std::string_view::npos) {
        authority = authority.substr(at + 1);
    }
    // The port takes no part in the comparison.
    if (const size_t port = authority.rfind(':'); port != std::string_view::npos) {
        authority = authority.substr(0, port);
    }
    if (!is_embedded_form(scheme, lower(authority))) return false;
    // Any query or fragment, a lone "?" or "#" included, is another page.
    return path_at != std::string_view::npos && rest.substr(path_at) == "/tray-menu.html";
}

void tray_popup_window_event_handler(nimbrel::WindowHandle& popup, nimbrel::WindowEvent& event) {
    // Events of other windows are left untouched.
    if (popup.label() != kTrayPopupWindow) return;
    switch (event.kind()) {
        case nimbrel::WindowEvent::Kind::FocusLost:
            (void)popup.hide();
            return;
        case nimbrel::WindowEvent::Kind::CloseRequested:
            // Without this the window would go away, and show_tray_popup relies on finding it by
            // its label.
            event.prevent_close();
            (void)popup.hide();
            return;
    }
}

nimbrel::WindowConfig tray_popup_window_config() {
    nimbrel::WindowConfig config;
    config.label = kTrayPopupWindow;
    config.url = kTrayPopupPage;
    config.title = "Velmora客服状态";
    // The unscaled starting size; show_tray_popup replaces it with one scaled for the chosen
    // monitor.
    config.width = static_cast<int>(kPopupWidth);
    config.height = static_cast<int>(kPopupHeight);
    config.resizable = false;
    config.decorations = false;
    // Starts hidden because show_tray_popup first has to place it and refresh its page.
    config.visible = false;
    config.focus = false;
    config.always_on_top = true;
    config.skip_taskbar = true;
    config.shadow = true;
    config.theme = "light";
    config.incognito = true;
    config.devtools = false;
    // Without a compositing manager X11 draws a transparent window black: the page's panel
    // colour, opaque, stands in for the translucent effect.
    config.transparent = false;
    config.background_color = {248, 248, 248, 255};
    config.navigation_filter = [](const std::string& url) {
        return tray_popup_navigation_filter(url);
    };
    return config;
}

}  // namespace velmora::tray
