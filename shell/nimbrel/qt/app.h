#pragma once

#include <QObject>
#include <QPointer>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "builder.h"
#include "nimbrel/base/main_thread.h"
#include "task_pools.h"
#include "tray_facility.h"

class QApplication;
class QMessageBox;
class QWebEngineProfile;

namespace nimbrel {

// The longest the set-up (and a page's channel) waits for the page's first load.
inline constexpr int kSetupAtLatestMs = 10000;

class EmbeddedScheme;
class UnixSignals;

inline constexpr const char* kNimbrelVersion = "1.0.0";

// The running application: Qt, the web profile, the windows by label and the plug-ins.
class App : public QObject, public AppHandle {
    Q_OBJECT

  public:
    struct Hooks {
        InvokeHandler invoke;
        PageLoadHook page_load;
        WindowEventHook window_event;
        SetupHook setup;
        PageProcessEndHook page_process_end;
    };

    App(const std::vector<std::string>& arguments, AppContext context,
        std::vector<std::unique_ptr<Plugin>> plugins, Hooks hooks);
    ~App() override;

    // Starts Qt and initialises the plug-ins; false when the program must end already (second
    // start), with that exit code set.
    bool initialize();
    int run();

    // AppHandle
    WindowHandle* get_window(std::string_view label) override;
    std::vector<std::string> window_labels() const override;
    MaybeError create_window(const WindowConfig& config) override;
    MonitorQuery monitor_from_point(int32_t x, int32_t y) override;
    MonitorQuery primary_monitor() override;
    TrayFacility& tray() override;
    std::optional<std::filesystem::path> app_data_dir() const override;
    MaybeError emit_to(std::string_view label, const std::string& event,
                       const nlohmann::ordered_json& payload) override;
    MaybeError eval(std::string_view label, const std::string& script) override;
    // Ends the event loop with this code.
    void exit(int code) override;
    void offer_restart(const std::string& text) override;
    MainThread& main_thread() override { return *main_thread_; }
    // The hand-off, for answers that may outlive the application object.
    std::shared_ptr<ClosableMainThread> main_thread_gate() const { return main_thread_; }

    const AppContext& context() const { return context_; }
    const Hooks& hooks() const { return hooks_; }

    // The set-up hook, once. It waits for the main page's first load to finish, so that nothing
    // of it stands between the program's start and that load. Whatever the set-up must precede
    // either waits for it (`after_setup`: commands, a lost focus) or, when an answer is due at
    // once, runs it first (a close request, the end of a page's process).
    void run_setup();
    // The task at once when the set-up has run, else right after it.
    void after_setup(std::function<void()> task);
    Plugin* find_plugin(std::string_view name);
    std::vector<Window*> windows();

    MaybeError emit_all(const std::string& event, const nlohmann::ordered_json& payload);

    // A task on the asynchronous pool, and one on the blocking pool (long waits).
    void spawn(std::function<void()> task) override;
    void spawn_blocking(std::function<void()> task) override;

    // Ends the event loop and, once the single-instance socket and lock are released and the web
    // profile is closed, starts the program again with the same arguments.
    void restart();
    // Ends the program during initialisation (a second start hands over and leaves).
    void end_during_initialization(int code);

  private:
    void start();
    Window* open_window(const WindowConfig& config);
    QWebEngineProfile* profile_for(const WindowConfig& config);
    std::string page_script(const std::string& label) const;
    void tear_down();
    void start_again() const;

    std::vector<std::string> arguments_;
    std::string executable_;
    std::vector<char*> argv_;
    int argc_ = 0;
    AppContext context_;
    std::vector<std::unique_ptr<Plugin>> plugins_;
    Hooks hooks_;
    std::optional<std::filesystem::path> data_dir_;
    std::optional<int> early_exit_;
    bool restart_requested_ = false;
    bool setup_ran_ = false;
    std::vector<std::function<void()>> after_setup_;

    std::unique_ptr<QApplication> qt_;
    std::unique_ptr<UnixSignals> signals_;
    std::unique_ptr<EmbeddedScheme> scheme_;
    QWebEngineProfile* profile_ = nullptr;
    // Off the record, for windows in private mode; made with the first of them.
    QWebEngineProfile* private_profile_ = nullptr;
    std::shared_ptr<ClosableMainThread> main_thread_;
    std::unique_ptr<QtTrayFacility> tray_;
    std::map<std::string, std::unique_ptr<Window>, std::less<>> windows_;
    QPointer<QMessageBox> restart_offer_;
    TaskPools pools_;
};

}  // namespace nimbrel
