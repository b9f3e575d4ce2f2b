// The small plug-ins: clipboard, dialogs, shell open, notifications and process. Their
// page operations beyond these come with the features that use them.
#include <QClipboard>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QGuiApplication>
#include <QStandardPaths>
#include <QUrl>

#include "app.h"
#include "nimbrel/base/url_policy.h"
#include "plugins.h"
#include "window.h"

namespace nimbrel::plugins {

namespace {

const nlohmann::json* text_member(const nlohmann::json& object, const char* key) {
    if (!object.is_object()) return nullptr;
    const auto it = object.find(key);
    return it != object.end() && it->is_string() ? &*it : nullptr;
}

// A bare file name opens in the user's pictures folder (else home), never in the program's
// working folder, where a hasty Return would drop the file.
QString initial_save_path(const QString& path) {
    if (QDir::isAbsolutePath(path)) return path;
    QString folder = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    if (folder.isEmpty() || !QDir(folder).exists()) folder = QDir::homePath();
    return QDir(folder).filePath(path);
}

class Clipboard : public Plugin {
  public:
    std::string name() const override { return "clipboard"; }

    bool handle(App& /*app*/, std::string_view operation, Invoke& call) override {
        if (operation != "write_text") return false;
        const auto text = read_arg<std::string>(args_of(call), "text");
        QGuiApplication::clipboard()->setText(QString::fromStdString(text));
        call.responder->resolve(nullptr);
        return true;
    }
};

class Dialog : public Plugin {
  public:
    explicit Dialog(plugins::DialogChoiceCallback on_chosen) : on_chosen_(std::move(on_chosen)) {}
    std::string name() const override { return "dialog"; }

    // The save dialog answers later through open(), so queued page calls never run inside a
    // nested event loop.
    bool handle(App& /*app*/, std::string_view operation, Invoke& call) override {
        if (operation != "save") return false;
        auto* window = dynamic_cast<Window*>(&call.window);
        if (window == nullptr) return false;
        const nlohmann::json options = options_of(args_of(call));
        auto* dialog = new QFileDialog(window->widget());
        dialog->setAcceptMode(QFileDialog::AcceptSave);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        if (const auto* title = text_member(options, "title")) {
            dialog->setWindowTitle(QString::fromStdString(title->get<std::string>()));
        }
        // Filters first: applying a filter gives the name already in the dialog the filter's
        // first extension ("发票截图.png" would be offered as "发票截图.gif").
        dialog->setNameFilters(name_filters(options));
        if (const auto* path = text_member(options, "defaultPath")) {
            dialog->selectFile(initial_save_path(QString::fromStdString(path->get<std::string>())));
        }
        auto responder = call.responder;
        QObject::connect(dialog, &QFileDialog::fileSelected, dialog,
                         [responder, on_chosen = on_chosen_](const QString& path) {
                             if (on_chosen) on_chosen(path.toStdString());
                             responder->resolve(path.toStdString());
                         });
        QObject::connect(dialog, &QFileDialog::rejected, dialog,
                         [responder] { responder->resolve(nullptr); });
        dialog->open();
        return true;
    }

  private:
    plugins::DialogChoiceCallback on_chosen_;

    // The optional {title, defaultPath, filters}; unknown or mistyped members are left out.
    static nlohmann::json options_of(const CommandArgs& args) {
        const auto* options = find_arg(args, "options");
        if (options == nullptr || options->is_null()) return nlohmann::json::object();
        if (!options->is_object()) {
            reject_arg(args, "options",
                       "invalid type: " + describe_json(*options) + ", expected a map");
        }
        return *options;
    }

    static QStringList name_filters(const nlohmann::json& options) {
        QStringList filters;
        const auto it = options.find("filters");
        if (it == options.end() || !it->is_array()) return filters;
        for (const auto& filter : *it) {
            const auto* name = text_member(filter, "name");
            if (name == nullptr) continue;
            const auto extensions = filter.value("extensions", nlohmann::json::array());
            if (!extensions.is_array()) continue;
            QStringList patterns;
            for (const auto& extension : extensions) {
                if (extension.is_string()) {
                    patterns << "*." + QString::fromStdString(extension.get<std::string>());
                }
            }
            filters << QString::fromStdString(name->get<std::string>()) + " (" +
                           patterns.join(' ') + ")";
        }
        return filters;
    }
};

class ShellOpen : public Plugin {
  public:
    std::string name() const override { return "shell"; }

    // The configuration's "open" switch: off, the page may open nothing.
    void initialize(App& app) override {
        const auto& settings = app.context().config.plugins;
        enabled_ = settings.contains("shell") && settings["shell"].value("open", false);
    }

    bool handle(App& /*app*/, std::string_view operation, Invoke& call) override {
        if (operation != "open") return false;
        const auto url = read_arg<std::string>(args_of(call), "path");
        if (!enabled_) {
            call.responder->reject(std::string(kOperationNotAllowed));
            return true;
        }
        if (!is_openable_url(url)) {
            call.responder->reject("only http and https addresses can be opened");
            return true;
        }
        if (!QDesktopServices::openUrl(QUrl(QString::fromStdString(url), QUrl::StrictMode))) {
            call.responder->reject("no program could open the address");
            return true;
        }
        call.responder->resolve(nullptr);
        return true;
    }

  private:
    bool enabled_ = false;
};

class Notification : public Plugin {
  public:
    explicit Notification(std::string page_script) : page_script_(std::move(page_script)) {}

    std::string name() const override { return "notification"; }
    std::vector<std::string> page_scripts() const override { return {page_script_}; }

    // Desktop notifications of the web client go through the shell's own commands; the page's
    // Notification may be granted when it asks.
    bool handle(App& /*app*/, std::string_view operation, Invoke& call) override {
        if (operation == "request_permission" || operation == "permission_state") {
            call.responder->resolve("granted");
            return true;
        }
        if (operation == "is_permission_granted") {
            call.responder->resolve(true);
            return true;
        }
        return false;
    }

  private:
    std::string page_script_;
};

// Restart only: the page may not end the program.
class Process : public Plugin {
  public:
    std::string name() const override { return "process"; }

    bool handle(App& app, std::string_view operation, Invoke& /*call*/) override {
        if (operation != "restart") return false;
        // The call is never answered: the program ends and starts again.
        app.restart();
        return true;
    }
};

}  // namespace

std::unique_ptr<Plugin> clipboard() {
    return std::make_unique<Clipboard>();
}
std::unique_ptr<Plugin> dialog(DialogChoiceCallback on_chosen) {
    return std::make_unique<Dialog>(std::move(on_chosen));
}
std::unique_ptr<Plugin> shell_open() {
    return std::make_unique<ShellOpen>();
}

std::string notification_page_script_template() {
    QFile file(QStringLiteral(":/nimbrel/notification.js"));
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.readAll().toStdString();
}

std::unique_ptr<Plugin> notification(std::string page_script) {
    return std::make_unique<Notification>(std::move(page_script));
}

std::unique_ptr<Plugin> process() {
    return std::make_unique<Process>();
}

}  // namespace nimbrel::plugins
