#include "app.h"

#include <spawn.h>
#include <unistd.h>

#include <QApplication>
#include <QFile>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QStyleHints>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "embedded_scheme.h"
#include "nimbrel/base/app_paths.h"
#include "nimbrel/base/fatal.h"
#include "nimbrel/base/json_text.h"
#include "nimbrel/base/page_call.h"
#include "nimbrel/base/webengine_env.h"
#include "page_bridge.h"
#include "page_downloads.h"
#include "unix_signals.h"
#include "window.h"

namespace nimbrel {

namespace {

constexpr int kPoolDrainMs = 5000;

std::string read_resource(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        fail_setup("missing built-in resource " + path.toStdString());
    return file.readAll().toStdString();
}

void replace_all(std::string& text, const std::string& from, const std::string& to) {
    for (size_t at = text.find(from); at != std::string::npos;
         at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
}

}  // namespace

App::App(const std::vector<std::string>& arguments, AppContext context,
         std::vector<std::unique_ptr<Plugin>> plugins, Hooks hooks)
    : arguments_(sanitize_arguments(arguments)),
      context_(std::move(context)),
      plugins_(std::move(plugins)),
      hooks_(std::move(hooks)) {
    for (auto& argument : arguments_) argv_.push_back(argument.data());
    argv_.push_back(nullptr);
    argc_ = static_cast<int>(arguments_.size());
}

App::~App() {
    tear_down();
}

bool App::initialize() {
    data_dir_ = resolve_app_data_dir(process_env(), context_.config.identifier);
    // Qt's own paths (QStandardPaths) take the data home from the environment as it is, a
    // relative one included; set while no other thread runs, it is the application folder's.
    if (data_dir_) ::setenv("XDG_DATA_HOME", data_dir_->parent_path().c_str(), 1);
    apply_webengine_env(plan_webengine_env(process_env(), this_machine()));
    register_embedded_scheme();
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    qt_ = std::make_unique<QApplication>(argc_, argv_.data());
    main_thread_ = std::make_shared<ClosableMainThread>([](std::function<void()> task) {
        run_on_thread_of(QCoreApplication::instance(), std::move(task));
    });
    tray_ = std::make_unique<QtTrayFacility>();
    executable_ = QCoreApplication::applicationFilePath().toStdString();
    QApplication::setApplicationName(QString::fromStdString(context_.config.product_name));
    QApplication::setApplicationVersion(QString::fromStdString(context_.config.version));
    QApplication::setDesktopFileName(QString::fromStdString(context_.config.identifier));
    // Closing the main window only hides it; the program ends through its own exit paths.
    QApplication::setQuitOnLastWindowClosed(false);
    // A steady caret: with software rendering each blink repaints the whole window, a few
    // percent of a core for as long as a text field keeps the focus. The engine reads the
    // flash time once per page, so it is set before any page exists; 0 means no blinking.
    QApplication::styleHints()->setCursorFlashTime(0);

    for (auto& plugin : plugins_) {
        plugin->initialize(*this);
        if (early_exit_) return false;
    }
    if (!data_dir_ || !ensure_private_dir(*data_dir_)) {
        fatal_exit(
            "error while building nimbrel application: the application data folder "
            "cannot be created (set HOME or an absolute XDG_DATA_HOME)");
    }
    signals_ = std::make_unique<UnixSignals>([this] { exit(0); });
    return true;
}

// Qt's library frees the slot object of a queued call (the start's); the analyzer cannot see
// that, and puts its leak report where the path to the call starts.
// NOLINTBEGIN(clang-analyzer-cplusplus.NewDeleteLeaks)
int App::run() {
    if (early_exit_) return *early_exit_;
    // Before the event loop, as a bare window would: a first turn of the loop first stood
    // between the start and the page.
    start();
    const int code = qt_->exec();
    for (auto& plugin : plugins_) plugin->on_exit(*this);
    tear_down();
    if (restart_requested_) {
        qt_.reset();
        start_again();
    }
    return code;
}
// NOLINTEND(clang-analyzer-cplusplus.NewDeleteLeaks)

void App::start() {
    // Qt WebEngine 6.4 writes a new profile's preferences at once under QStandardPaths'
    // application data folder (data home, application name, "QtWebEngine", profile name),
    // before any storage path can be set: named by the identifier for that moment, that folder
    // is the application's own.
    QCoreApplication::setApplicationName(QString::fromStdString(context_.config.identifier));
    profile_ = new QWebEngineProfile(QStringLiteral("nimbrel"));
    QCoreApplication::setApplicationName(QString::fromStdString(context_.config.product_name));
    const auto storage = *data_dir_ / "webview";
    profile_->setPersistentStoragePath(QString::fromStdString(storage.string()));
    profile_->setCachePath(QString::fromStdString((storage / "cache").string()));
    profile_->setPersistentCookiesPolicy(QWebEngineProfile::AllowPersistentCookies);
    scheme_ = std::make_unique<EmbeddedScheme>(context_.assets.paths);
    profile_->installUrlSchemeHandler(kScheme, scheme_.get());
    new PageDownloads(*this, profile_);  // owned by the profile

    bool opened = false;
    for (const auto& config : context_.config.windows) {
        if (!config.create) continue;
        open_window(config);
        opened = true;
    }
    if (!opened) {
        run_setup();
        return;
    }
    // A page that never reports its load still gets the program set up.
    QTimer::singleShot(kSetupAtLatestMs, this, [this] { run_setup(); });
}

void App::run_setup() {
    if (setup_ran_) return;
    setup_ran_ = true;
    run_setup_hook([this]() -> MaybeError {
        if (!hooks_.setup) return std::nullopt;
        return hooks_.setup(*this);
    });
    for (auto& task : std::exchange(after_setup_, {})) task();
}

void App::after_setup(std::function<void()> task) {
    if (setup_ran_) {
        task();
        return;
    }
    after_setup_.push_back(std::move(task));
}

MaybeError App::create_window(const WindowConfig& config) {
    if (profile_ == nullptr) return std::string("windows are created once the program runs");
    if (windows_.count(config.label) != 0) return "window " + config.label + " exists";
    open_window(config);
    return std::nullopt;
}

Window* App::open_window(const WindowConfig& config) {
    auto window =
        std::make_unique<Window>(*this, config, profile_for(config), page_script(config.label));
    Window* created = window.get();
    windows_.emplace(config.label, std::move(window));
    for (auto& plugin : plugins_) plugin->on_window_created(*this, *created);
    created->open();
    return created;
}

QWebEngineProfile* App::profile_for(const WindowConfig& config) {
    if (!config.incognito) return profile_;
    if (private_profile_ == nullptr) {
        private_profile_ = new QWebEngineProfile();
        private_profile_->installUrlSchemeHandler(kScheme, scheme_.get());
    }
    return private_profile_;
}

// One script at document creation: each injected script costs the page's load on its own. The
// bridge, the fetch shim and the plug-ins' scripts run at once (the page may call or fetch while
// its first script runs); the drag regions wait until the document is parsed. Each part runs
// apart, so that one failing leaves the others standing.
std::string App::page_script(const std::string& label) const {
    std::string internals = read_resource(QStringLiteral(":/nimbrel/internals.js"));
    replace_all(internals, "__NIMBREL_QWEBCHANNEL__",
                read_resource(QStringLiteral(":/qtwebchannel/qwebchannel.js")));
    replace_all(internals, "__NIMBREL_LABEL__", to_json_text(nlohmann::json(label)));
    replace_all(internals, "__NIMBREL_MAX_CALL_LENGTH__", std::to_string(kMaxPageCallBytes));
    std::vector<std::string> at_once = {std::move(internals),
                                        read_resource(QStringLiteral(":/nimbrel/fetch_shim.js"))};
    for (const auto& plugin : plugins_) {
        for (auto& script : plugin->page_scripts()) at_once.push_back(std::move(script));
    }
    const auto guarded = [](const std::string& part) {
        return "try {\n" + part + "\n} catch (error) {\n  console.error(error);\n}\n";
    };
    std::string script;
    for (const auto& part : at_once) script += guarded(part);
    script += "(function () {\n  const whenParsed = () => {\n" +
              guarded(read_resource(QStringLiteral(":/nimbrel/drag_region.js"))) +
              "  };\n"
              "  if (document.readyState !== 'loading') whenParsed();\n"
              "  else document.addEventListener('DOMContentLoaded', whenParsed, { once: true });\n"
              "})();\n";
    return script;
}

// Workers reach the application only through the main-thread hand-off: it is closed first, so a
// task still running after the wait finds it closed (its answer is dropped) and never a loop, a
// window or a Qt application that is gone.
void App::tear_down() {
    if (main_thread_) main_thread_->close();
    pools_.drain(kPoolDrainMs);
    // Views and pages first, then the profile, so web storage is written out.
    windows_.clear();
    tray_.reset();
    delete private_profile_;
    private_profile_ = nullptr;
    delete profile_;
    profile_ = nullptr;
    scheme_.reset();
    signals_.reset();
    // Plug-ins hold Qt objects (the single-instance socket and lock); they go before Qt does.
    plugins_.clear();
}

WindowHandle* App::get_window(std::string_view label) {
    const auto it = windows_.find(label);
    return it == windows_.end() ? nullptr : it->second.get();
}

std::optional<std::filesystem::path> App::app_data_dir() const {
    return data_dir_;
}

Plugin* App::find_plugin(std::string_view name) {
    for (auto& plugin : plugins_) {
        if (plugin->name() == name) return plugin.get();
    }
    return nullptr;
}

std::vector<std::string> App::window_labels() const {
    std::vector<std::string> labels;
    for (const auto& [label, window] : windows_) labels.push_back(label);
    return labels;
}

namespace {

Monitor monitor_of(const QScreen& screen) {
    const qreal scale = screen.devicePixelRatio();
    const QRect area = screen.availableGeometry();
    return {scale, qRound(area.x() * scale), qRound(area.y() * scale),
            static_cast<uint32_t>(qRound(area.width() * scale)),
            static_cast<uint32_t>(qRound(area.height() * scale))};
}

}  // namespace

MonitorQuery App::monitor_from_point(int32_t x, int32_t y) {
    for (const QScreen* screen : QGuiApplication::screens()) {
        const qreal scale = screen->devicePixelRatio();
        const QRect area = screen->geometry();
        const QRect physical(qRound(area.x() * scale), qRound(area.y() * scale),
                             qRound(area.width() * scale), qRound(area.height() * scale));
        if (physical.contains(x, y)) return std::optional<Monitor>(monitor_of(*screen));
    }
    return std::optional<Monitor>();
}

MonitorQuery App::primary_monitor() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr) return std::optional<Monitor>();
    return std::optional<Monitor>(monitor_of(*screen));
}

TrayFacility& App::tray() {
    return *tray_;
}

std::vector<Window*> App::windows() {
    std::vector<Window*> all;
    for (auto& [label, window] : windows_) all.push_back(window.get());
    return all;
}

MaybeError App::emit_to(std::string_view label, const std::string& event,
                        const nlohmann::ordered_json& payload) {
    const auto it = windows_.find(label);
    if (it == windows_.end()) return "window " + std::string(label) + " not found";
    it->second->bridge()->emit_event(event, payload);
    return std::nullopt;
}

MaybeError App::emit_all(const std::string& event, const nlohmann::ordered_json& payload) {
    return emit_to_every(*this, event, payload);
}

MaybeError App::eval(std::string_view label, const std::string& script) {
    const auto it = windows_.find(label);
    if (it == windows_.end()) return "window " + std::string(label) + " not found";
    it->second->page()->runJavaScript(QString::fromStdString(script));
    return std::nullopt;
}

void App::spawn(std::function<void()> task) {
    pools_.spawn(std::move(task));
}

void App::spawn_blocking(std::function<void()> task) {
    pools_.spawn_blocking(std::move(task));
}

void App::exit(int code) {
    QCoreApplication::exit(code);
}

// One message at a time: a later one takes the place of the text shown.
void App::offer_restart(const std::string& text) {
    if (restart_offer_ == nullptr) {
        restart_offer_ = new QMessageBox(QMessageBox::Warning,
                                         QString::fromStdString(context_.config.product_name),
                                         QString(), QMessageBox::NoButton);
        restart_offer_->setAttribute(Qt::WA_DeleteOnClose);
        QPushButton* again =
            restart_offer_->addButton(QStringLiteral("重新启动"), QMessageBox::AcceptRole);
        restart_offer_->addButton(QStringLiteral("稍后"), QMessageBox::RejectRole);
        restart_offer_->setDefaultButton(again);
        QObject::connect(again, &QPushButton::clicked, this, [this] { restart(); });
    }
    restart_offer_->setText(QString::fromStdString(text));
    restart_offer_->show();
    restart_offer_->raise();
    restart_offer_->activateWindow();
}

void App::restart() {
    restart_requested_ = true;
    exit(0);
}

// Only once Qt and Chromium are gone (the profile written out, the remote-debugging port closed)
// may the new process start; it becomes the single instance.
void App::start_again() const {
    std::vector<char*> argv;
    std::vector<std::string> arguments = arguments_;
    argv.reserve(arguments.size() + 1);
    for (auto& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (::posix_spawn(&pid, executable_.c_str(), nullptr, nullptr, argv.data(), environ) != 0) {
        std::fprintf(stderr, "restart: the program could not be started again\n");
    }
}

void App::end_during_initialization(int code) {
    early_exit_ = code;
}

}  // namespace nimbrel
