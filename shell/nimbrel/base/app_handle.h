#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "app_config.h"
#include "main_thread.h"
#include "tray_facility.h"
#include "window_handle.h"

namespace nimbrel {

// A monitor as the window facility reports it: scale factor (1.0 at 96 DPI) and work area (the
// monitor without docked bars) in physical pixels of the virtual screen.
struct Monitor {
    double scale = 1.0;
    int32_t x = 0;
    int32_t y = 0;
    uint32_t width = 0;
    uint32_t height = 0;
};

// A monitor, none, or the error text of asking.
using MonitorQuery = std::variant<std::optional<Monitor>, std::string>;

// The running application, as the system's code sees it. Every operation but main_thread() runs
// on the main thread; a worker gets there through run_on_main(app.main_thread(), …).
class AppHandle {
  public:
    virtual ~AppHandle() = default;

    // The window with this label, or nullptr when there is none.
    virtual WindowHandle* get_window(std::string_view label) = 0;
    // The labels of every window, in label order.
    virtual std::vector<std::string> window_labels() const = 0;
    // Creates a window while the program runs (and shows it when the configuration says so).
    // Fails when a window with the label exists.
    virtual MaybeError create_window(const WindowConfig& config) = 0;

    // The monitor that contains the point (physical pixels; none when no monitor does), and the
    // primary one.
    virtual MonitorQuery monitor_from_point(int32_t x, int32_t y) = 0;
    virtual MonitorQuery primary_monitor() = 0;

    virtual TrayFacility& tray() = 0;
    // The tray icon with this id, or nullptr when there is none.
    TrayIconHandle* tray_by_id(std::string_view id) { return tray().icon(id); }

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
    // A native message with the text that offers to restart the program (restarts it when the
    // agent agrees); it does not wait for the answer.
    virtual void offer_restart(const std::string& text) = 0;

    // A task on the asynchronous pool, and one on the blocking pool (waits as long as a sound
    // plays). Any thread may hand them over.
    virtual void spawn(std::function<void()> task) = 0;
    virtual void spawn_blocking(std::function<void()> task) = 0;

    // The only operation any thread may use besides the two above.
    virtual MainThread& main_thread() = 0;
};

// Sends the event to every window, each one tried; the failures joined in one text ("label:
// error; …"), nothing when every window took it.
MaybeError emit_to_every(AppHandle& app, const std::string& event,
                         const nlohmann::ordered_json& payload);

// The window with the configuration's label, created first when there is none (a popup opened
// while the program runs). The window, or the error text of creating it.
std::variant<WindowHandle*, std::string> ensure_window(AppHandle& app, const WindowConfig& config);

}  // namespace nimbrel
