/*
 * Collects plug-ins and hooks through chained setters, then hands them all to a new App that is
 * initialised and wrapped for running. build() moves the collected members out, so a builder
 * serves for one build.
 */
#include "builder.h"

#include "app.h"

namespace nimbrel {

Application::Application(std::unique_ptr<App> app) : app_(std::move(app)) {}
// Defaulted here because destroying the unique_ptr needs the complete App, which the header only
// has declared.
Application::Application(Application&&) noexcept = default;
Application::~Application() = default;

int Application::run() {
    return app_->run();
}

Builder::Builder(int& argc, char** argv) : argc_(argc), argv_(argv) {}
Builder::~Builder() = default;

Builder& Builder::plugin(std::unique_ptr<Plugin> plugin) {
    plugins_.push_back(std::move(plugin));
    return *this;
}

Builder& Builder::invoke_handler(InvokeHandler handler) {
    invoke_handler_ = std::move(handler);
    return *this;
}

Builder& Builder::on_page_load(PageLoadHook hook) {
    page_load_hook_ = std::move(hook);
    return *this;
}

Builder& Builder::on_window_event(WindowEventHook hook) {
    window_event_hook_ = std::move(hook);
    return *this;
}

Builder& Builder::setup(SetupHook hook) {
    setup_hook_ = std::move(hook);
    return *this;
}

Builder& Builder::on_page_process_end(PageProcessEndHook hook) {
    page_process_end_hook_ = std::move(hook);
    return *this;
}

Application Builder::build(AppContext context) {
    std::vector<std::string> arguments(argv_, argv_ + argc_);
    App::Hooks hooks{std::move(invoke_handler_), std::move(page_load_hook_),
                     std::move(window_event_hook_), std::move(setup_hook_),
                     std::move(page_process_end_hook_)};
    auto app = std::make_unique<App>(std::move(arguments), std::move(context), std::move(plugins_),
                                     std::move(hooks));
    // The false result needs no branch: a plug-in that ended the start has left its exit code in
    // the App, and run() returns that code, say 0, without entering the event loop.
    app->initialize();
    return Application(std::move(app));
}

}  // namespace nimbrel
