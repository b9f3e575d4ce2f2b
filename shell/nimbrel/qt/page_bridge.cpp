/*
 * Carries calls from a window's page to the shell and sends answers, callbacks and events back as
 * JSON text. A call waits for setup, is parsed, checked against the document's origin, tied to the
 * calling document and then routed to the event operations, a framework area, a plug-in or the
 * shell's own hook. Handlers answer through a responder that may be used from any thread and hops
 * to the main thread. A generation number, raised when a new page id calls, separates answers for
 * the present document from late ones for an earlier one.
 */
#include "page_bridge.h"

#include <QPointer>
#include <QWebEnginePage>
#include <atomic>

#include "app.h"
#include "core_operations.h"
#include "embedded_scheme.h"
#include "nimbrel/base/command_args.h"
#include "nimbrel/base/json_text.h"
#include "nimbrel/base/main_thread.h"
#include "window.h"

namespace nimbrel {

namespace {

constexpr const char* kPluginPrefix = "plugin:";

// Remembers the generation, page id and call id of one call, so an answer can be matched to its
// document long after the bridge has moved on. The bridge is held weakly: if the window's bridge
// is gone when the main thread runs the task, the answer is dropped.
class BridgeResponder : public Responder {
  public:
    BridgeResponder(PageBridge* bridge, std::shared_ptr<MainThread> main_thread,
                    uint64_t generation, std::string page_id, nlohmann::json call_id)
        : bridge_(bridge),
          main_thread_(std::move(main_thread)),
          generation_(generation),
          page_id_(std::move(page_id)),
          call_id_(std::move(call_id)) {}

    void resolve(const nlohmann::ordered_json& value) override { send(true, value); }
    void reject(const nlohmann::ordered_json& value) override { send(false, value); }
    void callback(uint64_t callback_id, const nlohmann::ordered_json& payload) override {
        // A worker never touches the bridge: only the main thread reads the pointer.
        (void)run_on_main(*main_thread_, [bridge = bridge_, generation = generation_,
                                          page_id = page_id_, callback_id, payload] {
            if (bridge) bridge->send_callback(generation, page_id, callback_id, payload);
        });
    }

  private:
    // Answers may come from the task pools; they are sent from the main thread, or dropped once
    // the program is ending.
    void send(bool ok, const nlohmann::ordered_json& value) {
        // The atomic exchange lets the first answer win even when two threads answer at once;
        // later ones are ignored. Callbacks do not pass through here and may be sent repeatedly,
        // also after the answer.
        if (answered_.exchange(true)) return;
        (void)run_on_main(*main_thread_, [bridge = bridge_, generation = generation_,
                                          page_id = page_id_, call_id = call_id_, ok, value] {
            if (bridge) bridge->answer(generation, page_id, call_id, ok, value);
        });
    }

    QPointer<PageBridge> bridge_;
    std::shared_ptr<MainThread> main_thread_;
    uint64_t generation_;
    std::string page_id_;
    nlohmann::json call_id_;
    std::atomic<bool> answered_{false};
};

// Returns a pointer into the given object, valid only while that object lives unchanged; null for
// a non-object or a missing key.
const nlohmann::json* member(const nlohmann::json& object, const char* key) {
    if (!object.is_object()) return nullptr;
    const auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

// emit_to's target: a window label, or {label}.
std::string target_label(const CommandArgs& call) {
    const auto* target = find_arg(call, "target");
    if (target != nullptr && target->is_object()) {
        // {"label": "main"} gives "main". An object without a string label falls through to the
        // plain string read below.
        const auto* label = member(*target, "label");
        if (label != nullptr && label->is_string()) return label->get<std::string>();
    }
    return read_arg<std::string>(call, "target");
}

}  // namespace

PageBridge::PageBridge(App& app, Window& window, QObject* parent)
    : QObject(parent), app_(app), window_(window) {}

// A repeated id changes nothing. A new one raises the generation, which silences responders made
// before, and drops the old document's listeners, whose handler ids mean nothing to the new one.
void PageBridge::follow_document(const std::string& page_id) {
    if (page_id == page_id_) return;
    page_id_ = page_id;
    ++generation_;
    listeners_.clear();
}

// Uses the current generation, so the check in answer() always passes. The call's page id is not
// followed, which means a refused call cannot clear the present document's listeners.
void PageBridge::refuse(const CallAddress& address, std::string_view reason) {
    answer(generation_, address.page_id, address.id, false, std::string(reason));
}

void PageBridge::answer(uint64_t generation, const std::string& page_id,
                        const nlohmann::json& call_id, bool ok,
                        const nlohmann::ordered_json& value) {
    // A call taken at generation 3 is dropped here once a new document has called and made it 4.
    // Until that first call the old generation still counts, and the message goes out under the
    // old page id.
    if (generation != generation_) return;
    nlohmann::ordered_json message = nlohmann::ordered_json::object();
    message["kind"] = "answer";
    message["pageId"] = page_id;
    message["id"] = call_id;
    message["ok"] = ok;
    message["value"] = value;
    emit deliver(QString::fromStdString(to_json_text(message)));
}

void PageBridge::send_callback(uint64_t generation, const std::string& page_id,
                               uint64_t callback_id, const nlohmann::ordered_json& payload) {
    if (generation != generation_) return;
    nlohmann::ordered_json message = nlohmann::ordered_json::object();
    message["kind"] = "callback";
    message["pageId"] = page_id;
    message["id"] = callback_id;
    message["payload"] = payload;
    emit deliver(QString::fromStdString(to_json_text(message)));
}

// An event reaches the page as a callback to the handler id given at listen time, one message per
// registration. An event without listeners sends nothing.
void PageBridge::emit_event(const std::string& event, const nlohmann::ordered_json& payload) {
    const auto it = listeners_.find(event);
    if (it == listeners_.end()) return;
    for (const auto& listener : it->second) {
        nlohmann::ordered_json message = nlohmann::ordered_json::object();
        message["kind"] = "callback";
        message["pageId"] = listener.page_id;
        message["id"] = listener.handler;
        message["payload"] = {{"event", event}, {"id", listener.event_id}, {"payload", payload}};
        emit deliver(QString::fromStdString(to_json_text(message)));
    }
}

// The waiting task can outlive the window, hence the weak pointer.
void PageBridge::invoke(const QString& message) {
    // Commands are handled only once the program is set up; until then they wait, in order.
    app_.after_setup([bridge = QPointer<PageBridge>(this), message] {
        if (bridge) bridge->handle_call(message);
    });
}

void PageBridge::handle_call(const QString& message) {
    // A text far over the limit is cut before it is converted; only its head is read then.
    const QString bounded = message.size() > static_cast<qsizetype>(kMaxPageCallBytes)
                                ? message.left(static_cast<qsizetype>(kMaxPageCallBytes) + 1)
                                : message;
    // The cut keeps one UTF-16 unit more than the limit, and a unit takes at least one byte in
    // UTF-8, so a shortened text still measures as too long and cannot pass for a complete call.
    auto reading = read_page_call(bounded.toStdString());
    if (const auto* refused = std::get_if<RefusedCall>(&reading)) {
        refuse(refused->address, refused->reason);
        return;
    }
    auto* read = std::get_if<PageCall>(&reading);
    // Neither a call nor a refusal with an address: there is nobody to answer, so the message is
    // dropped silently.
    if (read == nullptr) return;
    // Checked at every call: a document that is not one of the embedded pages gets no
    // operation, and hears so at once.
    if (!is_embedded_origin(window_.page()->url())) {
        refuse(read->address, kOperationNotAllowed);
        return;
    }
    // Has to come after the origin check, so a foreign document cannot end the listeners, and
    // before the responder is built, which copies the generation. In the other order a new page's
    // first answer would carry the old number and be dropped.
    follow_document(read->address.page_id);
    Invoke call{std::move(read->command), std::move(read->args), read->bytes_payload, window_,
                std::make_shared<BridgeResponder>(this, app_.main_thread_gate(), generation_,
                                                  read->address.page_id, read->address.id)};
    route(call, read->address.page_id);
}

// Turns a false return or an exception into a rejection. If a handler has already answered and
// then throws, the responder ignores the second answer.
void PageBridge::route(Invoke& call, const std::string& page_id) {
    try {
        if (!dispatch(call, page_id)) {
            call.responder->reject(call.command.rfind(kPluginPrefix, 0) == 0
                                       ? std::string(kOperationNotSupported)
                                       : "Command " + call.command + " not found");
        }
    } catch (const ArgumentRejected& rejected) {
        call.responder->reject(rejected.what());
    } catch (const std::exception& failure) {
        // Nothing a page sends may take the event loop down.
        call.responder->reject(std::string("operation failed: ") + failure.what());
    }
}

bool PageBridge::dispatch(Invoke& call, const std::string& page_id) {
    const std::string& command = call.command;
    // Commands without the prefix go to the shell's hook; when none is set they count as not
    // found.
    if (command.rfind(kPluginPrefix, 0) != 0) {
        return app_.hooks().invoke && app_.hooks().invoke(app_, call);
    }
    const std::string rest = command.substr(std::char_traits<char>::length(kPluginPrefix));
    // "plugin:window|close" splits into area "window" and operation "close"; without a bar the
    // whole rest is the area and the operation is empty.
    const auto bar = rest.find('|');
    const std::string area = bar == std::string::npos ? rest : rest.substr(0, bar);
    const std::string operation = bar == std::string::npos ? "" : rest.substr(bar + 1);
    // One fixed refusal for every window, whatever the operation.
    if (!app_.context().allowed_operations.allows(window_.label(), area, operation)) {
        call.responder->reject(std::string(kOperationNotAllowed));
        // True means answered, not allowed: returning false would make route() reject a second
        // time.
        return true;
    }
    // The built-in areas are matched first, so a plug-in registered as "event", "window" or "app"
    // would not be reached from a page.
    if (area == "event") return handle_event_operation(operation, call, page_id);
    if (area == "window") return handle_window_operation(app_, window_, operation, call);
    if (area == "app") return handle_app_operation(app_, operation, call);
    Plugin* plugin = app_.find_plugin(area);
    return plugin != nullptr && plugin->handle(app_, operation, call);
}

bool PageBridge::handle_event_operation(const std::string& operation, Invoke& call,
                                        const std::string& page_id) {
    const CommandArgs args = args_of(call);
    // The name is read before the operation is looked at, so all event operations need a non-empty
    // one.
    const auto name = read_arg<std::string>(args, "event");
    if (name.empty()) reject_arg(args, "event", "an event name is required");
    if (operation == "listen") {
        const auto handler = read_arg<uint64_t>(args, "handler");
        // Ids keep counting across documents, so an id from an earlier document cannot match a
        // listener of the present one.
        const uint64_t event_id = next_event_id_++;
        listeners_[name].push_back({event_id, handler, page_id});
        call.responder->resolve(event_id);
    } else if (operation == "unlisten") {
        const auto event_id = read_arg<uint64_t>(args, "eventId");
        const auto it = listeners_.find(name);
        // Removing an unknown listener is no error; the page gets the same null answer, which
        // makes a repeated unlisten harmless.
        if (it != listeners_.end()) {
            std::erase_if(it->second,
                          [&](const Listener& listener) { return listener.event_id == event_id; });
        }
        call.responder->resolve(nullptr);
    } else if (operation == "emit" || operation == "emit_to") {
        const auto* payload = find_arg(args, "payload");
        // A missing payload is sent as null.
        const nlohmann::ordered_json value = payload != nullptr ? *payload : nlohmann::json();
        if (operation == "emit") {
            // The page's emit answers null whatever single windows did with it.
            (void)app_.emit_all(name, value);
        } else {
            (void)app_.emit_to(target_label(args), name, value);
        }
        call.responder->resolve(nullptr);
    } else {
        return false;
    }
    return true;
}

}  // namespace nimbrel
