/*
 * Helpers built on the AppHandle interface alone: one sends an event to all windows and gathers
 * the errors, the other finds or creates a window.
 */
#include "app_handle.h"

namespace nimbrel {

MaybeError emit_to_every(AppHandle& app, const std::string& event,
                         const nlohmann::ordered_json& payload) {
    std::string failures;
    for (const auto& label : app.window_labels()) {
        if (auto error = app.emit_to(label, event, payload)) {
            if (!failures.empty()) failures += "; ";
            failures += label + ": " + *error;
        }
    }
    if (failures.empty()) return std::nullopt;
    return failures;
}

std::variant<WindowHandle*, std::string> ensure_window(AppHandle& app, const WindowConfig& config) {
    if (WindowHandle* existing = app.get_window(config.label)) return existing;
    if (auto error = app.create_window(config)) return *error;
    // create_window reports only an error, so the new handle has to come from a second lookup.
    if (WindowHandle* created = app.get_window(config.label)) return created;
    return "window " + config.label + " was not created";
}

}  // namespace nimbrel
