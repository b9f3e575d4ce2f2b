/*
 * Lists the framework operations the main window's page may call and turns the list into the
 * permission object stored in the application context. The table groups operation names by area;
 * window_operations() walks it and registers one grant for each pair of area and operation. Other
 * window labels are not mentioned, so they receive nothing from here.
 */
#include "window_operations.h"

#include <initializer_list>

namespace velmora::config {

namespace {

// Copying an Area copies a view of its operations and not the names themselves, so a copy must not
// outlive the list it was made from. The table below is a constant that lasts for the whole run.
struct Area {
    const char* name;
    std::initializer_list<const char*> operations;
};

// What is not listed is not granted: the process area has "restart" and nothing else. Names are
// plain strings the compiler cannot check, so a misspelt one still builds and leaves the intended
// operation without a grant.
const std::initializer_list<Area> kMainWindowAreas = {
    {"app",
     {"version", "name", "identifier", "bundle_type", "nimbrel_version", "register_listener",
      "remove_listener"}},
    {"clipboard", {"write_text"}},
    {"dialog", {"save"}},
    {"event", {"emit", "emit_to", "listen", "unlisten"}},
    {"image", {"new", "from_bytes", "from_path", "rgba", "size"}},
    {"menu",
     {"new",
      "create_default",
      "append",
      "prepend",
      "insert",
      "remove",
      "remove_at",
      "get",
      "items",
      "text",
      "set_text",
      "set_icon",
      "is_enabled",
      "set_enabled",
      "is_checked",
      "set_checked",
      "set_accelerator",
      "set_as_app_menu",
      "set_as_window_menu",
      "set_as_help_menu_for_nsapp",
      "set_as_windows_menu_for_nsapp",
      "popup"}},
    {"notification",
     {"notify", "show", "batch", "cancel", "is_permission_granted", "request_permission",
      "permission_state", "check_permissions", "register_action_types", "register_listener",
      "get_pending", "get_active", "remove_active", "create_channel", "delete_channel",
      "list_channels"}},
    {"path",
     {"resolve", "resolve_directory", "normalize", "join", "dirname", "extname", "basename",
      "is_absolute"}},
    {"process", {"restart"}},
    {"resources", {"close"}},
    {"shell", {"open"}},
    {"tray",
     {"new", "get_by_id", "remove_by_id", "set_icon", "set_menu", "set_tooltip", "set_title",
      "set_visible", "set_temp_dir_path", "set_icon_as_template", "set_show_menu_on_left_click"}},
    {"updater", {"check", "download", "install", "download_and_install"}},
    {"webview",
     {"get_all_webviews", "webview_position", "webview_size", "internal_toggle_devtools"}},
    {"window",
     {// reading the window's state and geometry
      "get_all_windows", "inner_position", "outer_position", "inner_size", "outer_size",
      "scale_factor", "current_monitor", "primary_monitor", "monitor_from_point",
      "available_monitors", "cursor_position", "theme", "title", "is_fullscreen", "is_minimized",
      "is_maximized", "is_focused", "is_decorated", "is_resizable", "is_maximizable",
      "is_minimizable", "is_closable", "is_visible", "is_enabled", "is_always_on_top",
      // the custom title bar, drag regions, pinning, badge and attention
      "minimize", "maximize", "unmaximize", "toggle_maximize", "internal_toggle_maximize", "close",
      "start_dragging", "set_always_on_top", "request_user_attention", "set_badge_count",
      "set_badge_label", "set_overlay_icon"}},
};

}  // namespace

nimbrel::AllowedOperations window_operations() {
    nimbrel::AllowedOperations allowed;
    for (const auto& area : kMainWindowAreas) {
        // The area is part of the grant, so "set_icon" under menu and "set_icon" under tray are
        // separate entries, and removing one leaves the other in place.
        for (const char* operation : area.operations) allowed.allow("main", area.name, operation);
    }
    return allowed;
}

}  // namespace velmora::config
