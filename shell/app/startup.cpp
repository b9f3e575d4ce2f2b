/*
 * Assembles the desktop application and runs it. run_shell registers the plug-ins, builds the
 * configuration on its own thread, creates the platform layers, joins them with the shared state
 * into the dispatcher, installs the handlers and the tray set-up, then builds the application and
 * enters its loop. The handlers hold references to run_shell's locals, so those have to be
 * declared before the application object, which C++ then destroys first.
 */
#include "startup.h"

#include <chrono>
#include <cstdlib>

#include "command_bridge.h"
#include "command_table.h"
#include "config/generated_context.h"
#include "config/updater_settings.h"
#include "context_thread.h"
#include "core/diagnostics.h"
#include "core/lifecycle.h"
#include "core/linux/caption_colorizer.h"
#include "core/page_recovery.h"
#include "images/qt/image_codec.h"
#include "images/qt/network_downloader.h"
#include "nimbrel/qt/builder.h"
#include "nimbrel/qt/embedded_assets.h"
#include "nimbrel/qt/plugins.h"
#include "notify/linux/dbus_toaster.h"
#include "notify/linux/sound_player.h"
#include "notify/linux/speaker.h"
#include "shared_state.h"
#include "tray/native_menu.h"
#include "tray/tray_popup.h"
#include "tray/tray_setup.h"

namespace velmora::app {

namespace {

// The desktop suite's hooks, compiled into test builds only (VELMORA_TEST_HOOKS).
constexpr bool kTestHooksBuilt = VELMORA_TEST_HOOKS != 0;

// Fills in the script template's platform placeholder, so that a condition such as "if
// (__TEMPLATE_windows__)" becomes "if (true)". The search resumes where the replacement was put;
// "true" has no underscore and cannot start a new match, so the loop ends.
std::string windows_form(std::string script) {
    const std::string placeholder = "__TEMPLATE_windows__";
    for (auto at = script.find(placeholder); at != std::string::npos;
         at = script.find(placeholder, at)) {
        script.replace(at, placeholder.size(), "true");
    }
    return script;
}

// Without a tray icon the main window minimises instead of hiding; the popup hides like a menu.
void on_window_event(nimbrel::AppHandle& app, nimbrel::WindowHandle& window,
                     nimbrel::WindowEvent& event) {
    // A true result means the event is dealt with. This check has to come before the hide-on-close
    // step, which would otherwise hide a main window that no tray icon could bring back.
    if (tray::keep_main_reachable(app, window, event)) return;
    tray::tray_popup_window_event_handler(window, event);
    core::hide_main_on_close(app, window, event);
}

// Milliseconds on the monotonic clock, so setting the system time does not disturb measured
// intervals. The starting point is unspecified: compare two readings, and do not treat one as a
// date.
uint64_t steady_now_ms() {
    return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                     std::chrono::steady_clock::now().time_since_epoch())
                                     .count());
}

}  // namespace

nimbrel::AppContext create_generated_context() {
    return config::build_generated_context(nimbrel::embedded_assets());
}

int run_shell(int argc, char** argv) {
    namespace plugins = nimbrel::plugins;
    nimbrel::Builder builder(argc, argv);
    // The dialog plug-in's callback records the chosen path here, and the image commands receive
    // the same object through the pictures platform below. The callback captures it by reference,
    // so it must stay in place while the application runs.
    images::SaveDialogGrant save_grant;
    builder.plugin(plugins::single_instance(core::on_single_instance))
        .plugin(plugins::clipboard())
        .plugin(plugins::window_state({"tray-menu"}, kWindowStateFlags))
        .plugin(plugins::notification(windows_form(plugins::notification_page_script_template())))
        .plugin(
            plugins::dialog([&save_grant](const std::string& path) { save_grant.record(path); }))
        .plugin(plugins::shell_open())
        .plugin(plugins::process())
        .plugin(plugins::updater());
    // The shared state, the platform layers and the dispatcher exist before any window and
    // outlive the application, whose pool tasks may still answer through them.
    SharedState state;
    const auto caption = core::linux_desktop::make_caption_colorizer();
    // Has to come before the toaster, which takes the product name, identifier and icon from the
    // context.
    auto context = build_context_on_thread(create_generated_context);
    const auto toaster = notify::linux_desktop::make_toaster(
        {context.config.product_name, context.config.identifier, context.default_window_icon});
    const auto player = notify::linux_desktop::make_sound_player();
    const auto speaker = notify::linux_desktop::make_speaker();
    const notify::Platform notices{*toaster, *player, *speaker,
                                   notify::linux_desktop::program_sound_locations()};
    // A release build never reads the setting.
    const char* test_image_host =
        kTestHooksBuilt
            ? std::getenv(images::kTestImageHostVariable)  // NOLINT(concurrency-mt-unsafe)
            : nullptr;
    // The host is null in a release build and also when the variable is unset.
    const auto downloader = images::qt::make_network_downloader(
        images::qt::system_network(images::test_image_host(kTestHooksBuilt, test_image_host)));
    const auto decoder = images::qt::make_image_decoder();
    const auto clipboard = images::qt::make_image_clipboard();
    const images::Platform pictures{*downloader, *decoder, *clipboard, save_grant};
    core::PageRecovery recovery(steady_now_ms);
    // The Platform object is a temporary that ends with this statement, but the layers it points
    // to are locals of this function and live on.
    const auto dispatcher = command_dispatcher(state, Platform{*caption, &notices, &pictures});
    // The bridge keeps a reference to the dispatcher, which is why the dispatcher is a named local
    // and not a temporary.
    builder.invoke_handler(command_bridge(dispatcher))
        .on_page_load(core::log_page_load)
        .on_window_event(on_window_event)
        .on_page_process_end([&state, &recovery](nimbrel::AppHandle& app,
                                                 nimbrel::WindowHandle& window,
                                                 const nimbrel::PageProcessEnd& end) {
            tray::on_popup_page_process_end(app, state.tray, window);
            recovery.on_page_process_end(app, window, end);
        });
    // Worked out before the context is moved away below, and captured by value in the set-up step.
    // A missing "updater" entry falls back to an empty object, which has no key and so counts as
    // updates off.
    const bool updates_off =
        !config::has_update_key(context.config.plugins.value("updater", nlohmann::json::object()));
    // The diagnostic needs an application handle, so it is written in the set-up step and not
    // where the key is checked.
    builder.setup([&state, updates_off](nimbrel::AppHandle& app) {
        if (updates_off) {
            core::write_diagnostic(app, "nimbrel.updater_disabled",
                                   nlohmann::json{{"reason", "no update key was built in"}});
        }
        return tray::setup_tray(app, state.tray);
    });
    // Moves the context out; code after this line must not read it.
    auto app = builder.build(std::move(context));
    return app.run();
}

int app_main(int argc, char** argv) {
    return run_shell(argc, argv);
}

}  // namespace velmora::app
