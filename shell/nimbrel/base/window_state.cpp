/*
 * Converts remembered window states from and to JSON and works out what to apply to a new window.
 * Reading is tolerant, so one damaged entry does not cost the others. plan_restore touches no
 * window itself: it combines the saved values with the caller's flags and screens into a plan,
 * which leaves the decorated value out.
 */
#include "window_state.h"

namespace nimbrel::window_state {

namespace {

// The comparisons are strict, so touching edges do not overlap: a window at x 1920 is off a screen
// spanning 0 to 1920.
bool overlaps(const Rect& a, const Rect& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height &&
           b.y < a.y + a.height;
}

template <typename T>
std::optional<T> member(const nlohmann::json& object, const char* key) {
    const auto it = object.find(key);
    if (it == object.end()) return std::nullopt;
    if constexpr (std::is_same_v<T, bool>) {
        if (!it->is_boolean()) return std::nullopt;
    } else {
        if (!it->is_number_integer()) return std::nullopt;
        // Read as 64 bits first, so that 2147483648 is rejected instead of being narrowed to a
        // wrong int.
        const auto value = it->template get<int64_t>();
        if (value < INT32_MIN || value > INT32_MAX) return std::nullopt;
    }
    return it->template get<T>();
}

std::optional<SavedWindow> window_from_json(const nlohmann::json& value) {
    if (!value.is_object()) return std::nullopt;
    const auto x = member<int>(value, "x");
    const auto y = member<int>(value, "y");
    const auto width = member<int>(value, "width");
    const auto height = member<int>(value, "height");
    // Geometry is all or nothing, as a partial rectangle has no use; the booleans below fall back
    // to defaults instead.
    if (!x || !y || !width || !height || *width <= 0 || *height <= 0) return std::nullopt;
    SavedWindow saved;
    saved.geometry = {*x, *y, *width, *height};
    saved.maximized = member<bool>(value, "maximized").value_or(false);
    // Defaults to true, so an entry without this member does not leave its window hidden.
    saved.visible = member<bool>(value, "visible").value_or(true);
    saved.fullscreen = member<bool>(value, "fullscreen").value_or(false);
    saved.decorated = member<bool>(value, "decorated").value_or(false);
    return saved;
}

}  // namespace

SavedStates states_from_json(const nlohmann::json& value) {
    SavedStates states;
    if (!value.is_object()) return states;
    for (const auto& [label, entry] : value.items()) {
        if (auto saved = window_from_json(entry)) states.emplace(label, *saved);
    }
    return states;
}

nlohmann::json states_to_json(const SavedStates& states, uint32_t flags) {
    auto out = nlohmann::json::object();
    for (const auto& [label, saved] : states) {
        nlohmann::json entry = {
            {"x", saved.geometry.x},          {"y", saved.geometry.y},
            {"width", saved.geometry.width},  {"height", saved.geometry.height},
            {"maximized", saved.maximized},   {"visible", saved.visible},
            {"fullscreen", saved.fullscreen},
        };
        // The other members are written whatever the flags say. Without this one, the entry reads
        // back as not decorated.
        if ((flags & kDecorations) != 0) entry["decorated"] = saved.decorated;
        out[label] = entry;
    }
    return out;
}

// Size and position are decided apart: a window saved on a screen since removed gets its size back
// but no position. One pixel of overlap is enough, and an empty screen list gives no position.
RestorePlan plan_restore(const SavedWindow& saved, uint32_t flags,
                         const std::vector<Rect>& screens) {
    RestorePlan plan;
    if ((flags & kSize) != 0) plan.size = saved.geometry;
    if ((flags & kPosition) != 0) {
        bool on_screen = false;
        for (const auto& screen : screens)
            on_screen = on_screen || overlaps(saved.geometry, screen);
        if (on_screen) plan.position = saved.geometry;
    }
    // A false in these three can mean that the flag is off or that the saved value was false; the
    // plan does not tell them apart.
    plan.maximize = (flags & kMaximized) != 0 && saved.maximized;
    plan.fullscreen = (flags & kFullscreen) != 0 && saved.fullscreen;
    plan.show = (flags & kVisible) != 0 && saved.visible;
    return plan;
}

}  // namespace nimbrel::window_state
