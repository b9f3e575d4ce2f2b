#pragma once

#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "window_handle.h"

namespace nimbrel {

// A tray icon of the application, found by its id.
class TrayIconHandle {
  public:
    virtual ~TrayIconHandle() = default;
    // Takes the icon's own menu away, so a right click is left to the application.
    virtual MaybeError remove_menu() = 0;
};

// The running application, as the system's code sees it.
class AppHandle {
  public:
    virtual ~AppHandle() = default;
    // The window with this label, or nullptr when there is none.
    virtual WindowHandle* get_window(std::string_view label) = 0;
    // The tray icon with this id, or nullptr when there is none.
    virtual TrayIconHandle* tray_by_id(std::string_view id) = 0;
    // The application data folder, or nothing when it cannot be resolved. Not created here.
    virtual std::optional<std::filesystem::path> app_data_dir() const = 0;
    // Sends an event to the listeners of one window's page. Fails only when the window does not
    // exist; a page that does not listen is no failure.
    virtual MaybeError emit_to(std::string_view label, const std::string& event,
                               const nlohmann::ordered_json& payload) = 0;
    // Runs a script in a window's page, without waiting for it. Fails when the window does not
    // exist.
    virtual MaybeError eval(std::string_view label, const std::string& script) = 0;
    // Asks the event loop to end with this code.
    virtual void exit(int code) = 0;
};

}  // namespace nimbrel
