#include "page_bridge.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThread>
#include <QWebEnginePage>
#include <atomic>

#include "app.h"
#include "embedded_scheme.h"
#include "nimbrel/base/json_text.h"
#include "window.h"

namespace nimbrel {

namespace {

constexpr const char* kPluginPrefix = "plugin:";

class BridgeResponder : public Responder {
  public:
    BridgeResponder(PageBridge* bridge, uint64_t generation, std::string page_id,
                    nlohmann::json call_id)
        : bridge_(bridge),
          generation_(generation),
          page_id_(std::move(page_id)),
          call_id_(std::move(call_id)) {}

    void resolve(const nlohmann::json& value) override { send(true, value); }
    void reject(const nlohmann::json& value) override { send(false, value); }

  private:
    // Answers may come from the task pools; they are sent from the main thread.
    void send(bool ok, const nlohmann::json& value) {
        if (answered_.exchange(true)) return;
        auto deliver = [bridge = bridge_, generation = generation_, page_id = page_id_,
                        call_id = call_id_, ok, value] {
            if (bridge) bridge->answer(generation, page_id, call_id, ok, value);
        };
        if (QThread::currentThread() == QCoreApplication::instance()->thread()) {
            deliver();
        } else {
            QMetaObject::invokeMethod(QCoreApplication::instance(), deliver, Qt::QueuedConnection);
        }
    }

    QPointer<PageBridge> bridge_;
    uint64_t generation_;
    std::string page_id_;
    nlohmann::json call_id_;
    std::atomic<bool> answered_{false};
};

const nlohmann::json* member(const nlohmann::json& object, const char* key) {
    if (!object.is_object()) return nullptr;
    const auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

std::string invalid_args(const std::string& key, const std::string& command) {
    return "invalid args `" + key + "` for command `" + command + "`: command " + command +
           " missing required key " + key;
}

}  // namespace

PageBridge::PageBridge(App& app, Window& window, QObject* parent)
    : QObject(parent), app_(app), window_(window) {}

void PageBridge::page_reloading() {
    ++generation_;
    listeners_.clear();
}

bool PageBridge::from_embedded_origin() const {
    const QUrl url = window_.page()->url();
    return url.scheme() == QLatin1String(kScheme) && url.host() == QLatin1String(kHost) &&
           url.port() == -1 && url.userInfo().isEmpty();
}

void PageBridge::answer(uint64_t generation, const std::string& page_id,
                        const nlohmann::json& call_id, bool ok, const nlohmann::json& value) {
    if (generation != generation_) return;
    const nlohmann::json message = {
        {"kind", "answer"}, {"pageId", page_id}, {"id", call_id}, {"ok", ok}, {"value", value}};
    emit deliver(QString::fromStdString(to_json_text(message)));
}

void PageBridge::emit_event(const std::string& event, const nlohmann::json& payload) {
    const auto it = listeners_.find(event);
    if (it == listeners_.end()) return;
    for (const auto& listener : it->second) {
        const nlohmann::json message = {
            {"kind", "callback"},
            {"pageId", listener.page_id},
            {"id", listener.handler},
            {"payload", {{"event", event}, {"id", listener.event_id}, {"payload", payload}}},
        };
        emit deliver(QString::fromStdString(to_json_text(message)));
    }
}

void PageBridge::invoke(const QString& message) {
    // A page that is not one of the embedded pages gets no operation at all.
    if (!from_embedded_origin()) return;
    const auto parsed = parse_json_text(message.toStdString());
    if (!parsed || !parsed->is_object()) return;
    const auto* id = member(*parsed, "id");
    const auto* page_id = member(*parsed, "pageId");
    const auto* command = member(*parsed, "cmd");
    if (id == nullptr || !id->is_number_unsigned() || page_id == nullptr || !page_id->is_string() ||
        command == nullptr || !command->is_string()) {
        return;
    }
    const auto* args = member(*parsed, "args");
    Invoke call{
        command->get<std::string>(), args != nullptr ? *args : nlohmann::json::object(), window_,
        std::make_shared<BridgeResponder>(this, generation_, page_id->get<std::string>(), *id)};
    route(call, page_id->get<std::string>());
}

void PageBridge::route(Invoke& call, const std::string& page_id) {
    const std::string& command = call.command;
    if (command.rfind(kPluginPrefix, 0) != 0) {
        if (app_.hooks().invoke && app_.hooks().invoke(app_, call)) return;
        call.responder->reject("Command " + command + " not found");
        return;
    }
    const std::string rest = command.substr(std::char_traits<char>::length(kPluginPrefix));
    const auto bar = rest.find('|');
    const std::string area = bar == std::string::npos ? rest : rest.substr(0, bar);
    const std::string operation = bar == std::string::npos ? "" : rest.substr(bar + 1);
    if (!app_.context().allowed_operations.allows(window_.label(), area, operation)) {
        call.responder->reject(std::string(kOperationNotAllowed));
        return;
    }
    if (area == "event") {
        handle_event_operation(operation, call, page_id);
        return;
    }
    Plugin* plugin = app_.find_plugin(area);
    if (plugin != nullptr && plugin->handle(app_, operation, call)) return;
    call.responder->reject(std::string(kOperationNotSupported));
}

void PageBridge::handle_event_operation(const std::string& operation, Invoke& call,
                                        const std::string& page_id) {
    const auto* event = member(call.args, "event");
    if (event == nullptr || !event->is_string() || event->get<std::string>().empty()) {
        call.responder->reject(invalid_args("event", call.command));
        return;
    }
    const std::string name = event->get<std::string>();
    const auto* payload = member(call.args, "payload");
    const nlohmann::json value = payload != nullptr ? *payload : nlohmann::json();
    if (operation == "listen") {
        const auto* handler = member(call.args, "handler");
        if (handler == nullptr || !handler->is_number_unsigned()) {
            call.responder->reject(invalid_args("handler", call.command));
            return;
        }
        const uint64_t event_id = next_event_id_++;
        listeners_[name].push_back({event_id, *handler, page_id});
        call.responder->resolve(event_id);
    } else if (operation == "unlisten") {
        const auto* event_id = member(call.args, "eventId");
        if (event_id == nullptr || !event_id->is_number_unsigned()) {
            call.responder->reject(invalid_args("eventId", call.command));
            return;
        }
        auto& listeners = listeners_[name];
        std::erase_if(listeners, [&](const Listener& listener) {
            return listener.event_id == event_id->get<uint64_t>();
        });
        call.responder->resolve(nullptr);
    } else if (operation == "emit") {
        app_.emit_all(name, value);
        call.responder->resolve(nullptr);
    } else if (operation == "emit_to") {
        const auto* target = member(call.args, "target");
        const auto* label =
            target != nullptr && target->is_object() ? member(*target, "label") : target;
        if (label == nullptr || !label->is_string()) {
            call.responder->reject(invalid_args("target", call.command));
            return;
        }
        app_.emit_to(label->get<std::string>(), name, value);
        call.responder->resolve(nullptr);
    } else {
        call.responder->reject(std::string(kOperationNotSupported));
    }
}

}  // namespace nimbrel
