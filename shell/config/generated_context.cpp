/*
 * Fills the application context from constants and build macros: the main window, the plug-in
 * settings, the package data, the icon, the embedded assets and the operations the page may call.
 * Start-up reads the names, the icon and the updater settings back out of it before handing it to
 * the application builder.
 */
#include "generated_context.h"

#include "default_icon.h"
#include "updater_settings.h"
#include "window_operations.h"

#ifndef VELMORA_VERSION
#error "VELMORA_VERSION must be set by the build"
#endif

namespace velmora::config {

namespace {

nimbrel::WindowConfig main_window() {
    nimbrel::WindowConfig window;
    // window_operations() grants its operations to this same label, so a rename has to be made in
    // both places or the page loses its operations.
    window.label = "main";
    window.url = "index.html";
    window.title = "";  // the page draws its own title bar
    window.create = true;
    window.width = 1440;
    window.height = 820;
    window.min_width = 680;
    window.min_height = 484;
    window.center = true;
    window.visible = true;
    window.focus = true;
    window.focusable = true;
    window.resizable = true;
    window.maximizable = true;
    window.minimizable = true;
    window.closable = true;
    // With no system frame, moving, minimising and closing depend on the page's title bar, and so
    // on the window operations granted to it, such as start_dragging, minimize and close.
    window.decorations = false;
    window.shadow = true;
    window.transparent = false;
    window.fullscreen = false;
    window.maximized = false;
    window.always_on_top = false;
    window.always_on_bottom = false;
    window.skip_taskbar = false;
    window.content_protected = false;
    window.drag_drop_enabled = true;
    window.theme = "light";
    window.background_color = {226, 240, 255, 255};
    window.incognito = false;
    window.zoom_hotkeys_enabled = false;
    window.browser_extensions_enabled = false;
    window.use_https_scheme = false;
    window.javascript_disabled = false;
    window.allow_link_preview = true;
    return window;
}

// The keys are the plug-ins' names; start-up looks up "updater" here to decide whether updates are
// off.
nlohmann::json plugin_settings() {
    return {{"shell", {{"open", true}}}, {"updater", build_updater_settings()}};
}

}  // namespace

nimbrel::AppContext build_generated_context(nimbrel::EmbeddedAssets assets) {
    nimbrel::AppContext context;
    context.config.product_name = "Velmora客服";
    context.config.version = VELMORA_VERSION;
    context.config.identifier = "com.Velmora.sefaro.agent";
    context.config.windows = {main_window()};
    context.config.build = {"../dist", "http://localhost:8002/"};
    context.config.bundle_icons = {"icons/32x32.png", "icons/128x128.png", "icons/128x128@2x.png",
                                   "icons/icon.icns", "icons/icon.ico"};
    context.config.plugins = plugin_settings();
    context.config.content_security_policy = std::nullopt;
    // The version appears twice, as text in the configuration and as three numbers here. They come
    // from separate macros, so a version change has to reach both.
    context.package = {"Velmora客服",
                       {VELMORA_VERSION_MAJOR, VELMORA_VERSION_MINOR, VELMORA_VERSION_PATCH},
                       "Velmora客服 · 桌面坐席工作台",
                       "ondaro"};
    context.default_window_icon = default_window_icon();
    // The assets arrive by value and are moved on, so a caller that passes a temporary causes no
    // copy of them here.
    context.assets = std::move(assets);
    context.allowed_operations = window_operations();
    return context;
}

}  // namespace velmora::config
