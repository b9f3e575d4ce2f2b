#pragma once

#include <functional>
#include <string>
#include <string_view>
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

// A tray icon of the application, found by its id.
class TrayIconHandle {
  public:
    virtual ~TrayIconHandle() = default;
    virtual MaybeError set_tooltip(const std::string& text) = 0;
    virtual MaybeError set_menu(const std::vector<TrayMenuItem>& items) = 0;
    // Takes the icon's own menu away, so a right click is left to the application.
    virtual MaybeError remove_menu() = 0;
};

enum class TrayClick { Primary, Secondary, Double };

struct TrayIconSpec {
    std::string id;
    std::string tooltip;
    Icon icon;
    std::vector<TrayMenuItem> menu;
    // On the main thread: a click on the icon, and a chosen menu entry by its id.
    std::function<void(TrayClick)> on_click;
    std::function<void(const std::string& item_id)> on_menu;
};

// The system tray: icons with their menus, created while the program runs.
class TrayFacility {
  public:
    virtual ~TrayFacility() = default;
    // Fails when the id is taken or the desktop has no tray.
    virtual MaybeError create_icon(TrayIconSpec spec) = 0;
    // The icon with this id, or nullptr.
    virtual TrayIconHandle* icon(std::string_view id) = 0;
};

}  // namespace nimbrel
