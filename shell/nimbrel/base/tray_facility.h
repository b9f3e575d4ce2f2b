#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "app_config.h"
#include "window_handle.h"

namespace nimbrel {

// One entry of a tray icon's own menu; an empty id is a separator.
struct TrayMenuItem {
    std::string id;
    std::string text;
    bool enabled = true;
};

enum class TrayButton { Left, Right, Middle };
enum class TrayButtonState { Up, Down };

// What happened on a tray icon; clicks carry the pointer in physical screen pixels.
struct TrayIconEvent {
    enum class Kind { Click, DoubleClick, Enter, Move, Leave };
    Kind kind = Kind::Click;
    double x = 0;
    double y = 0;
    TrayButton button = TrayButton::Left;
    TrayButtonState state = TrayButtonState::Up;
};

// A tray icon of the application, found by its id.
class TrayIconHandle {
  public:
    virtual ~TrayIconHandle() = default;
    virtual MaybeError set_tooltip(const std::string& text) = 0;
    virtual MaybeError set_icon(const Icon& icon) = 0;
    virtual MaybeError set_menu(const std::vector<TrayMenuItem>& items) = 0;
    // Takes the icon's own menu away, so a right click is left to the application.
    virtual MaybeError remove_menu() = 0;
    // Opens the icon's own menu at the pointer at once.
    virtual MaybeError popup_menu() = 0;
};

struct TrayIconSpec {
    std::string id;
    std::string tooltip;
    Icon icon;
    std::vector<TrayMenuItem> menu;
    // On the main thread: an event of the icon, and a chosen menu entry by its id.
    std::function<void(const TrayIconEvent&)> on_event;
    std::function<void(const std::string& item_id)> on_menu;
    // Off: the attached menu opens on a right click only.
    bool menu_on_left_click = false;
};

// A decoded image, or the decoder's error text.
using DecodedImage = std::variant<Icon, std::string>;

// The system tray: icons with their menus, created while the program runs.
class TrayFacility {
  public:
    virtual ~TrayFacility() = default;
    // Fails when the id is taken or the desktop has no tray.
    virtual MaybeError create_icon(TrayIconSpec spec) = 0;
    // The icon with this id, or nullptr.
    virtual TrayIconHandle* icon(std::string_view id) = 0;
    // Whether the desktop has a tray host to show icons in.
    virtual bool available() const = 0;
    // On the main thread, each time a tray host appears or goes away (a panel restarted, or one
    // that starts after the program). An icon already made comes back by itself with a host.
    virtual void on_availability_changed(std::function<void(bool available)> handler) = 0;
    // PNG bytes as straight-alpha RGBA.
    virtual DecodedImage decode_png(const std::vector<uint8_t>& bytes) const = 0;
};

}  // namespace nimbrel
