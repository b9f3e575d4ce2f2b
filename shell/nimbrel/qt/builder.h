#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "nimbrel/base/app_config.h"
#include "nimbrel/base/events.h"
#include "plugin.h"

namespace nimbrel {

using PageLoadHook = std::function<void(AppHandle&, WindowHandle&, const PageLoadEvent&)>;
using WindowEventHook = std::function<void(AppHandle&, WindowHandle&, WindowEvent&)>;
using SetupHook = std::function<MaybeError(AppHandle&)>;
using PageProcessEndHook = std::function<void(AppHandle&, WindowHandle&, const PageProcessEnd&)>;

// The built application; run() hands the main thread to the event loop.
class Application {
  public:
    explicit Application(std::unique_ptr<App> app);
    Application(Application&&) noexcept;
    ~Application();
    // Exit code of the event loop.
    int run();

  private:
    std::unique_ptr<App> app_;
};

// Assembles the application: plug-ins in registration order, then the hooks.
class Builder {
  public:
    Builder(int& argc, char** argv);
    ~Builder();

    Builder& plugin(std::unique_ptr<Plugin> plugin);
    Builder& invoke_handler(InvokeHandler handler);
    Builder& on_page_load(PageLoadHook hook);
    Builder& on_window_event(WindowEventHook hook);
    Builder& setup(SetupHook hook);
    // Called on the main thread after a window's web process ended.
    Builder& on_page_process_end(PageProcessEndHook hook);

    // Prepares Qt WebEngine, starts Qt and initialises the plug-ins (a second start of the
    // program ends here). A failure ends the process with the fatal exit code.
    Application build(AppContext context);

  private:
    int& argc_;
    char** argv_;
    std::vector<std::unique_ptr<Plugin>> plugins_;
    InvokeHandler invoke_handler_;
    PageLoadHook page_load_hook_;
    WindowEventHook window_event_hook_;
    SetupHook setup_hook_;
    PageProcessEndHook page_process_end_hook_;
};

}  // namespace nimbrel
