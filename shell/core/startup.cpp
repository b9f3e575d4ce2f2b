#include "startup.h"

#include "command_bridge.h"
#include "context_thread.h"
#include "lifecycle.h"
#include "nimbrel/qt/builder.h"
#include "nimbrel/qt/embedded_assets.h"
#include "nimbrel/qt/plugins.h"
#include "shared_state.h"

namespace velmora::core {

namespace {

std::string windows_form(std::string script) {
    const std::string placeholder = "__TEMPLATE_windows__";
    for (auto at = script.find(placeholder); at != std::string::npos;
         at = script.find(placeholder, at)) {
        script.replace(at, placeholder.size(), "true");
    }
    return script;
}

}  // namespace

config::AppContext create_generated_context() {
    return config::build_generated_context(nimbrel::embedded_assets());
}

int run_shell(int argc, char** argv) {
    namespace plugins = nimbrel::plugins;
    nimbrel::Builder builder(argc, argv);
    builder.plugin(plugins::single_instance(on_single_instance))
        .plugin(plugins::clipboard())
        .plugin(plugins::window_state({"tray-menu"}, kWindowStateFlags))
        .plugin(plugins::notification(windows_form(plugins::notification_page_script_template())))
        .plugin(plugins::dialog())
        .plugin(plugins::shell_open())
        .plugin(plugins::process())
        .plugin(plugins::updater());
    // The shared state objects exist before any window, and outlive the application.
    SharedState state;
    builder.invoke_handler(command_bridge(state))
        .on_page_load(log_page_load)
        .on_window_event(hide_main_on_close);
    auto context = build_context_on_thread(create_generated_context);
    auto app = builder.build(std::move(context));
    return app.run();
}

int app_main(int argc, char** argv) {
    return run_shell(argc, argv);
}

}  // namespace velmora::core
