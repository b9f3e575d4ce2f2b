#pragma once

#include <cstdint>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace nimbrel::window_state {

// One bit per remembered property.
enum Flag : uint32_t {
    kSize = 1,
    kPosition = 2,
    kMaximized = 4,
    kVisible = 8,
    kDecorations = 16,
    kFullscreen = 32,
};

struct Rect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// What is remembered of one window; the geometry is the normal (not maximised) one.
struct SavedWindow {
    Rect geometry;
    bool maximized = false;
    bool visible = true;
    bool fullscreen = false;
    bool decorated = false;
};

using SavedStates = std::map<std::string, SavedWindow>;

inline constexpr const char* kFileName = ".window-state.json";

SavedStates states_from_json(const nlohmann::json& value);
nlohmann::json states_to_json(const SavedStates& states, uint32_t flags);

struct RestorePlan {
    std::optional<Rect> size;      // width and height apply
    std::optional<Rect> position;  // x and y apply
    bool maximize = false;
    bool fullscreen = false;
    bool show = false;  // a remembered visible state only shows, it never hides
};

// What to do to a newly created window. A remembered position is used only when the window
// would still overlap one of the screens.
RestorePlan plan_restore(const SavedWindow& saved, uint32_t flags,
                         const std::vector<Rect>& screens);

}  // namespace nimbrel::window_state
