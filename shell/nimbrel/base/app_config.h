#pragma once

#include <cstdint>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "allowed_operations.h"

// What the framework reads from the application's configuration; the application supplies the
// values (shell/config), the framework owns their shape.
namespace nimbrel {

struct Rgba {
    uint8_t red = 0;
    uint8_t green = 0;
    uint8_t blue = 0;
    uint8_t alpha = 255;
};

// One window the framework creates from the configuration. Unset optionals take the
// framework's defaults.
struct WindowConfig {
    std::string label;
    std::string url;
    std::string title;
    bool create = true;
    int width = 0;
    int height = 0;
    int min_width = 0;
    int min_height = 0;
    std::optional<int> max_width;
    std::optional<int> max_height;
    std::optional<int> x;
    std::optional<int> y;
    bool center = false;
    bool visible = true;
    bool focus = true;
    bool focusable = true;
    bool resizable = true;
    bool maximizable = true;
    bool minimizable = true;
    bool closable = true;
    bool decorations = true;
    bool shadow = true;
    bool transparent = false;
    bool fullscreen = false;
    bool maximized = false;
    bool always_on_top = false;
    bool always_on_bottom = false;
    bool skip_taskbar = false;
    bool content_protected = false;
    bool drag_drop_enabled = true;
    std::string theme;
    Rgba background_color;
    bool incognito = false;
    bool zoom_hotkeys_enabled = false;
    bool browser_extensions_enabled = false;
    bool use_https_scheme = false;
    bool javascript_disabled = false;
    bool allow_link_preview = true;
    std::optional<bool> devtools;
    std::optional<bool> background_throttling;
    std::optional<bool> prevent_overflow;
    std::optional<std::string> user_agent;
    std::optional<std::string> proxy_url;
    std::optional<std::string> additional_browser_args;
    std::optional<std::string> data_directory;
    // Asked before each navigation of the main frame (the whole address); false cancels it.
    // Unset: the embedded pages' origin only.
    std::function<bool(const std::string& url)> navigation_filter;
};

struct BuildSettings {
    std::string frontend_dist;  // where the embedded web client came from
    std::string dev_url;        // development builds only
};

struct SemanticVersion {
    unsigned major = 0;
    unsigned minor = 0;
    unsigned patch = 0;
};

struct PackageInfo {
    std::string name;
    SemanticVersion version;
    std::string description;
    std::string package_name;
};

struct Icon {
    unsigned width = 0;
    unsigned height = 0;
    std::vector<uint8_t> rgba;  // 8 bits a channel, rows top to bottom
};

// The embedded web client: its paths (each with a leading "/") and the script hashes of its pages.
struct EmbeddedAssets {
    std::vector<std::string> paths;
    std::vector<std::string> script_hashes;
};

struct AppConfig {
    std::string product_name;
    std::string version;
    std::string identifier;
    std::vector<WindowConfig> windows;
    BuildSettings build;
    std::vector<std::string> bundle_icons;
    nlohmann::json plugins;  // one object per plug-in that has settings
    std::optional<std::string> content_security_policy;
};

struct AppContext {
    AppConfig config;
    PackageInfo package;
    Icon default_window_icon;
    EmbeddedAssets assets;
    AllowedOperations allowed_operations;
};

}  // namespace nimbrel
